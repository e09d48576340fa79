#include "maintenance/dbaudit.h"

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "database/area_table.h"
#include "database/config.h"
#include "database/config_file.h"
#include "database/dateunit.h"
#include "database/db_files.h"
#include "database/db_lock.h"
#include "database/found_file.h"
#include "database/description_chain.h"
#include "database/group_commit.h"
#include "database/key_edits.h"
#include "database/program_dir.h"
#include "database/record_files.h"
#include "database/record_io.h"
#include "database/records.h"
#include "database/utilpak.h"
#include "database/work_mark.h"
#include "platform/clock/clock.h"
#include "platform/clock/clock_object.h"
#include "platform/console/console.h"
#include "platform/fs/dir_search.h"
#include "platform/fs/dos_stamp.h"
#include "platform/fs/fs_ops.h"
#include "platform/fs/path.h"
#include "platform/fs/run_time_error.h"
#include "platform/fs/text_file.h"
#include "storage/fatal_report.h"
#include "storage/index_file.h"
#include "storage/result.h"

namespace maintenance {
namespace {

namespace db = database;
namespace fs = platform::fs;
using platform::console::write_line;

constexpr std::string_view kLogFile = "DbAudit.Log";
constexpr std::string_view kNoDescription = "Description Not Available";

// A file counts as present when a directory search for it finds an ordinary file.
bool present(std::string_view dir, std::string_view name) {
  platform::Result<std::string> p = fs::join(dir, name);
  fs::DirEntry e;
  return p.ok() && fs::find_file(p.value(), 0, e).ok();
}

// One listing of a directory (ordinary files), taken once for the run: it
// answers whether each file of the directory is there, and gives the files
// to look at for orphans with their sizes and dates. The verifier changes
// no directory, and the BBS must not meanwhile. A name the listing cannot
// answer for (not in it, or spelt in several cases on the host) is looked
// up on the disk, as without a listing.
class Listing {
 public:
  explicit Listing(std::string_view directory) : dir_(directory) {
    platform::Result<std::string> pattern = fs::join(directory, "*.*");
    any_ = pattern.ok() && search_.find_first_indexed(pattern.value(), 0).ok();
  }

  bool present(std::string_view name) const {
    return search_.known_entry(name) != nullptr || ::maintenance::present(dir_, name);
  }

  // Every file of the listing in name order, as a directory search gives them.
  template <class Visit>
  void each(Visit visit) {
    for (bool more = any_; more; more = search_.find_next().ok()) visit(search_.entry());
  }

 private:
  std::string dir_;
  fs::DirSearch search_;
  bool any_ = false;
};

struct Audit {
  Audit(platform::Clock& clock, db::JobProgress* progress) : commit(clock), told(progress) {}

  std::string dir;
  db::QCONFIG cfg;
  db::RecordFiles rec;
  db::AreaTable table;
  fs::TextWriter log;
  // The removals' commits to the disk: at most once a second, and at the
  // end of each phase. Every write reaches the system at once, in the same
  // order as before, so a killed run leaves what it always left.
  db::GroupCommit commit;

  // Each line reaches the disk at once: when a later step ends the program
  // through the fatal report, the log still holds everything done until then.
  void to_log(const std::string& line) {
    log.write_line(line);
    log.flush();
  }

  void both(const std::string& line) {
    to_log(line);
    write_line(line);
  }

  void drop_cross_references(const db::FILEDATATYPE& f, const std::string& name, std::int32_t r) {
    for (std::size_t slot = 1; slot < f.AREAKEY.size(); ++slot) {
      if (f.AREAKEY[slot].empty()) continue;
      // A cross-reference index that does not open is passed over.
      db::delete_one_key(dir, db::area_index_name(f.AREAKEY[slot]), db::IndexKind::area_files, name, r,
                         db::IfMissing::pass_over);
    }
  }

