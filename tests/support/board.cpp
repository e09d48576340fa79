/*
 * Builds a small but complete board for tests: directories, configuration, record files, indexes
 * and matching files on disk. Records are written first and keys afterwards, since a key carries
 * the number of the record it points to. The record files stay open between calls, with open_
 * tracking this, while indexes and backup catalogues are opened only for the operation at hand. An
 * area must be added before files that name it as home. At the end, disk_problems compares the
 * records with the directories.
 */
#include "tests/support/board.h"

#include <filesystem>
#include <map>
#include <stdexcept>

#include "database/config_file.h"
#include "database/dateunit.h"
#include "database/db_files.h"
#include "database/key_edits.h"
#include "database/new_database.h"
#include "database/record_io.h"
#include "database/utilpak.h"
#include "storage/index_file.h"
#include "storage/result.h"

namespace testing_support {

namespace db = database;
namespace stdfs = std::filesystem;

Board::Board() : dir_(tmp_ / "KAVO") {
  stdfs::create_directories(dir_);
  stdfs::create_directory(dir_ + "/temp");  // the archivers' working directory
  stdfs::create_directories(bbs_dir());
  stdfs::create_directories(upload_dir());
  // The configuration must be filled in before create_database, which receives it.
  config_.DIRREC.BBSDIR = bbs_dir();
  config_.DIRREC.UPLOADDIR = upload_dir();
  config_.COMPRESS[0] = {"ZIP", "PKUNZIP -o", "PKZIP -ex", ""};
  config_.COMPRESS[1] = {"ARJ", "ARJ x -y", "ARJ a -e", ""};
  config_.set_backup_drive("A");
  config_.set_version(db::QCONFIG::kCurrentVersion);
  if (std::string failed = db::create_database(dir_, config_, db::ExistingFiles::replace); !failed.empty()) {
    throw std::runtime_error("cannot make " + failed);
  }
  if (db_.open(dir_) != nullptr) throw std::runtime_error("record files missing");
  open_ = true;
}

Board::~Board() {
  if (open_) db_.close();
}

// Changes made through config() stay in memory until this is called.
void Board::save_config() { db::write_config(db::db_path(dir_, db::kConfigFile), config_); }

void Board::close() {
  if (open_) db_.close();
  open_ = false;
}

// Does nothing when the files are already open, so callers need not know the current state.
void Board::reopen() {
  if (!open_ && db_.open(dir_) != nullptr) throw std::runtime_error("record files missing");
  open_ = true;
}

void Board::add_key(const std::string& index_name, db::IndexKind kind, const std::string& key, std::int32_t ref) {
  db::add_one_key(dir_, index_name, kind, key, ref, db::IfMissing::make);
}

// The area's own file index is made at once, so it exists even while the area has no files.
std::int32_t Board::enter_area(const db::AREADATATYPE& a) {
  std::int32_t r = db::add_record(db_.areas, a);
  add_key(std::string(db::kAreaIdx), db::IndexKind::areas, a.AREAKEY, r);
  db::make_empty_index(dir_, db::area_index_name(a.AREAKEY), db::IndexKind::area_files);
  return r;
}

std::int32_t Board::add_area(const std::string& key, std::int32_t level, std::uint8_t group) {
  stdfs::create_directories(area_dir(key));
  return enter_area({key, level, area_dir(key), "Files of area " + key, group});
}

// Unlike add_area, this makes no directory: the record carries the fixed cross-reference path, and
// the files stay in their home areas.
std::int32_t Board::add_xref_area(const std::string& key, std::int32_t level) {
  return enter_area({key, level, db::kXrefPath, "Cross-reference " + key, 0});
}

// Returns the number of the first record in the chain. Each record is written with -1 as its
// successor, then the one before it is read back and pointed at it, so three lines give r1 -> r2
// -> r3 -> -1.
std::int32_t Board::add_description(const std::vector<std::string>& lines) {
  // The first line's record comes first so that the file record can name it;
  // later lines are linked behind it, and the owner is filled in afterwards.
  std::vector<std::int32_t> recs;
  // An empty list still yields one blank record, so recs.front() always has something to return.
  for (std::size_t i = 0; i < std::max<std::size_t>(lines.size(), 1); ++i) {
    db::DESCDATATYPE d{i < lines.size() ? lines[i] : "", -1, 0};
    std::int32_t r = db::add_record(db_.descs, d);
    if (!recs.empty()) {
      db::DESCDATATYPE prev;
      db::get_record(db_.descs, recs.back(), prev);
      prev.NEXTDESCRECNUM = r;
      db::put_record(db_.descs, recs.back(), prev);
    }
    recs.push_back(r);
  }
  return recs.front();
}

std::int32_t Board::add_file(const FileSpec& s) {
  db::FILEDATATYPE f;
  f.FILENAM = s.name;
  // SIZE is text of at most seven characters, so 12345678 bytes is kept as "1234567".
  // disk_problems cuts the real size the same way before comparing.
  f.SIZE = db::INT2ASTR(static_cast<std::int32_t>(s.size)).substr(0, 7);
  f.AREAKEY[0] = s.area;
  // Slot 0 belongs to the home area, so xrefs[0] goes to slot 1.
  for (std::size_t i = 0; i < s.xrefs.size() && i + 1 < f.AREAKEY.size(); ++i) f.AREAKEY[i + 1] = s.xrefs[i];
  f.ONLINE = s.online;
  f.DATEKEY = db::PACKEDDATE(static_cast<std::uint16_t>(s.year), static_cast<std::uint16_t>(s.month),
                             static_cast<std::uint16_t>(s.day));
  f.NUMOFDL = s.downloads;
  f.BACKUPDISK = s.backup_disk;
  f.UPLOADEDBY = s.uploader;
  db::AREADATATYPE home;
  // The backup group comes from the home area's record. An upload has no home area and keeps the
  // default group. An unknown area throws here, before any description or file record is written.
  if (!s.area.empty()) {
    storage::INDEXFILE ix;
    db::open_index(ix, dir_, db::kAreaIdx, db::IndexKind::areas);
    std::int32_t ar = 0;
    std::string k = s.area;
    storage::FINDKEY(ix, ar, k);
    storage::CLOSEINDEX(ix);
    if (!storage::OK) throw std::runtime_error("no area " + s.area);
    db::get_record(db_.areas, ar, home);
    f.BACKUPGROUP = home.BKGRP;
  }
  f.DESCRECNUM = add_description(s.description);
  std::int32_t r = db::add_record(db_.files, f);
  // The file's record number is known only now, so the description chain is walked to its -1 end
  // to fill in the owner.
  for (std::int32_t d = f.DESCRECNUM; d != -1;) {
    db::DESCDATATYPE line;
    db::get_record(db_.descs, d, line);
    line.FILEINFORECNUM = r;
    db::put_record(db_.descs, d, line);
    d = line.NEXTDESCRECNUM;
  }
  if (s.backup_disk >= 0) list_on_disk(f.BACKUPGROUP, s.backup_disk, r);
  // Files with any other on-line state get no keys. An upload is entered in the upload index
  // alone; an area file goes into its area's index and the date index, and also into the
  // not-backed-up index when it has no backup disk.
  if (s.keys && (s.online == 'Y' || s.online == 'N')) {
    using K = db::IndexKind;
    if (s.area.empty()) {
      add_key(std::string(db::kUploadIdx), K::uploads, s.name, r);
    } else {
      add_key(db::area_index_name(s.area), K::area_files, s.name, r);
      add_key(std::string(db::kDateIdx), K::dates, db::date_key(f.DATEKEY), r);
      if (s.backup_disk == -1) add_key(std::string(db::kNotBackedIdx), K::not_backed, s.name, r);
    }
    for (const std::string& x : s.xrefs) add_key(db::area_index_name(x), K::area_files, s.name, r);
  }
  if (s.on_disk && s.online == 'Y') {
    put_disk_file(s.area.empty() ? upload_dir() : area_dir(s.area), s.name, s.size, s.year, s.month, s.day);
  }
  return r;
}

// Opens the group's catalogue or makes it on first use. The new record's number serves as the disk
// number, and every file slot starts as -1, the mark list_on_disk looks for when it needs a free
// one.
std::int16_t Board::add_backup_disk(int group, std::int64_t free_bytes) {
  storage::DATAFILE cat;
  std::string name = db::db_path(dir_, db::backup_data_name(group));
  storage::OPENFILE(cat, name, db::BACKUPDISKTYPE::kRecordLength);
  if (!storage::OK) storage::MAKEFILE(cat, name, db::BACKUPDISKTYPE::kRecordLength);
  db::BACKUPDISKTYPE disk;
  disk.SPACEFREE = db::free_space_key(free_bytes);
  disk.FILERECNUM.fill(-1);
  std::int32_t n = db::add_record(cat, disk);
  storage::CLOSEFILE(cat);
  add_key(db::backup_index_name(group), db::IndexKind::backup_disks, disk.SPACEFREE, n);
  return static_cast<std::int16_t>(n);
}

void Board::list_on_disk(int group, std::int16_t disk, std::int32_t file_record) {
  storage::DATAFILE cat;
  storage::OPENFILE(cat, db::db_path(dir_, db::backup_data_name(group)), db::BACKUPDISKTYPE::kRecordLength);
  if (!storage::OK) throw std::runtime_error("no catalogue for group " + std::to_string(group));
  db::BACKUPDISKTYPE d;
  db::get_record(cat, disk, d);
  for (std::int32_t& slot : d.FILERECNUM) {
    if (slot == -1) {
      slot = file_record;
      // The count rises only together with a filled slot, which keeps the two in step.
      ++d.FILECOUNT;
      break;
    }
  }
  db::put_record(cat, disk, d);
  storage::CLOSEFILE(cat);
}

void Board::put_disk_file(const std::string& directory, const std::string& name, std::int64_t size, int year,
                          int month, int day) {
  std::string p = directory + "/" + name;
  write_file(p, std::string(static_cast<std::size_t>(size), 'x'));
  set_mtime(p, year, month, day, 12, 0, 0);
}

// Checks both directions: each on-line record must have its file with the right size, and each
// file found must be named by such a record. The record files are left closed, so call reopen()
// before using db() again.
std::vector<std::string> Board::disk_problems(const std::set<std::string>& fixtures) {
  std::vector<std::string> problems;
  std::set<std::string> named;
  reopen();
  std::map<std::string, std::string> paths;
  for (std::int32_t r = 1; r < storage::FILELEN(db_.areas); ++r) {
    db::AREADATATYPE a;
    db::get_record(db_.areas, r, a);
    paths[a.AREAKEY] = a.PATH;
  }
  for (std::int32_t r = 1; r < storage::FILELEN(db_.files); ++r) {
    db::FILEDATATYPE f;
    db::get_record(db_.files, r, f);
    // Skipped records do not enter `named`, so a file still on disk for an off-line record is
    // reported as stray.
    if (f.ONLINE != 'Y') continue;
    // Paths are matched as text against those from the directory walk, so both must be spelled
    // alike, starting from the same roots.
    const std::string path = (f.AREAKEY[0].empty() ? upload_dir() : paths[f.AREAKEY[0]]) + "/" + f.FILENAM;
    named.insert(path);
    if (!stdfs::exists(path)) {
      problems.push_back("missing " + path);
    } else if (std::to_string(stdfs::file_size(path)).substr(0, 7) != f.SIZE) {
      problems.push_back("size of " + path);
    }
  }
  close();
  for (const std::string& root : {upload_dir(), std::string(tmp_ / "AREAS")}) {
    // AREAS does not exist until the first add_area, and iterating over a missing directory would
    // throw.
    if (!stdfs::exists(root)) continue;
    for (const auto& e : stdfs::recursive_directory_iterator(root)) {
      if (e.is_regular_file() && !named.contains(e.path().string()) &&
          !fixtures.contains(e.path().filename().string())) {
        problems.push_back("stray " + e.path().string());
      }
    }
  }
  return problems;
}

}  // namespace testing_support
