/*
 * Rebuilds the ownership of description records from the file records. One pass over the files
 * lets each file in use claim the lines of its chain, cutting the chain at the first unusable
 * link; file records in limbo are then freed, and last the descriptions nobody claimed. The passes
 * share is_free_ and owned_, both indexed by description record number.
 */
#include "database/description_repair.h"

#include <cstdint>
#include <vector>

#include "database/record_io.h"
#include "database/records.h"

namespace database {
namespace {

bool file_in_use(const FILEDATATYPE& f) { return f.ONLINE == 'Y' || f.ONLINE == 'N' || f.ONLINE == 'X'; }

// A description record in use has a next link (-1 or a record) or an owner;
// a freed one holds zeros from byte 14 on, both fields included.
bool looks_free(const DESCDATATYPE& d) { return d.NEXTDESCRECNUM == 0 && d.FILEINFORECNUM == 0; }

class Repair {
 public:
  explicit Repair(RecordFiles& db)
      : db_(db), is_free_(free_records(db.descs)), owned_(is_free_.size(), false) {}

  void run() {
    const std::vector<bool> free_files = free_records(db_.files);
    std::vector<std::int32_t> lost_files;
    FILEDATATYPE f;
    for (std::int32_t r = 1; r < storage::FILELEN(db_.files); ++r) {
      get_record(db_.files, r, f);
      if (file_in_use(f)) {
        claim_chain(f, r);
      } else if (!free_files[static_cast<std::size_t>(r)]) {
        lost_files.push_back(r);  // taken from the chain, never written
      }
    }
    for (std::int32_t r : lost_files) storage::DELETEREC(db_.files, r);
    changed_files_ = changed_files_ || !lost_files.empty();
    // Must follow the whole scan: a line counts as unowned only once every file in use has had its
    // chance to claim it.
    free_unowned();
    if (freed_any_) storage::FLUSHFILE(db_.descs);
    if (changed_files_) storage::FLUSHFILE(db_.files);
  }

 private:
  bool usable(std::int32_t d) const {
    // The owned_ test stops loops as well as lines shared by two files: in a chain 5, 6, 5 the
    // second 5 is refused and the chain ends after 6. Of two files reaching one line, the lower
    // record number keeps it.
    return d > 0 && static_cast<std::size_t>(d) < is_free_.size() && !is_free_[static_cast<std::size_t>(d)] &&
           !owned_[static_cast<std::size_t>(d)];
  }

  void claim_chain(FILEDATATYPE& f, std::int32_t r) {
    DESCDATATYPE line;
    std::int32_t prev = -1;
    for (std::int32_t d = f.DESCRECNUM;; d = line.NEXTDESCRECNUM) {
      if (d == -1) return;
      if (!usable(d)) return cut(f, r, prev);
      get_record(db_.descs, d, line);
      if (looks_free(line)) return cut(f, r, prev);
      owned_[static_cast<std::size_t>(d)] = true;
      // Written only when the owner differs, so an intact chain costs reads alone.
      if (line.FILEINFORECNUM != r) {
        line.FILEINFORECNUM = r;
        put_record(db_.descs, d, line);
      }
      prev = d;
    }
  }

  // Ends the chain after `prev`, or gives the file a new empty line when
  // not even its first line could be used.
  void cut(FILEDATATYPE& f, std::int32_t r, std::int32_t prev) {
    if (prev != -1) {
      DESCDATATYPE last;
      // Read afresh, because the caller's `line` may already hold the rejected record instead of
      // `prev`.
      get_record(db_.descs, prev, last);
      last.NEXTDESCRECNUM = -1;
      put_record(db_.descs, prev, last);
      return;
    }
    f.DESCRECNUM = add_record(db_.descs, DESCDATATYPE{"", -1, r});
    // The vectors were sized before this record was taken, so they grow if its number lies past
    // their end. Marking it owned and not free keeps free_unowned from deleting it and a later
    // chain from claiming it.
    if (static_cast<std::size_t>(f.DESCRECNUM) >= owned_.size()) {
      owned_.resize(static_cast<std::size_t>(f.DESCRECNUM) + 1, false);
      is_free_.resize(owned_.size(), false);
    }
    owned_[static_cast<std::size_t>(f.DESCRECNUM)] = true;
    is_free_[static_cast<std::size_t>(f.DESCRECNUM)] = false;
    put_record(db_.files, r, f);
    changed_files_ = true;
  }

  void free_unowned() {
    for (std::size_t d = 1; d < owned_.size(); ++d) {
      // Records already free are passed over, so none is put on the free chain twice.
      if (is_free_[d] || owned_[d]) continue;
      storage::DELETEREC(db_.descs, static_cast<std::int32_t>(d));
      freed_any_ = true;
    }
  }

  RecordFiles& db_;
  std::vector<bool> is_free_;
  std::vector<bool> owned_;
  bool freed_any_ = false;
  bool changed_files_ = false;
};

}  // namespace

void repair_descriptions(RecordFiles& db) { Repair(db).run(); }

}  // namespace database
