// One writer at a time: the programs that change the database against a
// holder of its lock (this test process, or another program), a writer
// started beside another, and a holder killed outright.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>

#include "database/bbs_config.h"
#include "database/db_lock.h"
#include "database/record_io.h"
#include "database/work_mark.h"
#include "tests/support/board.h"
#include "tests/support/crash_support.h"
#include "tests/support/db_checker.h"
#include "tests/support/run_program.h"
#include "tests/support/storage_support.h"

namespace {

using testing_support::Board;
using testing_support::ProgramRun;
using testing_support::read_file;
using testing_support::run_program;
using testing_support::write_file;
namespace db = database;
namespace stdfs = std::filesystem;
using Lines = std::vector<std::string>;
using Env = std::map<std::string, std::string>;

// A board on which the writers have work to do: two files on the disk and in Files.BBS that have
// no record yet, one file already known, and a download log naming it. A writer that ignored the
// lock would therefore leave a visible change.
struct LockBoard {
  Board b;
  LockBoard() {
    b.add_area("A");
    b.add_file({.name = "OLD.ZIP", .area = "A", .description = {"already known"}});
    b.close();
    b.put_disk_file(b.area_dir("A"), "GAME.ZIP", 1000);
    b.put_disk_file(b.area_dir("A"), "TOOL.ARJ", 500);
    write_file(b.area_dir("A") + "/Files.BBS", "GAME.ZIP     A game\r\nTOOL.ARJ     A tool\r\nOLD.ZIP      old\r\n");
    write_file(b.bbs_dir() + "/QuickCfg.DAT", std::string(db::kQuickCfgLength, '\0'));
    // The date and time with the blanks after them take 16 columns, so the path starts at column
    // 17, where the log readers look for it.
    write_file(b.bbs_dir() + "/DnLoads.Log", "12-20-26 10:00  " + b.area_dir("A") + "/OLD.ZIP\r\n");
  }
};

// Every file of the program directory with its bytes, but the lock file,
// whose text is only a help for whoever waits.
std::map<std::string, std::string> program_files(const std::string& dir) {
  // Only regular files directly in the directory are read, with no descent into those below it.
  // The file area is therefore compared by a call of its own.
  std::map<std::string, std::string> files;
  for (const auto& e : stdfs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (e.is_regular_file() && name != db::kLockFile) files[name] = read_file(e.path().string());
  }
  return files;
}

struct Writer {
  const char* exe;
  std::vector<std::string> args;
};

// The programs that change the database, each with arguments that make it do so. KAVOBAT is here
// twice because it writes both when importing and with -F.
const std::vector<Writer> kWriters = {
    {KEYBUILD_EXE, {}}, {DBAUDIT_EXE, {}}, {KAVOBAT_EXE, {"-I", "*"}}, {KAVOBAT_EXE, {"-F"}},
    {DLCOUNTR_EXE, {}}, {UPLDNAME_EXE, {}},
};

TEST(DatabaseLock, EveryWriterNamesTheHolderWaitsThenRefusesHavingChangedNothing) {
  LockBoard lb;
  // The lock is held by this test process, so the process number the writers have to name is the
  // one from getpid.
  db::DatabaseLock holder;
  ASSERT_TRUE(holder.take(lb.b.dir(), "KAVO"));
  // The holder's own mark is live: nobody may take it for a crash.
  db::set_work_mark(lb.b.dir(), "KAVO");
  // The images are taken after the mark is set, so they include it. A writer that cleared the
  // holder's mark or replaced it by its own would fail the comparison.
  const auto before = program_files(lb.b.dir());
  const auto area_before = program_files(lb.b.area_dir("A"));
  const std::string who = "The database is in use by KAVO started ";
  const std::string pid = " (process " + std::to_string(getpid()) + "): waiting up to 1 seconds";
  for (const Writer& w : kWriters) {
    // One second of waiting keeps the test short and is still long enough for the message about
    // waiting to be printed before the refusal.
    ProgramRun r = run_program(w.exe, lb.b.dir(), {{"KAVO_LOCK_WAIT", "1"}}, w.args);
    const std::string what = std::string(w.exe) + (w.args.empty() ? "" : " " + w.args[0]);
    EXPECT_EQ(r.exit_code, db::kDatabaseBusyExit) << what << "\n" << r.out << r.err;
    EXPECT_EQ(r.line(-1), "The database is still in use: nothing was changed") << what;
    bool named = false;
    for (const std::string& line : r.lines()) {
      // The start time between the two fixed parts is not known here, so only the beginning and
      // the end of the line are compared. The length is tested first, because a line shorter than
      // the ending would make the position wrap round and compare throw.
      named = named || (line.rfind(who, 0) == 0 && line.size() > pid.size() &&
                        line.compare(line.size() - pid.size(), pid.size(), pid) == 0);
    }
    EXPECT_TRUE(named) << what << ":\n" << r.out;
    // The holder is alive, so its mark must not be reported as an unclean stop, nor set off a
    // repair.
    EXPECT_EQ(r.out.find(db::kUncleanStopLine), std::string::npos) << what;
    EXPECT_EQ(program_files(lb.b.dir()), before) << what;
    EXPECT_EQ(program_files(lb.b.area_dir("A")), area_before) << what;
  }
  db::clear_work_mark(lb.b.dir());
}

// A DOS sysop deletes a lock file that looks stale: here it only told
// waiters who holds the lock, which stays held.
TEST(DatabaseLock, DeletingTheLockFileNeverLetsASecondWriterIn) {
  LockBoard lb;
  db::DatabaseLock holder;
  ASSERT_TRUE(holder.take(lb.b.dir(), "KAVO"));
  const std::string note = lb.b.path(std::string(db::kLockFile));
  ASSERT_TRUE(stdfs::exists(note));
  stdfs::remove(note);
  const auto before = program_files(lb.b.dir());
  for (const Writer& w : {Writer{KEYBUILD_EXE, {}}, Writer{KAVOBAT_EXE, {"-F"}}}) {
    ProgramRun r = run_program(w.exe, lb.b.dir(), {{"KAVO_LOCK_WAIT", "0"}}, w.args);
    EXPECT_EQ(r.exit_code, db::kDatabaseBusyExit) << w.exe << "\n" << r.out << r.err;
    EXPECT_EQ(r.line(0), "The database is in use by process " + std::to_string(getpid()) + ": waiting up to 0 seconds")
        << r.out;
    EXPECT_EQ(program_files(lb.b.dir()), before) << w.exe;
  }
}

// Whatever somebody put at the lock file's name, a writer writes nothing
// through it: a link to another file, a hard link, a link to a file that
// does not exist yet (outside the program directory).
TEST(DatabaseLock, TheLockFileIsNeverWrittenThroughALink) {
  const std::vector<std::function<void(const std::string&, const std::string&)>> plant = {
      [](const std::string& victim, const std::string& at) { stdfs::create_symlink(victim, at); },
      [](const std::string& victim, const std::string& at) { stdfs::create_hard_link(victim, at); },
      [](const std::string& victim, const std::string& at) { stdfs::create_symlink(victim + ".new", at); },
  };
  for (std::size_t i = 0; i < plant.size(); ++i) {
    SCOPED_TRACE(i);
    LockBoard lb;
    const std::string victim = lb.b.bbs_dir() + "/USERS.BBS";
    write_file(victim, "the BBS's own file");
    const std::string note = lb.b.path(std::string(db::kLockFile));
    plant[i](victim, note);
    ProgramRun r = run_program(KEYBUILD_EXE, lb.b.dir(), {}, {});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(read_file(victim), "the BBS's own file");
    EXPECT_FALSE(stdfs::exists(victim + ".new"));
    EXPECT_TRUE(stdfs::is_regular_file(stdfs::symlink_status(note)));
    EXPECT_EQ(read_file(note).rfind("KeyBuild started ", 0), 0u) << read_file(note);
  }
}

// The program directory as the upload directory or an area's directory: its
// own files are never taken for uploads or area files.
TEST(DatabaseLock, TheProgramDirectoryIsNoUploadOrAreaDirectory) {
  LockBoard lb;
  lb.b.reopen();
  lb.b.config().DIRREC.UPLOADDIR = lb.b.dir();
  lb.b.save_config();
  const std::int32_t own = lb.b.add_area("P");
  db::AREADATATYPE area;
  db::get_record(lb.b.db().areas, own, area);
  area.PATH = lb.b.dir();
  db::put_record(lb.b.db().areas, own, area);
  lb.b.close();
  ProgramRun f = run_program(KAVOBAT_EXE, lb.b.dir(), {}, {"-F", "-I", "P"});
  EXPECT_EQ(f.exit_code, 0) << f.out << f.err;
  EXPECT_NE(f.out.find("Upload Directory can not be the KAVO Directory"), std::string::npos) << f.out;
  EXPECT_NE(f.out.find("Area Path can not be the KAVO or Upload Directory"), std::string::npos) << f.out;
  ProgramRun audit = run_program(DBAUDIT_EXE, lb.b.dir(), {}, {});
  EXPECT_EQ(audit.exit_code, 0) << audit.out << audit.err;
  EXPECT_EQ(testing_support::check_database(lb.b.dir()), Lines{});
  for (const std::string& name : testing_support::names_in_use(lb.b.dir())) {
    EXPECT_EQ(name.find("KAVO"), std::string::npos) << name;
    EXPECT_EQ(name.find(".IDX"), std::string::npos) << name;
  }
}

TEST(DatabaseLock, AWriterThatWaitsGoesOnOnceTheHolderEnds) {
  LockBoard lb;
  // Held through a pointer so that the lock can be given up in the middle of the test and not only
  // at its end.
  auto holder = std::make_unique<db::DatabaseLock>();
  ASSERT_TRUE(holder->take(lb.b.dir(), "KeyBuild"));
  ProgramRun r;
  // The thread writes r while the program runs, so r may be read only after the join. The wait of
  // 60 seconds is far longer than the lock is held, so the writer should not give up.
  std::thread waiter([&] { r = run_program(KAVOBAT_EXE, lb.b.dir(), {{"KAVO_LOCK_WAIT", "60"}}, {"-I", "*"}); });
  // Gives the writer time to start, find the lock taken and say so. If the lock were released
  // sooner, the message expected below might never be printed.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  holder.reset();
  waiter.join();
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("The database is in use by KeyBuild started "), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("still in use"), std::string::npos) << r.out;
  EXPECT_EQ(testing_support::check_database(lb.b.dir()), Lines{});
  const auto names = testing_support::names_in_use(lb.b.dir());
  // Both new files were imported after the wait, and OLD.ZIP, which had its record already, is
  // there once and not twice.
  EXPECT_EQ(names, (std::multiset<std::string>{"GAME.ZIP", "OLD.ZIP", "TOOL.ARJ"}));
}

