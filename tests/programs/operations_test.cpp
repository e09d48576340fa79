// Running a board for years: KAVOBAT -C (the configuration check), -Q (the
// status), -B DIR (the backup of the database), KAVO.LOG, and the progress
// line of a long job on a terminal.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "database/db_lock.h"
#include "database/record_io.h"
#include "database/work_mark.h"
#include "programs/operations/run_log.h"
#include "tests/support/board.h"
#include "tests/support/crash_support.h"
#include "tests/support/db_checker.h"
#include "tests/support/pty.h"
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

// A sound board: area A with two files (one off line), reference area X,
// an upload loaded and one waiting on disk, the BBS's configuration, the
// archivers on PATH.
std::unique_ptr<Board> sound_board() {
  auto b = std::make_unique<Board>();
  const std::int16_t disk = b->add_backup_disk(1, 100000);
  b->add_area("A", 10);
  b->add_xref_area("X");
  b->add_file({.name = "ONE.ZIP", .area = "A"});
  b->add_file({.name = "OFF.ZIP", .area = "A", .online = 'N', .backup_disk = disk});
  b->add_file({.name = "UP.ZIP"});
  b->put_disk_file(b->upload_dir(), "NEW.ZIP", 10);
  b->config().COMPRESS[0] = {"ZIP", "unzip -o", "zip -j", ""};
  b->config().COMPRESS[1] = {};
  b->save_config();
  b->close();
  stdfs::create_directory(b->path("Lists"));
  write_file(b->path("Lists/AllFiles.Hdr"), "The sysop's own heading\r\n");
  write_file(b->bbs_dir() + "/QuickCfg.DAT", std::string(2084, '\0'));
  return b;
}

ProgramRun kavobat(const Board& b, const Lines& args, const std::map<std::string, std::string>& env = {}) {
  return run_program(KAVOBAT_EXE, b.dir(), env, args);
}

Lines starting_with(const Lines& lines, const std::string& head) {
  Lines out;
  for (const std::string& l : lines) {
    if (l.rfind(head, 0) == 0) out.push_back(l);
  }
  return out;
}

bool has_line_starting(const Lines& lines, const std::string& head) { return !starting_with(lines, head).empty(); }

// ---------------------------------------------------------------- -C

TEST(ConfigurationCheck, ASoundBoardPassesEveryCheck) {
  auto b = sound_board();
  const auto before = testing_support::tree_files(stdfs::path(b->dir()).parent_path());
  const ProgramRun run = kavobat(*b, {"-C"});
  EXPECT_EQ(run.exit_code, 0) << run.out;
  const Lines lines = run.lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(starting_with(lines, "WRONG"), Lines{}) << run.out;
  EXPECT_EQ(lines.back(), "Configuration sound: " + std::to_string(lines.size() - 1) + " checks");
  EXPECT_TRUE(has_line_starting(lines, "ok     Area A ")) << run.out;
  EXPECT_TRUE(has_line_starting(lines, "ok     Archiver ZIP extraction unzip: found at /")) << run.out;
  // It only reads: no lock note, no mark, no log.
  EXPECT_EQ(testing_support::changed_files(before, testing_support::tree_files(stdfs::path(b->dir()).parent_path())),
            Lines{});
}

