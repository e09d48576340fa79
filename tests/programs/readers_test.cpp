// Searches beside writers: KAVOSRCH asked again and again for files that
// are in the database before and after what a writer does meanwhile; every
// answer lists each of them once, and no search ends with the fatal report.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

#include "tests/support/board.h"
#include "tests/support/db_checker.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::Board;
using testing_support::ProgramRun;
using testing_support::run_program;

constexpr int kKnown = 60;  // F000.ZIP ... F059.ZIP: in every state

std::string known(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "F%03d.ZIP", i);
  return name;
}

// A name search for "F0" on the console, every page answered.
ProgramRun search(const Board& b) {
  return run_program(KAVOSRCH_EXE, b.dir(), {}, {}, "1F0\n" + std::string(10, ' ') + "\r");
}

// What is wrong with one answer: a known file missing or listed twice.
std::vector<std::string> problems(const ProgramRun& r) {
  std::vector<std::string> out;
  if (r.exit_code != 0) out.push_back("exit " + std::to_string(r.exit_code) + ": " + r.err);
  for (int i = 0; i < kKnown; ++i) {
    const std::string name = known(i);
    const std::size_t first = r.out.find(" " + name + " ");
    if (first == std::string::npos) out.push_back(name + " not found");
    else if (r.out.find(" " + name + " ", first + 1) != std::string::npos) out.push_back(name + " twice");
  }
  return out;
}

// Runs `writer` once while searches run beside it, then checks every answer.
void searches_beside(const Board& b, const std::function<void()>& writer) {
  std::atomic<bool> done{false};
  std::vector<ProgramRun> answers;
  std::thread readers([&] {
    while (!done) answers.push_back(search(b));
    answers.push_back(search(b));
  });
  writer();
  done = true;
  readers.join();
  ASSERT_GE(answers.size(), 2u);
  for (const ProgramRun& r : answers) EXPECT_EQ(problems(r), std::vector<std::string>{}) << r.out;
}

struct BusyBoard {
  Board b;
  BusyBoard() {
    b.add_area("A");
    for (int i = 0; i < kKnown; ++i) b.add_file({.name = known(i), .area = "A", .description = {"known"}});
    b.close();
  }
  // New files in the area's directory that no record names yet.
  void orphans(char first, int n) {
    for (int i = 0; i < n; ++i) {
      b.put_disk_file(b.area_dir("A"), std::string(1, first) + std::to_string(1000 + i) + ".ZIP", 100);
    }
  }
};

TEST(ReadersBesideWriters, DbAuditAddingAndRemovingFiles) {
  BusyBoard bb;
  for (char round : {'G', 'H', 'J'}) {
    SCOPED_TRACE(round);
    bb.orphans(round, 400);
    searches_beside(bb.b, [&] {
      ProgramRun audit = run_program(DBAUDIT_EXE, bb.b.dir());
      EXPECT_EQ(audit.exit_code, 0) << audit.out << audit.err;
    });
    // The round's files go again: DbAudit takes them out beside the searches.
    for (int i = 0; i < 400; ++i) {
      std::filesystem::remove(bb.b.area_dir("A") + "/" + std::string(1, round) + std::to_string(1000 + i) + ".ZIP");
    }
    searches_beside(bb.b, [&] { EXPECT_EQ(run_program(DBAUDIT_EXE, bb.b.dir()).exit_code, 0); });
  }
  EXPECT_EQ(testing_support::check_database(bb.b.dir()), std::vector<std::string>{});
}

// KeyBuild again and again, as a nightly event runs it once: each index is
// made aside and put in place whole.
TEST(ReadersBesideWriters, KeyBuildInALoop) {
  BusyBoard bb;
  bb.orphans('G', 3000);
  ASSERT_EQ(run_program(KAVOBAT_EXE, bb.b.dir(), {}, {"-I", "*"}).exit_code, 0);
  searches_beside(bb.b, [&] {
    for (int i = 0; i < 8; ++i) {
      ProgramRun rebuilt = run_program(KEYBUILD_EXE, bb.b.dir());
      EXPECT_EQ(rebuilt.exit_code, 0) << rebuilt.out << rebuilt.err;
    }
  });
  EXPECT_EQ(testing_support::check_database(bb.b.dir()), std::vector<std::string>{});
}

// The manager moving known files to another area one by one: a moved file
// is in the database before and after, so every search lists it once.
TEST(ReadersBesideWriters, ManagerMovesToAnotherArea) {
  BusyBoard bb;
  bb.b.reopen();
  bb.b.add_area("B");
  bb.b.close();
  // To the area searched after, then back to the one searched before.
  for (const char* to : {"B", "A"}) {
    searches_beside(bb.b, [&] {
      for (int i = 0; i < kKnown; i += 3) {
        ProgramRun moved = run_program(MANAGER_OP_EXE, bb.b.dir(), {}, {"move", known(i), to});
        EXPECT_EQ(moved.exit_code, 0) << known(i) << moved.out << moved.err;
      }
    });
  }
  EXPECT_EQ(testing_support::check_database(bb.b.dir()), std::vector<std::string>{});
}

// The nightly -F: uploads loaded, the lists written, beside the searches.
TEST(ReadersBesideWriters, UploadsLoadedAndListsWritten) {
  BusyBoard bb;
  for (int i = 0; i < 2000; ++i) bb.b.put_disk_file(bb.b.upload_dir(), "U" + std::to_string(10000 + i) + ".ZIP", 100);
  searches_beside(bb.b, [&] {
    ProgramRun loaded = run_program(KAVOBAT_EXE, bb.b.dir(), {}, {"-F"});
    EXPECT_EQ(loaded.exit_code, 0) << loaded.out << loaded.err;
  });
  EXPECT_EQ(testing_support::check_database(bb.b.dir()), std::vector<std::string>{});
}

TEST(ReadersBesideWriters, AnImportOfManyFiles) {
  BusyBoard bb;
  bb.orphans('G', 5000);
  searches_beside(bb.b, [&] {
    ProgramRun imported = run_program(KAVOBAT_EXE, bb.b.dir(), {}, {"-I", "*"});
    EXPECT_EQ(imported.exit_code, 0) << imported.out << imported.err;
  });
  EXPECT_EQ(testing_support::check_database(bb.b.dir()), std::vector<std::string>{});
}

}  // namespace
