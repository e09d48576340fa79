#include "fileecho/toss.h"

#include <algorithm>
#include <optional>
#include <set>
#include <vector>

#include "bbslists/add_new_file.h"
#include "bbslists/file_list.h"
#include "bbslists/list_paths.h"
#include "bbslists/locate_file.h"
#include "database/journal_file.h"
#include "database/program_dir.h"
#include "database/record_io.h"
#include "database/utilpak.h"
#include "fileecho/announcement.h"
#include "fileecho/file_crc.h"
#include "fileecho/inbound_tic.h"
#include "fileecho/kill_area_file.h"
#include "fileecho/placed_copies.h"
#include "fileecho/refuse_tic.h"
#include "fileecho/tic_description.h"
#include "fileecho/tic_rules.h"
#include "fileecho/toss_journal.h"
#include "platform/fs/dir_search.h"
#include "platform/fs/dos_name.h"
#include "platform/fs/dos_stamp.h"
#include "platform/fs/fs_ops.h"
#include "platform/fs/path.h"
#include "platform/fs/put_in_place.h"

namespace fileecho {
namespace {

namespace db = database;
namespace fs = platform::fs;
namespace bl = bbslists;

// A TIC that passed every check, waiting for its batch.
struct Planned {
  TossEntry entry;
  fs::File source;  // the inbound file, opened never through a link
  std::uint32_t stamp = 0;
  std::uint64_t size = 0;
  db::AREADATATYPE area;
  std::string echo, name, uploader;
  std::vector<std::string> description;
};

std::string host_of(const std::string& dir_text, const std::string& name) {
  const platform::Result<std::string> text = fs::join(dir_text, name);
  if (!text.ok()) return {};
  const platform::Result<std::string> host = fs::resolve(text.value());
  return host.ok() ? host.value() : std::string();
}

std::string base_of(const std::string& name) { return name.substr(0, name.find('.')); }

class Tosser {
 public:
  Tosser(bl::Session& s, const TicConfig& c, const Say& say) : s_(s), c_(c), say_(say) {}

  TossCounts run(TossMode mode) {
    for (const std::string& text : finish_interrupted_toss(s_)) say_(text);
    const std::optional<std::string> inbound = directory(c_.inbound, "Inbound");
    const std::optional<std::string> bad = c_.bad_dir.empty() ? std::string() : directory(c_.bad_dir, "BadTics");
    if (!inbound || !bad) return counts_;
    if (db::is_program_dir(s_.program_dir, *inbound)) {
      say_("The Inbound is the program directory: nothing tossed");
      return counts_;
    }
    bad_dir_ = *bad;
    if (mode == TossMode::retry_refused) {
      restore_refused(*inbound);
      if (!bad_dir_.empty()) restore_refused(bad_dir_);
    }
    // The indexes every TIC is looked up in are held open for the run (the
    // keys reach the disk at its end; a stop before leaves the in-work mark,
    // and the next start rebuilds them from the records).
    hold_.emplace(s_);
    toss_directory(*inbound, false);
    if (mode == TossMode::retry_refused && !bad_dir_.empty()) toss_directory(bad_dir_, true);
    hold_.reset();
    s_.commit.sync_all();
    for (const std::string& d : touched_dirs_) db::sync_directory_of(d + "/.", d);
    return counts_;
  }

 private:
  std::optional<std::string> directory(const std::string& text, std::string_view what) {
    const platform::Result<std::string> host = fs::resolve_directory(text);
    if (host.ok() && fs::directory_readable(host.value())) return host.value();
    say_(std::string(what) + " " + text + " not found: nothing tossed");
    return std::nullopt;
  }

