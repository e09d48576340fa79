/*
 * Drives the built manager program as a separate process and judges it by its exit code, its
 * output or screen, and the files it leaves. The first tests feed it one answer on standard input;
 * the later ones run it in a tmux pane, because it stops without a terminal. A pane test usually
 * fills a board, closes it before the program starts, then alternates keys or clicks with waits
 * for text on the screen. A wait that shows a step has finished must come before the next keys, or
 * they could reach the wrong window. After the program has ended, the database files are read
 * directly.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "database/config_file.h"
#include "database/key_edits.h"
#include "tests/support/board.h"
#include "tests/support/floppy.h"
#include "tests/support/db_checker.h"
#include "tests/support/run_program.h"
#include "tests/support/storage_support.h"
#include "tests/support/tmux.h"

namespace {

namespace stdfs = std::filesystem;
using testing_support::run_program;

// The files that a yes creates. The first test uses their number, the second looks for each by
// name, so a name added here also raises the expected count: 8 files plus 2 make 10 entries.
const std::vector<std::string> kNewFiles = {"UpLFILE.IDX", "KAVOArea.IDX", "KAVOFile.DAT", "KAVODesc.DAT",
                                            "KAVOArea.DAT", "KAVODate.IDX", "KAVONBak.IDX", "KAVO.Cfg"};

// Counts by walking from the first entry to the default-constructed iterator, which is the end.
// The walk leaves out "." and ".." and does not go into subdirectories, so Lists counts as one
// entry whatever it holds.
std::size_t entries(const std::string& dir) {
  return static_cast<std::size_t>(std::distance(stdfs::directory_iterator(dir), stdfs::directory_iterator()));
}

TEST(KavoProgram, AFirstRunMakesNothingUnlessTheSysopSaysYes) {
  // Only the first character counts: "yes? no" is a yes (and then there is
  // no terminal to run on).
  for (const std::string& answer : std::vector<std::string>{"n\n", "", "yes? no\n", " y\n"}) {
    // Each answer gets its own empty directory: the configuration made by "yes? no" would
    // otherwise still be there for the next answer, and the question would not be asked.
    testing_support::TempDir dir;
    // The blank in front makes " y" a no, and the empty answer, an end of input without a line, is
    // a no as well.
    const bool yes = !answer.empty() && answer[0] == 'y';
    const auto run = run_program(KAVO_EXE, dir.path(), {}, {}, answer);
    // Declining is a normal end with 0; the 1 after a yes comes from the missing terminal, not
    // from the creation, which has succeeded by then.
    EXPECT_EQ(run.exit_code, yes ? 1 : 0) << answer;
    EXPECT_EQ(run.out, "\nConfiguration file not found, create it ??   (Y or N) :") << answer;
    // A yes makes the database, Lists and the lock file the manager then holds.
    EXPECT_EQ(entries(dir.path()), yes ? kNewFiles.size() + 2 : 0u) << answer;
  }
}

TEST(KavoProgram, YesMakesTheDatabaseAndWithoutATerminalTheManagerStopsThere) {
  testing_support::TempDir dir;
  const auto run = run_program(KAVO_EXE, dir.path(), {}, {}, "Y\n");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "KAVO needs a terminal: standard input and output are not one\n");
  for (const std::string& f : kNewFiles) EXPECT_TRUE(stdfs::exists(dir.path() + "/" + f)) << f;
  EXPECT_TRUE(stdfs::is_directory(dir.path() + "/Lists"));
  // The size does not depend on what was configured: the tests that go on to the menu or type in
  // directories expect the same 2314 bytes.
  EXPECT_EQ(stdfs::file_size(dir.path() + "/KAVO.Cfg"), 2314u);
  // The checker returns a list of problems, so comparing with an empty list makes a failure print
  // what it found.
  EXPECT_EQ(testing_support::check_database(dir.path()), std::vector<std::string>{});
}

TEST(KavoProgram, AnOutdatedConfigurationStopsBeforeTheScreen) {
  testing_support::Board b;
  // The version is changed in memory first; it has to be saved and the board closed before the
  // program can read it from the file.
  b.config().set_version(19);
  b.save_config();
  b.close();
  const auto run = run_program(KAVO_EXE, b.dir());
  // There is no terminal here either, yet the exit code is 0 and not 1: the version is looked at
  // before the terminal is.
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.lines(), (std::vector<std::string>{"", "KAVO Version 2.0 requires that the utility KeyBuild be run ",
                                                   "to incorporate index changes. See KAVO.Doc"}));
}

TEST(KavoUnderTmux, FirstRunThenExit) {
  testing_support::TempDir dir;
  testing_support::TmuxPane pane(KAVO_EXE, dir.path());
  ASSERT_TRUE(pane.wait_for("Configuration file not found, create it ??   (Y or N) :")) << pane.capture();
  pane.type("y");
  // The question is still asked in line mode, so the y counts once Enter has sent the line.
  pane.keys({"Enter"});
  ASSERT_TRUE(pane.wait_for("  Exit  Pick_Lists  File_Ops  Offline_Ops  Locator  BBS_Lists  Config")) << pane.capture();
  EXPECT_EQ(pane.quit(), 0);
  EXPECT_EQ(stdfs::file_size(dir.path() + "/KAVO.Cfg"), 2314u);
}

TEST(KavoUnderTmux, AboutByKeyAndClickTheShellAndBack) {
  testing_support::Board b;
  b.add_area("A");
  b.save_config();
  b.close();
  // The assignment in front of the command gives the program a plain shell for F9, independent of
  // the login shell of whoever runs the test.
  testing_support::TmuxPane pane("SHELL=/bin/sh " + std::string(KAVO_EXE), b.dir());
  ASSERT_TRUE(pane.wait_for("F10 Close")) << pane.capture();
  // Rows and columns count from 0, so row 24 is the bottom one of 25. "F8 Info" covers columns 51
  // to 57 there, and 53 falls inside it.
  pane.click(24, 53);  // "F8 Info"
  ASSERT_TRUE(pane.wait_for("KAVO Ver 4.1")) << pane.capture();
  EXPECT_TRUE(pane.wait_for("BBS File Database Manager"));
  pane.keys({"Enter"});
  ASSERT_TRUE(pane.wait_until_gone("KAVO Ver 4.1")) << pane.capture();

  pane.keys({"F9"});
  ASSERT_TRUE(pane.wait_for("-> You are Shelled from KAVO, Enter EXIT to return <-")) << pane.capture();
  // The exit on the same line ends the shell as soon as the echo is done, which brings the manager
  // back without another key.
  pane.type("echo from the shell; exit");
  pane.keys({"Enter"});
  // The whole bottom line is expected, since the shell has written over the screen and the manager
  // must draw it anew.
  ASSERT_TRUE(pane.wait_for(" F2 Ups  F3 Chk  F4 Comp  F5 Move  F6 Dns  F7 Bak  F8 Info  F9 DOS  F10 Close"))
      << pane.capture();
  EXPECT_TRUE(pane.wait_until_gone("You are Shelled")) << pane.capture();

  // A window smaller than 80 x 25 gets a notice naming the size needed instead of the menus.
  // Growing it again must bring the menus back without a key being pressed.
  pane.resize(70, 20);
  ASSERT_TRUE(pane.wait_for("80 x 25")) << pane.capture();
  pane.resize(80, 25);
  ASSERT_TRUE(pane.wait_for("Pick_Lists")) << pane.capture();
  EXPECT_EQ(pane.quit(), 0);
  EXPECT_EQ(testing_support::check_database(b.dir()), std::vector<std::string>{});
}

TEST(KavoUnderTmux, LoadUploadsThenImportAllFilesBbs) {
  testing_support::Board b;
  b.add_area("A");
  b.add_area("B");
  b.close();
  // These files are put on the disk after the board was closed, so the database knows none of them
  // until the load and the import enter them.
  b.put_disk_file(b.area_dir("A"), "GAME.ZIP", 1000);
  b.put_disk_file(b.area_dir("A"), "TOOL.ARJ", 500);
  testing_support::write_file(b.area_dir("A") + "/Files.BBS", "GAME.ZIP     A game\r\nTOOL.ARJ     A tool\r\n");
  // Area B gets no Files.BBS, and its file is still imported. That makes the 3 files from 2 areas
  // expected below: GAME.ZIP and TOOL.ARJ from A, TEXT.TXT from B.
  b.put_disk_file(b.area_dir("B"), "TEXT.TXT", 10);
  b.put_disk_file(b.upload_dir(), "NEW.ZIP", 10);
  testing_support::write_file(b.upload_dir() + "/Files.BBS", "NEW.ZIP      Fresh from a caller\r\n");
  testing_support::write_file(b.bbs_dir() + "/UpLoads.Log", "> 12-20-26 09:00 UL NEW.ZIP - Joe Caller\r\n");
  // NOSUCH.ZIP is named here but is not in the upload directory, so the load counts one new
  // upload, NEW.ZIP, and not two.
  testing_support::write_file(b.path("XferUp.Dat"), "NOSUCH.ZIP    Nobody\r\n");

  testing_support::TmuxPane pane(KAVO_EXE, b.dir());
  ASSERT_TRUE(pane.wait_for("F10 Close")) << pane.capture();
  // In tmux's key names M- is Alt: Alt-P opens the Pick_Lists menu and l chooses its entry for
  // loading uploads.
  pane.keys({"M-p", "l"});
  ASSERT_TRUE(pane.wait_for("Transfers are in process")) << pane.capture();
  pane.type("y");
  // Loading ends with its counts, then the upload selector.
  ASSERT_TRUE(pane.wait_for("Loaded 1 new uploads, ")) << pane.capture();
  pane.keys({"Enter"});
  ASSERT_TRUE(pane.wait_for("UpLoad Selector")) << pane.capture();
  EXPECT_TRUE(pane.wait_for("Fresh from a caller")) << pane.capture();
  pane.keys({"F10"});
  ASSERT_TRUE(pane.wait_until_gone("UpLoad Selector")) << pane.capture();
  pane.keys({"M-c", "i"});
  ASSERT_TRUE(pane.wait_for("CONTINUE ??")) << pane.capture();
  pane.type("y");
  ASSERT_TRUE(pane.wait_until_gone("CONTINUE ??")) << pane.capture();
  // This wait would also pass if the notice had not yet appeared. The counts awaited next are what
  // proves that the import has ended.
  ASSERT_TRUE(pane.wait_until_gone("*** WORKING ***")) << pane.capture();
  ASSERT_TRUE(pane.wait_for("Imported 3 files from 2 areas, ")) << pane.capture();
  pane.keys({"Enter"});
  ASSERT_TRUE(pane.wait_until_gone("Imported 3 files")) << pane.capture();
  EXPECT_EQ(pane.quit(), 0);

  EXPECT_EQ(testing_support::check_database(b.dir()), std::vector<std::string>{});
  using Lines = std::vector<std::string>;
  // The upload stays in the upload index alone; the import of the areas has not taken it into A or
  // B. Each area has an index of its own, with the area's letter at the end of the name.
  EXPECT_EQ(testing_support::index_keys(b.path("UpLFILE.IDX"), 12, false), Lines{"NEW.ZIP"});
  EXPECT_EQ(testing_support::index_keys(b.path("KAVOFLA.IDX"), 12, false), (Lines{"GAME.ZIP", "TOOL.ARJ"}));
  EXPECT_EQ(testing_support::index_keys(b.path("KAVOFLB.IDX"), 12, false), Lines{"TEXT.TXT"});
  EXPECT_EQ(testing_support::read_file(b.path("XferUp.Dat")), "");  // read, then kept empty
}

TEST(KavoUnderTmux, TypedTextBecomesCodePage437AndWhatItCannotHoldIsRefused) {
  testing_support::Board b;
  b.save_config();
  b.close();
  testing_support::TmuxPane pane(KAVO_EXE, b.dir());
  ASSERT_TRUE(pane.wait_for("F10 Close")) << pane.capture();
  pane.keys({"M-c", "o"});
  ASSERT_TRUE(pane.wait_for("External Calls Config")) << pane.capture();
  pane.type("caf\u00e9 \u20ac\u2591 \u4e2dx");  // é and ░ exist in code page 437; € and 中 do not
  // A refused character leaves no substitute and does not stop the input: "café €░ 中x" shrinks to
  // "café ░ x", with both blanks kept.
  ASSERT_TRUE(pane.wait_for("caf\u00e9 \u2591 x")) << pane.capture();
  pane.keys({"Enter"});
  ASSERT_TRUE(pane.wait_until_gone("External Calls Config")) << pane.capture();
  EXPECT_EQ(pane.quit(), 0);
  database::QCONFIG cfg;
  database::read_config(b.path("KAVO.Cfg"), cfg);
  // The file holds one byte for each character: 0x82 is é and 0xB0 is ░. The blank after each
  // escape also ends it, because a hex escape takes in every hex digit that follows.
  EXPECT_EQ(cfg.EXTREC.LISTCMD, "caf\x82 \xb0 x");
}

TEST(KavoUnderTmux, TheDownloadSelectorTheAreasDialogAndTheLocator) {
  testing_support::Board b;
  b.add_area("A");
  b.add_file({.name = "GAME.ZIP", .area = "A", .description = {"A game"}});
  b.add_file({.name = "MODEM.ZIP", .area = "A", .description = {"High speed MODEM driver"}});
  b.add_file({.name = "TOOL.ZIP", .area = "A", .description = {"A tool"}});
  b.save_config();
  b.close();
  // Just the directory exists beforehand; area N itself is entered through the dialog further
  // down.
  std::filesystem::create_directory(b.area_dir("N"));
  testing_support::TmuxPane pane("SHELL=/bin/sh " + std::string(KAVO_EXE), b.dir());
  ASSERT_TRUE(pane.wait_for("F10 Close")) << pane.capture();

  pane.keys({"F6"});
  ASSERT_TRUE(pane.wait_for("DnLoad Selector")) << pane.capture();
  // Enter goes from the area column into the file list, Down reaches the second name, and Space
  // tags it, which the ► in front shows.
  pane.keys({"Enter", "Down", "Space"});
  ASSERT_TRUE(pane.wait_for("►MODEM.ZIP")) << pane.capture();
  EXPECT_TRUE(pane.wait_for("High speed MODEM driver")) << pane.capture();
  pane.keys({"M-x", "F8"});  // both do nothing inside the selector
  // A left click moves to the row and shows its description without tagging it; the tag comes with
  // the right button below.
  pane.click(6, 12);         // TOOL.ZIP's row
  ASSERT_TRUE(pane.wait_for("A tool")) << pane.capture();
  pane.click(6, 12, true);   // the right button tags it
  ASSERT_TRUE(pane.wait_for("►TOOL.ZIP")) << pane.capture();
  // Looked at after the later clicks have been answered, so an About box opened by the F8 would be
  // on the screen by now.
  EXPECT_EQ(pane.capture().find("KAVO Ver 4.1"), std::string::npos);
  pane.keys({"F9"});  // the shell from inside: the selector comes back whole
  // The shell must have announced itself before exit is typed, or the letters would go to the
  // selector.
  ASSERT_TRUE(pane.wait_for("You are Shelled from KAVO")) << pane.capture();
  pane.type("exit");
  pane.keys({"Enter"});
  ASSERT_TRUE(pane.wait_for("►MODEM.ZIP")) << pane.capture();
  EXPECT_TRUE(pane.wait_for("────────File Info")) << pane.capture();
  pane.keys({"F10"});
  ASSERT_TRUE(pane.wait_until_gone("DnLoad Selector")) << pane.capture();

  pane.keys({"M-c", "f"});
  ASSERT_TRUE(pane.wait_for("Areas Config")) << pane.capture();
  // Typed in lower case, yet listed as N below: the dialog turns the key into a capital.
  pane.type("n");
  pane.keys({"Tab", "Tab", "Tab"});
  pane.type(b.area_dir("N"));
  pane.keys({"M-s"});
  ASSERT_TRUE(pane.wait_for(" N   ░")) << pane.capture();
  pane.keys({"M-a"});
  pane.click(4, 46);  // the key line
  // Area A exists since the setup, so saving a second area under that key must be refused.
  pane.type("A");
  pane.keys({"M-s"});
  ASSERT_TRUE(pane.wait_for("Duplicate KeyCode entered")) << pane.capture();
  pane.keys({"Enter"});
  ASSERT_TRUE(pane.wait_until_gone("Duplicate KeyCode")) << pane.capture();
  pane.keys({"M-p", "Down"});  // N, the empty area
  // Comparing the first 20 characters lets a long temporary path match even where the field cuts
  // it off.
  ASSERT_TRUE(pane.wait_for(b.area_dir("N").substr(0, 20))) << pane.capture();
  pane.click(20, 60);  // Delete
  ASSERT_TRUE(pane.wait_until_gone(" N   ░")) << pane.capture();
  pane.keys({"Escape"});
  // Escape is also the first byte of Alt and function keys, so a terminal program has to wait a
  // moment before taking it as a key of its own. This wait is therefore given its own limit.
  ASSERT_TRUE(pane.wait_until_gone("Areas Config", 2000)) << pane.capture();

  pane.keys({"M-l", "k"});
  ASSERT_TRUE(pane.wait_for("File Search")) << pane.capture();
  // The search ignores case: the lower-case word finds "High speed MODEM driver".
  pane.type("modem");
  pane.keys({"Enter"});
  ASSERT_TRUE(pane.wait_for("MODEM.ZIP")) << pane.capture();
  EXPECT_TRUE(pane.wait_for("High speed MODEM driver")) << pane.capture();
  pane.keys({"Escape"});
  ASSERT_TRUE(pane.wait_until_gone("File Search", 2000)) << pane.capture();
  EXPECT_EQ(pane.quit(), 0);
  EXPECT_EQ(testing_support::check_database(b.dir()), std::vector<std::string>{});
  // Deleting the area must leave no index file of N behind.
  EXPECT_FALSE(std::filesystem::exists(b.path("KAVOFLN.IDX")));
}

TEST(KavoUnderTmux, MoveRenameRedateAndKillThroughTheMenus) {
  testing_support::Board b;
  b.add_area("A");
  b.add_area("B");
  for (const char* n : {"ONE.ZIP", "TWO.ZIP", "THREE.ZIP", "STAYS.ZIP"}) b.add_file({.name = n, .area = "A"});
  b.save_config();
  b.close();
  testing_support::TmuxPane pane(KAVO_EXE, b.dir());
  ASSERT_TRUE(pane.wait_for("F10 Close")) << pane.capture();
  pane.keys({"F6", "Enter"});
  ASSERT_TRUE(pane.wait_for("ONE.ZIP")) << pane.capture();
  // Space tags without moving on, hence the Down between. The list is in name order, so TWO.ZIP
  // comes fourth and stays untagged.
  pane.keys({"Space", "Down", "Space", "Down", "Space"});  // ONE, STAYS, THREE
  ASSERT_TRUE(pane.wait_for("►THREE.ZIP")) << pane.capture();
  pane.keys({"F5"});
  ASSERT_TRUE(pane.wait_for("Area Selector")) << pane.capture();
  pane.keys({"Down", "Enter"});
  ASSERT_TRUE(pane.wait_until_gone("THREE.ZIP")) << pane.capture();
  // The blank in front stands where a tagged file has its ►. TWO.ZIP is now the one file left in
  // A, so the rename, the date and the kill below all act on it.
  EXPECT_TRUE(pane.wait_for(" TWO.ZIP")) << pane.capture();

  pane.keys({"M-f", "n"});
  ASSERT_TRUE(pane.wait_for("Rename File")) << pane.capture();
  pane.keys({"Home"});
  // DC is tmux's name for the Delete key. Twelve presses clear the longest 8.3 name; for the 7
  // characters of TWO.ZIP the remaining 5 do nothing.
  for (int i = 0; i < 12; ++i) pane.keys({"DC"});
  pane.type("deux.arj");
  pane.keys({"Enter"});
  ASSERT_TRUE(pane.wait_for("DEUX.ARJ")) << pane.capture();

  pane.keys({"M-f", "d"});
  ASSERT_TRUE(pane.wait_for("Input File (MM/DD/YY) or Blank for System Date")) << pane.capture();
  pane.type("03/05/91");
  pane.keys({"Enter"});
  // The two-digit year 91 is taken as 1991, and the display drops the leading zeros that were
  // typed.
  ASSERT_TRUE(pane.wait_for("Date:3/5/1991")) << pane.capture();

  pane.keys({"M-f", "k"});
  ASSERT_TRUE(pane.wait_for("from the System")) << pane.capture();
  pane.keys({"M-y"});
  // A's last file went: the focus is back in the area column.
  ASSERT_TRUE(pane.wait_for("Click on this side for File List")) << pane.capture();
  pane.keys({"F10"});
  ASSERT_TRUE(pane.wait_until_gone("DnLoad Selector")) << pane.capture();
  EXPECT_EQ(pane.quit(), 0);
  EXPECT_EQ(testing_support::check_database(b.dir()), std::vector<std::string>{});
  EXPECT_EQ(b.disk_problems(), std::vector<std::string>{});
  // A is empty because three files moved to B and the fourth, renamed to DEUX.ARJ, was killed.
  EXPECT_EQ(testing_support::index_keys(b.path("KAVOFLA.IDX"), 12, false), std::vector<std::string>{});
  EXPECT_EQ(testing_support::index_keys(b.path("KAVOFLB.IDX"), 12, false),
            (std::vector<std::string>{"ONE.ZIP", "STAYS.ZIP", "THREE.ZIP"}));
}

TEST(KavoUnderTmux, CheckThenConvertAnArchive) {
  testing_support::Board b;
  b.add_area("A");
  // The standard test text that virus scanners report by agreement, though it does no harm. Joined
  // from two pieces at run time, it does not stand whole in this source, where a scanner would
  // report it.
  const std::string eicar = std::string("X5O!P%@AP[4\\PZX54(P^)7CC)7}$") + "EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*";
  testing_support::TempDir src;
  testing_support::write_file(src.path() + "/eicar.com", eicar);
  testing_support::write_file(src.path() + "/README", "read me");
  // Returns standard output alone and drops the exit code, so a missing tool shows up later, as an
  // empty signature file or an archive that is not there.
  const auto sh = [](const std::string& c) { return run_program("/bin/sh", "/", {}, {"-c", c}).out; };
  const std::string db = b.bbs_dir() + "/test.hdb";
  // The signature comes from the test file itself, so the check does not depend on the virus
  // database installed on the machine.
  testing_support::write_file(db, sh("sigtool --md5 " + src.path() + "/eicar.com"));
  sh("cd " + src.path() + " && zip -q " + b.area_dir("A") + "/GAME.ZIP eicar.com README");
  // The archive was already made by zip above, so the board records it with its real size and is
  // told not to create a file for it.
  b.add_file({.name = "GAME.ZIP", .area = "A", .size = static_cast<std::int64_t>(std::filesystem::file_size(
                                                    b.area_dir("A") + "/GAME.ZIP")),
              .on_disk = false});
  // The options suppress questions: -o overwrites and arj's -y assumes yes. A command that stopped
  // to ask would hold up the manager until the wait ran out.
  b.config().COMPRESS[0] = {"ZIP", "unzip -o -q", "zip -r -q", ""};
  b.config().COMPRESS[1] = {"ARJ", "arj x -y", "arj a -r -y", ""};
  // Configured commands hold 60 characters: the checker's options go in a script.
  const std::string scan = b.bbs_dir() + "/scan";
  // With exec the exit status of clamscan becomes that of the script; it is 1 when something was
  // found, the ERRORLEVEL awaited below. The dot makes it scan the directory it is started in.
  testing_support::write_file(scan, "#!/bin/sh\nexec clamscan --no-summary -r -d " + db + " .\n");
  std::filesystem::permissions(scan, std::filesystem::perms::owner_all);
  b.config().EXTREC.VIRUSCHKCMD = scan;
  // The read keeps the listing on the screen until Enter is pressed; without it the selector could
  // be back before the capture.
  b.config().EXTREC.LISTCMD = "sh -c 'ls -R; read x'";
  b.save_config();
  b.close();
  testing_support::TmuxPane pane(KAVO_EXE, b.dir());
  ASSERT_TRUE(pane.wait_for("F10 Close")) << pane.capture();
  pane.keys({"F6", "Enter", "F3"});
  ASSERT_TRUE(pane.wait_for("Virus Check ended with ERRORLEVEL 1", 15000)) << pane.capture();
  pane.keys({"Enter"});
  ASSERT_TRUE(pane.wait_for("eicar.com")) << pane.capture();  // the directory manager's listing
  EXPECT_TRUE(pane.wait_for("README")) << pane.capture();
  pane.keys({"Enter"});
  ASSERT_TRUE(pane.wait_for("DnLoad Selector")) << pane.capture();
  pane.keys({"F4"});
  ASSERT_TRUE(pane.wait_for("Convert Compression")) << pane.capture();
  // Down goes to the second configured row, ARJ, so the archive is unpacked with unzip and packed
  // again with arj.
  pane.keys({"Down", "Enter"});
  ASSERT_TRUE(pane.wait_for("GAME.ARJ", 15000)) << pane.capture();
  pane.keys({"F10"});
  ASSERT_TRUE(pane.wait_until_gone("DnLoad Selector")) << pane.capture();
  EXPECT_EQ(pane.quit(), 0);
  EXPECT_EQ(testing_support::check_database(b.dir()), std::vector<std::string>{});
  EXPECT_EQ(b.disk_problems(), std::vector<std::string>{});
}

TEST(KavoUnderTmux, BackupsOffLineAndBackOnLine) {
  testing_support::Board b;
  // The 3 comes back as 03 in the catalogue's file names and in the disk numbers below.
  b.add_area("G", 10, 3);
  for (const char* n : {"ONE.ZIP", "TWO.ZIP"}) b.add_file({.name = n, .area = "G", .size = 3000});
  b.save_config();
  b.close();
  storage::DATAFILE cat;
  // The backup catalogue is made by hand, as an empty data file with its empty index, and closed
  // before the manager opens it.
  storage::MAKEFILE(cat, b.path("KAVOBk03.DAT"), 93);
  storage::CLOSEFILE(cat);
  database::make_empty_index(b.dir(), "KAVOBk03.IDX", database::IndexKind::backup_disks);
  testing_support::FloppyDrive floppy;  // MTOOLSRC for the manager started below
  const std::string first = floppy.format("first");
  floppy.insert(first);
  // A pane's environment comes from the tmux server and not from this process, so the variable is
  // put into the command itself. The FloppyDrive has to exist first, since std::string cannot be
  // made from the null that getenv returns for an unset variable.
  testing_support::TmuxPane pane("MTOOLSRC=" + std::string(std::getenv("MTOOLSRC")) + " " + KAVO_EXE, b.dir());
  ASSERT_TRUE(pane.wait_for("F10 Close")) << pane.capture();
  pane.keys({"F6", "Enter", "F7"});
  ASSERT_TRUE(pane.wait_for("Insert a Blank floppy in drive A: for Backup")) << pane.capture();
  pane.keys({"Enter"});
  ASSERT_TRUE(pane.wait_for("Label Disk KV_03-00001")) << pane.capture();
  pane.keys({"Enter", "Down", "F7"});
  ASSERT_TRUE(pane.wait_for("Insert Backup Disk Number KV_03-00001 in Drive A:")) << pane.capture();
  // The label 00002 does not match the 00001 asked for, so the backup must stop before anything is
  // written for TWO.ZIP.
  floppy.insert(floppy.format("other", "KV_03-00002"));  // the wrong disk first
  pane.keys({"Enter"});
  ASSERT_TRUE(pane.wait_for("Wrong Disk, Process Halted")) << pane.capture();
  floppy.insert(first);
  // Enter closes the message, F7 starts the backup again, and the second Enter confirms the disk
  // now in the drive.
  pane.keys({"Enter", "F7", "Enter"});
  ASSERT_TRUE(pane.wait_for("Backup Disk#:03-00001")) << pane.capture();
  pane.keys({"M-o", "t"});
  ASSERT_TRUE(pane.wait_for("Erase OnLine copy of")) << pane.capture();
  // Taking a file off line needs two confirmations: one to erase the copy on the hard disk, one
  // that the backup disk is in the drive.
  pane.keys({"M-y"});
  ASSERT_TRUE(pane.wait_for("Place Backup Disk03-00001 in Drive")) << pane.capture();
  pane.keys({"M-y"});
  ASSERT_TRUE(pane.wait_for("OffLine")) << pane.capture();
  pane.keys({"M-o", "p"});
  ASSERT_TRUE(pane.wait_for("Place Backup Disk03-00001 in Drive")) << pane.capture();
  pane.keys({"M-y"});
  ASSERT_TRUE(pane.wait_until_gone("OffLine")) << pane.capture();
  pane.keys({"F10"});
  ASSERT_TRUE(pane.wait_until_gone("DnLoad Selector")) << pane.capture();
  EXPECT_EQ(pane.quit(), 0);
  EXPECT_EQ(testing_support::check_database(b.dir()), std::vector<std::string>{});
  EXPECT_EQ(b.disk_problems(), std::vector<std::string>{});
  // Found after the file went back on line: putting it back copies from the floppy and leaves the
  // backup there.
  EXPECT_NE(floppy.listing().find("TWO.ZIP"), std::string::npos);
}

TEST(KavoUnderTmux, AHangUpOrATerminationEndsItAsExitDoes) {
  // Each signal gets a board and a program of its own, since the program ends with it.
  for (int sig : {SIGHUP, SIGTERM}) {
    testing_support::Board b;
    b.add_area("A");
    b.save_config();
    b.close();
    testing_support::TmuxPane pane(KAVO_EXE, b.dir());
    ASSERT_TRUE(pane.wait_for("F10 Close")) << pane.capture();
    pane.keys({"M-c", "d"});  // a modal dialog open: it ends as cancelled
    ASSERT_TRUE(pane.wait_for("System Directory Config")) << pane.capture();
    pane.signal_program(sig);
    // An exit code of 0 means the program handled the signal and left in the ordinary way, rather
    // than being killed by it.
    EXPECT_EQ(pane.wait_for_exit(), 0) << sig;
    EXPECT_EQ(testing_support::check_database(b.dir()), std::vector<std::string>{});
  }
}

}  // namespace
