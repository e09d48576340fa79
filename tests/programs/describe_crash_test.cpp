// KAVOBAT -Z, which gives files with a stand-in description the FILE_ID.DIZ
// of their archive: its console lines, hostile uploads passed over once and
// never opened again, and the run stopped at every write, rename and
// unlink, then run again: whatever the moment, the second run leaves a
// sound database holding what a run never stopped leaves.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "database/damaged_archives.h"
#include "database/description_chain.h"
#include "database/record_files.h"
#include "database/record_io.h"
#include "database/records.h"
#include "database/work_mark.h"
#include "tests/platform/archive/hostile_archives.h"
#include "tests/support/board.h"
#include "tests/support/crash_support.h"
#include "tests/support/db_checker.h"
#include "tests/support/run_program.h"
#include "tests/support/storage_support.h"

namespace {

using testing_support::Board;
using testing_support::check_database;
using testing_support::run_program;
using testing_support::Snapshot;
using testing_support::write_file;
namespace db = database;
namespace stdfs = std::filesystem;
using Lines = std::vector<std::string>;

// Each file in use with its uploader and description, in name order.
Lines contents(const std::string& dir) {
  Lines out;
  db::RecordFiles rf;
  if (rf.open(dir) != nullptr) return {"record files do not open"};
  db::FILEDATATYPE f;
  for (std::int32_t r = 1; r < storage::FILELEN(rf.files); ++r) {
    db::get_record(rf.files, r, f);
    if (f.ONLINE != 'Y' && f.ONLINE != 'N') continue;
    std::string line = f.FILENAM + " [" + f.AREAKEY[0] + "] by [" + f.UPLOADEDBY + "] desc";
    for (const std::string& d : db::description_texts(rf.descs, f.DESCRECNUM)) line += " |" + d;
    out.push_back(line);
  }
  rf.close();
  std::sort(out.begin(), out.end());
  return out;
}

// A zip archive at `path` holding `diz` as FILE_ID.DIZ beside a program.
void zip_with_diz(const std::string& path, const std::string& diz) {
  const std::string src = path + ".src";
  stdfs::create_directories(src);
  write_file(src + "/FILE_ID.DIZ", diz);
  write_file(src + "/PROGRAM.EXE", "MZ");
  stdfs::remove(path);
  const std::string how = "cd '" + src + "' && zip -q -X '" + path + "' FILE_ID.DIZ PROGRAM.EXE";
  ASSERT_EQ(std::system(how.c_str()), 0) << how;
  stdfs::remove_all(src);
}

// Uploads and area files, undescribed and described, with and without a
// DIZ of one to eight lines.
void make_board(Board& b) {
  b.add_area("A");
  b.add_file({.name = "ONE.ZIP", .description = {"Not provided by user"}, .uploader = "Ann Caller"});
  b.add_file({.name = "SEVEN.ZIP", .description = {"Not provided by user"}});
  b.add_file({.name = "INAREA.ZIP", .area = "A", .description = {"Description Not Available"}});
  b.add_file({.name = "OWN.ZIP", .description = {"The uploader's own", "words"}});
  b.add_file({.name = "NODIZ.ZIP", .description = {"Not provided by user"}});
  b.close();
  zip_with_diz(b.upload_dir() + "/ONE.ZIP", "One line of DIZ\r\n");
  zip_with_diz(b.upload_dir() + "/SEVEN.ZIP", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8 is one too many\r\n");
  zip_with_diz(b.area_dir("A") + "/INAREA.ZIP", "\r\n  An area file\r\n\x01with \xB0\xB1\xB2 art\r\n\x1A");
  zip_with_diz(b.upload_dir() + "/OWN.ZIP", "not taken");
  write_file(b.upload_dir() + "/NODIZ.ZIP", "no archive at all");
}

TEST(DescribeFromDiz, KavobatZShowsOneLinePerFileAndMayStandAnywhere) {
  Board b;
  make_board(b);
  auto run = run_program(KAVOBAT_EXE, b.dir(), {}, {"-R", "-Z", "-Z"});
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  const std::string lines = "-Z\nDescribe files from FILE_ID.DIZ\n";
  EXPECT_NE(run.out.find(lines + "Described ONE.ZIP from FILE_ID.DIZ\n"
                                 "Described SEVEN.ZIP from FILE_ID.DIZ\n"
                                 "Described INAREA.ZIP from FILE_ID.DIZ\n"
                                 "Passed over NODIZ.ZIP: damaged\n" + lines),
            std::string::npos)
      << run.out;
  // The second -Z finds nothing left to describe, and does not open the
  // file that is no archive again.
  EXPECT_TRUE(run.out.ends_with(lines)) << run.out;
  EXPECT_EQ(contents(b.dir()),
            (Lines{"INAREA.ZIP [A] by [] desc |  An area file |with \xB0\xB1\xB2 art",
                   "NODIZ.ZIP [] by [] desc |Not provided by user",
                   "ONE.ZIP [] by [Ann Caller] desc |One line of DIZ",
                   "OWN.ZIP [] by [] desc |The uploader's own |words",
                   "SEVEN.ZIP [] by [] desc |1 |2 |3 |4 |5 |6 |7"}));
  EXPECT_EQ(check_database(b.dir()), Lines{});
}

TEST(DescribeFromDiz, KavobatZStoppedAnywhereEndsAsOneWholeRun) {
  Board b;
  make_board(b);
  Snapshot snap(stdfs::path(b.dir()).parent_path());
  const Lines args = {"-Z"};
  auto whole = run_program(KAVOBAT_EXE, b.dir(), {}, args);
  ASSERT_EQ(whole.exit_code, 0) << whole.out << whole.err;
  const Lines want = contents(b.dir());
  snap.restore();
  ASSERT_NE(want, contents(b.dir()));  // the run does describe
  for (const char* syscall : {"pwrite64", "write", "rename", "unlink", "fsync,fdatasync"}) {
    int stops = 0;
    for (int n = 1; n < 500; ++n) {
      snap.restore();
      const std::string when = std::string(syscall) + " " + std::to_string(n);
      auto stopped = testing_support::run_stopped(KAVOBAT_EXE, b.dir(), args, "signal=KILL:when=" + std::to_string(n),
                                                  syscall);
      if (stopped.exit_code == 0) break;  // fewer calls than n
      ++stops;
      EXPECT_EQ(stopped.exit_code, -1) << when << ": " << stopped.out << stopped.err;
      auto rerun = run_program(KAVOBAT_EXE, b.dir(), {}, args);
      EXPECT_EQ(rerun.exit_code, 0) << when << ":\n" << rerun.out << rerun.err;
      EXPECT_EQ(check_database(b.dir()), Lines{}) << when;
      EXPECT_EQ(contents(b.dir()), want) << when;
      EXPECT_FALSE(stdfs::exists(b.path(std::string(db::kWorkMarkFile)))) << when;
      if (::testing::Test::HasFailure()) return;
    }
    if (std::string(syscall) == "pwrite64") {
      EXPECT_GE(stops, 10);  // every new line, every switch, every freed line
    }
  }
}


// The uploads of a hostile caller, each the archive's only cost: a tar.bz2
// of a gigabyte of zeros, a 7z whose header lists two million files, a file
// with lzop's magic (with a program named lzop first on PATH) and an ARJ
// whose member fails its CRC. Each is passed over with its reason; the
// second run opens none of them (the list of damaged archives names each).
TEST(DescribeFromDiz, HostileUploadsArePassedOverOnceAndNeverOpenedAgain) {
  namespace hostile = testing_support::hostile;
  Board b;
  for (const char* name : {"BOMB.ZIP", "LIST.ZIP", "LZOP.ZIP", "BAD.ARJ"}) {
    b.add_file({.name = name, .description = {"Not provided by user"}});
  }
  b.close();
  hostile::bzip2_bomb(b.upload_dir() + "/BOMB.ZIP", 100);
  hostile::big_table_7z(b.upload_dir() + "/LIST.ZIP", 2'000'000);
  write_file(b.upload_dir() + "/LZOP.ZIP", hostile::kOutsideFilters[0].magic + " and the rest");
  hostile::crc_damaged_arj(b.upload_dir() + "/BAD.ARJ", "XXXXXXXXXXXXXXX Garbled Garbled\r\n");
  const std::string bin = b.bbs_dir() + "/bin";
  stdfs::create_directories(bin);
  write_file(bin + "/lzop", "#!/bin/sh\necho ran > '" + bin + "/ran'\ncat > /dev/null\n");
  stdfs::permissions(bin + "/lzop", stdfs::perms::owner_all);
  const std::map<std::string, std::string> env = {{"PATH", bin + ":" + std::getenv("PATH")}};

  // The program's lines from its step on (what it says before is its own).
  const auto step_lines = [](const testing_support::ProgramRun& run) {
    const Lines all = run.lines();
    return Lines(std::find(all.begin(), all.end(), "-Z"), all.end());
  };
  auto first = run_program(KAVOBAT_EXE, b.dir(), env, {"-Z"});
  ASSERT_EQ(first.exit_code, 0) << first.out << first.err;
  EXPECT_EQ(step_lines(first), (Lines{"-Z", "Describe files from FILE_ID.DIZ", "Passed over BOMB.ZIP: over 32 MB unpacked",
                                  "Passed over LIST.ZIP: over 64 MB of memory", "Passed over LZOP.ZIP: damaged",
                                  "Passed over BAD.ARJ: damaged"}))
      << first.out;
  EXPECT_FALSE(stdfs::exists(bin + "/ran"));
  const Lines listed = testing_support::file_lines(b.path(std::string(db::kDamagedArchivesFile)));
  ASSERT_EQ(listed.size(), 4u);
  EXPECT_TRUE(listed[0].starts_with("BOMB.ZIP " + std::to_string(stdfs::file_size(b.upload_dir() + "/BOMB.ZIP"))));

  auto second = run_program(KAVOBAT_EXE, b.dir(), env, {"-Z"});
  ASSERT_EQ(second.exit_code, 0) << second.out << second.err;
  EXPECT_EQ(step_lines(second), (Lines{"-Z", "Describe files from FILE_ID.DIZ"}));
  EXPECT_EQ(testing_support::file_lines(b.path(std::string(db::kDamagedArchivesFile))), listed);
  for (const std::string& line : contents(b.dir())) EXPECT_TRUE(line.ends_with("desc |Not provided by user")) << line;
  EXPECT_EQ(check_database(b.dir()), Lines{});
}

}  // namespace