  void toss_directory(const std::string& dir, bool in_bad_dir) {
    in_bad_dir_ = in_bad_dir;
    std::vector<fs::DirEntry> tics;
    fs::DirSearch search;
    for (platform::Status st = search.find_first(bl::in_directory(dir, "*.TIC"), 0); st.ok(); st = search.find_next()) {
      tics.push_back(search.entry());
    }
    const auto total = static_cast<std::int64_t>(tics.size());
    for (std::int64_t i = 0; i < total; ++i) {
      db::tell_progress(s_.progress, "TICs", i, total);
      toss_one(dir, tics[static_cast<std::size_t>(i)]);
    }
    flush();
  }

  void toss_one(const std::string& dir, const fs::DirEntry& tic_entry) {
    const TicBytes read = read_inbound_tic(tic_entry.host_path);
    Tic tic = read.refusal.empty() ? parse_tic(read.bytes) : Tic{};
    if (!read.refusal.empty()) tic.malformed = read.refusal;
    const Verdict v = judge_tic(tic, c_, [&](std::string_view key) { return area_position(key).has_value(); });
    if (v.refusal != Refusal::none) {
      refuse(dir, tic_entry, tic, v.refusal, v.reason);
      return;
    }
    fs::DirEntry found;
    if (!bl::find_listed_file(dir, tic.file, found) &&
        !(in_bad_dir_ && bl::find_listed_file(c_.inbound, tic.file, found))) {
      wait(tic_entry, "waits for " + db::UPCASECOPY(tic.file));
      return;
    }
    platform::Result<fs::File> opened = fs::File::open_no_link(found.host_path);
    if (found.link || !opened.ok()) {
      refuse(dir, tic_entry, tic, Refusal::malformed, found.name + " is no regular file");
      return;
    }
    Planned p;
    p.source = std::move(opened).value();
    if (!checked(dir, tic_entry, tic, v, p)) return;
    p.name = found.name;
    p.stamp = found.stamp;
    p.echo = db::UPCASECOPY(tic.area);
    place_or_refuse(dir, tic_entry, tic, v, found, std::move(p));
  }

  // The size and CRC-32 of the file against the TIC's.
  bool checked(const std::string& dir, const fs::DirEntry& tic_entry, const Tic& tic, const Verdict& v, Planned& p) {
    const platform::Result<std::uint64_t> size = p.source.size();
    const std::optional<std::uint32_t> crc = size.ok() ? file_crc32(p.source) : std::nullopt;
    if (!crc) {
      wait(tic_entry, db::UPCASECOPY(tic.file) + " cannot be read");
      return false;
    }
    p.size = size.value();
    if (v.size && p.size < *v.size) {
      wait(tic_entry, "waits: " + db::UPCASECOPY(tic.file) + " is still arriving");
      return false;
    }
    if (v.size && p.size != *v.size) {
      refuse(dir, tic_entry, tic, Refusal::malformed, "size " + std::to_string(p.size) + ", not " + tic.size);
      return false;
    }
    if (*crc != v.crc) {
      refuse(dir, tic_entry, tic, Refusal::malformed, "CRC mismatch");
      return false;
    }
    return true;
  }

  void place_or_refuse(const std::string& dir, const fs::DirEntry& tic_entry, const Tic& tic, const Verdict& v,
                       const fs::DirEntry& found, Planned p) {
    if (batch_meets(p.name, tic.replaces)) flush();
    const std::int32_t position = *area_position(v.echo->area_key);
    db::get_record(s_.db.areas, s_.areas.AREAARRAY[static_cast<std::size_t>(position)], p.area);
    const std::string target = host_of(p.area.PATH, p.name);
    if (target.empty()) {
      wait(tic_entry, "stays: the directory of area " + p.area.AREAKEY + " is not there");
      return;
    }
    if (v.echo->replaces && !tic.replaces.empty() && kill_frees_the_name(tic.replaces, p, target)) {
      kill_replaced(tic.replaces, p.area, position);
    }
    if (on_file(dir, tic_entry, tic, p)) return;
    p.entry = {tic_entry.host_path, found.host_path, target, p.area.AREAKEY, {}};
    if (taken(p.entry.target)) {
      refuse(dir, tic_entry, tic, Refusal::malformed, p.name + " exists in the directory of " + p.area.DESCR);
      return;
    }
    p.description = tic_description(tic, c_.description, diz_, found.host_path);
    p.entry.announcement = announcement_line(p.echo, p.name, static_cast<std::int64_t>(p.size), p.description);
    p.uploader = c_.uploader.empty() ? address_text(v.link->address) : c_.uploader;
    planned_.push_back(std::move(p));
    if (planned_.size() == kMaxTossBatch) flush();
  }

