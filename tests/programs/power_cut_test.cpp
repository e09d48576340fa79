// Every writer cut by a power failure at every point that matters: the run
// is recorded, each state the disk may hold after a cut is built under
// ext4's default mount and under strict POSIX rules, and the next start
// (the same command again) must leave a sound database holding what one
// uninterrupted run leaves (or one run and its rerun): every record, its
// description, uploader and downloads, and every list and page whole.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <stdexcept>

#include "database/bbs_config.h"
#include "database/index_rebuild.h"
#include "database/record_io.h"
#include "platform/floppy/backup_drive.h"
#include "tests/support/board.h"
#include "tests/support/floppy.h"
#include "tests/support/power_cut.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::Board;
using testing_support::write_file;
namespace stdfs = std::filesystem;
using Lines = std::vector<std::string>;

struct Case {
  const char* name;
  const char* exe;
  Lines args;
  std::set<std::string> reports = {};
  // Run once the night before (with a file fewer), so that the run cut
  // replaces its lists and pages rather than making them.
  bool night_before = false;
  // A file entered without its keys, for KeyBuild to mend: the records do
  // not change, only the indexes (which the check reads).
  bool keys_to_mend = false;
  // The manager's: the floppy in drive A: ("" none, "blank", "catalogued"
  // with the next disk of group 3, "offline": the disk holding BACK.ZIP,
  // which is off line, "ondisk": the disk holding a copy of BACK.ZIP, which
  // is on line too).
  std::string floppy = {};
};

std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

// A zip archive holding a FILE_ID.DIZ, stamped 1994-06-15 as the board
// builder stamps its files; returns its size.
std::int64_t zip_with_diz(const std::string& path, const std::string& diz) {
  const testing_support::TempDir src;
  write_file(src / "FILE_ID.DIZ", diz);
  write_file(src / "PROGRAM.EXE", "MZ");
  const auto r =
      testing_support::run_program("/usr/bin/zip", src.path(), {}, {"-q", "-X", path, "FILE_ID.DIZ", "PROGRAM.EXE"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  testing_support::set_mtime(path, 1994, 6, 15, 12, 0, 0);
  return static_cast<std::int64_t>(stdfs::file_size(path));
}

// Two areas and a reference area, files with descriptions, downloads and
// uploaders, one gone from its disk, one waiting for its FILE_ID.DIZ, a new
// one on disk with its FILES.BBS line, an upload, the transfer files and
// logs to count, and the lists' folder.
class PowerCut : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    b.add_area("A");
    b.add_area("B");
    b.add_xref_area("X");
    b.add_file({.name = "GAME.ZIP", .area = "A", .xrefs = {"X"}, .description = {"A game", "in two lines"},
                .uploader = "Joe", .downloads = 3});
    b.add_file({.name = "TOOL.ARJ", .area = "B"});
    b.add_file({.name = "GONE.ZIP", .area = "A", .on_disk = false});
    const std::int64_t zip = zip_with_diz(b.area_dir("B") + "/OLD.ZIP", "An old tool\r\nfrom its own DIZ\r\n");
    b.add_file(
        {.name = "OLD.ZIP", .area = "B", .size = zip, .description = {"Not provided by user"}, .on_disk = false});
    b.close();
    b.put_disk_file(b.area_dir("A"), "NEW.ZIP", 100);
    write_file(b.area_dir("A") + "/FILES.BBS", "NEW.ZIP     A new file on disk\r\n");
    b.put_disk_file(b.upload_dir(), "UP.ZIP", 100);
    write_file(b.bbs_dir() + "/QuickCfg.DAT", std::string(database::kQuickCfgLength, '\0'));
    const std::string log = "12-20-26 10:00a C:\\A\\GAME.ZIP - Joe\r\n12-20-26 10:01a TOOL.ARJ - Ann\r\n";
    write_file(b.bbs_dir() + "/DnLoads.Log", log);
    write_file(b.bbs_dir() + "/UpLoads.Log", "12-20-26 10:02a C:\\UPLOAD\\UP.ZIP - Ann\r\n" + log);
    write_file(b.path("XferDn.Dat"), "GAME.ZIP\r\nTOOL.ARJ\r\n");
    stdfs::create_directory(b.path("Lists"));
  }
  std::string root() const { return stdfs::path(b.dir()).parent_path().string(); }
  Board b;
};

