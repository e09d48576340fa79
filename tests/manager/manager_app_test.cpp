/*
 * Runs the manager inside the test process on a headless screen, with a rig that supplies the
 * board, state and clock. Keys and snapshot requests are queued first; running the application
 * then works through them in order, and the snapshots are examined afterwards by their number.
 * Nothing queued has happened before the run, so files changed between the pushes are already
 * changed when it starts. Tests that call the application's own methods construct it themselves
 * and put start and shut_down around those calls. The normalising and environment functions are
 * tested directly, without a screen.
 */
#include "manager/manager_app.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "database/config_file.h"
#include "manager/config_dialogs.h"
#include "manager/list_colours.h"
#include "manager/load_config.h"
#include "platform/base/cp437.h"
#include "platform/clock/clock_object.h"
#include "tests/support/board.h"
#include "tests/support/db_checker.h"
#include "tests/manager/manager_rig.h"

namespace manager {
namespace {

using platform::term::Event;
using platform::term::Key;

TEST(ManagerApp, TheFirstScreenAndTheCommandsOfEachState) {
  for (bool configured : {true, false}) {
    Rig r(configured);
    r.screen.push_snapshot();
    r.screen.push(Event::alt_key('P'));
    r.screen.push_snapshot();
    r.screen.push(Event::named(Key::esc));
    r.run();
    const auto& first = r.shot(0);
    EXPECT_EQ(text(first, 0, 0, 80), "  Exit  Pick_Lists  File_Ops  Offline_Ops  Locator  BBS_Lists  Config           ");
    EXPECT_EQ(text(first, 24, 0, 80),
              " F2 Ups  F3 Chk  F4 Comp  F5 Move  F6 Dns  F7 Bak  F8 Info  F9 DOS  F10 Close   ");
    EXPECT_EQ(r.opened, configured);
    // Text attributes with the background in the high digit: both are on light grey (7), with dark
    // grey (8) for a command that is not available and black (0) for one that is.
    const std::uint8_t grey = 0x78, plain = 0x70;
    // F2 and F6 are database commands; F3 to F5 and F7 file commands; F8,
    // F9 and F10 are always there.
    EXPECT_EQ(first.at(24, 3).attr, configured ? plain : grey);   // "Ups"
    // Grey in both states: even with an open database no file is selected on the first screen.
    EXPECT_EQ(first.at(24, 11).attr, grey);                       // "Chk"
    EXPECT_EQ(first.at(24, 64).attr, plain);                      // "DOS"
    const auto& menu = r.shot(1);
    EXPECT_EQ(text(menu, 2, 8, 27), "│ UpLoad File List F2  │ ░░");
    EXPECT_EQ(text(menu, 5, 8, 27), "├──────────────────────┤ ░░");
    EXPECT_EQ(text(menu, 6, 8, 27), "│ Load new Uploads     │ ░░");
    // Row 5 is the separator between the two groups of entries, so the third row looked at is 6.
    for (int row : {3, 4, 5 + 1}) EXPECT_EQ(menu.at(row, 12).attr, configured ? plain : grey) << row;
  }
}

TEST(ManagerApp, TheDirectoriesDialogSavesNormalisedDirectoriesAndOpensTheDatabase) {
  Rig r(false);
  const std::string bbs = r.board.bbs_dir(), up = r.board.upload_dir();
  r.screen.push({Event::alt_key('C'), Event::character('d')});
  // The slash and the two blanks at the end must be gone from the saved directory; the upload
  // directory below is typed with a slash alone.
  for (char c : bbs + "/  ") r.screen.push(Event::character(c));
  r.screen.push(Event::named(Key::tab));
  for (char c : up + "/") r.screen.push(Event::character(c));
  r.screen.push(Event::named(Key::enter));
  r.screen.push_snapshot();
  r.run();
  // Still false although the F2 command is available at the end: it tells how the start went,
  // while the attribute checked last tells the state after the dialog.
  EXPECT_FALSE(r.opened);
  EXPECT_EQ(r.saved().DIRREC.BBSDIR, bbs);
  EXPECT_EQ(r.saved().DIRREC.UPLOADDIR, up);
  EXPECT_EQ(std::filesystem::file_size(r.board.path("KAVO.Cfg")), 2314u);
  EXPECT_EQ(r.shot(0).at(24, 3).attr, 0x70);  // the database commands are no longer grey
}

TEST(ManagerApp, AMissingDirectoryIsSavedAndReportedAndCancelStillSaves) {
  Rig r(true);
  std::filesystem::remove_all(r.board.upload_dir());
  r.screen.push_snapshot();  // the start-up's report
  r.screen.push(Event::named(Key::enter));
  r.screen.push({Event::alt_key('C'), Event::character('d'), Event::named(Key::esc)});
  r.screen.push_snapshot();  // the same report after the cancelled dialog
  r.screen.push(Event::named(Key::enter));
  // Removed before the run begins, so the file found at the end must have been written during it,
  // from the configuration held in memory.
  std::filesystem::remove(r.board.path("KAVO.Cfg"));
  r.run();
  for (std::size_t i : {0u, 1u}) {
    EXPECT_EQ(text(r.shot(i), 8, 20, 40), "╔═[■]═══════════ Error ════════════════╗");
    // The message wraps at blanks, and where it does depends on the length of the temporary path.
    // Joining the three rows and looking for single words works for any such break.
    const std::string box = r.shot(i).row_text(10) + r.shot(i).row_text(11) + r.shot(i).row_text(12);
    // "Directory <path> not found", broken at its blanks.
    EXPECT_NE(box.find("Directory"), std::string::npos);
    EXPECT_NE(box.find(r.board.upload_dir()), std::string::npos);
    EXPECT_NE(box.find("found"), std::string::npos);
  }
  EXPECT_FALSE(r.opened);
  EXPECT_TRUE(std::filesystem::exists(r.board.path("KAVO.Cfg")));  // written again though cancelled
  EXPECT_EQ(r.saved().DIRREC.UPLOADDIR, r.board.upload_dir());
}

// The database's own files would be taken for uploads: the manager refuses
// the program directory as the upload directory as it refuses a missing one.
TEST(ManagerApp, TheProgramDirectoryAsUploadDirectoryIsRefused) {
  Rig r(true);
  r.board.config().DIRREC.UPLOADDIR = r.board.dir();
  r.board.save_config();
  // The rig's state already holds a configuration of its own, so the directory is changed both in
  // the saved file and in memory.
  r.state.config.DIRREC.UPLOADDIR = r.board.dir();
  r.screen.push_snapshot();
  r.screen.push(Event::named(Key::enter));
  r.run();
  const std::string box = r.shot(0).row_text(10) + r.shot(0).row_text(11) + r.shot(0).row_text(12);
  EXPECT_NE(box.find("Upload Directory can not be the"), std::string::npos) << box;
  EXPECT_FALSE(r.opened);
}

TEST(ManagerApp, TheWorkingNoticeAndTheAboutBox) {
  Rig r;
  // The application is built here rather than through the rig's run, because the notice has to be
  // shown and hidden between start and the event loop.
  TManagerApp app(r.screen, r.state, r.clock);
  app.start();
  app.SHOWWORKING();
  // A reference to the live screen: the notice is drawn during the call, before any event is
  // handled.
  const auto& cells = r.screen.cells();
  EXPECT_EQ(text(cells, 11, 30, 19), "╔═════════════════╗");
  EXPECT_EQ(text(cells, 13, 30, 19), "║ *** WORKING *** ║");
  EXPECT_EQ(text(cells, 15, 30, 19), "╚═════════════════╝");
  app.HIDEWORKING();
  r.screen.push({Event::named(Key::f8)});
  // The snapshot is needed because the next Enter closes the box before run returns.
  r.screen.push_snapshot();
  r.screen.push({Event::named(Key::enter)});
  app.run();
  EXPECT_EQ(text(r.shot(0), 10, 20, 40), "║             KAVO Ver 4.1             ║");
  EXPECT_EQ(text(r.shot(0), 11, 20, 40), "║       BBS File Database Manager      ║");
  app.shut_down();
}

// A long job's progress shows below the notice's title: the unit it told
// first, drawn at once and then at most every quarter second.
TEST(ManagerApp, TheWorkingNoticeShowsAJobsProgress) {
  Rig r;
  TManagerApp app(r.screen, r.state, r.clock);
  app.start();
  app.SHOWWORKING();
  const auto& cells = r.screen.cells();
  EXPECT_EQ(text(cells, 14, 30, 19), "║                 ║");
  // Records each text that is let through while also drawing it, so both the choice of texts and
  // the final picture can be checked.
  std::vector<std::string> shown;
  WorkingProgress told(r.clock, [&](std::string_view t) {
    shown.emplace_back(t);
    app.show_working_progress(t);
  });
  // The first call is drawn at once and fixes the unit. Of the five calls two get through: "files"
  // is another unit both times, and "areas" 1 comes with no time passed.
  told.advance("areas", 0, 12);
  told.advance("files", 40, 0);  // an inner unit: the areas stay
  told.advance("areas", 1, 12);  // too soon
  r.clock.advance_ms(WorkingProgress::kRedrawMs);
  // The interval is over by now, but an inner unit must not use up the turn: "areas" 3 right after
  // it is still drawn.
  told.advance("files", 90, 0);
  told.advance("areas", 3, 12);
  EXPECT_EQ(shown, (std::vector<std::string>{"0 of 12 areas", "3 of 12 areas"}));
  EXPECT_EQ(text(cells, 13, 30, 19), "║ *** WORKING *** ║");
  EXPECT_EQ(text(cells, 14, 30, 19), "║  3 of 12 areas  ║");
  EXPECT_EQ(text(cells, 15, 30, 19), "╚═════════════════╝");
  // A total of 0 means that it is not known, so the count stands alone.
  EXPECT_EQ(working_text("files", 57, 0), "57 files");
  app.HIDEWORKING();
  app.redraw_desktop();
  app.show_working_progress("4 of 12 areas");  // no notice: nothing drawn
  EXPECT_EQ(r.screen.cells().row_text(14).find("areas"), std::string::npos);
  app.shut_down();
}

TEST(ManagerApp, TheHighestLevelPrompt) {
  Rig r;
  // With the directory in place, a missing AllFiles.Lst below can be put down to the refused
  // level.
  std::filesystem::create_directory(r.board.path("Lists"));
  // The second character is the letter O, not a zero, so the text looks like 50 but is no number.
  r.screen.push({Event::alt_key('B'), Event::character('w'), Event::named(Key::home), Event::character('5'),
                 Event::character('O'), Event::named(Key::enter)});
  r.screen.push_snapshot();
  r.screen.push({Event::named(Key::enter)});
  r.run();
  EXPECT_EQ(text(r.shot(0), 10, 20, 40), "║  5O Level specified is not an        ║");
  EXPECT_EQ(text(r.shot(0), 11, 20, 40), "║  Integer                             ║");
  EXPECT_FALSE(std::filesystem::exists(r.board.path("Lists/AllFiles.Lst")));

  // Enter alone accepts what the prompt offers. The level is 50 afterwards, so the refused "5O"
  // was not kept.
  r.screen.push({Event::alt_key('B'), Event::character('w'), Event::named(Key::enter)});
  r.run();
  EXPECT_EQ(r.state.highest_level, "50");
  EXPECT_TRUE(std::filesystem::exists(r.board.path("Lists/AllFiles.Lst")));
}

TEST(ManagerNormalisation, TheConfigurationAfterEachDialog) {
  struct Dir {
    const char* typed;
    const char* stored;
  };
  // Trailing blanks and one separator go, of either kind. The root keeps its single backslash, and
  // of two at the end one remains.
  for (const Dir& d : std::vector<Dir>{{"C:\\FILES\\", "C:\\FILES"}, {"C:\\BBS  ", "C:\\BBS"}, {"\\", "\\"},
                                       {"/srv/bbs/", "/srv/bbs"}, {"C:\\A\\\\", "C:\\A\\"}}) {
    EXPECT_EQ(normalise_directory(d.typed), d.stored) << d.typed;
  }
  // A directory is cut to 60 characters.
  EXPECT_EQ(normalise_directory(std::string(70, 'x')).size(), 60u);

  struct Drive {
    const char* typed;
    const char* stored;
    const char* root;
  };
  // The first letter decides, in either case: b or B gives B, anything else, even nothing, gives
  // A. The letter is written back to the configuration and the root directory is returned.
  for (const Drive& d : std::vector<Drive>{{"b", "B", "B:\\"}, {"B:", "B", "B:\\"}, {"C", "A", "A:\\"}, {"", "A", "A:\\"}}) {
    database::QCONFIG cfg;
    cfg.set_backup_drive(d.typed);
    EXPECT_EQ(normalise_backup_drive(cfg), d.root) << d.typed;
    EXPECT_EQ(cfg.backup_drive(), d.stored) << d.typed;
  }

  database::QCONFIG cfg;
  cfg.COMPRESS[0] = {"zip", "pkunzip @", "pkzip @", "unzip @"};
  // An extension that starts with a digit makes the whole row invalid, so its commands are blanked
  // too. Row 0 shows the other case: the extension becomes capitals and the commands stay.
  cfg.COMPRESS[1] = {"1ab", "x", "y", "z"};
  normalise_compression(cfg);
  EXPECT_EQ(cfg.COMPRESS[0].EXTENSION, "ZIP");
  EXPECT_EQ(cfg.COMPRESS[0].EXTRACTCMD, "pkunzip @");
  // Rows 2 and 9 were never filled and end up like the invalid row 1: three blanks for the
  // extension, two for each command.
  for (std::size_t row : {1u, 2u, 9u}) {
    EXPECT_EQ(cfg.COMPRESS[row].EXTENSION, "   ");
    EXPECT_EQ(cfg.COMPRESS[row].EXTRACTCMD, "  ");
    EXPECT_EQ(cfg.COMPRESS[row].COMPRESSCMD, "  ");
    EXPECT_EQ(cfg.COMPRESS[row].EXTRA, "  ");
  }

  struct Number {
    const char* text;
    std::optional<std::int32_t> value;
  };
  // The whole text must be a number that fits 32 bits; a leading blank or a lone minus is refused.
  // The lowest value is written as a subtraction because 2147483648 by itself does not fit an int.
  for (const Number& n : std::vector<Number>{{"50", 50}, {"-3", -3}, {"5O", std::nullopt}, {"", std::nullopt},
                                             {"-", std::nullopt}, {" 5", std::nullopt}, {"2147483647", 2147483647},
                                             {"2147483648", std::nullopt}, {"-2147483648", -2147483647 - 1}}) {
    EXPECT_EQ(whole_number(n.text), n.value) << n.text;
  }
}

TEST(ManagerShell, OnlyTheVariableNamedPromptChanges) {
  // Two of these contain PROMPT without being that variable: one has a longer name, the other has
  // the word in its value. They must come through unchanged and in their places.
  const std::vector<std::string> env = {"PROMPT=$P$G", "PROMPT_COMMAND=history -a", "NOTE=the PROMPT is", "HOME=/root"};
  const std::vector<std::string> got = shell_environment(env, kShellBanner);
  EXPECT_EQ(got[0], "PROMPT=-> You are Shelled from KAVO, Enter EXIT to return <- $_ $G");
  EXPECT_EQ(std::vector<std::string>(got.begin() + 1, got.end()), std::vector<std::string>(env.begin() + 1, env.end()));
  // Without a PROMPT in the environment none is added.
  EXPECT_EQ(shell_environment({"HOME=/root"}, kShellBanner), std::vector<std::string>{"HOME=/root"});
}

}  // namespace
}  // namespace manager

