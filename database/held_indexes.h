#pragma once
// Index files held open for the length of one long routine (a rebuild, an
// import), instead of being opened and closed around every key: the files
// come out the same, at a fraction of the cost, because the page cache keeps
// the pages that every key passes through. Handles are kept per file on
// disk, not per name text: names that differ only in case are one file on
// DOS (KAVOFLa.IDX is KAVOFLA.IDX), and two handles on one file would
// overwrite each other's pages. A program stopped while it holds indexes
// leaves them stale; the in-work mark makes the next start rebuild them.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "database/db_files.h"
#include "storage/index_file.h"

namespace database {

class HeldIndexes {
 public:
  explicit HeldIndexes(std::string_view program_dir) : dir_(program_dir) {}
  ~HeldIndexes() { close_all(); }
  HeldIndexes(const HeldIndexes&) = delete;
  HeldIndexes& operator=(const HeldIndexes&) = delete;

  // The open handle of the index, opened at its first use; nullptr when it
  // does not open (then OK is false and TASTATUS holds the I/O result). An
  // index that does not open is not tried again while the set is held.
  storage::INDEXFILE* get(std::string_view name, IndexKind kind);
  // The handle of an index that must be there: one that does not open is
  // the fatal report 103 naming it, after every held index is written back.
  storage::INDEXFILE& required(std::string_view name, IndexKind kind);
  // Writes back and closes every held index (before a fatal report too, so
  // that what was done so far stays readable).
  void close_all();

 private:
  std::string file_of(std::string_view name) const;

  std::string dir_;
  std::map<std::string, std::unique_ptr<storage::INDEXFILE>> by_file_;  // host path -> handle
  std::map<std::string, storage::INDEXFILE*, std::less<>> by_name_;     // name as asked -> handle or nullptr
};

}  // namespace database