  // Frees the file record and its description chain, and flushes both files.
  void free_file(const db::FILEDATATYPE& f, std::int32_t r) {
    // The chain is collected first; a damaged one that loops or leaves the file ends there.
    const std::vector<std::int32_t> chain = db::description_chain(rec.descs, f.DESCRECNUM);
    // The file record goes first: stopped in between, a program leaves
    // description lines that no file owns (freed by the next start's
    // repair), never a file whose lines are free.
    storage::DELETEREC(rec.files, r);
    for (std::int32_t d : chain) storage::DELETEREC(rec.descs, d);
    commit.flush(rec.files);
    commit.flush(rec.descs);
  }

  // Removes the item a walk stands on. An item the walk found but the
  // removal cannot is a damaged index: it is the fatal report.
  static void remove_walked(storage::INDEXFILE& ix, std::int32_t r, std::string& name) {
    std::string key = name;
    storage::DELETEKEY(ix, r, key);
    if (!storage::OK) damaged(ix, r);
  }

  [[noreturn]] static void damaged(const storage::INDEXFILE& ix, std::int32_t r) {
    storage::fatal_error(storage::kReadFailed, ix.DATAF.NAME, r);
  }

  // The walk goes on at the first key after one just removed: the items
  // before it were all checked, so starting over from the first key would
  // only look at them again.
  static bool resume_after(storage::INDEXFILE& ix, std::int32_t& r, std::string& name) {
    storage::SEARCHKEY(ix, r, name);
    return storage::OK;
  }

  static bool same_text_ignoring_case(std::string_view a, std::string_view b) {
    return db::UPCASECOPY(std::string(a)) == db::UPCASECOPY(std::string(b));
  }

  static bool lists_area(const db::FILEDATATYPE& f, std::string_view area) {
    for (const std::string& slot : f.AREAKEY) {
      if (!slot.empty() && same_text_ignoring_case(slot, area)) return true;
    }
    return false;
  }

  // Reads the record an index item names, and makes sure it is the record
  // the item claims: in use (or, for an upload, dropped as "X"), bearing the
  // item's name, and in that area. Anything else is a damaged index, which
  // must not make the verifier remove or enter files; KeyBuild repairs it.
  // An empty `area` means the upload index: the home slot must be empty.
  void read_item_record(const storage::INDEXFILE& ix, std::int32_t r, const std::string& name,
                        std::string_view area, db::FILEDATATYPE& f) {
    if (r < 1 || r >= storage::FILELEN(rec.files)) damaged(ix, r);
    db::get_record(rec.files, r, f);
    const bool in_use = f.ONLINE == 'Y' || f.ONLINE == 'N' || (area.empty() && f.ONLINE == 'X');
    const bool right_area = area.empty() ? f.AREAKEY[0].empty() : lists_area(f, area);
    if (!in_use || !right_area || !same_text_ignoring_case(f.FILENAM, name)) damaged(ix, r);
  }

  // The index a phase walks is opened read-only, so that a walk that
  // changes nothing writes nothing back. Before its first removal it is
  // opened for writing instead; the walk then goes on from the key after the
  // removed one, as after every removal.
  bool walk_writable = false;

  void for_writing(storage::INDEXFILE& ix, std::string_view name, db::IndexKind kind) {
    if (walk_writable) return;
    storage::CLOSEINDEX(ix);
    db::open_required_index(ix, dir, name, kind);
    walk_writable = true;
  }