  // Whether the batch holds a file of the same base name, or one a
  // Replaces names: it must be on file before this TIC is judged.
  bool batch_meets(const std::string& name, const std::vector<std::string>& replaces) const {
    return std::any_of(planned_.begin(), planned_.end(), [&](const Planned& q) {
      if (base_of(q.name) == base_of(name)) return true;
      return std::any_of(replaces.begin(), replaces.end(),
                         [&](const std::string& r) { return fs::matches_pattern(r, q.name); });
    });
  }

  // A duplicate (removed) or a file of the same base name on the board
  // (refused): true; false when the name is free.
  bool on_file(const std::string& dir, const fs::DirEntry& tic_entry, const Tic& tic, const Planned& p) {
    bl::Located at;
    if (!bl::LOCATEFILE(s_, bl::LocateScope::everywhere, p.name, at)) return false;
    db::FILEDATATYPE f;
    db::get_record(s_.db.files, at.record, f);
    if (f.AREAKEY[0] == p.area.AREAKEY && db::TRIMR(f.FILENAM) == p.name && same_file(host_of(p.area.PATH, p.name), p)) {
      std::string error_text;
      if (!db::remove_leftover(p.source.host_path(), error_text) || !db::remove_leftover(tic_entry.host_path, error_text)) {
        say_(error_text);
      }
      touched_dirs_.insert(dir);
      say_("Duplicate " + p.name + " in " + p.area.DESCR + " from " + db::UPCASECOPY(tic.area) + ": removed");
      ++counts_.duplicates;
      return true;
    }
    refuse(dir, tic_entry, tic, Refusal::malformed, p.name + " exists in " + at.location);
    return true;
  }

  // Whether something stands at the target's name. The host path was found
  // by a lookup that ignores case, so a twin in another case is the path
  // itself; asking by the exact path spares the file layer a second lookup
  // (and a listing of a directory of thousands of files).
  static bool taken(const std::string& host) {
    const platform::Result<fs::File> f = fs::File::open_no_link(host);
    return f.ok() || f.status().dos_code() != platform::dos::kFileNotFound;
  }

  static bool same_file(const std::string& host, const Planned& p) {
    if (host.empty()) return false;
    platform::Result<fs::File> f = fs::File::open_no_link(host);
    if (!f.ok()) return false;
    const platform::Result<std::uint64_t> size = f.value().size();
    if (!size.ok() || size.value() != p.size) return false;
    return file_crc32(f.value()) == file_crc32(p.source);
  }

  // A file of the area (its own, not its references) on line or off line
  // that a Replaces names.
  static bool replaced_by(const std::vector<std::string>& masks, const db::AREADATATYPE& area,
                          const db::FILEDATATYPE& f) {
    if (f.AREAKEY[0] != area.AREAKEY || (f.ONLINE != 'Y' && f.ONLINE != 'N')) return false;
    const std::string name = db::TRIMR(f.FILENAM);
    return std::any_of(masks.begin(), masks.end(), [&](const std::string& m) { return fs::matches_pattern(m, name); });
  }