TEST_P(PowerCut, TheNextStartLeavesWhatAnUninterruptedRunLeaves) {
  const Case& c = GetParam();
  if (c.night_before) {
    EXPECT_EQ(testing_support::run_program(c.exe, b.dir(), {}, c.args).exit_code, 0);
    b.reopen();
    b.add_file({.name = "LATE.ZIP", .area = "A", .xrefs = {"X"}, .description = {"Came after the lists"},
                .downloads = 1});
    b.close();
  }
  if (c.keys_to_mend) {
    b.reopen();
    b.add_file({.name = "NOKEYS.ZIP", .area = "B", .keys = false});
    b.close();
  }
  const testing_support::PowerCutResult r =
      testing_support::power_cut_test(root(), b.dir(), {.exe = c.exe, .args = c.args, .reports = c.reports});
  std::cout << c.name << ": " << summary(r) << "; not compared, as two uninterrupted runs differ in them:";
  for (const std::string& u : r.unsteady) std::cout << " " << u;
  std::cout << "\n";
  EXPECT_GT(r.ops, 0u) << "nothing recorded";
  EXPECT_TRUE(r.once != r.before || c.keys_to_mend) << "the run changed nothing to compare";
  EXPECT_EQ(r.untracked, Lines{}) << "files the record cannot follow";
  for (const std::string& f : r.failures) ADD_FAILURE() << f;
}

INSTANTIATE_TEST_SUITE_P(Writers, PowerCut,
                         ::testing::Values(Case{"ImportAll", KAVOBAT_EXE, {"-I", "*"}},
                                           Case{"TransferFiles", KAVOBAT_EXE, {"-F"}},
                                           Case{"DownloadLog", KAVOBAT_EXE, {"-O"}},
                                           Case{"Describe", KAVOBAT_EXE, {"-Z"}},
                                           Case{"AllFiles", KAVOBAT_EXE, {"-L", "100"}, {}, true},
                                           Case{"References", KAVOBAT_EXE, {"-R"}, {}, true},
                                           Case{"DirFiles", KAVOBAT_EXE, {"-D", "X"}, {}, true},
                                           Case{"Special", KAVOBAT_EXE, {"-S", "ODD", "A", "B"}, {}, true},
                                           Case{"WebPages", KAVOBAT_EXE, {"-W", "100"}, {}, true},
                                           Case{"Nightly", KAVOBAT_EXE,
                                                {"-F", "-Z", "-L", "100", "-D", "X", "-R", "-W", "100"}},
                                           Case{"KeyBuild", KEYBUILD_EXE, {}, {}, false, true},
                                           Case{"DbAudit", DBAUDIT_EXE, {}, {"KAVO/DbAudit.Log"}},
                                           Case{"UPLDNAME", UPLDNAME_EXE, {}},
                                           Case{"DLCOUNTR", DLCOUNTR_EXE, {}}),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// The manager's operations, run by its headless driver: a cut's next start
// (the manager's start, with its crash repair and the leftovers of a move)
// finishes the operation or undoes it.
class ManagerPowerCut : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    b.add_area("A");
    b.add_area("B", 10, 4);
    b.add_xref_area("X");
    b.add_file({.name = "GAME.ZIP", .area = "A", .xrefs = {"X"}, .size = 3000, .year = 1993,
                .description = {"A game", "in two lines"}, .uploader = "Jane Caller", .downloads = 7});
    b.add_file({.name = "NEW.ZIP", .area = "", .size = 2500, .description = {"An upload"}, .uploader = "John Caller"});
    b.add_file({.name = "KEEP.ZIP", .area = "B"});
    b.add_area("G", 10, 3);
    b.add_file({.name = "SAVE.ZIP", .area = "G", .size = 4000, .description = {"To a floppy"}});
    // The groups' catalogues, as the area configuration makes them.
    database::rebuild_indexes(b.dir(), b.db().files, b.db().areas, database::Uploads::keep,
                              database::Progress::quiet);
    const std::string& disk = GetParam().floppy;
    const bool backed_up = disk == "offline" || disk == "ondisk";
    if (disk == "catalogued" || backed_up) b.add_backup_disk(3, 900000);
    if (backed_up) {
      const std::int32_t r = b.add_file(
          {.name = "BACK.ZIP", .area = "G", .size = 3000, .description = {"On a floppy"}, .backup_disk = 1});
      database::FILEDATATYPE f;
      database::get_record(b.db().files, r, f);
      f.ONLINE = disk == "offline" ? 'N' : 'Y';
      database::put_record(b.db().files, r, f);
    }
    b.close();
    write_file(b.upload_dir() + "/Files.BBS", "");
    if (disk.empty()) return;
    image = floppy.format("made", disk == "blank" ? "" : "KV_03-00001");
    floppy.insert(image);
    if (backed_up) platform::floppy::MtoolsDrive().copy_to('A', b.area_dir("G") + "/BACK.ZIP", "BACK.ZIP", false);
    if (disk == "offline") stdfs::remove(b.area_dir("G") + "/BACK.ZIP");
  }
  std::string root() const { return stdfs::path(b.dir()).parent_path().string(); }
  Board b;
  testing_support::FloppyDrive floppy;
  std::string image;
};