  void uploads() {
    write_line("Purge KAVO Db of Files Missing from Upload Dir");
    const std::string& upload_dir = cfg.DIRREC.UPLOADDIR;
    storage::INDEXFILE ix;
    db::open_index(ix, dir, db::kUploadIdx, db::IndexKind::uploads, storage::Access::read_only);
    walk_writable = false;
    std::int32_t r = 0;
    std::string name;
    db::FILEDATATYPE f;
    storage::NEXTKEY(ix, r, name);
    // Listed only when there is an upload to look for.
    std::unique_ptr<Listing> listing;
    for (bool have = storage::OK; have;) {
      read_item_record(ix, r, name, "", f);
      if (!listing) listing = std::make_unique<Listing>(upload_dir);
      if (listing->present(f.FILENAM)) {
        storage::NEXTKEY(ix, r, name);
        have = storage::OK;
        continue;
      }
      for_writing(ix, db::kUploadIdx, db::IndexKind::uploads);
      both("File " + name + ", Dir " + upload_dir + " deleted from database");
      ++counts.removed;
      drop_cross_references(f, name, r);
      // An "X" record still allocated is freed with its description too.
      free_file(f, r);
      remove_walked(ix, r, name);
      have = resume_after(ix, r, name);
    }
    storage::CLOSEINDEX(ix);
    commit.sync_all();
  }


  void remove_missing(storage::INDEXFILE& area_ix, const db::AREADATATYPE& area, db::FILEDATATYPE& f,
                      std::string& name, std::int32_t r) {
    // Both global indexes are opened before anything is removed or logged,
    // so a missing one stops the run with this file untouched.
    storage::INDEXFILE not_backed, dates;
    db::open_required_index(not_backed, dir, db::kNotBackedIdx, db::IndexKind::not_backed);
    db::open_required_index(dates, dir, db::kDateIdx, db::IndexKind::dates);
    write_line("File " + name + " Dir " + area.PATH + " deleted from database");
    to_log("File " + name + ", Dir " + area.PATH + " deleted from database");
    ++counts.removed;
    drop_cross_references(f, name, r);
    free_file(f, r);
    std::string key = name;
    storage::DELETEKEY(not_backed, r, key);
    storage::CLOSEINDEX(not_backed);
    key = db::date_key(f.DATEKEY);
    storage::DELETEKEY(dates, r, key);
    storage::CLOSEINDEX(dates);
    remove_walked(area_ix, r, name);
  }

  // Areas whose directory could not be found or read this run: they are
  // left alone, in every phase.
  std::vector<std::string> skipped_areas;

  bool skipped(const db::AREADATATYPE& area) const {
    return std::find(skipped_areas.begin(), skipped_areas.end(), area.AREAKEY) != skipped_areas.end();
  }

  // The listing of each download area's directory, by its place in the
  // table: taken in phase 2, read again in phase 3, then given up.
  std::vector<std::unique_ptr<Listing>> listings;

  // One step of the walk over an area's index: returns true when the item
  // was removed from the index.
  bool check_item(storage::INDEXFILE& ix, const db::AREADATATYPE& area, const Listing& listing, std::string& name,
                  std::int32_t r) {
    db::FILEDATATYPE f;
    read_item_record(ix, r, name, area.AREAKEY, f);
    if (listing.present(f.FILENAM)) {
      if (f.ONLINE != 'Y') {
        f.ONLINE = 'Y';
        db::put_record(rec.files, r, f);
      }
    } else if (f.ONLINE == 'Y' && f.BACKUPDISK >= 0) {
      f.ONLINE = 'N';
      db::put_record(rec.files, r, f);
      both("File " + name + ", Dir " + area.PATH + " Changed to OffLine Status");
      ++counts.off_line;
    } else if (f.ONLINE == 'Y') {
      for_writing(ix, db::area_index_name(area.AREAKEY), db::IndexKind::area_files);
      remove_missing(ix, area, f, name, r);
      return true;
    }
    return false;
  }