TEST(DatabaseLock, AKilledHolderLeavesNoLockAndItsMarkIsRepairedByTheNextWriter) {
  LockBoard lb;
  // The second write of KAVOBAT is its mark (the first is the lock file's
  // text): killed at the third, it holds both the lock and a mark.
  ProgramRun killed = testing_support::run_stopped(KAVOBAT_EXE, lb.b.dir(), {"-I", "*"}, "signal=KILL:when=3");
  // A code of -1 stands for a program ended by a signal. Together with the mark found next, it
  // shows that the run was stopped in the middle and did not finish.
  ASSERT_EQ(killed.exit_code, -1) << killed.out << killed.err;
  ASSERT_TRUE(stdfs::exists(lb.b.path(std::string(db::kWorkMarkFile))));
  // With no waiting allowed, the next writer succeeds only if the lock went with the killed
  // process. The mark, being a file, stays and has to be dealt with by this run.
  ProgramRun next = run_program(DBAUDIT_EXE, lb.b.dir(), {{"KAVO_LOCK_WAIT", "0"}});
  EXPECT_EQ(next.exit_code, 0) << next.out << next.err;
  EXPECT_NE(next.out.find(db::kUncleanStopLine), std::string::npos) << next.out;
  EXPECT_EQ(next.out.find("in use"), std::string::npos) << next.out;
  EXPECT_EQ(testing_support::check_database(lb.b.dir()), Lines{});
  EXPECT_FALSE(stdfs::exists(lb.b.path(std::string(db::kWorkMarkFile))));
}

