// The order in which the writers put their steps on the disk, read from the
// trace of a real run (strace -f -y of the file calls, with the path of each
// descriptor): a power cut keeps only what was synced, so each step that
// depends on an earlier one must find it synced first, its data by a data
// sync and its name (a file made, renamed, exchanged or removed) by a sync
// of its directory.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "database/bbs_config.h"
#include "database/count_journal.h"
#include "database/record_io.h"
#include "tests/platform/archive/hostile_archives.h"
#include "tests/support/board.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::Board;
using testing_support::run_program;
using testing_support::write_file;
namespace stdfs = std::filesystem;
using Lines = std::vector<std::string>;
using Match = std::function<bool(const std::string&)>;

constexpr std::size_t kNone = std::string::npos;
constexpr const char* kCalls =
    "trace=write,pwrite64,ftruncate,fsync,fdatasync,syncfs,rename,renameat,renameat2,unlink,unlinkat";

bool has(const std::string& line, std::string_view part) { return line.find(part) != std::string::npos; }

// A run's trace, and where in it the calls a test looks for are.
class Trace {
 public:
  Trace(const Board& b, const std::string& exe, const Lines& args) : dir_(stdfs::canonical(b.dir()).string()) {
    std::vector<std::string> argv = {"-f", "-qq", "-y", "-o", out_ / "trace", "-e", kCalls, exe};
    argv.insert(argv.end(), args.begin(), args.end());
    // LeakSanitizer cannot work under ptrace: in the sanitizer build it
    // would fail every run at its end.
    const auto r = run_program("/usr/bin/strace", b.dir(), {{"ASAN_OPTIONS", "detect_leaks=0"}}, argv);
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    lines_ = testing_support::file_lines(out_ / "trace");
  }
  const std::string& dir() const { return dir_; }
  const std::string& operator[](std::size_t i) const { return lines_.at(i); }
  std::size_t size() const { return lines_.size(); }
  // The first line at or after `from` that matches; kNone for none.
  std::size_t first(const Match& m, std::size_t from = 0) const {
    for (std::size_t i = from; i < lines_.size(); ++i) {
      if (m(lines_[i])) return i;
    }
    return kNone;
  }
  std::size_t last(const Match& m) const {
    for (std::size_t i = lines_.size(); i-- > 0;) {
      if (m(lines_[i])) return i;
    }
    return kNone;
  }
  // Whether a line strictly between `after` and `before` matches.
  bool between(std::size_t after, std::size_t before, const Match& m) const {
    const std::size_t at = after == kNone ? kNone : first(m, after + 1);
    return at != kNone && at < before;
  }

 private:
  testing_support::TempDir out_;
  std::string dir_;
  Lines lines_;
};