  void check_area(const db::AREADATATYPE& area, std::unique_ptr<Listing>& listing) {
    write_line("Working Directory " + area.PATH);
    // A directory that is not there (a damaged path, an unmounted drive)
    // says nothing about its files: they are not taken for vanished.
    if (!fs::directory_readable(area.PATH)) {
      both("Area Dir Not Found " + area.PATH + ", area skipped");
      ++counts.skipped;
      skipped_areas.push_back(area.AREAKEY);
      return;
    }
    listing = std::make_unique<Listing>(area.PATH);
    storage::INDEXFILE ix;
    db::open_index(ix, dir, db::area_index_name(area.AREAKEY), db::IndexKind::area_files, storage::Access::read_only);
    walk_writable = false;
    std::int32_t r = 0;
    std::int32_t steps = 0;
    std::string name;
    storage::NEXTKEY(ix, r, name);
    for (bool have = storage::OK; have;) {
      if (++steps % 100 == 0) write_line(db::INT2ASTR(steps) + " File records processed");
      if (check_item(ix, area, *listing, name, r)) {
        have = resume_after(ix, r, name);
      } else {
        storage::NEXTKEY(ix, r, name);
        have = storage::OK;
      }
    }
    // A missing area index was never opened: closing it is the fatal report.
    storage::CLOSEINDEX(ix);
  }

  void download_areas() {
    write_line("Purge KAVO Db of Files Missing from Dnload Dirs");
    db::AREADATATYPE area;
    listings.resize(static_cast<std::size_t>(std::max(table.DIRCOUNT + 1, 0)));
    for (std::int32_t i = 0; i <= table.DIRCOUNT; ++i) {
      db::tell_progress(told, "areas checked", i, table.DIRCOUNT + 1);
      db::get_record(rec.areas, table.AREAARRAY[static_cast<std::size_t>(i)], area);
      check_area(area, listings[static_cast<std::size_t>(i)]);
    }
    commit.sync_all();
  }

  // The base names of the keys in the download areas' indexes (the part
  // before the first dot), walked once when phase 3 starts and added to as
  // orphans are entered. "BASE." starts a key of an index exactly when the
  // key's base name is BASE (a base name holds no dot), so this answers as a
  // search of each index for "BASE." would; an index that does not exist is
  // passed over.
  std::unordered_set<std::string> bases_on_file;

  static void add_base(std::unordered_set<std::string>& bases, const std::string& key) {
    const std::size_t dot = key.find('.');
    if (dot != std::string::npos) bases.insert(key.substr(0, dot));
  }

  void load_bases() {
    for (std::int32_t i = 0; i <= table.DIRCOUNT; ++i) {
      const std::string& key = table.KEY2AREAARRAY[static_cast<std::size_t>(i)];
      storage::INDEXFILE ix;
      db::open_index(ix, dir, db::area_index_name(key), db::IndexKind::area_files, storage::Access::read_only);
      if (!storage::OK) continue;
      std::int32_t r = 0;
      std::string name;
      for (storage::NEXTKEY(ix, r, name); storage::OK; storage::NEXTKEY(ix, r, name)) add_base(bases_on_file, name);
      storage::CLOSEINDEX(ix);
    }
  }

  static bool importable(const std::string& name, std::string& base) {
    std::size_t dot = name.find('.');
    if (dot == std::string::npos || dot + 1 == name.size()) return false;  // no extension
    std::string ext = name.substr(dot + 1);
    if (ext == "BBS" || ext == "BAK") return false;
    base = name.substr(0, dot);
    return true;
  }

  static void add_key(storage::INDEXFILE& ix, std::string key, std::int32_t r) {
    storage::ADDKEY(ix, r, key);
    storage::CLOSEINDEX(ix);
  }

