#include "bbslists/describe_from_diz.h"

#include <cctype>
#include <deque>
#include <map>
#include <optional>

#include "bbslists/description_text.h"
#include "bbslists/list_paths.h"
#include "database/damaged_archives.h"
#include "database/description_chain.h"
#include "database/record_io.h"
#include "database/utilpak.h"
#include "platform/archive/member_queue.h"
#include "platform/fs/dir_search.h"

namespace bbslists {
namespace {

namespace db = database;
namespace archive = platform::archive;

// A file whose archive is being read.
struct Asked {
  std::int32_t record = 0;
  db::FILEDATATYPE file;
  std::vector<std::int32_t> old_chain;
  db::ArchiveId id;
};

archive::ReadBounds description_bounds() {
  archive::ReadBounds b;
  b.member = kMaxDescriptionMember;
  return b;
}

class Describer {
 public:
  explicit Describer(Session& s)
      : s_(s), queue_(kDescriptionMembers, description_bounds()), damaged_(s.program_dir) {}

  // Asks for the archive of the record's file when the file may take a
  // description from it; false when it may not.
  bool ask(std::int32_t record) {
    for (const Asked& waiting : asked_) {
      if (waiting.record == record) return false;  // one record, one new chain
    }
    Asked a{record, {}, {}, {}};
    db::get_record(s_.db.files, record, a.file);
    if (a.file.ONLINE != 'Y') return false;
    if (!stand_in_description(db::description_texts(s_.db.descs, a.file.DESCRECNUM))) return false;
    const std::optional<std::string> dir = directory_of(a.file);
    platform::fs::DirEntry found;
    if (!dir || !find_listed_file(*dir, a.file.FILENAM, found) || found.link) return false;
    if (found.host_path.size() > archive::MemberQueue::kMaxPath) return false;
    a.id = {a.file.FILENAM, found.size, found.stamp};
    if (damaged_.known(a.id)) return false;
    a.old_chain = db::description_chain(s_.db.descs, a.file.DESCRECNUM);
    queue_.ask(found.host_path);
    asked_.push_back(std::move(a));
    return true;
  }

  std::size_t asked() const { return asked_.size(); }
  bool full() const { return asked_.size() == archive::MemberQueue::kAhead; }

  // The file asked for first, described from its archive's member (or
  // passed over); nothing when neither.
  std::optional<Described> finish_first() {
    Asked a = std::move(asked_.front());
    asked_.pop_front();
    const archive::MemberText member = queue_.answer();
    if (member.found == archive::Found::damaged) return passed_over(a, member.damage);
    damaged_.forget(a.id.name);  // changed since, and read now
    if (member.found != archive::Found::member) return std::nullopt;
    const std::vector<std::string> lines = diz_description(member.bytes);
    if (lines.empty()) return std::nullopt;
    replace_chain(a.record, a.file, lines);
    old_lines_.insert(old_lines_.end(), a.old_chain.begin(), a.old_chain.end());
    return Described{a.file.FILENAM, upper(member.name), {}};
  }

  void save_damaged() { damaged_.save(); }

  // The old lines go once the switches that left them are on the disk.
  void free_old_lines() {
    // Were a deletion to reach the disk before the switch, a file record could still point at a
    // freed line. The sync comes before the empty test so that a run with nothing to free still
    // commits.
    s_.commit.sync_all();
    if (old_lines_.empty()) return;
    for (std::int32_t d : old_lines_) storage::DELETEREC(s_.db.descs, d);
    old_lines_.clear();
    s_.commit.flush(s_.db.descs);
    s_.commit.sync_all();
  }

 private:
  static std::string upper(std::string s) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char above 127 may have.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  }

  // Damaged or past a bound: remembered, unless no reader could be had
  // (the system's trouble, not the archive's).
  std::optional<Described> passed_over(const Asked& a, archive::Damage damage) {
    const std::string why = archive::damage_text(damage, queue_.bounds());
    if (damage != archive::Damage::not_read) damaged_.remember(a.id, why);
    return Described{a.file.FILENAM, {}, why};
  }