// The calls, by what they name. (A call another thread interrupted is two
// lines; its first names it.)
Match data_sync_of(const std::string& path_end) {
  return [path_end](const std::string& l) { return has(l, "fdatasync(") && has(l, path_end + ">"); };
}
Match dir_sync_of(const std::string& dir) {
  return [dir](const std::string& l) { return has(l, "fsync(") && has(l, "<" + dir + ">"); };
}
// `name` as the program spelled it, a path relative to its directory or
// ending in it.
Match call_naming(const char* call, const std::string& name) {
  return [call, name](const std::string& l) {
    return has(l, call) && (has(l, "\"" + name + "\"") || has(l, "/" + name + "\""));
  };
}
Match file_system_sync(const std::string& dir) {
  return [dir](const std::string& l) { return has(l, "syncfs(") && has(l, "<" + dir + ">"); };
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

Match file_record_written() {
  return [](const std::string& l) { return has(l, "pwrite64(") && has(upper(l), "/KAVOFILE.DAT>"); };
}
Match file_records_synced() {
  return [](const std::string& l) { return has(l, "fdatasync(") && has(upper(l), "/KAVOFILE.DAT>"); };
}

// A change of a record or index file of the program directory: a write,
// a truncation, a rename onto one or a removal of one.
Match database_change(const std::string& dir) {
  return [dir](const std::string& line) {
    if (has(line, "sync(") || !has(line, dir + "/")) return false;
    if (!has(line, "write") && !has(line, "ftruncate(") && !has(line, "rename") && !has(line, "unlink")) return false;
    const std::string l = upper(line);
    for (std::size_t at = l.find("/KAVO"); at != kNone; at = l.find("/KAVO", at + 1)) {
      const std::size_t end = l.find_first_of("/>\"", at + 1);
      const std::string name = l.substr(at + 1, end == kNone ? kNone : end - at - 1);
      if (name.ends_with(".DAT") || name.ends_with(".IDX")) return true;
    }
    return has(l, "/UPLFILE.IDX");
  };
}

// Two areas, a file in each, one gone from its disk, a new one on disk, an
// upload, a transfer file and a log to count, and the lists' folder.
class PowerCutOrder : public ::testing::Test {
 protected:
  void SetUp() override {
    b.add_area("A");
    b.add_area("B");
    b.add_file({.name = "GAME.ZIP", .area = "A", .downloads = 3});
    b.add_file({.name = "TOOL.ARJ", .area = "B"});
    b.add_file({.name = "GONE.ZIP", .area = "A", .on_disk = false});
    b.add_file({.name = "DIZ.ZIP", .area = "B", .description = {"Description Not Available"}});
    b.close();
    testing_support::hostile::many_members_zip(b.area_dir("B") + "/DIZ.ZIP", 2, "FILE_ID.DIZ", "From the DIZ\r\n");
    b.put_disk_file(b.area_dir("A"), "NEW.ZIP", 100);
    b.put_disk_file(b.upload_dir(), "UP.ZIP", 100);
    write_file(b.bbs_dir() + "/QuickCfg.DAT", std::string(database::kQuickCfgLength, '\0'));
    const std::string log = "12-20-26 10:00a C:\\A\\GAME.ZIP - Joe\r\n12-20-26 10:01a TOOL.ARJ - Joe\r\n";
    write_file(b.bbs_dir() + "/DnLoads.Log", log);
    write_file(b.bbs_dir() + "/UpLoads.Log", log);
    write_file(b.path("XferDn.Dat"), "GAME.ZIP\r\nTOOL.ARJ\r\n");
    stdfs::create_directory(b.path("Lists"));
  }
  Board b;
};

struct Writer {
  const char* exe;
  Lines args;
};

std::string named(const Writer& w) {
  std::string s = w.exe;
  for (const std::string& a : w.args) s += " " + a;
  return s;
}

const std::vector<Writer>& writers() {
  static const std::vector<Writer> w = {
      {KAVOBAT_EXE, {"-F"}},  {KAVOBAT_EXE, {"-O"}}, {KAVOBAT_EXE, {"-I", "*"}}, {DBAUDIT_EXE, {}},
      {KEYBUILD_EXE, {}},     {UPLDNAME_EXE, {}},    {DLCOUNTR_EXE, {}},
  };
  return w;
}

// The mark is on disk, its name included, before the first record or index
// changes: a cut that kept the change and lost the mark would leave it
// unrepaired.
TEST_F(PowerCutOrder, TheMarksDirectoryIsSyncedBeforeTheFirstChange) {
  for (const Writer& w : writers()) {
    SCOPED_TRACE(named(w));
    const Trace t(b, w.exe, w.args);
    const std::size_t mark = t.first(data_sync_of("/KAVO.RUN"));
    const std::size_t change = t.first(database_change(t.dir()));
    ASSERT_NE(mark, kNone) << "the mark was never synced";
    ASSERT_NE(change, kNone) << "the run changed no database file";
    EXPECT_TRUE(t.between(mark, change, dir_sync_of(t.dir()))) << t[change];
  }
}

// Every record and index file is on disk before the mark goes (one sync
// of the file system after the last change), and the removal is synced.
TEST_F(PowerCutOrder, TheFileSystemIsSyncedAfterTheLastChangeAndBeforeTheMarkGoes) {
  for (const Writer& w : writers()) {
    SCOPED_TRACE(named(w));
    const Trace t(b, w.exe, w.args);
    const std::size_t change = t.last(database_change(t.dir()));
    const std::size_t removal = t.last(call_naming("unlink", "KAVO.RUN"));  // the first: a leftover, before it is made
    ASSERT_NE(change, kNone);
    ASSERT_NE(removal, kNone) << "the mark was never removed";
    EXPECT_TRUE(t.between(change, removal, file_system_sync(t.dir())))
        << "last change " << t[change] << "\nthe mark removed " << t[removal];
    EXPECT_TRUE(t.between(removal, t.size(), dir_sync_of(t.dir()))) << "the mark's removal was not synced";
  }
}

// The count journal: its rename on disk before the first count is written;
// the counts, and the transfer file's removal or the new bookmark, on disk
// before the journal goes; and the journal's removal on disk before the run
// ends.
TEST_F(PowerCutOrder, TheCountJournalIsOnDiskBeforeTheCountsAndTheirSourceBeforeItGoes) {
  const struct Case {
    const char* option;
    Match source_done;  // the transfer file removed, or the new bookmark renamed into place
  } cases[] = {
      {"-F", call_naming("unlink", "XferDn.Dat")},
      {"-O", call_naming("rename", "LastDn.Log")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    const Trace t(b, KAVOBAT_EXE, {c.option});
    const std::size_t commit = t.first(call_naming("rename", "KAVOCNT.JNL"));
    ASSERT_NE(commit, kNone) << "no journal";
    EXPECT_LT(t.first(data_sync_of("/KAVOCNT.$JN")), commit);
    const std::size_t count = t.first(file_record_written(), commit);
    ASSERT_NE(count, kNone) << "no count written";
    EXPECT_TRUE(t.between(commit, count, dir_sync_of(t.dir()))) << "the journal's rename was not synced";
    const std::size_t source = t.first(c.source_done, count);
    const std::size_t gone = t.first(call_naming("unlink", "KAVOCNT.JNL"), count);
    ASSERT_NE(source, kNone);
    ASSERT_NE(gone, kNone);
    EXPECT_TRUE(t.between(count, gone, file_records_synced())) << "the counts were not synced";
    if (std::string_view(c.option) == "-O") {
      EXPECT_LT(t.first(data_sync_of("/LastDn.Log.kavo-new")), source) << "the new bookmark was not synced";
    }
    EXPECT_TRUE(t.between(source, gone, dir_sync_of(t.dir()))) << "the source's change was not synced";
    const std::size_t end = t.first(file_system_sync(t.dir()), gone);
    EXPECT_TRUE(t.between(gone, end, dir_sync_of(t.dir()))) << "the journal's removal was not synced";
  }
}

// A journal a stopped counting run left is carried out at the next start,
// its counts synced before it goes: a cut that kept its removal and lost
// the counts would lose those downloads for good.
TEST_F(PowerCutOrder, ALeftJournalsCountsAreSyncedBeforeItGoes) {
  database::CountJournal j;
  j.counts = {{1, "GAME.ZIP", 40}};
  write_file(b.path(std::string(database::kCountJournalFile)), database::encode_count_journal(j));
  const Trace t(b, KAVOBAT_EXE, {"-L", "10"});
  const std::size_t count = t.first(file_record_written());
  ASSERT_NE(count, kNone) << "no count written";
  const std::size_t gone = t.first(call_naming("unlink", std::string(database::kCountJournalFile)), count);
  ASSERT_NE(gone, kNone);
  EXPECT_TRUE(t.between(count, gone, file_records_synced())) << "the counts were not synced";
  b.reopen();
  database::FILEDATATYPE f;
  database::get_record(b.db().files, 1, f);
  b.close();
  EXPECT_EQ(f.FILENAM, "GAME.ZIP");
  EXPECT_EQ(f.NUMOFDL, 40);
}

// A record never reaches description lines that are not on the disk: after
// lines are written, the description file is synced before the next write
// of a file record (a new file's, or one switched to new lines), so that a
// cut cannot keep a record and lose its lines.
TEST_F(PowerCutOrder, DescriptionLinesAreSyncedBeforeARecordPointsAtThem) {
  b.put_disk_file(b.area_dir("A"), "LISTED2.ZIP", 10);
  write_file(b.area_dir("A") + "/Files.BBS",
             "LISTED2.ZIP  A listed file\r\n           | its second line\r\nLISTED2.ARJ the same base name\r\n");
  b.put_disk_file(b.area_dir("A"), "LISTED2.ARJ", 10);
  for (const Lines& args : {Lines{"-I", "*"}, Lines{"-F"}, Lines{"-Z"}}) {
    SCOPED_TRACE(args[0]);
    const Trace t(b, KAVOBAT_EXE, args);
    const auto writes = [](const char* name) {
      return [name](const std::string& l) { return has(l, "pwrite64(") && has(upper(l), name); };
    };
    std::size_t lines_written = 0;
    for (std::size_t at = t.first(writes("/KAVODESC.DAT>")); at != kNone; at = t.first(writes("/KAVODESC.DAT>"), at + 1)) {
      ++lines_written;
      const std::size_t record = t.first(writes("/KAVOFILE.DAT>"), at);
      if (record == kNone) continue;
      EXPECT_TRUE(t.between(at, record, data_sync_of("/KAVODesc.DAT"))) << t[at] << "\nthen " << t[record];
    }
    EXPECT_GT(lines_written, 0u) << "the run wrote no description";
  }
}

// Every list and page: its data on disk before it takes the list's name
// (a rename over it or an exchange of names); and after an exchange the
// directory synced before the old copy, left at the temporary name, goes.
TEST_F(PowerCutOrder, EveryListIsSyncedBeforeItIsPutInPlaceAndItsDirectoryBeforeTheOldGoes) {
  const Writer lists = {KAVOBAT_EXE, {"-F", "-L", "100", "-D", "X", "-R", "-W", "100", "-S", "ODD", "A"}};
  for (int pass = 0; pass < 2; ++pass) {  // the second replaces every list the first made
    SCOPED_TRACE(pass);
    const Trace t(b, lists.exe, lists.args);
    std::size_t placed = 0, exchanged = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
      const std::string& l = t[i];
      if (!has(l, "rename") || !has(l, ".kavo-new\"")) continue;
      const std::size_t from = l.find('"') + 1;
      const std::string temp = l.substr(from, l.find('"', from) - from);
      SCOPED_TRACE(l);
      ++placed;
      // Its own data sync, or a sync of the file system (a job's lists
      // together) after its last write.
      const std::size_t own = t.first(data_sync_of(temp));
      const Match written = [&temp](const std::string& w) { return has(w, "write") && has(w, temp + ">"); };
      std::size_t last_write = kNone;
      for (std::size_t w = t.first(written); w != kNone && w < i; w = t.first(written, w + 1)) last_write = w;
      EXPECT_TRUE(own < i || t.between(last_write, i, [](const std::string& s) { return has(s, "syncfs("); }))
          << "not synced before it was put in place";
      if (!has(l, "RENAME_EXCHANGE")) continue;
      ++exchanged;
      const std::size_t old_goes = t.first(call_naming("unlink", temp), i);
      if (old_goes == kNone) continue;  // kept as a backup
      const stdfs::path dir = stdfs::path(t.dir()) / stdfs::path(temp).parent_path();  // relative to the program's
      EXPECT_TRUE(t.between(i, old_goes, dir_sync_of(dir.lexically_normal().string())));
    }
    EXPECT_GT(placed, 6u) << "Files.BBS of two areas, the lists and the pages";
    if (pass == 1) {
      EXPECT_GT(exchanged, 3u) << "the pages replaced by an exchange";
    }
  }
}

}  // namespace
