// The in-work mark is on the disk before a program changes the database:
// every writer run under strace, whose trace of the file system calls (with
// the path of each descriptor) shows the order in which they reached the
// kernel. A mark that is written but not yet synced when the first record
// or index write comes would, after a power loss, leave records without
// keys and no sign that anything was undone.

#include <gtest/gtest.h>

#include <filesystem>
#include <cctype>

#include "tests/support/board.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::Board;
using testing_support::file_lines;
using testing_support::run_program;
using testing_support::write_file;
namespace stdfs = std::filesystem;

struct Trace {
  int mark_synced = -1;     // line of the first sync of KAVO.RUN
  int first_change = -1;    // line of the first change of a database file
  std::string change_line;  // that line
};

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A sync of the mark: "fsync(3</dir/KAVO.RUN>)" or fdatasync.
bool syncs_the_mark(const std::string& l) {
  return (l.find("fsync(") != std::string::npos || l.find("fdatasync(") != std::string::npos) &&
         l.find("/KAVO.RUN>") != std::string::npos;
}

// A database file named in the line: KAVO*.DAT or KAVO*.IDX (KAVOFL*.IDX
// among them) or UpLFILE.IDX, in any case.
bool names_a_database_file(const std::string& line) {
  const std::string l = upper(line);
  if (l.find("/UPLFILE.IDX") != std::string::npos) return true;
  for (std::size_t at = l.find("/KAVO"); at != std::string::npos; at = l.find("/KAVO", at + 1)) {
    const std::size_t end = l.find_first_of("/>", at + 1);
    const std::string name = l.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
    if (name.find(".DAT") != std::string::npos || name.find(".IDX") != std::string::npos) return true;
  }
  return false;
}

// Changes of a file: writes, truncation, renames onto it, removal (every
// call traced but the syncs; strace's own lines hold no call).
bool is_a_change(const std::string& l) {
  for (const char* call : {"pwrite64(", "write(", "ftruncate(", "rename", "unlink"}) {
    if (l.find(call) != std::string::npos) return l.find("sync(") == std::string::npos;
  }
  return false;
}

Trace read_trace(const std::string& path, const std::string& dir) {
  Trace t;
  const std::vector<std::string> lines = file_lines(path);
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
    const std::string& l = lines[static_cast<std::size_t>(i)];
    if (t.mark_synced < 0 && syncs_the_mark(l)) t.mark_synced = i;
    if (t.first_change < 0 && is_a_change(l) && l.find(dir) != std::string::npos && names_a_database_file(l)) {
      t.first_change = i;
      t.change_line = l;
    }
  }
  return t;
}

TEST(WorkMarkOrder, EveryWriterSyncsTheMarkBeforeItsFirstChange) {
  const struct Case {
    const char* exe;
    std::vector<std::string> args;
  } cases[] = {
      {DBAUDIT_EXE, {}},
      {KEYBUILD_EXE, {}},
      {KAVOBAT_EXE, {"-F"}},
      {KAVOBAT_EXE, {"-O"}},
      {DLCOUNTR_EXE, {}},
      {UPLDNAME_EXE, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.exe) + (c.args.empty() ? "" : " " + c.args[0]));
    Board b;
    b.add_area("A");
    b.add_file({.name = "GAME.ZIP", .area = "A"});
    b.add_file({.name = "GONE.ZIP", .area = "A", .on_disk = false});
    b.close();
    b.put_disk_file(b.area_dir("A"), "NEW.ZIP", 100);
    b.put_disk_file(b.upload_dir(), "UP.ZIP", 100);
    write_file(b.bbs_dir() + "/QuickCfg.DAT", std::string(2084, '\0'));
    const std::string log = "12-20-26 10:00  C:\\A\\GAME.ZIP - JOE\r\n";
    write_file(b.bbs_dir() + "/DnLoads.Log", log);
    write_file(b.bbs_dir() + "/UpLoads.Log", log);
    testing_support::TempDir out;
    std::vector<std::string> argv = {"-f", "-qq", "-y", "-o", out / "trace",
                                     "-e", "trace=write,pwrite64,ftruncate,fsync,fdatasync,rename,renameat,renameat2,unlink,unlinkat",
                                     c.exe};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    // LeakSanitizer cannot work under ptrace: in the sanitizer build it would
    // fail every run at its end.
    auto r = run_program("/usr/bin/strace", b.dir(), {{"ASAN_OPTIONS", "detect_leaks=0"}}, argv);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    const Trace t = read_trace(out / "trace", stdfs::path(b.dir()).parent_path().string());
    EXPECT_GE(t.first_change, 0) << "the run changed no database file";
    EXPECT_GE(t.mark_synced, 0) << "KAVO.RUN was never synced";
    EXPECT_LT(t.mark_synced, t.first_change) << t.change_line;
  }
}

}  // namespace
