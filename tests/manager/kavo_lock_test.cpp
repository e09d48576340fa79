// The manager as a writer among writers: it holds the database lock and
// the in-work mark while it runs, and repairs what a crash left before it
// shows the database.

#include <gtest/gtest.h>

#include <filesystem>

#include "database/db_files.h"
#include "database/db_lock.h"
#include "database/key_edits.h"
#include "database/work_mark.h"
#include "tests/support/board.h"
#include "tests/support/db_checker.h"
#include "tests/support/run_program.h"
#include "tests/support/storage_support.h"
#include "tests/support/tmux.h"

namespace {

namespace db = database;
namespace stdfs = std::filesystem;
using testing_support::run_program;
using Lines = std::vector<std::string>;

const char kMainScreen[] = "  Exit  Pick_Lists  File_Ops  Offline_Ops  Locator  BBS_Lists  Config";

// The mark lies in the database directory itself, so its presence and its text can be checked from
// outside the running manager.
std::string mark(const testing_support::Board& b) { return b.path(std::string(db::kWorkMarkFile)); }

// The main screen has to be up before the import starts, since that is the sign that the manager
// has the database. The import runs with KAVO_LOCK_WAIT set to 1, ends with the busy exit code and
// must leave area A's index byte for byte as it was.
TEST(KavoLock, ABatchImportWaitsForTheOpenManagerThenRefusesAndTheManagerLosesNothing) {
  testing_support::Board b;
  b.add_area("A");
  b.add_file({.name = "OLD.ZIP", .area = "A"});
  b.close();
  b.put_disk_file(b.area_dir("A"), "GAME.ZIP", 1000);
  testing_support::write_file(b.area_dir("A") + "/Files.BBS", "GAME.ZIP     A game\r\n");

  testing_support::TmuxPane pane(KAVO_EXE, b.dir());
  ASSERT_TRUE(pane.wait_for(kMainScreen)) << pane.capture();
  // Searching backwards from position 0 can match at the very start and nowhere else, so this is a
  // prefix test. A mark that begins with KAVOBAT fails it at the fifth character.
  EXPECT_TRUE(testing_support::read_file(mark(b)).rfind("KAVO started ", 0) == 0);
  const std::string area_index = testing_support::read_file(b.path("KAVOFLA.IDX"));
  auto batch = run_program(KAVOBAT_EXE, b.dir(), {{"KAVO_LOCK_WAIT", "1"}}, {"-I", "A"});
  EXPECT_EQ(batch.exit_code, db::kDatabaseBusyExit) << batch.out << batch.err;
  EXPECT_NE(batch.out.find("The database is in use by KAVO started "), std::string::npos) << batch.out;
  EXPECT_EQ(batch.line(-1), "The database is still in use: nothing was changed");
  EXPECT_EQ(testing_support::read_file(b.path("KAVOFLA.IDX")), area_index);

  EXPECT_EQ(pane.quit(), 0);
  EXPECT_FALSE(stdfs::exists(mark(b)));
  EXPECT_EQ(testing_support::check_database(b.dir()), Lines{});
  // Once the manager has ended, the same import goes through.
  batch = run_program(KAVOBAT_EXE, b.dir(), {{"KAVO_LOCK_WAIT", "1"}}, {"-I", "A"});
  EXPECT_EQ(batch.exit_code, 0) << batch.out << batch.err;
  EXPECT_EQ(testing_support::index_keys(b.path("KAVOFLA.IDX"), 12, false), (Lines{"GAME.ZIP", "OLD.ZIP"}));
}

TEST(KavoLock, TheManagerWaitsForABatchWriterAndEndsWhenItDoesNotFinish) {
  testing_support::Board b;
  b.close();
  db::DatabaseLock holder;
  // The test process itself holds the lock under the name KAVOBAT, and that name comes back in the
  // manager's message below. The holder stays in scope until the manager has ended.
  ASSERT_TRUE(holder.take(b.dir(), "KAVOBAT"));
  auto r = run_program(KAVO_EXE, b.dir(), {{"KAVO_LOCK_WAIT", "0"}});
  EXPECT_EQ(r.exit_code, db::kDatabaseBusyExit) << r.out << r.err;
  EXPECT_NE(r.out.find("The database is in use by KAVOBAT started "), std::string::npos) << r.out;
  EXPECT_FALSE(stdfs::exists(mark(b)));
}

TEST(KavoLock, AMarkLeftByACrashIsRepairedAtTheManagersStart) {
  testing_support::Board b;
  b.add_area("A");
  b.add_file({.name = "GAME.ZIP", .area = "A"});
  b.add_file({.name = "NEW.ZIP", .description = {"an upload"}});
  b.close();
  // A crash between a record and its keys: the keys are gone, the mark stays.
  db::make_empty_index(b.dir(), "KAVOFLA.IDX", db::IndexKind::area_files);
  db::make_empty_index(b.dir(), "UpLFILE.IDX", db::IndexKind::uploads);
  db::set_work_mark(b.dir(), "KAVOBAT");
  // The damage must be visible to the checker first, or the clean result after the manager's run
  // would prove nothing.
  ASSERT_FALSE(testing_support::check_database(b.dir()).empty());

  testing_support::TmuxPane pane(KAVO_EXE, b.dir());
  ASSERT_TRUE(pane.wait_for(kMainScreen)) << pane.capture();
  EXPECT_EQ(pane.capture().find("Key construction"), std::string::npos) << pane.capture();
  // The mark was set under KAVOBAT, so a text that now starts with KAVO shows that the manager has
  // put its own in place by the time its screen is up.
  EXPECT_TRUE(testing_support::read_file(mark(b)).rfind("KAVO started ", 0) == 0);
  EXPECT_EQ(pane.quit(), 0);
  EXPECT_FALSE(stdfs::exists(mark(b)));
  EXPECT_EQ(testing_support::check_database(b.dir()), Lines{});
  EXPECT_EQ(testing_support::index_keys(b.path("UpLFILE.IDX"), 12, false), Lines{"NEW.ZIP"});
}

}  // namespace
