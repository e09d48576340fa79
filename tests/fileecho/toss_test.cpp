// KAVOBAT -T on a board: what each TIC becomes, on disk, in the database
// and on the console.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/fileecho/toss_fixture.h"
#include "tests/support/db_checker.h"

namespace {

using testing_support::EchoBoard;
using testing_support::read_file;
using testing_support::write_file;
using Lines = std::vector<std::string>;
namespace stdfs = std::filesystem;

// Whole lines are compared, so a longer or shorter console line does not count. The position is
// not checked; tests that care about the closing totals use run.line(-1).
bool has_line(const testing_support::ProgramRun& run, const std::string& line) {
  const Lines lines = run.lines();
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(Toss, AFileGoesIntoItsAreaWithItsDescriptionAndIsAnnounced) {
  EchoBoard e;
  // The TIC spells the echo NodeDiff and the configuration NODEDIFF; case must not matter, nor in
  // the password, which the fixture writes as secret against Secret. With both Desc and Ldesc
  // present, the Ldesc lines become the description, one record line each.
  e.arrive("AB000001.TIC", "NodeDiff", "NODEDIFF.A23", std::string(3000, 'n'),
           "Desc short text\r\nLdesc Weekly nodelist difference\r\nLdesc for zone 2\r\nX-Tosser kept\r\n");
  // The TIC's own name and the file's are in lower or mixed case, and the file is stored as
  // TOOL.ZIP. The Lfile line carries a path with parent steps; the checks below expect the file
  // under its File name and no etc directory beside the program directory.
  e.arrive("ab000002.tic", "DOSUTIL", "Tool.Zip", "tool bytes", "Desc A DOS tool\r\nLfile ../../etc/passwd\r\n");
  const testing_support::ProgramRun run = e.toss();
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_TRUE(has_line(run, "Tossed NODEDIFF.A23 into Files of area ND from NODEDIFF")) << run.out;
  EXPECT_TRUE(has_line(run, "Tossed TOOL.ZIP into Files of area DU from DOSUTIL")) << run.out;
  EXPECT_EQ(run.line(-1), "Tossed 2 files, 0 duplicates, 0 refused, 0 waiting");
  EXPECT_EQ(e.files(), (Lines{"NODEDIFF.A23 ND [2:250/0] |Weekly nodelist difference |for zone 2",
                              "TOOL.ZIP DU [2:250/0] |A DOS tool"}));
  EXPECT_EQ(read_file(e.board.area_dir("ND") + "/NODEDIFF.A23"), std::string(3000, 'n'));
  EXPECT_EQ(read_file(e.board.area_dir("DU") + "/TOOL.ZIP"), "tool bytes");
  EXPECT_EQ(e.names_in(e.inbound()), Lines{});
  EXPECT_FALSE(stdfs::exists(e.board.path("KAVOTOSS.JNL")));
  // Announcements stand in the order of tossing, with the Ldesc lines joined by a space. The echo
  // is padded to 13 columns and the size ends in the 23rd column after it: 12 + 7 + 4 for
  // NODEDIFF.A23, 8 + 13 + 2 for TOOL.ZIP.
  EXPECT_EQ(testing_support::file_lines(e.board.path("KAVOTIC.New")),
            (Lines{"NODEDIFF     NODEDIFF.A23       3000 Weekly nodelist difference for zone 2",
                   "DOSUTIL      TOOL.ZIP             10 A DOS tool"}));
  EXPECT_EQ(testing_support::check_database(e.board.dir()), Lines{});
  EXPECT_FALSE(stdfs::exists(e.root() + "/etc"));
}

TEST(Toss, TheUploaderAndTheDescriptionFollowTheConfiguration) {
  EchoBoard e;
  e.config({"Uploader File Robot"});
  // The empty last argument replaces the fixture's default Desc line, so the TIC has no
  // description at all and the stock text must appear. The uploader is then the configured name
  // instead of the link's address.
  e.arrive("A.TIC", "DOSUTIL", "NODESC.ZIP", "x", "");
  ASSERT_EQ(e.toss().exit_code, 0);
  EXPECT_EQ(e.files(), (Lines{"NODESC.ZIP DU [File Robot] |Description Not Available"}));
}

TEST(Toss, EachRefusalPutsTheTicAsideAndSaysWhy) {
  // Each `extra` holds one wrong line. tic_only leaves out its own Size, Crc, From or Pw when
  // `extra` has one, so the rest of the TIC stays right and just one check can fail.
  struct Case {
    const char* what;
    std::string extra;
    std::string renamed;  // the TIC's name after the run
    std::string said;     // the console line
  };
  // Ten bytes, which is the size 10 in the second case's message; Size 9 makes the file longer
  // than announced. A shorter file is not refused but waits, as a later test shows.
  const std::string bytes = "file bytes";
  const Case cases[] = {
      {"CRC", "Crc DEADBEEF\r\n", "T.BAD", "T.TIC refused (BAD): CRC mismatch"},
      {"size", "Size 9\r\n", "T.BAD", "T.TIC refused (BAD): size 10, not 9"},
      {"password", "Pw guess\r\n", "T.SEC", "T.TIC refused (SEC): wrong password"},
      {"not a link", "From 2:250/7\r\n", "T.SEC", "T.TIC refused (SEC): from 2:250/7, no link"},
      {"not to us", "To Someone, 2:250/3\r\n", "T.NTU", "T.TIC refused (NTU): addressed to 2:250/3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EchoBoard e;
    e.arrive("T.TIC", "DOSUTIL", "F.ZIP", bytes, c.extra);
    const testing_support::ProgramRun run = e.toss();
    EXPECT_TRUE(has_line(run, c.said)) << run.out;
    // Without a BadTics line the refused TIC is renamed where it lies and its file stays beside
    // it; the new extension is the code in the console line.
    EXPECT_EQ(e.names_in(e.inbound()), (Lines{"F.ZIP", c.renamed}));
    EXPECT_EQ(e.files(), Lines{});
    EXPECT_EQ(run.line(-1), "Tossed 0 files, 0 duplicates, 1 refused, 0 waiting");
  }
}

// GAMES is at first neither in the link's list nor given an area by an Echo line, so both must
// change before the retry can succeed.
TEST(Toss, ARefusedTicIsTossedByTheRetryOnceTheConfigurationAllowsIt) {
  EchoBoard e;
  e.arrive("T.TIC", "GAMES", "GAME.ZIP", "game");
  EXPECT_TRUE(has_line(e.toss(), "T.TIC refused (SEC): the link may not send GAMES"));
  EXPECT_TRUE(has_line(e.toss(), "Tossed 0 files, 0 duplicates, 0 refused, 0 waiting"));  // put aside: not tried again
  // config() writes the fixture's own lines first, so this adds a second Link for an address that
  // already has one.
  e.config({"Link 2:250/0 Secret2 *"});
  EXPECT_NE(e.toss().out.find("a second Link for 2:250/0"), std::string::npos);  // a broken configuration tosses nothing
  EXPECT_EQ(e.names_in(e.inbound()), (Lines{"GAME.ZIP", "T.SEC"}));
  e.config({"Echo GAMES DU"});
  write_file(e.board.path("KAVOTIC.Cfg"),
             read_file(e.board.path("KAVOTIC.Cfg")) + "Link 2:250/5 x *\r\n");
  const std::string cfg = read_file(e.board.path("KAVOTIC.Cfg"));
  // config() can only append, and a second Link for 2:250/0 is an error, so the old line is cut
  // out and replaced: the text before it, the new Link with * for its echoes, then everything from
  // the first Echo line on, which keeps the lines added above.
  write_file(e.board.path("KAVOTIC.Cfg"), cfg.substr(0, cfg.find("Link 2:250/0")) + "Link 2:250/0 Secret *\r\n" +
                                              cfg.substr(cfg.find("Echo NODEDIFF")));
  const testing_support::ProgramRun run = e.toss({"-TR"});
  EXPECT_TRUE(has_line(run, "Tossed GAME.ZIP into Files of area DU from GAMES")) << run.out;
  EXPECT_EQ(e.names_in(e.inbound()), Lines{});
}

TEST(Toss, WithABadDirectoryTheTicAndItsFileMoveThereAndComeBackOnRetry) {
  EchoBoard e;
  e.config({"BadTics " + e.bad_dir()});
  e.arrive("T.TIC", "DOSUTIL", "F.ZIP", "bytes", "Desc A file\r\nPw wrong\r\n");
  EXPECT_TRUE(has_line(e.toss(), "T.TIC refused (SEC): wrong password"));
  EXPECT_EQ(e.names_in(e.inbound()), Lines{});
  EXPECT_EQ(e.names_in(e.bad_dir()), (Lines{"F.ZIP", "T.SEC"}));
  // Mending the TIC in place keeps its Size and Crc lines true to the file. The eight characters
  // of the wrong password line give way to the right password in capitals, which must pass as
  // well.
  std::string tic = read_file(e.bad_dir() + "/T.SEC");
  tic.replace(tic.find("Pw wrong"), 8, "Pw SECRET");
  write_file(e.bad_dir() + "/T.SEC", tic);
  EXPECT_TRUE(has_line(e.toss({"-TR"}), "Tossed F.ZIP into Files of area DU from DOSUTIL"));
  EXPECT_EQ(e.names_in(e.bad_dir()), Lines{});
  EXPECT_EQ(e.files(), (Lines{"F.ZIP DU [2:250/0] |A file"}));
}

TEST(Toss, ATicWaitsForItsFileAndIsTossedOnceItHasArrived) {
  EchoBoard e;
  const std::string bytes(5000, 'w');
  e.tic_only("T.TIC", "DOSUTIL", "LATE.ZIP", bytes);
  EXPECT_TRUE(has_line(e.toss(), "T.TIC waits for LATE.ZIP"));
  // 1000 of the 5000 bytes in the TIC's Size line: a file that is too short counts as unfinished,
  // so the TIC keeps its name and the next plain -T takes it up again.
  write_file(e.inbound() + "/LATE.ZIP", bytes.substr(0, 1000));  // still being received
  const testing_support::ProgramRun partial = e.toss();
  EXPECT_TRUE(has_line(partial, "T.TIC waits: LATE.ZIP is still arriving")) << partial.out;
  EXPECT_EQ(partial.line(-1), "Tossed 0 files, 0 duplicates, 0 refused, 1 waiting");
  EXPECT_EQ(e.names_in(e.inbound()), (Lines{"LATE.ZIP", "T.TIC"}));
  write_file(e.inbound() + "/LATE.ZIP", bytes);
  EXPECT_TRUE(has_line(e.toss(), "Tossed LATE.ZIP into Files of area DU from DOSUTIL"));
}

// The Echo line for NODEDIFF ends in Replaces, which lets its TICs kill files. NODELIST.A16 is in
// the area but outside the mask; OTHER.ZIP is named exactly but lies in DU, not in the echo's area
// ND.
TEST(Toss, ReplacesWithAMaskKillsTheMatchingFilesOfTheAreaOnly) {
  EchoBoard e;
  e.board.reopen();
  e.board.add_file({.name = "NODEDIFF.A09", .area = "ND"});
  e.board.add_file({.name = "NODEDIFF.A16", .area = "ND", .xrefs = {}});
  e.board.add_file({.name = "NODELIST.A16", .area = "ND"});
  e.board.add_file({.name = "OTHER.ZIP", .area = "DU"});
  e.arrive("T.TIC", "NODEDIFF", "NODEDIFF.A23", "new diff", "Desc A file\r\nReplaces nodediff.a*\r\nReplaces OTHER.ZIP\r\n");
  const testing_support::ProgramRun run = e.toss();
  EXPECT_TRUE(has_line(run, "Killed NODEDIFF.A09 in Files of area ND: replaced")) << run.out;
  EXPECT_TRUE(has_line(run, "Killed NODEDIFF.A16 in Files of area ND: replaced"));
  EXPECT_TRUE(has_line(run, "Tossed NODEDIFF.A23 into Files of area ND from NODEDIFF"));
  EXPECT_EQ(e.files(), (Lines{"NODEDIFF.A23 ND [2:250/0] |A file", "NODELIST.A16 ND [] |A file for the board",
                              "OTHER.ZIP DU [] |A file for the board"}));
  EXPECT_EQ(e.names_in(e.board.area_dir("ND")), (Lines{"NODEDIFF.A23", "NODELIST.A16"}));
  EXPECT_EQ(testing_support::check_database(e.board.dir()), Lines{});
}

// A TIC refused for a name on file elsewhere kills nothing first: the
// files it would have replaced stay.
TEST(Toss, ARefusedTicReplacesNothing) {
  EchoBoard e;
  e.board.reopen();
  e.board.add_file({.name = "NODEDIFF.A16", .area = "ND"});
  // The name on file differs from the arriving NODEDIFF.A23 in its extension, and still clashes:
  // the part before the dot decides. NODEDIFF.A16 does match the mask, so it would be gone if
  // killing came before this check.
  e.board.add_file({.name = "NODEDIFF.ZIP", .area = "DU"});
  e.arrive("T.TIC", "NODEDIFF", "NODEDIFF.A23", "new diff", "Replaces NODEDIFF.A*\r\n");
  const testing_support::ProgramRun run = e.toss();
  EXPECT_TRUE(has_line(run, "T.TIC refused (BAD): NODEDIFF.A23 exists in Files of area DU")) << run.out;
  EXPECT_EQ(e.files(), (Lines{"NODEDIFF.A16 ND [] |A file for the board", "NODEDIFF.ZIP DU [] |A file for the board"}));
  EXPECT_EQ(e.names_in(e.board.area_dir("ND")), Lines{"NODEDIFF.A16"});
  EXPECT_EQ(testing_support::check_database(e.board.dir()), Lines{});
}

// The Echo line for DOSUTIL lacks the word Replaces, so the TIC's request has no effect and
// TOOL.ZIP still blocks TOOL.ARJ.
TEST(Toss, AnEchoThatIgnoresReplacesRefusesANameOnFile) {
  EchoBoard e;
  e.board.reopen();
  e.board.add_file({.name = "TOOL.ZIP", .area = "DU"});
  e.arrive("T.TIC", "DOSUTIL", "TOOL.ARJ", "other tool", "Replaces TOOL.ZIP\r\n");
  EXPECT_TRUE(has_line(e.toss(), "T.TIC refused (BAD): TOOL.ARJ exists in Files of area DU"));
  EXPECT_EQ(e.files(), (Lines{"TOOL.ZIP DU [] |A file for the board"}));
}

TEST(Toss, TheSameFileAgainIsADuplicateAndAnotherOfItsNameIsRefused) {
  EchoBoard e;
  e.arrive("T1.TIC", "DOSUTIL", "TOOL.ZIP", "the tool");
  ASSERT_TRUE(has_line(e.toss(), "Tossed TOOL.ZIP into Files of area DU from DOSUTIL"));
  const Lines before = e.files();
  // Same name and same bytes make a duplicate: TIC and file leave the inbound and the database
  // stays as it was. The third TIC has the same name with other bytes, which is refused, and the
  // stored file keeps its content.
  e.arrive("T2.TIC", "DOSUTIL", "TOOL.ZIP", "the tool");
  const testing_support::ProgramRun dup = e.toss();
  EXPECT_TRUE(has_line(dup, "Duplicate TOOL.ZIP in Files of area DU from DOSUTIL: removed")) << dup.out;
  EXPECT_EQ(dup.line(-1), "Tossed 0 files, 1 duplicate, 0 refused, 0 waiting");
  EXPECT_EQ(e.names_in(e.inbound()), Lines{});
  EXPECT_EQ(e.files(), before);
  e.arrive("T3.TIC", "DOSUTIL", "TOOL.ZIP", "a changed tool");
  EXPECT_TRUE(has_line(e.toss(), "T3.TIC refused (BAD): TOOL.ZIP exists in Files of area DU"));
  EXPECT_EQ(read_file(e.board.area_dir("DU") + "/TOOL.ZIP"), "the tool");
}

// The second TIC's mask must find the file that the first one stored moments before in the same
// run; otherwise NODEDIFF.A16 would block NODEDIFF.A23. Each mask also matches its own TIC's file,
// which must survive. Both count as tossed, though one remains.
TEST(Toss, TwoTicsOfOneRunReplacingEachOtherLeaveTheLast) {
  EchoBoard e;
  e.arrive("T1.TIC", "NODEDIFF", "NODEDIFF.A16", "old", "Replaces NODEDIFF.A*\r\n");
  e.arrive("T2.TIC", "NODEDIFF", "NODEDIFF.A23", "new", "Desc A file\r\nReplaces NODEDIFF.A*\r\n");
  const testing_support::ProgramRun run = e.toss();
  EXPECT_EQ(run.line(-1), "Tossed 2 files, 0 duplicates, 0 refused, 0 waiting") << run.out;
  EXPECT_EQ(e.files(), (Lines{"NODEDIFF.A23 ND [2:250/0] |A file"}));
}

TEST(Toss, ALinkInTheInboundIsNeverFollowed) {
  EchoBoard e;
  write_file(e.root() + "/SECRET.TXT", "not for callers");
  // Size and CRC are taken from the same text as the link's target, so reading through the link
  // would pass both checks; the refusal has to come from the kind of file.
  e.tic_only("T.TIC", "DOSUTIL", "SECRET.TXT", "not for callers");
  stdfs::create_symlink(e.root() + "/SECRET.TXT", e.inbound() + "/SECRET.TXT");
  stdfs::create_symlink(e.root() + "/SECRET.TXT", e.inbound() + "/LINKED.TIC");
  const testing_support::ProgramRun run = e.toss();
  EXPECT_TRUE(has_line(run, "LINKED.TIC refused (BAD): no regular file")) << run.out;
  EXPECT_TRUE(has_line(run, "T.TIC refused (BAD): SECRET.TXT is no regular file")) << run.out;
  EXPECT_EQ(e.files(), Lines{});
  EXPECT_EQ(e.names_in(e.board.area_dir("DU")), Lines{});
}

TEST(Toss, TheEchoTableIsMadeFromAListOfEchoes) {
  EchoBoard e;
  // One line for each outcome: NODEDIFF already has an Echo line and is passed over, GAMES has a
  // description equal to that of area DU and gets that area, and WINDOWS matches no area.
  write_file(e.root() + "/FILEBONE.NA",
             "Area NODEDIFF 0 ! Nodelist diffs\r\nArea GAMES 0 Files of area DU\r\nArea WINDOWS 0 Windows files\r\n");
  const testing_support::ProgramRun run = e.toss({"-TA", e.root() + "/FILEBONE.NA"});
  EXPECT_TRUE(has_line(run, "1 echoes given an area, 1 left for you to fill in")) << run.out;
  const Lines cfg = testing_support::file_lines(e.board.path("KAVOTIC.Cfg"));
  EXPECT_EQ(Lines(cfg.end() - 2, cfg.end()), (Lines{"Echo GAMES DU", "; Echo WINDOWS ?? Windows files"}));
}

}  // namespace
