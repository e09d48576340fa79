// The Files.BBS lists and their backups when KAVOBAT is killed at every
// write, rename and unlink: each list is the old one or the new one, whole,
// each backup a whole earlier list, and the next run writes the lists as an
// uninterrupted run does.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "tests/support/board.h"
#include "tests/support/crash_support.h"
#include "tests/support/db_checker.h"
#include "tests/support/run_program.h"
#include "tests/support/storage_support.h"

namespace {

using testing_support::Board;
using testing_support::read_file;
using testing_support::write_file;
namespace stdfs = std::filesystem;
using Lines = std::vector<std::string>;
using Files = std::map<std::string, std::string>;

const std::string kOld = "OLD.ZIP      the list before this run\r\n";
const std::string kOlder = "OLDER.ZIP    the list before that\r\n";

class FilesBbsCrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    b.add_area("A1", 10);
    b.add_area("B2", 10);
    b.reopen();
    b.add_file({.name = "ARJ.ZIP", .area = "A1", .description = {"An archiver"}});
    b.add_file({.name = "PKZ.ZIP", .area = "A1", .description = {"Zip", "second line"}});
    b.add_file({.name = "DOOM.ZIP", .area = "B2", .description = {"A game"}});
    b.close();
    for (const char* area : {"A1", "B2"}) {
      write_file(b.area_dir(area) + "/FILES.BBS", kOld);  // spelt otherwise than the program asks
      write_file(b.area_dir(area) + "/Files.Bak", kOlder);
    }
  }
  void kavobat() {
    auto run = testing_support::run_program(KAVOBAT_EXE, b.dir(), {}, {"-O"});
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_EQ(testing_support::check_database(b.dir()), Lines{});
  }
  // The files of both area directories but the archives, by area and name.
  Files lists() const {
    Files out;
    for (const char* area : {"A1", "B2"}) {
      for (const auto& e : stdfs::directory_iterator(b.area_dir(area))) {
        const std::string name = e.path().filename().string();
        if (name.find(".ZIP") == std::string::npos || name.find(".kavo") != std::string::npos) {
          out[std::string(area) + "/" + name] = read_file(e.path().string());
        }
      }
    }
    return out;
  }
  Board b;
};

TEST_F(FilesBbsCrashTest, KilledAtEveryCallEachListIsWholeAndTheNextRunWritesThem) {
  testing_support::Snapshot snap(stdfs::path(b.dir()).parent_path());
  kavobat();
  const Files after = lists();
  ASSERT_EQ(after.size(), 4u) << ::testing::PrintToString(after);
  ASSERT_NE(after.at("A1/FILES.BBS"), kOld);
  ASSERT_EQ(after.at("A1/Files.Bak"), kOld);
  // strace counts the calls of each system call apart: each is stopped at
  // every one of its calls in turn.
  int kills = 0;
  for (const char* call : {"write", "pwrite64", "rename", "renameat", "renameat2", "unlink", "unlinkat"}) {
    for (int n = 1;; ++n) {
      snap.restore();
      const std::string when = "kill at " + std::string(call) + " " + std::to_string(n);
      auto stopped = testing_support::run_stopped(KAVOBAT_EXE, b.dir(), {"-O"}, "signal=KILL:when=" + std::to_string(n),
                                                  call);
      if (stopped.exit_code == 0) break;  // the run makes fewer such calls than n
      ASSERT_EQ(stopped.exit_code, -1) << when << ": " << stopped.out << stopped.err;
      ++kills;
      for (const char* area : {"A1", "B2"}) {
        const std::string list = std::string(area) + "/FILES.BBS", backup = std::string(area) + "/Files.Bak";
        const Files now = lists();
        ASSERT_TRUE(now.count(list) && now.count(backup)) << when << ": " << ::testing::PrintToString(now);
        EXPECT_TRUE(now.at(list) == kOld || now.at(list) == after.at(list)) << when << ": " << list;
        EXPECT_TRUE(now.at(backup) == kOlder || now.at(backup) == kOld) << when << ": " << backup;
      }
      kavobat();
      // The lists as an uninterrupted run writes them; the backup is the list
      // the second run found (the new one where the first had put it in place).
      const Files again = lists();
      ASSERT_EQ(again.size(), 4u) << when << ": " << ::testing::PrintToString(again);
      for (const char* area : {"A1", "B2"}) {
        const std::string list = std::string(area) + "/FILES.BBS", backup = std::string(area) + "/Files.Bak";
        EXPECT_EQ(again.at(list), after.at(list)) << when;
        EXPECT_TRUE(again.at(backup) == kOld || again.at(backup) == after.at(list)) << when << ": " << backup;
      }
    }
  }
  EXPECT_GE(kills, 8);  // each list written, exchanged and its old list renamed, and more
}

}  // namespace