  // Whether the new file could take its name once the Replaces are killed:
  // the file of its base name on the board, if any, is one the kill takes
  // (not one elsewhere, or one kept for its backup copy), and nothing else
  // stands at its name in the area's directory. When it could not, nothing
  // is killed: the TIC is refused or removed as a duplicate just as it
  // would be after the kill, and the old files stay.
  bool kill_frees_the_name(const std::vector<std::string>& masks, const Planned& p, const std::string& target) {
    bl::Located at;
    if (!bl::LOCATEFILE(s_, bl::LocateScope::everywhere, p.name, at)) return !taken(target);
    db::FILEDATATYPE f;
    db::get_record(s_.db.files, at.record, f);
    return replaced_by(masks, p.area, f) && f.BACKUPDISK < 0;
  }

  // The files of the area (its own, not its references) that a Replaces
  // names, killed.
  void kill_replaced(const std::vector<std::string>& masks, const db::AREADATATYPE& area, std::int32_t position) {
    // The area's files are read from its index on disk, and the kill edits
    // the indexes there: the held ones are written back first.
    flush();
    hold_.reset();
    kill_matching(masks, area, position);
    hold_.emplace(s_);
  }

  void kill_matching(const std::vector<std::string>& masks, const db::AREADATATYPE& area, std::int32_t position) {
    bl::FileList list;
    bl::LOADAREAFILES(s_, bl::AreaKind::download, position, list);
    db::FILEDATATYPE f;
    for (std::int32_t r : list.records) {
      db::get_record(s_.db.files, r, f);
      if (!replaced_by(masks, area, f)) continue;
      const std::string name = db::TRIMR(f.FILENAM);
      if (f.BACKUPDISK >= 0) {
        say_(name + " kept in " + area.DESCR + ": it has a backup copy");
        continue;
      }
      std::string error_text;
      if (kill_area_file(s_, r, host_of(area.PATH, name), error_text)) {
        say_("Killed " + name + " in " + area.DESCR + ": replaced");
      } else {
        say_(error_text);
      }
    }
  }

  // The batch tossed under its journal (toss_journal.h).
  void flush() {
    if (planned_.empty()) return;
    std::vector<TossEntry> entries;
    for (const Planned& p : planned_) entries.push_back(p.entry);
    write_toss_journal(s_.program_dir, entries);
    std::vector<CopyJob> jobs;
    for (const Planned& p : planned_) {
      jobs.push_back({&p.source, hidden_toss_copy(p.entry.target), p.entry.target, p.size, p.stamp});
    }
    const std::vector<bool> in_place = place_copies(jobs);
    std::vector<const Planned*> placed;
    for (std::size_t i = 0; i < planned_.size(); ++i) {
      if (in_place[i]) placed.push_back(&planned_[i]);
      else wait_for_room(planned_[i]);
    }
    const std::vector<const Planned*> added = add_records(placed);
    std::vector<std::string> lines;
    for (const Planned* p : added) lines.push_back(p->entry.announcement);
    append_announcements(s_.program_dir, lines);
    for (const Planned* p : added) {
      std::string error_text;
      if (!remove_tossed(p->entry, error_text)) say_(error_text);
      say_("Tossed " + p->name + " into " + p->area.DESCR + " from " + p->echo);
      ++counts_.tossed;
    }
    sync_directories(added, [](const TossEntry& e) { return std::vector<std::string>{e.tic, e.source}; });
    clear_toss_journal(s_.program_dir);
    planned_.clear();
  }

  // The directory of each path `of` gives for the files, each synced once.
  template <class Of>
  static void sync_directories(const std::vector<const Planned*>& files, Of of) {
    std::set<std::string> dirs;
    for (const Planned* p : files) {
      for (const std::string& path : of(p->entry)) {
        if (dirs.insert(path.substr(0, path.find_last_of('/'))).second) db::sync_directory_of(path, path);
      }
    }
  }