// Two writers started together end as the two one after the other: each
// file once, a sound database, no mark.
TEST(DatabaseLock, WritersStartedTogetherRunOneAfterTheOther) {
  const std::vector<std::pair<Writer, Writer>> pairs = {
      {{KAVOBAT_EXE, {"-I", "*"}}, {KAVOBAT_EXE, {"-I", "*"}}},
      {{DBAUDIT_EXE, {}}, {KEYBUILD_EXE, {}}},
      {{KAVOBAT_EXE, {"-I", "*"}}, {DBAUDIT_EXE, {}}},
  };
  // Each pair gets a new board, so that no pair finds its files already imported by the one
  // before.
  for (const auto& [first, second] : pairs) {
    LockBoard lb;
    ProgramRun r1, r2;
    // No waiting time is set here, so the writers use their own default, which has to outlast the
    // whole run of the other. Each thread has its own result, read after both have been joined.
    std::thread t1([&] { r1 = run_program(first.exe, lb.b.dir(), {}, first.args); });
    std::thread t2([&] { r2 = run_program(second.exe, lb.b.dir(), {}, second.args); });
    t1.join();
    t2.join();
    const std::string what = std::string(first.exe) + " beside " + second.exe;
    EXPECT_EQ(r1.exit_code, 0) << what << r1.out << r1.err;
    EXPECT_EQ(r2.exit_code, 0) << what << r2.out << r2.err;
    // Either of the two may get the lock first, so both outputs are searched. The one that waited
    // must not take the mark of the other for that of a crashed run.
    EXPECT_EQ(r1.out.find(db::kUncleanStopLine), std::string::npos) << what << r1.out;
    EXPECT_EQ(r2.out.find(db::kUncleanStopLine), std::string::npos) << what << r2.out;
    EXPECT_EQ(testing_support::check_database(lb.b.dir()), Lines{}) << what;
    const auto names = testing_support::names_in_use(lb.b.dir());
    // The names are kept in a multiset, so a file imported by both writers would show a count of
    // 2.
    for (const std::string& n : names) EXPECT_EQ(names.count(n), 1u) << n << ", " << what;
    EXPECT_FALSE(stdfs::exists(lb.b.path(std::string(db::kWorkMarkFile)))) << what;
  }
}

}  // namespace