TEST_P(ManagerPowerCut, TheNextStartFinishesOrUndoesTheOperation) {
  const Case& c = GetParam();
  const testing_support::Writer w{.exe = c.exe,
                                  .args = c.args,
                                  .next_args = {"start"},
                                  .outcome = testing_support::Outcome::done_or_undone,
                                  .floppy_image = image};
  const testing_support::PowerCutResult r = testing_support::power_cut_test(root(), b.dir(), w);
  std::cout << c.name << ": " << summary(r) << ", " << r.floppy_between << " with the floppy half written\n";
  EXPECT_GT(r.ops, 0u) << "nothing recorded";
  EXPECT_TRUE(r.once != r.before) << "the operation changed nothing to compare";
  EXPECT_EQ(r.untracked, Lines{}) << "files the record cannot follow";
  for (const std::string& f : r.failures) ADD_FAILURE() << f;
}

INSTANTIATE_TEST_SUITE_P(Operations, ManagerPowerCut,
                         ::testing::Values(Case{"MoveDownload", MANAGER_OP_EXE, {"move", "GAME.ZIP", "B"}},
                                           Case{"MoveUpload", MANAGER_OP_EXE, {"move", "NEW.ZIP", "A"}},
                                           Case{"BackupToABlankDisk", MANAGER_OP_EXE, {"backup", "SAVE.ZIP"}, {}, false,
                                                false, "blank"},
                                           Case{"BackupToACataloguedDisk", MANAGER_OP_EXE, {"backup", "SAVE.ZIP"}, {},
                                                false, false, "catalogued"},
                                           Case{"Restore", MANAGER_OP_EXE, {"restore", "BACK.ZIP"}, {}, false,
                                                false, "offline"},
                                           Case{"BackupCopyRemoved", MANAGER_OP_EXE, {"unbackup", "BACK.ZIP"}, {},
                                                false, false, "ondisk"},
                                           Case{"DescriptionEdit", MANAGER_OP_EXE,
                                                {"describe", "GAME.ZIP",
                                                 "A game of many levels for the whole family, now in three lines of "
                                                 "text that the edit splits at blanks"}},
                                           Case{"Kill", MANAGER_OP_EXE, {"kill", "GAME.ZIP"}}),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// The manager's conversion of a zip to an arj: the archivers unpack and
// pack outside the record (their files are taken as they left them).
TEST(ConversionPowerCut, TheNextStartFinishesOrUndoesTheConversion) {
  Board b;
  b.add_area("A");
  b.config().COMPRESS[0] = {"ZIP", "unzip -o -q", "zip -r -q", ""};
  b.config().COMPRESS[1] = {"ARJ", "arj x -y", "arj a -r -y", ""};
  b.save_config();
  const std::string made = b.bbs_dir() + "/made.zip";
  const std::int64_t size = zip_with_diz(made, "A game\r\n");
  b.add_file({.name = "GAME.ZIP", .area = "A", .size = size, .description = {"the game", "second line"},
              .uploader = "SOME CALLER", .downloads = 7, .on_disk = false});
  b.close();
  stdfs::rename(made, b.area_dir("A") + "/GAME.ZIP");
  const testing_support::Writer w{.exe = CONVERT_OP_EXE,
                                  .args = {"convert", "GAME.ZIP", "1"},
                                  .next_args = {"start"},
                                  .outcome = testing_support::Outcome::done_or_undone};
  const testing_support::PowerCutResult r =
      testing_support::power_cut_test(stdfs::path(b.dir()).parent_path().string(), b.dir(), w);
  std::cout << "conversion: " << summary(r) << "; made outside:";
  for (const std::string& p : r.made_outside) std::cout << " " << p;
  std::cout << "; unsteady:";
  for (const std::string& u : r.unsteady) std::cout << " " << u;
  std::cout << "\n";
  EXPECT_TRUE(r.once != r.before) << "the conversion changed nothing to compare";
  EXPECT_EQ(r.untracked, Lines{}) << "files the record cannot follow";
  for (const std::string& f : r.failures) ADD_FAILURE() << f;
}

// The replay's models on small records made by hand: what each lets a cut
// keep, and what it never lets one lose.
using testing_support::CutState;
using testing_support::Model;
using testing_support::Op;
using testing_support::OpCode;
using testing_support::Tree;

Op write_op(std::uint64_t inode, const std::string& path, const std::string& data) {
  return {.code = OpCode::write, .inode = inode, .number = 0, .path = path, .data = data};
}
Op named(OpCode code, const std::string& path, std::uint64_t number = 0, const std::string& second = {},
         std::uint64_t inode = 0) {
  return {.code = code, .inode = inode, .number = number, .path = path, .second = second};
}

// Every text the file at `path` holds in the states of `model` ("(none)"
// where it is missing), from the cut point `from_cut` on. (A state is given
// once, at the first cut that leaves it: a later cut is seen by a change
// made after it, such as `settled`.)
std::set<std::string> texts(const std::vector<CutState>& states, Model model, const std::string& path,
                            std::size_t from_cut = 0) {
  std::set<std::string> out;
  for (const CutState& s : states) {
    if (s.model != model || s.cut < from_cut) continue;
    out.insert(s.tree.count(path) ? s.tree.at(path).bytes : "(none)");
  }
  return out;
}

const Tree kOldList = {{"L", {.bytes = "old"}}};

// A new list written beside the old one and put in place, by a rename over
// it or by an exchange of names, with or without a sync of its data first.
std::vector<Op> list_replaced(bool synced, std::uint64_t how) {
  std::vector<Op> ops = {named(OpCode::create, "L.new", 1, {}, 7), write_op(7, "L.new", "new")};
  if (synced) ops.push_back(named(OpCode::fsync, "L.new", 0, {}, 7));
  ops.push_back(named(OpCode::rename, "L.new", how, "L"));
  return ops;
}

constexpr std::uint64_t kReplace = 0, kExchange = 2;

TEST(CutStates, AnExchangeOfAnUnsyncedListCanLeaveItTornAndASyncedOneNever) {
  const std::string zeros(3, '\0');
  EXPECT_EQ(texts(cut_states(kOldList, list_replaced(false, kExchange), {}), Model::ext4, "L"),
            (std::set<std::string>{"old", "new", zeros, ""}));
  EXPECT_EQ(texts(cut_states(kOldList, list_replaced(true, kExchange), {}), Model::ext4, "L"),
            (std::set<std::string>{"old", "new"}));
}

TEST(CutStates, ARenameOverAFileWritesItOutFirstOnExt4Only) {
  const auto states = cut_states(kOldList, list_replaced(false, kReplace), {});
  EXPECT_EQ(texts(states, Model::ext4, "L"), (std::set<std::string>{"old", "new"}));
  EXPECT_TRUE(texts(states, Model::posix, "L").count("")) << "posix keeps no such promise: an empty list";
}

// `ops`, then a synced change of the file Z that marks the states after them.
std::vector<Op> settled(std::vector<Op> ops) {
  ops.push_back(named(OpCode::open, "Z", 0, {}, 9));
  ops.push_back(write_op(9, "Z", "z"));
  ops.push_back(named(OpCode::fsync, "Z", 0, {}, 9));
  return ops;
}

TEST(CutStates, UnderPosixANameLastsOnlyOnceItsDirectoryIsSynced) {
  const Tree before = {{"Z", {.bytes = "-"}}};
  std::vector<Op> ops = {named(OpCode::mkdir, "D"), named(OpCode::create, "D/M", 1, {}, 3), write_op(3, "D/M", "mark"),
                         named(OpCode::fsync, "D/M", 0, {}, 3)};
  auto at_end = [&](Model m) { return texts(cut_states(before, settled(ops), {}), m, "D/M", ops.size() + 2); };
  EXPECT_EQ(at_end(Model::ext4), std::set<std::string>{"mark"});
  EXPECT_TRUE(at_end(Model::posix).count("(none)"));
  ops.push_back(named(OpCode::dirsync, "D"));
  EXPECT_TRUE(at_end(Model::posix).count("(none)")) << "D itself is not yet durable in the root";
  ops.push_back(named(OpCode::dirsync, ""));
  EXPECT_EQ(at_end(Model::posix), std::set<std::string>{"mark"});
}

// The disk writes files back in any order: a description written before
// the record that points at it may be lost while the record is kept.
TEST(CutStates, OneFilesUnsyncedWritesMayBeLostWhileAnothersAreKept) {
  const Tree before = {{"DESC", {.bytes = "...."}}, {"FILE", {.bytes = "...."}}};
  const std::vector<Op> ops = {named(OpCode::open, "DESC", 0, {}, 1), named(OpCode::open, "FILE", 0, {}, 2),
                               write_op(1, "DESC", "text"), write_op(2, "FILE", "link"),
                               named(OpCode::fssync, "")};
  std::set<std::pair<std::string, std::string>> seen;
  for (const CutState& s : cut_states(before, ops, {})) {
    if (s.model == Model::ext4) seen.insert({s.tree.at("DESC").bytes, s.tree.at("FILE").bytes});
  }
  EXPECT_TRUE(seen.count({"....", "link"})) << "the record kept, its description lost";
  EXPECT_TRUE(seen.count({"text", "...."}));
}

TEST(CutStates, TheRecordKeepsWhatIsBelowTheRootAndATornOneIsRefused) {
  const testing_support::TempDir d;
  const std::string root = d / "board";
  auto entry = [](const std::string& kind, std::uint64_t number, const std::string& a, const std::string& b,
                  const std::string& data) {
    return kind + " 0 " + std::to_string(number) + " " + std::to_string(a.size()) + " " + std::to_string(b.size()) +
           " " + std::to_string(data.size()) + "\n" + a + b + data;
  };
  write_file(d / "record", entry("write", 5, root + "/KAVO/X.DAT", "", "ab\ncd") +
                               entry("rename", 0, "/elsewhere/T", root + "/KAVO/IN", "") +
                               entry("rename", 0, root + "/KAVO/OUT", "/elsewhere/U", "") +
                               entry("dirsync", 0, root + "/KAVO/", "", "") +
                               entry("unlink", 0, "/elsewhere/V", "", ""));
  const std::vector<Op> ops = testing_support::read_record(d / "record", root);
  ASSERT_EQ(ops.size(), 4u);
  EXPECT_EQ(ops[0].path, "KAVO/X.DAT");
  EXPECT_EQ(ops[0].number, 5u);
  EXPECT_EQ(ops[0].data, "ab\ncd");
  EXPECT_EQ(ops[1].code, OpCode::create) << "made from outside: its bytes unknown";
  EXPECT_EQ(ops[2].code, OpCode::unlink);
  EXPECT_EQ(ops[3].path, "KAVO");
  EXPECT_EQ(testing_support::untracked_paths({}, ops), (Lines{"KAVO/X.DAT", "KAVO/IN"}))
      << "a file written that the tree before did not hold, and one renamed in from outside";
  write_file(d / "record", entry("write", 5, root + "/KAVO/X.DAT", "", "abcd").substr(0, 40));
  EXPECT_THROW(testing_support::read_record(d / "record", root), std::runtime_error);
}

}  // namespace