  // The records of the files placed, made current on disk with their
  // description lines (their keys go into the indexes the run holds); the
  // files whose records are in.
  std::vector<const Planned*> add_records(const std::vector<const Planned*>& placed) {
    std::vector<const Planned*> added;
    for (const Planned* p : placed) {
      // The copy as a directory search would find it: its name, size and
      // the stamp it was given (an invalid one is made today by the add).
      const fs::DirEntry found{.name = p->name, .size = static_cast<std::int64_t>(p->size), .attributes = 0,
                               .stamp = p->stamp, .host_path = p->entry.target, .link = false};
      const std::string uploader = p->uploader;
      const bl::NewFileTarget target{.kind = bl::NewFileKind::download_area, .area = &p->area,
                                     .upload_index = nullptr,
                                     .uploader = [uploader](const std::string&) { return uploader; }};
      if (bl::ADDNEWFILE(s_, target, found, p->description) != 0) {
        added.push_back(p);
      } else {
        not_taken(*p);
      }
    }
    s_.commit.write_held();
    s_.commit.sync_all();
    return added;
  }

  // A name the board takes no file by (no extension, one character, .BBS
  // or .BAK): its copy goes and the TIC is refused.
  void not_taken(const Planned& p) {
    std::string error_text;
    if (!db::remove_leftover(p.entry.target, error_text)) say_(error_text);
    const fs::DirEntry tic{.name = db::base_name(p.entry.tic), .host_path = p.entry.tic};
    refuse_at(tic, p.entry.source, Refusal::malformed, p.name + " is no name the board takes");
  }

  void refuse(const std::string& dir, const fs::DirEntry& tic_entry, const Tic& tic, Refusal r, const std::string& why) {
    fs::DirEntry found;
    const bool has_file = plain_dos_name(tic.file) && bl::find_listed_file(dir, tic.file, found) && !found.link;
    refuse_at(tic_entry, has_file ? found.host_path : std::string(), r, why);
    touched_dirs_.insert(dir);
  }

  void refuse_at(const fs::DirEntry& tic_entry, const std::string& file, Refusal r, const std::string& why) {
    std::string error_text;
    const std::string to = in_bad_dir_ ? std::string() : bad_dir_;
    if (refuse_tic(tic_entry.host_path, file, r, to, error_text)) {
      say_(tic_entry.name + " refused (" + refusal_extension(r) + "): " + why);
      if (!bad_dir_.empty()) touched_dirs_.insert(bad_dir_);
    }
    if (!error_text.empty()) say_(error_text);
    ++counts_.refused;
  }

  // A copy that could not be made (a full disk, an area directory that
  // will not take it): the file and its TIC stay for a later run.
  void wait_for_room(const Planned& p) {
    say_(p.name + " stays: it cannot be put into " + p.area.DESCR);
    ++counts_.waiting;
  }

  void wait(const fs::DirEntry& tic_entry, const std::string& why) {
    say_(tic_entry.name + " " + why);
    ++counts_.waiting;
  }

  std::optional<std::int32_t> area_position(std::string_view key) const {
    for (std::int32_t a = 0; a <= s_.areas.DIRCOUNT; ++a) {
      if (s_.areas.KEY2AREAARRAY[static_cast<std::size_t>(a)] == key) return a;
    }
    return std::nullopt;
  }

  bl::Session& s_;
  const TicConfig& c_;
  const Say& say_;
  std::string bad_dir_;
  bool in_bad_dir_ = false;
  std::vector<Planned> planned_;
  std::set<std::string> touched_dirs_;
  DizReader diz_;
  TossCounts counts_;
  std::optional<bl::HoldIndexes> hold_;
};

std::string counted(int n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

}  // namespace

TossCounts toss_file_echoes(bl::Session& s, const TicConfig& config, TossMode mode, const Say& say) {
  return Tosser(s, config, say).run(mode);
}

std::string counts_line(const TossCounts& c) {
  return "Tossed " + counted(c.tossed, "file", "files") + ", " + counted(c.duplicates, "duplicate", "duplicates") +
         ", " + std::to_string(c.refused) + " refused, " + std::to_string(c.waiting) + " waiting";
}

}  // namespace fileecho