  // New lines first, last line first so that each knows the next, every one
  // naming the file; then, once they are on the disk, the file record
  // switches to them in one write.
  void replace_chain(std::int32_t record, db::FILEDATATYPE& f, const std::vector<std::string>& lines) {
    std::int32_t next = -1;
    for (std::size_t i = lines.size(); i-- > 0;) next = db::add_record(s_.db.descs, db::DESCDATATYPE{lines[i], next, record});
    s_.commit.flush(s_.db.descs);
    f.DESCRECNUM = next;
    s_.commit.after_lines(s_.db.descs, {}, [this, record, f] {
      db::put_record(s_.db.files, record, f);
      s_.commit.flush(s_.db.files);
    });
  }

  // The upload directory for an upload, the home area's directory for the
  // others; nothing for a home area that is no download area.
  std::optional<std::string> directory_of(const db::FILEDATATYPE& f) {
    const std::string& key = f.AREAKEY[0];
    if (key.empty()) return s_.config.DIRREC.UPLOADDIR;
    // The area table is read once, when the first file with an area key turns up, and then serves
    // the whole run.
    if (areas_.empty()) {
      db::AREADATATYPE area;
      for (std::int32_t i = 0; i <= s_.areas.DIRCOUNT; ++i) {
        db::get_record(s_.db.areas, s_.areas.AREAARRAY[static_cast<std::size_t>(i)], area);
        areas_.emplace(area.AREAKEY, area.PATH);
      }
    }
    const auto at = areas_.find(key);
    if (at == areas_.end()) return std::nullopt;
    return at->second;
  }

  Session& s_;
  archive::MemberQueue queue_;
  db::DamagedArchives damaged_;
  std::deque<Asked> asked_;  // in the order asked, as the answers come
  std::map<std::string, std::string> areas_;  // download area key -> PATH
  std::vector<std::int32_t> old_lines_;
};

}  // namespace

bool stand_in_description(const std::vector<std::string>& lines) {
  std::string text;
  // The lines are joined with nothing between them and compared exactly: "Not provided by user"
  // followed by an empty line matches, while "Not provided" and "by user" join to "Not providedby
  // user" and do not.
  for (const std::string& line : lines) text += line;
  text = db::TRIMR(text);
  return text == kNotProvided || text == kNoDescription;
}

std::vector<Described> describe_from_diz(Session& s, const std::vector<std::int32_t>& records,
                                         const std::function<void(const Described&)>& each) {
  Describer describer(s);
  std::vector<Described> described;
  const auto finish_first = [&] {
    std::optional<Described> d = describer.finish_first();
    if (!d) return;
    if (each) each(*d);
    if (d->passed_over.empty()) described.push_back(std::move(*d));
  };
  const auto total = static_cast<std::int64_t>(records.size());
  for (std::int64_t i = 0; i < total; ++i) {
    db::tell_progress(s.progress, "files", i, total);
    if (describer.ask(records[static_cast<std::size_t>(i)]) && describer.full()) finish_first();
  }
  while (describer.asked() > 0) finish_first();
  describer.free_old_lines();
  describer.save_damaged();
  return described;
}

std::vector<std::int32_t> files_on_line(Session& s) {
  std::vector<std::int32_t> records;
  db::FILEDATATYPE f;
  // Record 0 is not a file, and FILELEN is one past the last record number.
  for (std::int32_t r = 1; r < storage::FILELEN(s.db.files); ++r) {
    db::get_record(s.db.files, r, f);
    if (f.ONLINE == 'Y') records.push_back(r);
  }
  return records;
}

std::string described_line(const Described& d) {
  if (!d.passed_over.empty()) return "Passed over " + d.name + ": " + d.passed_over;
  return "Described " + d.name + " from " + d.member;
}

}  // namespace bbslists