  void import(const db::AREADATATYPE& area, const fs::DirEntry& e) {
    // The three indexes are opened first: a missing one stops the run
    // before a record is made that no index would hold.
    storage::INDEXFILE area_ix, not_backed, dates;
    db::open_required_index(area_ix, dir, db::area_index_name(area.AREAKEY), db::IndexKind::area_files);
    db::open_required_index(not_backed, dir, db::kNotBackedIdx, db::IndexKind::not_backed);
    db::open_required_index(dates, dir, db::kDateIdx, db::IndexKind::dates);
    both("File " + e.name + ", Dir " + area.PATH + " added to database");
    ++counts.added;
    db::FILEDATATYPE f;
    f.FILENAM = e.name;
    f.SIZE = db::size_text(e.size);
    f.AREAKEY[0] = area.AREAKEY;
    f.ONLINE = 'Y';
    f.DATEKEY = db::date_of_found_file(e);
    f.NUMOFDL = 0;
    f.BACKUPDISK = -1;
    f.BACKUPGROUP = area.BKGRP;
    // Its line before the record, the whole record before its keys: stopped
    // in between, the next start frees the line or keys the record. One
    // commit per file: the line is on the disk before its record is written.
    // The records are committed at the end of the phase: a power loss before
    // that keeps a record whole or loses it, and then its line is freed by
    // the repair and the next run finds the orphan again.
    const std::int32_t n = db::add_described_file(rec, f, {std::string(kNoDescription)}, [&](storage::DATAFILE& d) {
      if (&d == &rec.descs) storage::FLUSHFILE(d);
    });
    added_orphans = true;
    add_base(bases_on_file, f.FILENAM);
    add_key(area_ix, f.FILENAM, n);
    add_key(not_backed, f.FILENAM, n);
    add_key(dates, db::date_key(f.DATEKEY), n);
  }

  void orphans() {
    write_line("Import Orphans into the KAVO Db");
    load_bases();
    db::AREADATATYPE area;
    for (std::int32_t i = 0; i <= table.DIRCOUNT; ++i) {
      db::tell_progress(told, "areas searched for orphans", i, table.DIRCOUNT + 1);
      db::get_record(rec.areas, table.AREAARRAY[static_cast<std::size_t>(i)], area);
      write_line(area.PATH);
      std::unique_ptr<Listing> listing = std::move(listings[static_cast<std::size_t>(i)]);
      if (skipped(area) || !listing) continue;
      if (db::is_program_dir(dir, area.PATH)) {
        // The database's own files are no orphans of an area.
        both(std::string(db::kAreaDirIsProgramDir) + ": " + area.PATH);
        continue;
      }
      listing->each([&](const fs::DirEntry& e) {
        std::string base;
        if (importable(e.name, base) && !bases_on_file.contains(base)) import(area, e);
      });
    }
    if (added_orphans) storage::FLUSHFILE(rec.files);
  }

  bool added_orphans = false;
  AuditCounts counts;
  db::JobProgress* told;

  int run() {
    storage::OK = true;
    storage::TASTATUS = 0;
    dir = db::find_program_dir(db::ProgramDirRule::current_directory);
    if (!db::FEXISTS(db::kConfigFile)) {
      platform::console::clear_screen();
      write_line("");
      write_line("");
      write_line("   KAVO.CFG not Found: " + db::shown_config_path(dir));
      return db::kConfigurationExit;
    }
    db::DatabaseLock lock;
    if (!lock.take(dir, "DbAudit")) return db::kDatabaseBusyExit;
    db::read_config(db::db_path(dir, db::kConfigFile), cfg);
    rec.open_required(dir);
    // A move or a conversion a kill stopped is finished or undone here,
    // first: none of its files is ever entered as a new one.
    db::begin_database_work(dir, "DbAudit", rec);
    write_line("Open LogFile");
    platform::Status s = log.create(kLogFile);
    if (!s.ok()) platform::run_time_error("creating", kLogFile, s);
    write_line("Load Dir List");
    db::LOADDIRLIST(table, rec.areas, dir, db::AreaLoad::verifier());
    uploads();
    download_areas();
    orphans();
    write_line("See DbAudit.Log for list of action taken");
    log.close();
    rec.close();
    db::clear_work_mark(dir);
    return 0;
  }
};

}  // namespace

int run_dbaudit(platform::Clock& clock, AuditCounts* counts, db::JobProgress* told) {
  Audit audit(clock, told);
  const int code = audit.run();
  if (counts != nullptr) *counts = audit.counts;
  return code;
}

}  // namespace maintenance
