#pragma once
// A board in a temporary directory, made through the system's own routines:
// configuration, record files and indexes, areas with their directories,
// files on disk with chosen sizes and stamps, file records with their
// descriptions and keys (as KeyBuild would make them), uploads,
// cross-references, off-line and backed-up files.
//
//   Board b;
//   b.add_area("A");
//   b.add_xref_area("X");
//   b.add_file({.name = "FOO.ZIP", .area = "A", .xrefs = {"X"}});
//   b.close();   // then run a program in b.dir() and check_database(b.dir())

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "database/config.h"
#include "database/db_files.h"
#include "database/record_files.h"
#include "database/records.h"
#include "tests/support/temp_dir.h"

namespace testing_support {

struct FileSpec {
  std::string name{};
  std::string area{};                // home area key; empty for an upload
  std::vector<std::string> xrefs{};  // cross-reference area keys, slots 2 onward
  std::int64_t size = 1000;
  int year = 1994, month = 6, day = 15;
  std::vector<std::string> description = {"A file for the board"};
  std::string uploader{};
  char online = 'Y';
  std::int16_t backup_disk = -1;  // a disk made with add_backup_disk, which then lists the file
  std::uint16_t downloads = 0;
  bool on_disk = true;  // write the file (on-line files only) with `size` bytes and the date as stamp
  bool keys = true;     // enter its keys in the indexes
};

class Board {
 public:
  Board();
  ~Board();
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;

  const std::string& dir() const { return dir_; }  // the program directory
  std::string bbs_dir() const { return tmp_ / "BBS"; }
  std::string upload_dir() const { return tmp_ / "UPLOAD"; }
  std::string area_dir(const std::string& key) const { return tmp_ / ("AREAS/" + key); }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  database::QCONFIG& config() { return config_; }
  void save_config();

  std::int32_t add_area(const std::string& key, std::int32_t level = 10, std::uint8_t group = 1);
  std::int32_t add_xref_area(const std::string& key, std::int32_t level = 10);
  std::int32_t add_file(const FileSpec& file);
  // A floppy of the group with `free_bytes` left; returns its disk number.
  std::int16_t add_backup_disk(int group, std::int64_t free_bytes);
  // A file on disk only, as a caller's upload or a sysop's copy leaves it.
  void put_disk_file(const std::string& directory, const std::string& name, std::int64_t size, int year = 1995,
                     int month = 3, int day = 1);

  // The files on disk that disagree with the records: an on-line file not at
  // its home path with its SIZE, a file in an area or upload directory that
  // no record names (but for the fixture's own `fixtures` names).
  std::vector<std::string> disk_problems(const std::set<std::string>& fixtures = {"Files.BBS"});

  database::RecordFiles& db() { return db_; }
  // Closes the record files so that programs and checkers see every header.
  void close();
  // Opens them again after a program has run.
  void reopen();

 private:
  void add_key(const std::string& index_name, database::IndexKind kind, const std::string& key, std::int32_t ref);
  std::int32_t add_description(const std::vector<std::string>& lines);
  std::int32_t enter_area(const database::AREADATATYPE& a);
  void list_on_disk(int group, std::int16_t disk, std::int32_t file_record);

  TempDir tmp_;
  std::string dir_;
  database::QCONFIG config_;
  database::RecordFiles db_;
  bool open_ = false;
};

}  // namespace testing_support
