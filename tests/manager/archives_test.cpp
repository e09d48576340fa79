// The archive commands on the headless screen with the real archivers that
// scripts/setup.sh installs (zip, unzip, arj, 7z, clamav): the working copy
// and its reuse, the checker's status, the conversion and what it never
// loses, the clean-up, and names that must not change a command.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "database/dateunit.h"
#include "database/record_io.h"
#include "platform/shell/quote.h"
#include "platform/sys/environment.h"
#include "tests/manager/manager_rig.h"
#include "tests/support/run_program.h"
#include "tests/support/storage_support.h"

namespace manager {
namespace {

namespace stdfs = std::filesystem;
namespace db = database;
using platform::term::Event;
using platform::term::Key;
using Lines = std::vector<std::string>;

// Runs the manager's check, convert and clean-up commands against real archives on a scratch
// board. The rig makes an archive, files it in area A and configures archivers that log their
// calls; a test then queues keys and snapshots, and nothing happens until the run plays them in
// order. The results are read from the screen's message boxes, the log, the area directory, the
// temp directory and the database indexes. The database is reopened just for a fixture's own reads
// and writes and closed before the run. Shell helpers fail the test when a command's status is not
// 0.
std::string sh(const std::string& command) {
  const auto run = testing_support::run_program("/bin/sh", "/", {}, {"-c", command});
  EXPECT_EQ(run.exit_code, 0) << command << "\n" << run.err;
  return run.out;
}

// The archivers as configured on a board, each through a wrapper that logs
// where it ran and with what.
struct ArchiveRig : OpsRig {
  // The wrapper receives the real command as its arguments, appends its working directory and
  // those arguments to the log, then replaces itself with the command, so the manager sees the
  // archiver's own exit status.
  ArchiveRig() {
    wrapper = board.bbs_dir() + "/logged";
    log = board.bbs_dir() + "/archivers.log";
    testing_support::write_file(wrapper, "#!/bin/sh\necho \"$(pwd) $*\" >> " + log + "\nexec \"$@\"\n");
    stdfs::permissions(wrapper, stdfs::perms::owner_all);
    auto& rows = state.config.COMPRESS;
    rows[0] = {"ZIP", wrapper + " unzip -o -q", wrapper + " zip -r -q", wrapper + " 7z x -y"};
    rows[1] = {"ARJ", wrapper + " arj x -y", wrapper + " arj a -r -y", ""};
    // Rows are addressed by position: 0 is ZIP, 1 is ARJ, 2 has a packer that can only fail, and 3
    // is blank. The tests' down counts depend on this order.
    rows[2] = {"BAD", "", "false", ""};
    rows[3] = {"   ", "", "", ""};
    // grep ends with 0 when it finds EVIL and the ! turns that into 1, so an infected copy gives
    // status 1 and any other gives 0. The log shows this command without its quotes, because $*
    // joins the words after the shell has read them.
    state.config.EXTREC.VIRUSCHKCMD = wrapper + " sh -c '! grep -rq EVIL .'";
    state.config.EXTREC.LISTCMD = wrapper + " ls -R";
  }
  // An archive in area A made by zip from `files` (name, contents).
  void zip_in_area(const std::string& name, const std::vector<std::pair<std::string, std::string>>& files) {
    testing_support::TempDir src;
    for (const auto& [n, bytes] : files) {
      stdfs::create_directories(stdfs::path(src.path() + "/" + n).parent_path());
      testing_support::write_file(src.path() + "/" + n, bytes);
    }
    const std::string archive = board.bbs_dir() + "/made.zip";
    // zip adds to an archive that is already there. A second call in the same test would otherwise
    // carry the first call's members along, for instance CLEAN.ZIP's README into DIRTY.ZIP.
    stdfs::remove(archive);
    // With -y a symbolic link is stored as a link and not as the file it points to. Running inside
    // the source directory keeps the temporary path out of the member names.
    sh("cd " + src.path() + " && zip -r -q -y " + archive + " .");
    board.reopen();
    // The record carries the archive's real size, so the database and the disk agree before the
    // command under test starts.
    record = board.add_file({.name = name, .area = "A", .size = static_cast<std::int64_t>(stdfs::file_size(archive))});
    board.close();
    stdfs::copy_file(archive, board.area_dir("A") + "/" + name, stdfs::copy_options::overwrite_existing);
  }
  // An archive in area A made by `pack` (a packer's command line ending in
  // the archive's path) from `files`, passed to it as ./NAME, so that no
  // name is read as one of its options.
  void pack_in_area(const std::string& name, const std::vector<std::pair<std::string, std::string>>& files,
                    const std::string& pack) {
    testing_support::TempDir src;
    std::set<std::string> tops;
    for (const auto& [n, bytes] : files) {
      stdfs::create_directories(stdfs::path(src.path() + "/" + n).parent_path());
      testing_support::write_file(src.path() + "/" + n, bytes);
      // One word per top-level entry is enough, since the packer descends by itself: -SUB/-y gives
      // -SUB, and a name without a slash stays whole. The set keeps a directory with several files
      // from being named twice.
      tops.insert(n.substr(0, n.find('/')));
    }
    std::string names;
    for (const std::string& top : tops) names += " " + platform::shell::quote_word("./" + top);
    // The scratch archive takes the extension of the wanted name, GAME.7Z giving made.7Z, because
    // packers such as 7z choose the format by it.
    const std::string archive = board.bbs_dir() + "/made." + name.substr(name.find('.') + 1);
    stdfs::remove(archive);
    // With its input at /dev/null a packer that asks a question meets the end of input and cannot
    // hang the test. Each member is quoted, so a name such as $(touch $SENTINEL) reaches the
    // packer unexpanded.
    sh("cd " + src.path() + " && " + pack + " " + archive + names + " </dev/null >/dev/null");
    board.reopen();
    record = board.add_file({.name = name, .area = "A", .size = static_cast<std::int64_t>(stdfs::file_size(archive))});
    board.close();
    stdfs::copy_file(archive, board.area_dir("A") + "/" + name, stdfs::copy_options::overwrite_existing);
  }
  // Gives the logged commands in the order they ran, each without its working directory, which is
  // the text before the first blank. When no wrapped command has run there is no log, and the
  // result is empty.
  Lines logged() {
    Lines out;
    if (!stdfs::exists(log)) return out;
    std::string all = testing_support::read_file(log), line;
    for (char c : all) {
      if (c == '\n') {
        out.push_back(line.substr(line.find(' ') + 1).substr(wrapper.size() - wrapper.size()));
        line.clear();
      } else {
        line += c;
      }
    }
    return out;
  }
  std::string temp() const { return board.dir() + "/temp"; }
  std::string wrapper, log;
  // The number of the record the last zip_in_area or pack_in_area call added, for tests that read
  // it back after the run; 0 until then.
  std::int32_t record = 0;
};

TEST(Archives, ACheckUnpacksOnceAndReportsTheCheckersStatus) {
  ArchiveRig r;
  r.zip_in_area("GAME.ZIP", {{"README", "an EVIL readme"}, {"GAME.EXE", "binary"}});
  r.files();
  r.push({Event::named(Key::f3)});
  r.screen.push_snapshot();
  // Enter closes the result box, F3 repeats the check on the same file, and the last Enter closes
  // the second box.
  r.push({Event::named(Key::enter), Event::named(Key::f3), Event::named(Key::enter)});
  r.run();
  EXPECT_EQ(box(r.shot(0)), "Virus Check ended with ERRORLEVEL 1");
  const Lines log = r.logged();
  // One unpack plus two rounds of check and listing make five. A sixth line would mean that the
  // second F3 had unpacked again.
  ASSERT_EQ(log.size(), 5u) << testing::PrintToString(log);
  EXPECT_EQ(log[0], "unzip -o -q " + r.board.area_dir("A") + "/GAME.ZIP");
  EXPECT_EQ(log[1], "sh -c ! grep -rq EVIL .");
  EXPECT_EQ(log[2], "ls -R");
  EXPECT_EQ(log[3], "sh -c ! grep -rq EVIL .");  // the second check reuses the copy
  // The raw log is read here because logged() drops the directory: the first command must have run
  // inside the temp directory, or its files would land elsewhere.
  EXPECT_EQ(testing_support::read_file(r.log).substr(0, r.temp().size()), r.temp());
  EXPECT_EQ(testing_support::read_file(r.temp() + "/README"), "an EVIL readme");
  r.check();
}

TEST(Archives, AnotherFileAtThatPathIsUnpackedAfresh) {
  ArchiveRig r;
  r.zip_in_area("GAME.ZIP", {{"OLD.TXT", "old"}});
  r.files();
  r.push({Event::alt_key('F'), Event::character('s')});
  r.run();
  // The file killed and another uploaded and filed under the same name.
  testing_support::TempDir src;
  testing_support::write_file(src.path() + "/NEW.TXT", "new");
  // Removing the archive first makes zip write a new file. Left in place it would be updated and
  // still hold OLD.TXT, and the listing below could not tell a fresh unpack from a stale copy.
  stdfs::remove(r.board.area_dir("A") + "/GAME.ZIP");
  sh("cd " + src.path() + " && zip -q " + r.board.area_dir("A") + "/GAME.ZIP NEW.TXT");
  // The same rig runs a second time, so whatever the manager remembers about its working copy is
  // still in its state when the changed file is met.
  r.files();
  r.push({Event::alt_key('F'), Event::character('s')});
  r.run();
  EXPECT_EQ(sh("ls -A " + r.temp()), "NEW.TXT\n");
  EXPECT_EQ(r.logged().size(), 4u);  // two unpacks, two checks
}

TEST(Archives, AnUnknownExtensionIsAskedAboutOrCopied) {
  ArchiveRig r;
  r.board.reopen();
  r.board.add_file({.name = "NOTES.TXT", .area = "A", .size = 123});
  r.board.close();
  r.files();
  r.push({Event::named(Key::f4)});
  r.screen.push_snapshot();
  // Alt-N declines the conversion. The check that follows copies the text file as it is, which is
  // why the log holds the checker alone and the copy has all 123 bytes.
  r.push({Event::alt_key('N'), Event::alt_key('F'), Event::character('s')});
  r.run();
  EXPECT_EQ(box(r.shot(0)), "Input File Extension not in Config, Continue ??");
  EXPECT_EQ(stdfs::file_size(r.temp() + "/NOTES.TXT"), 123u);
  EXPECT_EQ(r.logged(), Lines{"sh -c ! grep -rq EVIL ."});
}

// F4, the row `down` places below the one last chosen (up when negative), OK.
std::vector<Event> convert_to(int down) {
  std::vector<Event> e = {Event::named(Key::f4)};
  for (int i = 0; i < std::abs(down); ++i) e.push_back(Event::named(down > 0 ? Key::down : Key::up));
  e.push_back(Event::named(Key::enter));
  return e;
}

TEST(Archives, ZipToArjKeepsEveryFileAndTheDatabaseFollows) {
  ArchiveRig r;
  r.zip_in_area("GAME.ZIP", {{"README", "no dot in my name"}, {"SUB/LEVEL1.DAT", "levels"}, {"GAME.EXE", "bin"}});
  r.files();
  r.push(convert_to(1));
  r.run();
  // ls -a also shows names that begin with a dot, so this proves both that GAME.ZIP is gone and
  // that no hidden work file stayed beside the new archive.
  EXPECT_EQ(sh("ls -a " + r.board.area_dir("A")), ".\n..\nGAME.ARJ\n");
  const db::FILEDATATYPE f = [&] {
    r.board.reopen();
    db::FILEDATATYPE out;
    db::get_record(r.board.db().files, r.record, out);
    r.board.close();
    return out;
  }();
  EXPECT_EQ(f.FILENAM, "GAME.ARJ");
  EXPECT_EQ(f.SIZE, std::to_string(stdfs::file_size(r.board.area_dir("A") + "/GAME.ARJ")));
  EXPECT_EQ(f.DATEKEY, db::today_packed());
  // Each index must hold exactly one key. A leftover GAME.ZIP would show that the rename had added
  // the new key without deleting the old one.
  EXPECT_EQ(testing_support::index_keys(r.board.path("KAVOFLA.IDX"), 12, false), Lines{"GAME.ARJ"});
  EXPECT_EQ(testing_support::index_keys(r.board.path("KAVONBak.IDX"), 12, false), Lines{"GAME.ARJ"});
  EXPECT_EQ(testing_support::index_keys(r.board.path("KAVODate.IDX"), 5, true), Lines{db::date_key(f.DATEKEY)});
  testing_support::TempDir out;
  // The result is unpacked by arj directly and not by the manager, so the contents are confirmed
  // independently of the code that made them.
  sh("cd " + out.path() + " && arj x -y " + r.board.area_dir("A") + "/GAME.ARJ >/dev/null");
  EXPECT_EQ(testing_support::read_file(out.path() + "/README"), "no dot in my name");
  EXPECT_EQ(testing_support::read_file(out.path() + "/SUB/LEVEL1.DAT"), "levels");
  r.check();
}

// The area's path reaches the packer and its checker as one word, whatever
// it holds.
TEST(Archives, AnAreaPathWithABlankAndAQuoteIsOnePathToThePacker) {
  ArchiveRig r;
  r.zip_in_area("GAME.ZIP", {{"A.TXT", "a"}, {"B.TXT", "b"}});
  const std::string odd = r.board.bbs_dir() + "/it's A";
  // The directory is renamed before the record's PATH follows it. The blank splits an unquoted
  // path into two words and the apostrophe breaks a simply single-quoted one, so both kinds of
  // mistake would show.
  stdfs::rename(r.board.area_dir("A"), odd);
  r.board.reopen();
  db::AREADATATYPE area;
  db::get_record(r.board.db().areas, 1, area);
  // The record to change is addressed by number, so this stops the test if record 1 is not area A,
  // before another area's path is overwritten.
  ASSERT_EQ(area.AREAKEY, "A");
  area.PATH = odd;
  db::put_record(r.board.db().areas, 1, area);
  r.board.close();
  r.files();
  r.push(convert_to(1));
  r.run();
  EXPECT_EQ(sh("ls -a " + platform::shell::quote_word(odd)), ".\n..\nGAME.ARJ\n");
  EXPECT_EQ(testing_support::check_database(r.board.dir()), Lines{});
}

TEST(Archives, AConversionThatCannotBeMadeLeavesTheOriginal) {
  struct Case {
    std::string name;
    int row;
    // Changes the board after GAME.ZIP is in place and before the run; null means the case needs
    // nothing beyond its row.
    std::function<void(ArchiveRig&)> setup;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"a packer that fails", 2, nullptr, "Recompression Failed"},
      {"GAME.ARJ is there", 1,
       [](ArchiveRig& r) { testing_support::write_file(r.board.area_dir("A") + "/game.arj", "another"); },
       "Recompression Failed, GAME.ARJ exists"},
      {"another record holds GAME.ARJ", 1,
       [](ArchiveRig& r) {
         r.board.reopen();
         // Nothing is on the disk here: the name is taken only by a record in area B. A conversion
         // that looked just at area A's directory would create a second GAME.ARJ in the database.
         r.board.add_file({.name = "GAME.ARJ", .area = "B", .on_disk = false});
         r.board.close();
       },
       "Recompression Failed, GAME.ARJ exists"},
      {"a stale GAME.$$$", 1,
       [](ArchiveRig& r) { testing_support::write_file(r.board.area_dir("A") + "/GAME.$$$", "stale"); },
       "Recompression Failed, GAME.ARJ exists"},
      {"a packer that drops a file", 1,
       [](ArchiveRig& r) {
         const std::string dropper = r.board.bbs_dir() + "/dropper";
         // The script takes its first argument as the archive and packs only the next one, so of
         // A.TXT and B.TXT one is lost while arj still reports success. The exit status alone
         // cannot reveal this; the new archive's contents have to be compared with the original's.
         testing_support::write_file(dropper, "#!/bin/sh\na=$1; shift; exec arj a -y \"$a\" \"$1\"\n");
         stdfs::permissions(dropper, stdfs::perms::owner_all);
         r.state.config.COMPRESS[1].COMPRESSCMD = dropper;
       },
       "Recompression Failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArchiveRig r;
    r.zip_in_area("GAME.ZIP", {{"A.TXT", "a"}, {"B.TXT", "b"}});
    const std::string before = testing_support::read_file(r.board.area_dir("A") + "/GAME.ZIP");
    if (c.setup) c.setup(r);
    r.files();
    r.push(convert_to(c.row));
    r.screen.push_snapshot();
    r.run();
    EXPECT_EQ(box(r.shot(0)), c.message);
    // Compared byte for byte: an original that was rewritten, even with the same members, would
    // fail.
    EXPECT_EQ(testing_support::read_file(r.board.area_dir("A") + "/GAME.ZIP"), before);
    EXPECT_FALSE(stdfs::exists(r.board.area_dir("A") + "/GAME.ARJ"));
    for (const auto& e : stdfs::directory_iterator(r.board.area_dir("A"))) {
      // Names starting with .kavo- are looked for one by one, since some cases leave a planted
      // file in the directory and an exact listing would differ between them.
      EXPECT_NE(e.path().filename().string().substr(0, 6), ".kavo-") << e.path();
    }
    EXPECT_EQ(testing_support::index_keys(r.board.path("KAVOFLA.IDX"), 12, false), Lines{"GAME.ZIP"});
    EXPECT_EQ(testing_support::check_database(r.board.dir()), Lines{});
  }
}

// Names as an archive stores them, one per line, in order; directories
// without their slash.
Lines stored_names(const std::string& extension, const std::string& archive) {
  const std::string a = platform::shell::quote_word(archive);
  // unzip ends directories with a slash, which sed removes; arj puts a number such as 001) before
  // each name, and only those lines are kept; 7z prints the archive's own path first, which tail
  // skips.
  const std::string list =
      extension == "ZIP"   ? "unzip -Z1 " + a + " | sed 's:/$::'"
      : extension == "ARJ" ? "arj v " + a + " </dev/null | sed -n 's/^[0-9][0-9][0-9]) //p'"
                           : "7z l -slt " + a + " | sed -n 's/^Path = //p' | tail -n +2";
  Lines out;
  std::string line;
  // The C locale sorts by byte value, the same order std::sort gives the expected names. With
  // another locale, names that begin with punctuation could come out in a different order and fail
  // the comparison.
  for (char c : sh(list + " | LC_ALL=C sort")) {
    if (c == '\n') {
      out.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  return out;
}

TEST(Archives, MemberNamesNeverBecomeOptionsOfThePacker) {
  using Files = std::vector<std::pair<std::string, std::string>>;
  // zip tests the archive it made with the command -TT names.
  const Files zip_runs = {{"-T", "test"}, {"-TT=touch $SENTINEL #", "zip's command"}, {"README", "no dot"}};
  // Names that the packers' options, list files and a shell would act on.
  const Files options = {
      {"--unzip-command=touch $SENTINEL #", "zip's long form"},
      {"-x", "exclude"},
      {"@list", "a list file"},
      {"!list", "arj's list file"},
      {"-r", "recurse"},
      {"-d", "delete"},
      {"-sdel", "7-Zip deletes the files"},
      {"$(touch $SENTINEL)", "a shell's"},
      {"-SUB/-y", "below a directory"},
  };
  // Every packer of the board's table and 7-Zip. (LHA and RAR cannot pack
  // here: only their unpackers are packaged.)
  struct Case {
    std::string target;  // extension of the row converted to
    int row;
    std::string source, pack;  // the original and the packer that made it
    Files files;
  };
  const std::vector<Case> cases = {
      {"ZIP", 0, "GAME.7Z", "7z a -y", zip_runs},   {"ZIP", 0, "GAME.7Z", "7z a -y", options},
      {"ARJ", 1, "GAME.ZIP", "zip -r -q", zip_runs}, {"ARJ", 1, "GAME.ZIP", "zip -r -q", options},
      {"7Z", 4, "GAME.ZIP", "zip -r -q", zip_runs},  {"7Z", 4, "GAME.ZIP", "zip -r -q", options},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target + " from " + c.files.front().first);
    ArchiveRig r;
    // 7-Zip is put after the blank row 3, so four downs reach it from row 0.
    r.state.config.COMPRESS[4] = {"7Z", r.wrapper + " 7z x -y", r.wrapper + " 7z a -y", ""};
    const std::string sentinel = r.board.bbs_dir() + "/SENTINEL";
    // The member names contain the text $SENTINEL and not a path, whose slashes would turn into
    // directories. Any shell that evaluated such a name would find the variable in its environment
    // and create the file.
    testing_support::ScopedEnv env("SENTINEL", sentinel);
    r.pack_in_area(c.source, c.files, c.pack);
    r.files();
    r.push(convert_to(c.row));
    r.run();
    EXPECT_FALSE(stdfs::exists(sentinel));
    const std::string converted = r.board.area_dir("A") + "/GAME." + c.target;
    EXPECT_EQ(sh("ls -A " + r.board.area_dir("A")), "GAME." + c.target + "\n");
    // The listing just above has already failed when the new archive is missing; going on to the
    // next case avoids a string of follow-up failures.
    if (!stdfs::exists(converted)) continue;
    Lines want;
    for (const auto& [n, bytes] : c.files) want.push_back(n);
    // ARJ keeps no entries of directories.
    if (c.files.size() == options.size() && c.target != "ARJ") want.push_back("-SUB");
    std::sort(want.begin(), want.end());
    EXPECT_EQ(stored_names(c.target, converted), want);
    testing_support::TempDir out;
    sh("cd " + out.path() + " && " +
       (c.target == "ZIP" ? "unzip -q" : c.target == "ARJ" ? "arj x -y" : "7z x -y") + " " + converted +
       " </dev/null >/dev/null");
    for (const auto& [n, bytes] : c.files) EXPECT_EQ(testing_support::read_file(out.path() + "/" + n), bytes) << n;
    r.check();
  }
}

TEST(Archives, ANameThatCannotBePassedSafelyRefusesTheConversion) {
  // The names stand for different dangers: a leading dot, the wildcards *, ? and [ ], and a
  // backslash, which is a path separator under DOS. GOOD.TXT is packed along with each to show
  // that one such name stops the whole conversion.
  for (const std::string bad : {".profile", "A*", "WHAT?", "[AB]", "DOS\\PATH"}) {
    SCOPED_TRACE(bad);
    ArchiveRig r;
    r.pack_in_area("GAME.ZIP", {{"GOOD.TXT", "good"}, {bad, "bad"}}, "zip -r -q");
    const std::string before = testing_support::read_file(r.board.area_dir("A") + "/GAME.ZIP");
    r.files();
    r.push(convert_to(1));
    r.screen.push_snapshot();
    r.run();
    EXPECT_EQ(box(r.shot(0)), "Recompression Refused: unsafe name in archive");
    EXPECT_EQ(testing_support::read_file(r.board.area_dir("A") + "/GAME.ZIP"), before);
    EXPECT_EQ(sh("ls -A " + r.board.area_dir("A")), "GAME.ZIP\n");
    // No conversion journal may remain after a refusal, since nothing was begun that would need
    // finishing or undoing.
    EXPECT_FALSE(stdfs::exists(r.board.path("KAVOCONV.JNL")));
    EXPECT_EQ(r.logged().size(), 1u) << testing::PrintToString(r.logged());  // the unpack alone
    r.check();
  }
}

TEST(Archives, AnAbsoluteMemberNameIsUnpackedNowhereAndConvertsNothing) {
  ArchiveRig r;
  r.zip_in_area("GAME.ZIP", {{"GOOD.TXT", "good"}, {"XKAVOABS.TXT", "absolute"}});
  std::string bytes = testing_support::read_file(r.board.area_dir("A") + "/GAME.ZIP");
  // zip itself drops a leading slash, so the name is patched in afterwards. X and / are both one
  // byte, so lengths and offsets stay valid, and the CRC covers the data, not the name. The search
  // ends because a patched name no longer matches.
  for (std::size_t at = bytes.find("XKAVOABS"); at != std::string::npos; at = bytes.find("XKAVOABS", at)) {
    bytes[at] = '/';  // the name in the local header and in the central directory
  }
  testing_support::write_file(r.board.area_dir("A") + "/GAME.ZIP", bytes);
  // Confirms that the patch produced a readable archive with an absolute name; otherwise the error
  // box below could have another cause.
  ASSERT_EQ(sh("unzip -Z1 " + r.board.area_dir("A") + "/GAME.ZIP | LC_ALL=C sort"), "/KAVOABS.TXT\nGOOD.TXT\n");
  r.files();
  r.push({Event::named(Key::f4)});  // its working copy is made before the dialog
  r.screen.push_snapshot();
  r.push({Event::named(Key::enter)});
  r.run();
  // unzip strips the slash and says so: its warning stops the conversion.
  EXPECT_EQ(box(r.shot(0)), "Error file didn`t uncompress");
  EXPECT_FALSE(stdfs::exists("/KAVOABS.TXT"));
  EXPECT_EQ(sh("ls -A " + r.board.area_dir("A")), "GAME.ZIP\n");
}

TEST(Archives, ABlankRowConvertsNothingAndAnUploadConverts) {
  ArchiveRig r;
  r.zip_in_area("GAME.ZIP", {{"A.TXT", "a"}});
  r.board.reopen();
  const std::int32_t up = r.board.add_file({.name = "UP.ZIP", .area = ""});
  r.board.close();
  stdfs::copy_file(r.board.area_dir("A") + "/GAME.ZIP", r.board.upload_dir() + "/UP.ZIP",
                   stdfs::copy_options::overwrite_existing);
  r.board.reopen();
  db::FILEDATATYPE f;
  db::get_record(r.board.db().files, up, f);
  // The upload was added without its real size, so the record is corrected to match the copied
  // archive before the run.
  f.SIZE = std::to_string(stdfs::file_size(r.board.upload_dir() + "/UP.ZIP"));
  db::put_record(r.board.db().files, up, f);
  r.board.close();
  testing_support::write_file(r.board.upload_dir() + "/Files.BBS", "");
  r.files();
  r.push(convert_to(3));  // the blank row
  r.push({Event::named(Key::f10), Event::named(Key::f2)});
  r.push(convert_to(-2));  // the row chosen stays for the run: from the blank row up to ARJ
  r.run();
  EXPECT_TRUE(stdfs::exists(r.board.area_dir("A") + "/GAME.ZIP"));
  EXPECT_EQ(testing_support::index_keys(r.board.path("UpLFILE.IDX"), 12, false), Lines{"UP.ARJ"});
  EXPECT_EQ(testing_support::index_keys(r.board.path("KAVODate.IDX"), 5, true).size(), 1u);  // GAME.ZIP's alone
  r.check();
}

TEST(Archives, WhatAnArchiveHoldsNeverReachesOutside) {
  ArchiveRig r;
  testing_support::TempDir outside;
  testing_support::write_file(outside.path() + "/target", "untouched");
  {
    testing_support::TempDir src;
    testing_support::write_file(src.path() + "/GOOD.TXT", "good");
    // The link points at a file outside the board. If it were recreated and then followed, a later
    // write or clean-up could reach the target.
    stdfs::create_symlink(outside.path() + "/target", src.path() + "/link");
    sh("cd " + src.path() + " && zip -q -y " + r.board.bbs_dir() + "/evil.zip GOOD.TXT link");
  }
  {
    // A name that climbs out of the working directory.
    testing_support::write_file(r.temp() + "/../CLIMB.TXT", "outside");
    testing_support::TempDir src;
    stdfs::create_directory(src.path() + "/in");
    testing_support::write_file(src.path() + "/CLIMB.TXT", "from the archive");
    // Zipping from the subdirectory stores the name as ../CLIMB.TXT. Unpacked literally in temp it
    // would overwrite the file planted one level above, whose text differs so that a change shows.
    sh("cd " + src.path() + "/in && zip -q " + r.board.bbs_dir() + "/climb.zip ../CLIMB.TXT");
  }
  r.board.reopen();
  r.board.add_file({.name = "EVIL.ZIP", .area = "A"});
  r.board.add_file({.name = "BADCRC.ZIP", .area = "A"});
  r.board.add_file({.name = "CLIMB.ZIP", .area = "A"});
  r.board.close();
  stdfs::copy_file(r.board.bbs_dir() + "/climb.zip", r.board.area_dir("A") + "/CLIMB.ZIP",
                   stdfs::copy_options::overwrite_existing);
  stdfs::copy_file(r.board.bbs_dir() + "/evil.zip", r.board.area_dir("A") + "/EVIL.ZIP",
                   stdfs::copy_options::overwrite_existing);
  std::string bytes = testing_support::read_file(r.board.bbs_dir() + "/evil.zip");
  // The search is case-sensitive, so it passes over the name GOOD.TXT and finds the contents. zip
  // stores so short a text uncompressed, which is why the word can be found and altered in the raw
  // archive.
  bytes[bytes.find("good")] = 'G';  // the stored data no longer matches its CRC
  testing_support::write_file(r.board.area_dir("A") + "/BADCRC.ZIP", bytes);
  r.files();
  r.push({Event::alt_key('F'), Event::character('s')});  // BADCRC.ZIP
  r.screen.push_snapshot();
  r.push({Event::named(Key::enter), Event::named(Key::down), Event::alt_key('F'), Event::character('s')});  // CLIMB
  r.push({Event::named(Key::down), Event::alt_key('F'), Event::character('s')});  // EVIL.ZIP
  r.run();
  EXPECT_EQ(box(r.shot(0)), "Error file didn`t uncompress");
  EXPECT_EQ(testing_support::read_file(r.temp() + "/../CLIMB.TXT"), "outside");
  // The link is missing from the working copy while the ordinary file beside it was kept.
  EXPECT_EQ(sh("ls -A " + r.temp()), "GOOD.TXT\n") << "after EVIL.ZIP";
  EXPECT_EQ(testing_support::read_file(outside.path() + "/target"), "untouched");
}

TEST(Archives, NamesThatLookLikeCommandsAreOnlyNames) {
  for (const std::string name : {"$(PWN).ZIP", "`PWN`.ZIP", "A'B.ZIP", "A&PWN.ZIP"}) {
    SCOPED_TRACE(name);
    ArchiveRig r;
    const std::string bin = r.board.bbs_dir() + "/bin";
    stdfs::create_directories(bin);
    testing_support::write_file(bin + "/PWN", "#!/bin/sh\ntouch " + r.board.bbs_dir() + "/SENTINEL\n");
    stdfs::permissions(bin + "/PWN", stdfs::perms::owner_all);
    // The fixture's bin directory goes before the existing PATH, so a shell that expanded $(PWN)
    // or the backquoted form would find the program and leave the sentinel, while the real
    // archivers remain reachable.
    testing_support::ScopedEnv path("PATH", bin + ":" + platform::environment("PATH"));
    r.zip_in_area(name, {{"IN.TXT", "inside"}});
    r.files();
    r.push({Event::alt_key('F'), Event::character('s')});
    r.run();
    // Without this the missing sentinel would prove little: the archive must really have been
    // unpacked under its odd name, also when it holds a lone apostrophe.
    EXPECT_EQ(testing_support::read_file(r.temp() + "/IN.TXT"), "inside");
    EXPECT_FALSE(stdfs::exists(r.board.bbs_dir() + "/SENTINEL"));
  }
}

TEST(Archives, TheTemporaryDirectoryIsEmptiedOnlyWhenItIsOurs) {
  {
    ArchiveRig r;  // temp is a link: nothing there is removed, nothing is copied
    r.zip_in_area("GAME.ZIP", {{"A.TXT", "a"}});
    testing_support::TempDir elsewhere;
    testing_support::write_file(elsewhere.path() + "/KEEP", "keep");
    stdfs::remove(r.temp());
    // Emptying temp through this link would delete KEEP in a directory that belongs to someone
    // else, so the command has to stop before it removes or copies anything.
    stdfs::create_directory_symlink(elsewhere.path(), r.temp());
    r.files();
    r.push({Event::alt_key('F'), Event::character('s')});
    r.screen.push_snapshot();
    r.run();
    EXPECT_EQ(box(r.shot(0)), "Copy to Temp Dir Failed");
    EXPECT_EQ(sh("ls -A " + elsewhere.path()), "KEEP\n");
  }
  {
    ArchiveRig r;  // read-only leftovers in a 0555 directory go; a key stops a clean-up
    r.zip_in_area("GAME.ZIP", {{"A.TXT", "a"}});
    stdfs::create_directories(r.temp() + "/OLD/DEEP");
    testing_support::write_file(r.temp() + "/OLD/DEEP/RO.TXT", "x");
    stdfs::permissions(r.temp() + "/OLD/DEEP/RO.TXT", stdfs::perms::owner_read);
    // Without write permission on OLD an ordinary user cannot remove DEEP from it, so the clean-up
    // has to restore the permission first. The modes are set last, because the files could not be
    // created afterwards.
    stdfs::permissions(r.temp() + "/OLD", stdfs::perms::owner_read | stdfs::perms::owner_exec);
    r.files();
    r.push({Event::alt_key('F'), Event::character('s')});
    r.screen.push_snapshot();
    r.push({Event::alt_key('F'), Event::character('x')});  // Alt extract: afresh, but a key is typed
    r.screen.push_typed_ahead(Event::character('z'));
    r.screen.push_snapshot();
    r.push({Event::named(Key::enter)});
    r.run();
    EXPECT_FALSE(stdfs::exists(r.temp() + "/OLD"));
    EXPECT_EQ(box(r.shot(1)), "Temp Dir not cleared, Process Halted");
    EXPECT_EQ(stdfs::status(r.temp()).permissions() & stdfs::perms::all, stdfs::perms::owner_all);
    // After a halted clean-up no working copy may be on record, or a later command could reuse a
    // half-emptied directory as if it were the unpacked archive.
    EXPECT_EQ(r.state.working_copy.path, "");
  }
}

TEST(Archives, ASelfExtractorIsReadNeverRun) {
  struct Case {
    std::string name;
    std::string make;  // shell lines in a directory holding IN.TXT, leaving GAME.EXE
  };
  const std::vector<Case> cases = {
      {"a zip behind a program that would touch a sentinel",
       "zip -q a.zip IN.TXT && { printf '#!/bin/sh\\ntouch \"$SENTINEL\"\\n'; cat a.zip; } > GAME.EXE"},
      {"an ARJ self-extractor", "arj a -je -y GAME IN.TXT >/dev/null && mv GAME GAME.EXE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArchiveRig r;
    const std::string sentinel = r.board.bbs_dir() + "/SENTINEL";
    testing_support::ScopedEnv env("SENTINEL", sentinel);
    testing_support::TempDir src;
    testing_support::write_file(src.path() + "/IN.TXT", "inside");
    sh("cd " + src.path() + " && " + c.make);
    r.board.reopen();
    r.board.add_file({.name = "GAME.EXE", .area = "A",
                      .size = static_cast<std::int64_t>(stdfs::file_size(src.path() + "/GAME.EXE"))});
    r.board.close();
    stdfs::copy_file(src.path() + "/GAME.EXE", r.board.area_dir("A") + "/GAME.EXE",
                     stdfs::copy_options::overwrite_existing);
    // The copy is made executable so that running it would really work; otherwise the missing
    // sentinel would prove nothing.
    stdfs::permissions(r.board.area_dir("A") + "/GAME.EXE", stdfs::perms::owner_all);
    r.files();
    r.push({Event::alt_key('F'), Event::character('s')});
    r.screen.push_snapshot();
    r.push({Event::alt_key('Y')});
    r.run();
    EXPECT_EQ(box(r.shot(0)), "File is .Exe, Attempt Extracion ??");
    EXPECT_EQ(testing_support::read_file(r.temp() + "/IN.TXT"), "inside");
    EXPECT_FALSE(stdfs::exists(sentinel));
  }
}

TEST(Archives, ClamscanFindsTheTestSignature) {
  ArchiveRig r;
  // The standard antivirus test file, put together only here.
  const std::string eicar = std::string("X5O!P%@AP[4\\PZX54(P^)7CC)7}$") + "EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*";
  testing_support::TempDir sig;
  testing_support::write_file(sig.path() + "/eicar.com", eicar);
  const std::string db = r.board.bbs_dir() + "/test.hdb";
  // sigtool prints the hash, size and name in the form of an .hdb database line. Since clamscan is
  // given this file alone, the result does not depend on the signatures installed on the machine.
  testing_support::write_file(db, sh("sigtool --md5 " + sig.path() + "/eicar.com"));
  r.state.config.EXTREC.VIRUSCHKCMD = "clamscan --no-summary -r -d " + db + " .";
  r.state.config.EXTREC.LISTCMD = "true";
  r.zip_in_area("CLEAN.ZIP", {{"README", "nothing here"}});
  r.zip_in_area("DIRTY.ZIP", {{"VIRUS.COM", eicar}});
  r.files();
  r.push({Event::named(Key::f3)});  // CLEAN.ZIP
  r.screen.push_snapshot();
  r.push({Event::named(Key::down), Event::named(Key::f3)});
  r.screen.push_snapshot();
  r.push({Event::named(Key::enter)});
  r.run();
  // clamscan ends with 0 for a clean directory and 1 when it finds a signature, so only the second
  // archive may bring up the box with the status. This also shows that the first archive's copy
  // was replaced.
  EXPECT_EQ(box(r.shot(0)).find("ERRORLEVEL"), std::string::npos);
  EXPECT_EQ(box(r.shot(1)), "Virus Check ended with ERRORLEVEL 1");
}

}  // namespace
}  // namespace manager
