#include "bbslists/describe_from_diz.h"

#include <cctype>
#include <map>
#include <optional>

#include "bbslists/description_text.h"
#include "bbslists/list_paths.h"
#include "database/description_chain.h"
#include "database/record_io.h"
#include "database/utilpak.h"
#include "platform/archive/member_reader.h"
#include "platform/fs/dir_search.h"

namespace bbslists {
namespace {

namespace db = database;
namespace archive = platform::archive;

class Describer {
 public:
  explicit Describer(Session& s) : s_(s) {}

  std::optional<Described> describe(std::int32_t record) {
    db::FILEDATATYPE f;
    db::get_record(s_.db.files, record, f);
    if (f.ONLINE != 'Y') return std::nullopt;
    // Collected now because replace_chain overwrites DESCRECNUM, after which nothing leads to the
    // old lines.
    const std::vector<std::int32_t> old_chain = db::description_chain(s_.db.descs, f.DESCRECNUM);
    if (!stand_in_description(db::description_texts(s_.db.descs, f.DESCRECNUM))) return std::nullopt;
    const std::optional<std::string> dir = directory_of(f);
    platform::fs::DirEntry found;
    // `dir` is tested first because the search dereferences it; a file found as a link keeps its
    // description.
    if (!dir || !find_listed_file(*dir, f.FILENAM, found) || found.link) return std::nullopt;
    const archive::MemberText member =
        archive::read_top_level_member(found.host_path, kDescriptionMembers, kMaxDescriptionMember);
    if (member.found != archive::Found::member) return std::nullopt;
    const std::vector<std::string> lines = diz_description(member.bytes);
    if (lines.empty()) return std::nullopt;
    replace_chain(record, f, lines);
    // Reached only after the record has switched, so a file that was passed over never has its
    // lines queued for deletion.
    old_lines_.insert(old_lines_.end(), old_chain.begin(), old_chain.end());
    return Described{f.FILENAM, upper(member.name)};
  }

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

  // New lines first, last line first so that each knows the next, every one
  // naming the file; then the file record switches to them in one write.
  void replace_chain(std::int32_t record, db::FILEDATATYPE& f, const std::vector<std::string>& lines) {
    std::int32_t next = -1;
    // For lines A, B, C, C is added with next -1, B with C's number and A with B's; `next` then
    // holds A's number, the head of the chain.
    for (std::size_t i = lines.size(); i-- > 0;) next = db::add_record(s_.db.descs, db::DESCDATATYPE{lines[i], next, record});
    // The new lines are flushed ahead of the record that will point at them.
    s_.commit.flush(s_.db.descs);
    f.DESCRECNUM = next;
    db::put_record(s_.db.files, record, f);
    s_.commit.flush(s_.db.files);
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
  for (std::int32_t r : records) {
    std::optional<Described> d = describer.describe(r);
    if (!d) continue;
    // Called when the record already points at the new lines but the old ones are not yet freed;
    // it must come before the move below, which empties `d`.
    if (each) each(*d);
    described.push_back(std::move(*d));
  }
  describer.free_old_lines();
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

std::string described_line(const Described& d) { return "Described " + d.name + " from " + d.member; }

}  // namespace bbslists