// Each board is sound but for one thing, and the check names that thing
// alone. (Permissions are not among them: the tests may run as root.)
TEST(ConfigurationCheck, EachCheckFailsAloneOnABoardWhereThatOneThingIsWrong) {
  struct Case {
    std::string wrong;                      // the start of the one WRONG line
    std::function<void(Board&)> spoil;
  } cases[] = {
      {"WRONG  KAVO.Cfg: made by another version", [](Board& b) { b.config().set_version(19); b.save_config(); }},
      {"WRONG  Database file KAVODate.IDX: missing", [](Board& b) { stdfs::remove(b.path("KAVODate.IDX")); }},
      {"WRONG  Lists directory", [](Board& b) { stdfs::remove_all(b.path("Lists")); }},
      {"WRONG  Upload directory", [](Board& b) { stdfs::remove_all(b.upload_dir()); }},
      {"WRONG  Upload directory " + std::string("/"),
       [](Board& b) { b.config().DIRREC.UPLOADDIR = b.dir(); b.save_config(); }},
      {"WRONG  BBS directory", [](Board& b) { stdfs::remove_all(b.bbs_dir()); }},
      {"WRONG  BBS configuration", [](Board& b) { stdfs::remove(b.bbs_dir() + "/QuickCfg.DAT"); }},
      {"WRONG  BBS configuration QuickCfg.DAT: shorter than its record",
       [](Board& b) { write_file(b.bbs_dir() + "/QuickCfg.DAT", std::string(100, '\0')); }},
      {"WRONG  Area A (", [](Board& b) { stdfs::remove_all(b.area_dir("A")); }},
      {"WRONG  Area A (", [](Board& b) { stdfs::remove(b.path("KAVOFLA.IDX")); }},
      {"WRONG  Area X (",
       [](Board& b) {
         b.reopen();
         db::AREADATATYPE a;
         for (std::int32_t r = 1; r < storage::FILELEN(b.db().areas); ++r) {
           db::get_record(b.db().areas, r, a);
           if (a.AREAKEY == "X") a.LEVEL = 70000, db::put_record(b.db().areas, r, a);
         }
         b.close();
       }},
      {"WRONG  Archiver ZIP compression nosuchzip: not found on PATH",
       [](Board& b) { b.config().COMPRESS[0].COMPRESSCMD = "nosuchzip -j"; b.save_config(); }},
      {"WRONG  Virus checker nosuchscan: not found on PATH",
       [](Board& b) { b.config().EXTREC.VIRUSCHKCMD = "nosuchscan --quiet"; b.save_config(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wrong);
    auto b = sound_board();
    c.spoil(*b);
    const ProgramRun run = kavobat(*b, {"-C"});
    EXPECT_EQ(run.exit_code, 78) << run.out << run.err;
    const Lines wrong = starting_with(run.lines(), "WRONG");
    ASSERT_EQ(wrong.size(), 1u) << run.out;
    EXPECT_EQ(wrong[0].rfind(c.wrong, 0), 0u) << wrong[0];
    EXPECT_EQ(run.line(-1).rfind("Configuration check: 1 of ", 0), 0u) << run.out;
  }
}

TEST(ConfigurationCheck, WithoutKavoCfgItIsTheUsualRefusal) {
  testing_support::TempDir empty;
  const ProgramRun run = run_program("/usr/bin/env", empty.path(), {}, {"-u", "KAVO", KAVOBAT_EXE, "-C"});
  EXPECT_EQ(run.exit_code, 78);
  EXPECT_EQ(run.out, "KAVO.CFG not found: /KAVO.Cfg\n");
}

// ---------------------------------------------------------------- -Q

TEST(Status, BesideALiveHolderItNamesItTakesNoLockAndCountsTheDatabase) {
  auto b = sound_board();
  db::DatabaseLock holder;
  ASSERT_TRUE(holder.take(b->dir(), "KAVO"));
  const auto before = testing_support::tree_files(stdfs::path(b->dir()).parent_path());
  // A writer would wait for the lock here; the status must not.
  const ProgramRun run = kavobat(*b, {"-Q"}, {{"KAVO_LOCK_WAIT", "600"}});
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  const Lines lines = run.lines();
  const Lines writer = starting_with(lines, "Writer: in use by KAVO started ");
  ASSERT_EQ(writer.size(), 1u) << run.out;
  EXPECT_NE(writer[0].find("(process " + std::to_string(getpid()) + ")"), std::string::npos) << writer[0];
  EXPECT_TRUE(has_line_starting(lines, "Uploads: 1 loaded, waiting for an area; 1 in the upload directory not yet "
                                       "loaded"))
      << run.out;
  EXPECT_TRUE(has_line_starting(lines, "Database: 2 files in 1 areas (and 1 reference areas), 1 off line, 1 on "
                                       "backup disks"))
      << run.out;
  EXPECT_EQ(testing_support::changed_files(before, testing_support::tree_files(stdfs::path(b->dir()).parent_path())),
            Lines{});
}

TEST(Status, LastWorkFromTheLogAndARunThatDidNotEnd) {
  auto b = sound_board();
  ASSERT_EQ(kavobat(*b, {"-R"}).exit_code, 0);
  ProgramRun run = kavobat(*b, {"-Q"});
  Lines lines = run.lines();
  EXPECT_TRUE(has_line_starting(lines, "Writer: none")) << run.out;
  EXPECT_TRUE(has_line_starting(lines, "Last KAVOBAT -R: ")) << run.out;
  const Lines ended = starting_with(lines, "Last KAVOBAT ended: ");
  ASSERT_EQ(ended.size(), 1u) << run.out;
  EXPECT_NE(ended[0].find(" exit code 0, "), std::string::npos);
  // A KeyBuild killed at work: its start in the log, its mark left.
  operations::append_log_line(b->dir(), "KeyBuild started: no parameters", {2030, 1, 1, 2, 3, 0, 0, 0});
  write_file(b->path("KAVO.RUN"), "KeyBuild started 2030-01-01 03:00:00\r\n");
  lines = kavobat(*b, {"-Q"}).lines();
  EXPECT_TRUE(has_line_starting(lines, "KAVO.RUN: a run did not end")) << testing::PrintToString(lines);
  EXPECT_TRUE(has_line_starting(lines, "Last KeyBuild run: started 2030-01-01 03:00:00, did not end"))
      << testing::PrintToString(lines);
}

// ---------------------------------------------------------------- KAVO.LOG

Lines log_kinds(const Board& b) {
  Lines kinds;
  for (const std::string& l : operations::read_log_lines(b.dir())) {
    const operations::LogLine p = operations::parse_log_line(l);
    kinds.push_back(p.kind.empty() ? "?" + l : p.kind);
  }
  return kinds;
}

TEST(RunLog, EachRunLeavesItsStartItsStepsItsErrorsAndItsEnd) {
  auto b = sound_board();
  b->put_disk_file(b->upload_dir(), "TWO.ZIP", 10);
  ASSERT_EQ(kavobat(*b, {"-F", "plain", "-R"}).exit_code, 0);
  EXPECT_EQ(log_kinds(*b), (Lines{"KAVOBAT started", "KAVOBAT -F", "KAVOBAT -R", "KAVOBAT ended"}));
  const Lines lines = operations::read_log_lines(b->dir());
  EXPECT_EQ(operations::parse_log_line(lines[0]).said, "-F plain -R");
  // The summary's count is the database's: both files on disk became uploads.
  EXPECT_EQ(operations::parse_log_line(lines[1]).said.rfind("2 new uploads loaded, done, ", 0), 0u) << lines[1];
  const auto names = testing_support::names_in_use(b->dir());
  EXPECT_EQ(names.count("NEW.ZIP") + names.count("TWO.ZIP"), 2u);
  EXPECT_EQ(operations::parse_log_line(lines[3]).said.rfind("exit code 0, ", 0), 0u) << lines[3];

  // A failing run: its error and its end with the code it ends with.
  stdfs::remove_all(b->path("Lists"));
  const ProgramRun failed = kavobat(*b, {"-L", "10"});
  ASSERT_NE(failed.exit_code, 0);
  const Lines after = operations::read_log_lines(b->dir());
  ASSERT_GE(after.size(), 3u);
  const operations::LogLine error = operations::parse_log_line(after[after.size() - 2]);
  EXPECT_EQ(error.kind, "KAVOBAT error");
  EXPECT_EQ(error.said.rfind("Runtime error " + std::to_string(failed.exit_code) + " ", 0), 0u) << error.said;
  EXPECT_EQ(operations::parse_log_line(after.back()).said.rfind("exit code " + std::to_string(failed.exit_code), 0),
            0u);

  // The other batch programs log too.
  ASSERT_EQ(run_program(KEYBUILD_EXE, b->dir()).exit_code, 0);
  EXPECT_EQ(log_kinds(*b).back(), "KeyBuild ended");
}

// DbAudit's summary counts what DbAudit.Log lists, kind by kind.
TEST(RunLog, DbAuditSumsUpWhatItsOwnLogLists) {
  auto b = sound_board();
  b->reopen();
  b->add_file({.name = "GONE.ZIP", .area = "A", .on_disk = false});
  b->close();
  b->put_disk_file(b->area_dir("A"), "FOUND.ZIP", 10);
  const ProgramRun run = run_program(DBAUDIT_EXE, b->dir());
  ASSERT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, "DbAudit: 1 removed, 0 set off line, 1 added, 0 areas skipped\n");
  const Lines audit = testing_support::file_lines(b->path("DbAudit.Log"));
  const auto ending = [&](const std::string& tail) {
    return std::count_if(audit.begin(), audit.end(), [&](const std::string& l) {
      return l.size() >= tail.size() && l.compare(l.size() - tail.size(), tail.size(), tail) == 0;
    });
  };
  ASSERT_EQ(ending(" deleted from database"), 1);
  ASSERT_EQ(ending(" added to database"), 1);
  const Lines log = operations::read_log_lines(b->dir());
  ASSERT_GE(log.size(), 2u);
  const operations::LogLine sum = operations::parse_log_line(log[log.size() - 2]);
  EXPECT_EQ(sum.kind, "DbAudit");
  EXPECT_EQ(sum.said, "1 removed, 0 set off line, 1 added, 0 areas skipped");
}

TEST(RunLog, ARunRefusedBeforeAnyWorkLeavesTheLogAsItWas) {
  auto b = sound_board();
  ASSERT_EQ(kavobat(*b, {"-R"}).exit_code, 0);
  const std::string before = read_file(b->path("KAVO.LOG"));
  db::DatabaseLock holder;
  ASSERT_TRUE(holder.take(b->dir(), "KAVO"));
  EXPECT_EQ(kavobat(*b, {"-R"}, {{"KAVO_LOCK_WAIT", "0"}}).exit_code, db::kDatabaseBusyExit);
  EXPECT_EQ(run_program(KEYBUILD_EXE, b->dir(), {{"KAVO_LOCK_WAIT", "0"}}).exit_code, db::kDatabaseBusyExit);
  EXPECT_EQ(read_file(b->path("KAVO.LOG")), before);
}

// The log never passes its bound: it is made anew from its last whole
// lines, and what is kept runs on without a gap up to the newest line.
TEST(RunLog, TheLogStaysWithinItsBoundKeepingItsNewestLinesWhole) {
  testing_support::TempDir dir;
  const platform::LocalDateTime when{2027, 1, 4, 1, 3, 0, 0, 0};
  std::uintmax_t largest = 0;
  constexpr int kLines = 4000;
  for (int i = 0; i < kLines; ++i) {
    operations::append_log_line(dir.path(), "KAVOBAT -F: line " + std::to_string(i), when);
    largest = std::max(largest, stdfs::file_size(dir / "KAVO.LOG"));
  }
  EXPECT_LE(largest, operations::kRunLogBound);
  const Lines lines = operations::read_log_lines(dir.path());
  ASSERT_GT(lines.size(), operations::kRunLogKept / 64);
  int expected = kLines - static_cast<int>(lines.size());
  for (const std::string& l : lines) {
    EXPECT_EQ(l, "2027-01-04 03:00:00 KAVOBAT -F: line " + std::to_string(expected++));
  }
  EXPECT_FALSE(stdfs::exists(dir / ".kavo-log-KAVO.LOG"));
}

// ---------------------------------------------------------------- -B

std::uint32_t crc_of(const std::string& bytes) {
  return static_cast<std::uint32_t>(
      ::crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

struct ManifestEntry {
  std::uint32_t crc = 0;
  std::uintmax_t size = 0;
  std::string name;
};

// The manifest's file lines; none when there is no manifest.
std::vector<ManifestEntry> manifest(const std::string& dir) {
  std::vector<ManifestEntry> out;
  if (!stdfs::exists(dir + "/KAVOBACK.LST")) return out;
  const Lines lines = testing_support::file_lines(dir + "/KAVOBACK.LST");
  for (std::size_t i = 1; i < lines.size(); ++i) {
    ManifestEntry e;
    const std::size_t a = lines[i].find(' '), z = lines[i].find(' ', a + 1);
    e.crc = static_cast<std::uint32_t>(std::stoul(lines[i].substr(0, a), nullptr, 16));
    e.size = std::stoull(lines[i].substr(a + 1, z - a - 1));
    e.name = lines[i].substr(z + 1);
    out.push_back(e);
  }
  return out;
}

// Every file the manifest names is in the backup with its size and CRC.
Lines manifest_faults(const std::string& dir) {
  Lines faults;
  for (const ManifestEntry& e : manifest(dir)) {
    const std::string path = dir + "/" + e.name;
    if (!stdfs::exists(path)) {
      faults.push_back(e.name + " missing");
      continue;
    }
    const std::string bytes = read_file(path);
    if (bytes.size() != e.size || crc_of(bytes) != e.crc) faults.push_back(e.name + " differs from the manifest");
  }
  return faults;
}

TEST(Backup, EveryDatabaseFileIsCopiedWithItsSizeAndCrcAndRestoresByKeyBuild) {
  auto b = sound_board();
  testing_support::TempDir into;
  const std::string dir = into / "nightly";
  write_file(b->path("KAVOTIC.Cfg"), "Address 2:280/1\r\n");
  const ProgramRun run = kavobat(*b, {"-B", dir});
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  const std::vector<ManifestEntry> files = manifest(dir);
  std::map<std::string, std::uintmax_t> named;
  for (const ManifestEntry& e : files) named[e.name] = e.size;
  for (const char* must : {"KAVO.Cfg", "KAVOFile.DAT", "KAVODesc.DAT", "KAVOArea.DAT", "KAVOArea.IDX", "UpLFILE.IDX",
                           "KAVONBak.IDX", "KAVODate.IDX", "KAVOFLA.IDX", "KAVOBk01.DAT", "KAVOBk01.IDX",
                           "Lists/AllFiles.Hdr", "KAVOTIC.Cfg"}) {
    EXPECT_TRUE(named.contains(must)) << must;
  }
  for (const char* never : {"KAVO.RUN", "KAVO.LCK", "KAVO.LOG"}) EXPECT_FALSE(named.contains(never)) << never;
  EXPECT_EQ(manifest_faults(dir), Lines{});
  // The copies are the database as the run left it.
  for (const ManifestEntry& e : files) EXPECT_EQ(read_file(dir + "/" + e.name), read_file(b->path(e.name))) << e.name;
  EXPECT_EQ(run.line(-1).rfind("Backed up " + std::to_string(files.size()) + " files, ", 0), 0u) << run.out;
  EXPECT_FALSE(has_line_starting(run.lines(), "Backing up"));  // no progress line into a pipe

  // Restoring: the files copied back over a lost database, then KeyBuild.
  const auto names = testing_support::names_in_use(b->dir());
  stdfs::remove(b->path("KAVOFile.DAT"));
  stdfs::remove(b->path("KAVOFLA.IDX"));
  for (const ManifestEntry& e : files) {
    stdfs::copy_file(dir + "/" + e.name, b->path(e.name), stdfs::copy_options::overwrite_existing);
  }
  ASSERT_EQ(run_program(KEYBUILD_EXE, b->dir()).exit_code, 0);
  EXPECT_EQ(testing_support::check_database(b->dir()), Lines{});
  // KeyBuild lets the uploads go (the next loading finds them again).
  auto after = names;
  after.erase("UP.ZIP");
  EXPECT_EQ(testing_support::names_in_use(b->dir()), after);
}

TEST(Backup, NeverIntoTheProgramDirectoryOrItsLists) {
  auto b = sound_board();
  for (const std::string& dir : {b->dir(), b->path("Lists"), std::string("")}) {
    SCOPED_TRACE(dir);
    const ProgramRun run = kavobat(*b, dir.empty() ? Lines{"-B"} : Lines{"-B", dir});
    EXPECT_EQ(run.exit_code, 2) << run.out << run.err;
    EXPECT_FALSE(stdfs::exists(dir + "/KAVOBACK.LST"));
  }
}

// The backup is a writer: while another holds the lock it copies nothing,
// and once the lock is free it copies the state the other left.
TEST(Backup, BesideAWriterItWaitsAndCopiesTheStateTheWriterLeft) {
  auto b = sound_board();
  testing_support::TempDir into;
  const std::string dir = into / "copy";
  db::DatabaseLock holder;
  ASSERT_TRUE(holder.take(b->dir(), "KAVO"));
  EXPECT_EQ(kavobat(*b, {"-B", dir}, {{"KAVO_LOCK_WAIT", "0"}}).exit_code, db::kDatabaseBusyExit);
  EXPECT_FALSE(stdfs::exists(dir));
  ProgramRun waited;
  std::thread waiter([&] { waited = kavobat(*b, {"-B", dir}, {{"KAVO_LOCK_WAIT", "120"}}); });
  // The holder changes the database while the backup waits.
  b->reopen();
  b->add_file({.name = "LATE.ZIP", .area = "A"});
  b->close();
  EXPECT_FALSE(stdfs::exists(dir + "/KAVOBACK.LST"));
  holder.release();
  waiter.join();
  ASSERT_EQ(waited.exit_code, 0) << waited.out << waited.err;
  EXPECT_EQ(manifest_faults(dir), Lines{});
  EXPECT_EQ(read_file(dir + "/KAVOFile.DAT"), read_file(b->path("KAVOFile.DAT")));
  EXPECT_EQ(read_file(dir + "/KAVOFLA.IDX"), read_file(b->path("KAVOFLA.IDX")));
}

// Killed at every write, rename and removal of a backup over an older one:
// the directory holds a manifest only where every file it names matches,
// and the next run makes the whole backup of the database as it is.
TEST(Backup, KilledAtEveryWriteItNeverLeavesAManifestThatLies) {
  auto b = sound_board();
  const std::string root = stdfs::path(b->dir()).parent_path();
  const std::string dir = root + "/BACKUP";
  ASSERT_EQ(kavobat(*b, {"-B", dir}).exit_code, 0);
  b->reopen();
  b->add_file({.name = "LATE.ZIP", .area = "A"});
  b->close();
  testing_support::Snapshot snap(root);
  const std::size_t files = manifest(dir).size();
  // strace counts each call on its own: one call at a time, from its first
  // to its last in the run.
  for (const std::string call : {"pwrite64", "rename", "unlink", "fsync", "fdatasync", "syncfs"}) {
    std::size_t stopped = 0;
    for (int n = 1;; ++n) {
      SCOPED_TRACE("killed at " + call + " " + std::to_string(n));
      snap.restore();
      const ProgramRun run = testing_support::run_stopped(KAVOBAT_EXE, b->dir(), {"-B", dir},
                                                          "signal=KILL:when=" + std::to_string(n), call);
      if (run.exit_code == 0) break;
      ASSERT_EQ(run.exit_code, -1) << run.out << run.err;
      ++stopped;
      EXPECT_EQ(manifest_faults(dir), Lines{});
      const ProgramRun again = kavobat(*b, {"-B", dir});
      ASSERT_EQ(again.exit_code, 0) << again.out << again.err;
      EXPECT_EQ(manifest_faults(dir), Lines{});
      EXPECT_EQ(read_file(dir + "/KAVOFile.DAT"), read_file(b->path("KAVOFile.DAT")));
      EXPECT_EQ(testing_support::check_database(b->dir()), Lines{});
    }
    // Every file is written once and renamed once; the rest are the run's own.
    const bool per_file = call == "pwrite64" || call == "rename";
    EXPECT_GT(stopped, per_file ? files : 0u) << call;
  }
}

// ---------------------------------------------------------------- progress

// What the program writes to a terminal (the slave side of a pty as its
// standard output and error), read from the master side until it ends.
std::string run_on_terminal(const std::string& exe, const std::string& dir, const Lines& args) {
  testing_support::Pty pty;
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int slave = ::open(pty.slave.c_str(), O_RDWR);
    ::dup2(slave, 1);
    ::dup2(slave, 2);
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    std::vector<char*> argv{const_cast<char*>(exe.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(exe.c_str(), argv.data());
    ::_exit(127);
  }
  std::string out;
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) out += pty.read_all(20);
  return out + pty.read_all(50);
}

TEST(Progress, TheLineIsRedrawnOnATerminalOnlyAndTheSummaryComesEitherWay) {
  auto b = sound_board();
  testing_support::TempDir into;
  const std::string shown = run_on_terminal(KAVOBAT_EXE, b->dir(), {"-B", into / "tty"});
  EXPECT_NE(shown.find("\rBacking up: "), std::string::npos) << shown;
  EXPECT_NE(shown.find("\x1b[K"), std::string::npos);
  const std::size_t summary = shown.find("Backed up ");
  ASSERT_NE(summary, std::string::npos) << shown;
  EXPECT_GT(summary, shown.find("\rBacking up: "));  // the summary ends it
  const ProgramRun piped = kavobat(*b, {"-B", into / "pipe"});
  EXPECT_EQ(piped.out.find('\r'), std::string::npos);
  EXPECT_EQ(piped.out.find("\x1b"), std::string::npos);
  EXPECT_EQ(piped.line(-1).rfind("Backed up " + std::to_string(manifest(into / "pipe").size()) + " files, ", 0), 0u)
      << piped.out;

  // The other steps' summaries: on a terminal on the screen; otherwise on
  // standard error (the journal), the screen's lines as they always were.
  EXPECT_NE(run_on_terminal(KAVOBAT_EXE, b->dir(), {"-R"}).find("-R: done, "), std::string::npos);
  const ProgramRun quiet = kavobat(*b, {"-R"});
  EXPECT_EQ(quiet.out.find("done"), std::string::npos) << quiet.out;
  EXPECT_EQ(quiet.err.rfind("KAVOBAT -R: done, ", 0), 0u) << quiet.err;
  EXPECT_EQ(operations::parse_log_line(operations::read_log_lines(b->dir()).end()[-2]).kind, "KAVOBAT -R");
}

// The lines of a terminal's output as the sysop reads them once each
// progress line is gone: its drawings and erasures taken out, the
// terminal's CR LF made LF.
Lines without_progress(const std::string& shown) {
  std::string text;
  for (std::size_t at = 0; at < shown.size();) {
    const std::size_t erase = shown[at] == '\r' ? shown.find("\x1b[K", at) : std::string::npos;
    const bool passing = erase != std::string::npos && shown.find_first_of("\r\n", at + 1) >= erase;
    if (passing) {
      at = erase + 3;
      continue;
    }
    if (shown.compare(at, 2, "\r\n") != 0) text += shown[at];
    ++at;
  }
  Lines lines;
  for (std::size_t from = 0; from < text.size();) {
    const std::size_t end = std::min(text.find('\n', from), text.size());
    lines.push_back(text.substr(from, end - from));
    from = end + 1;
  }
  return lines;
}

// Whether `part` appears in `whole` in its order (other lines between).
bool in_order(const Lines& part, const Lines& whole) {
  auto at = whole.begin();
  for (const std::string& l : part) {
    at = std::find(at, whole.end(), l);
    if (at == whole.end()) return false;
    ++at;
  }
  return true;
}

// Every drawing of the progress line is erased before anything else is
// written: a line of the job never runs on from it.
std::vector<std::string> run_on_lines(const std::string& shown, const std::string& job) {
  std::vector<std::string> faults;
  const std::string head = "\r" + job + ": ";
  for (std::size_t at = shown.find(head); at != std::string::npos; at = shown.find(head, at + 1)) {
    const std::size_t end = shown.find("\x1b[K", at);
    const std::size_t next = end == std::string::npos ? end : end + 3;
    if (next == std::string::npos || next == shown.size()) {
      faults.push_back("left standing at the end");
    } else if (shown[next] != '\r') {
      faults.push_back(shown.substr(at + 1, next - at + 20));
    }
  }
  return faults;
}

// Each long job of KAVOBAT: its progress line on a terminal, below its own
// lines and erased before each of them; into a pipe not a byte of it, and
// the lines batch files read the same on both.
TEST(Progress, EveryLongStepShowsItsLineOnATerminalOnly) {
  struct Case {
    Lines args;
    std::string job;     // the progress line's head
    std::string counts;  // what it counts, as it first says it
  } cases[] = {
      {{"-I", "*"}, "Importing", "Importing: 0 of 1 areas"},
      {{"-L", "100"}, "Writing lists", "Writing lists: 0 of 1 areas"},
      {{"-D", "A"}, "Writing lists", "Writing lists: 0 of 1 areas"},
      {{"-R"}, "Writing lists", "Writing lists: 0 of 1 areas"},
      {{"-F"}, "Loading uploads", "Loading uploads: 1 files"},
      {{"-W", "100"}, "Writing web pages", "Writing web pages: 0 of 1 areas"},
  };
  const auto board = [] {
    auto b = sound_board();
    for (const char* name : {"NEW1.ZIP", "NEW2.ZIP", "NEW3.ZIP"}) b->put_disk_file(b->area_dir("A"), name, 100);
    write_file(b->area_dir("A") + "/FILES.BBS", "NEW1.ZIP  The first new one\r\nGONE.ZIP  Not on disk\r\n");
    return b;
  };
  for (const Case& c : cases) {
    const std::string what = c.args.front();
    SCOPED_TRACE(what);
    auto on_terminal = board();
    auto into_pipe = board();
    const std::string shown = run_on_terminal(KAVOBAT_EXE, on_terminal->dir(), c.args);
    EXPECT_NE(shown.find("\r" + c.counts), std::string::npos) << shown;
    EXPECT_EQ(run_on_lines(shown, c.job), Lines{}) << shown;
    const ProgramRun piped = kavobat(*into_pipe, c.args);
    ASSERT_EQ(piped.exit_code, 0) << piped.out << piped.err;
    for (const std::string& stream : {piped.out, piped.err}) {
      EXPECT_EQ(stream.find('\r'), std::string::npos) << stream;
      EXPECT_EQ(stream.find("\x1b"), std::string::npos) << stream;
    }
    EXPECT_FALSE(piped.lines().empty());
    EXPECT_TRUE(in_order(piped.lines(), without_progress(shown))) << shown << "\n----\n" << piped.out;
    // The step's summary, the same on the screen as in the journal.
    const std::string summary = piped.err.substr(piped.err.find(what + ":"));
    EXPECT_NE(shown.find(summary.substr(0, summary.find(" done, "))), std::string::npos) << summary << shown;
  }
}

// KeyBuild and DbAudit likewise, each phase counting what it goes through.
TEST(Progress, KeyBuildAndDbAuditShowTheirPhasesOnATerminalOnly) {
  struct Case {
    std::string exe;
    std::string job;
    std::string counts;  // its first drawing (the next phases come sooner than a redraw)
  } cases[] = {
      {KEYBUILD_EXE, "Building keys", "Building keys: 0 of 2 area records"},
      {DBAUDIT_EXE, "Auditing", "Auditing: 0 of 1 areas checked"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exe);
    // One board for both: a second run on a sound board says what the first did.
    auto board = sound_board();
    const std::string shown = run_on_terminal(c.exe, board->dir(), {});
    EXPECT_NE(shown.find("\r" + c.counts), std::string::npos) << shown;
    EXPECT_EQ(run_on_lines(shown, c.job), Lines{}) << shown;
    const ProgramRun piped = run_program(c.exe, board->dir());
    ASSERT_EQ(piped.exit_code, 0) << piped.out << piped.err;
    EXPECT_EQ(piped.out.find('\r'), std::string::npos) << piped.out;
    EXPECT_EQ(piped.out.find(c.job), std::string::npos) << piped.out;
    EXPECT_TRUE(in_order(piped.lines(), without_progress(shown))) << shown << "\n----\n" << piped.out;
  }
}

}  // namespace