namespace manager {
namespace {

TEST(ManagerApp, ImportOneFilesBbsThroughTheAreaPicker) {
  Rig r(true);
  // The board must be open to take the new area and closed again before the manager opens the same
  // files.
  r.board.reopen();
  r.board.add_area("B");
  r.board.put_disk_file(r.board.area_dir("B"), "NEW.ZIP", 1234);
  testing_support::write_file(r.board.area_dir("B") + "/FILES.BBS", "NEW.ZIP  A new file\r\n");
  r.board.close();
  r.screen.push({Event::alt_key('C'), Event::character('m')});
  r.screen.push_snapshot();  // the confirmation
  r.screen.push({Event::named(Key::enter)});
  r.screen.push_snapshot();  // the picker
  r.screen.push({Event::named(Key::down)});
  r.screen.push_snapshot();
  r.screen.push({Event::named(Key::enter)});
  r.run();
  EXPECT_EQ(text(r.shot(0), 8, 20, 40), "╔═[■]══════════ Confirm ═══════════════╗");
  const auto& picker = r.shot(1);
  EXPECT_EQ(text(picker, 2, 30, 45), "╔═[■]══════════ Area Selector ══════════════╗");
  EXPECT_EQ(text(picker, 3, 30, 8), "║ A   ░ ");
  EXPECT_EQ(text(picker, 4, 30, 8), "║ B   ░ ");
  // The picker starts on the first area, A, so one Down and Enter choose B.
  EXPECT_EQ(picker.at(3, 32).attr, kHighlightRow);
  EXPECT_EQ(picker.at(4, 32).attr, kPickRow);
  EXPECT_EQ(text(picker, 6, 38, 6), "Area :");
  EXPECT_EQ(picker.at(6, 38).attr, kHighlightRow);
  EXPECT_EQ(text(picker, 7, 38, 12), "Space Avail=");
  EXPECT_EQ(r.shot(2).at(4, 32).attr, kHighlightRow);
  EXPECT_TRUE(std::filesystem::exists(r.board.path("KAVOFLB.IDX")));  // B's file was entered
  EXPECT_EQ(testing_support::check_database(r.board.dir()), std::vector<std::string>{});
}

}  // namespace
}  // namespace manager

