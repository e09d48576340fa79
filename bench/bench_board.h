/*
 * Builds a whole board on disk under one root: configuration, areas, file records with two-line
 * descriptions, an empty file for each record, then the indexes. All values come from the file's
 * number, so the same count gives the same records each time. The .complete mark is written last;
 * database_backup_bench looks for it and makes the board again when it is absent.
 */
#pragma once
// The board of the KAVOBAT benchmarks: `files` file records in 50 areas
// (their names spread by name_of, every twentieth also in a reference
// area, one in ten off line), made once in the benchmarks' cache.

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/bench_support.h"
#include "database/config.h"
#include "database/db_files.h"
#include "database/new_database.h"
#include "database/record_files.h"
#include "database/record_io.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace bench {

// Fifty areas give the keys A0 to E9.
inline constexpr int kAreas = 50;

// The board: records made here, indexes by KeyBuild, empty files on disk.
inline void make_board(const std::string& root, int files, const std::string& keybuild) {
  // Clears whatever an unfinished earlier run left under root.
  std::filesystem::remove_all(root);
  const std::string dir = root + "/KAVO";
  for (const char* d : {"KAVO", "KAVO/Lists", "BBS", "UPLOAD"}) std::filesystem::create_directories(root + "/" + d);
  database::QCONFIG cfg;
  cfg.DIRREC.BBSDIR = "D:\\BBS";
  cfg.DIRREC.UPLOADDIR = "D:\\UPLOAD";
  cfg.set_version(database::QCONFIG::kCurrentVersion);
  database::create_database(dir, cfg, database::ExistingFiles::replace);
  database::RecordFiles rf;
  rf.open(dir);
  for (int a = 0; a < kAreas; ++a) {
    std::filesystem::create_directories(root + "/AREAS/" + area_key(a));
    database::add_record(rf.areas, database::AREADATATYPE{area_key(a), 10 * (a % 5), "D:\\AREAS\\" + area_key(a),
                                              "Area number " + std::to_string(a), 1});
  }
  database::add_record(rf.areas, database::AREADATATYPE{"XR", 10, database::kXrefPath, "References", 0});
  for (int i = 0; i < files; ++i) {
    database::FILEDATATYPE f;
    f.FILENAM = name_of(i);
    // Sizes run from 1000 to 90999 in the records only; the files on disk are empty.
    f.SIZE = std::to_string(1000 + i % 90000);
    f.AREAKEY[0] = area_key(i % kAreas);
    // Every multiple of 20 is also one of 10, so all files in XR are off line: file 20 is in C0
    // and XR with N.
    if (i % 20 == 0) f.AREAKEY[1] = "XR";
    f.ONLINE = i % 10 == 0 ? 'N' : 'Y';
    // Dates run from 30000 to 34999, which fits sixteen bits.
    f.DATEKEY = static_cast<std::uint16_t>(30000 + i % 5000);
    f.BACKUPDISK = -1;
    f.BACKUPGROUP = 1;
    // The file record needs the number of its first line and the lines need the file's, so the
    // lines are added first with 0 in its place and rewritten once n is known. The link of -1 ends
    // the chain.
    f.DESCRECNUM = database::add_record(rf.descs, database::DESCDATATYPE{"A file of the board, with a first line of text ", -1, 0});
    std::int32_t second = database::add_record(rf.descs, database::DESCDATATYPE{"and a second line", -1, 0});
    const std::int32_t n = database::add_record(rf.files, f);
    database::put_record(rf.descs, f.DESCRECNUM, database::DESCDATATYPE{"A file of the board, with a first line of text ", second, n});
    database::put_record(rf.descs, second, database::DESCDATATYPE{"and a second line", -1, n});
    std::FILE* out = std::fopen((root + "/AREAS/" + f.AREAKEY[0] + "/" + f.FILENAM).c_str(), "w");
    if (out != nullptr) std::fclose(out);
  }
  // Closed before KeyBuild starts, since that is a separate program working on the same directory.
  rf.close();
  testing_support::run_program(keybuild, dir);
  testing_support::write_file(dir + "/.complete", "");
}

}  // namespace bench