namespace manager {
namespace {

TEST(ManagerApp, TheListCommandsWriteTheirLists) {
  struct Case {
    char letter;
    std::vector<Event> answers;
    std::string written;  // relative to the board's temporary root
  };
  Rig r(true);
  r.board.reopen();
  r.board.add_file({.name = "FOO.ZIP", .area = "A", .xrefs = {"X"}});
  r.board.close();
  // UP.ZIP lies in the upload directory without being entered in the database, and its list must
  // name it all the same.
  r.board.put_disk_file(r.board.upload_dir(), "UP.ZIP", 10);
  std::filesystem::create_directory(r.board.path("Lists"));
  const std::vector<Case> cases = {
      {'r', {}, r.board.path("Lists/XFiles.ASC")},
      {'b', {}, r.board.path("Lists/BakUpDsk.Lst")},
      {'d', {}, r.board.area_dir("A") + "/Files.BBS"},
      {'u', {Event::character('y')}, r.board.upload_dir() + "/Files.BBS"},
  };
  // One rig serves all the cases, so each run starts from what the one before left behind. Just
  // the u command asks a question, which its y answers.
  for (const Case& c : cases) {
    r.screen.push({Event::alt_key('B'), Event::character(c.letter)});
    for (const Event& e : c.answers) r.screen.push(e);
    r.run();
    EXPECT_TRUE(std::filesystem::exists(c.written)) << c.letter;
  }
  EXPECT_NE(testing_support::read_file(r.board.upload_dir() + "/Files.BBS").find("UP.ZIP"), std::string::npos);
  EXPECT_EQ(testing_support::check_database(r.board.dir()), std::vector<std::string>{});
}

}  // namespace
}  // namespace manager
