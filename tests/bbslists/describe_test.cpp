// Descriptions from FILE_ID.DIZ: the text cleaned into description lines,
// and the routine that gives files with a stand-in description the text of
// their archive's DIZ, made by the real packers.

#include "bbslists/describe_from_diz.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "bbslists/description_text.h"
#include "bbslists/locate_file.h"
#include "database/damaged_archives.h"
#include "database/description_chain.h"
#include "database/record_io.h"
#include "tests/bbslists/session_fixture.h"
#include "tests/platform/archive/hostile_archives.h"
#include "tests/support/db_checker.h"
#include "tests/support/storage_support.h"

namespace bbslists {
namespace {

using testing_support::Board;
using testing_support::BoardSession;
using testing_support::check_database;
using testing_support::read_file;
using testing_support::write_file;
namespace db = database;
namespace stdfs = std::filesystem;
using Lines = std::vector<std::string>;

// Each case gives raw DIZ bytes and the lines wanted from them; the label is printed when a case
// fails.
TEST(DizText, CleanedIntoDescriptionLines) {
  const std::string forty_six = "Forty-six characters of text that run past it.";  // 46
  // The long-line case builds on this length: with " more" it has 51 characters, one over the 50 a
  // line may have. The wanted cut leaves 43 characters, the blank after "past" included, and 8 on
  // the next line, so no character is lost.
  ASSERT_EQ(forty_six.size(), 46u);
  struct Case {
    std::string what, bytes;
    Lines want;
  };
  // Literals are split after some hex escapes because a following letter such as b or d would be
  // read as another hex digit. The length 12 in the control character case is one more than the
  // characters written, so the literal's closing zero byte is part of the input and has to be
  // dropped too. In the case with a blank seventh line, the limit of seven leaves 1 to 6 and the
  // blank, which then goes as a blank line at the end.
  const std::vector<Case> cases = {
      {"CR LF, LF and a lone CR end lines", "one\r\ntwo\nthree\rfour", {"one", "two", "three", "four"}},
      {"trailing blanks and tabs cut, leading kept", "  centred  \t \r\n\tTabbed", {"  centred", "\tTabbed"}},
      {"control characters but tab dropped", std::string("a\x01" "b\x1B[1mc\x7F" "d\x08", 12) + "\te",
       {"ab[1mcd\te"}},
      {"code page 437 kept", "\xB0\xB1\xB2 \xC9\xCD\xBB \x81" "ber", {"\xB0\xB1\xB2 \xC9\xCD\xBB \x81" "ber"}},
      {"a ^Z ends the text", "text\r\n\x1A" "after the end", {"text"}},
      {"blank lines at the start and end dropped, inside kept", "\r\n  \r\nfirst\r\n\r\nlast\r\n \t\r\n\r\n",
       {"first", "", "last"}},
      {"a long line cut at a blank", forty_six + " more", {"Forty-six characters of text that run past ", "it. more"}},
      {"at most seven lines", "1\n2\n3\n4\n5\n6\n7\n8\n9", {"1", "2", "3", "4", "5", "6", "7"}},
      {"the seventh line on a blank line of the middle is dropped", "1\n2\n3\n4\n5\n6\n\n8", {"1", "2", "3", "4", "5", "6"}},
      {"nothing but blanks and control characters", " \r\n\x01\x02\r\n\t", {}},
      {"empty", "", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(diz_description(c.bytes), c.want) << c.what;
}

// Checks limits that hold for whatever samples the directory contains, so a new sample needs no
// new expectation here.
TEST(DizText, RealDizFilesFitADescription) {
  for (const auto& sample : stdfs::directory_iterator(std::string(KAVO_SAMPLES) + "/file_id_diz")) {
    SCOPED_TRACE(sample.path().filename().string());
    const Lines lines = diz_description(read_file(sample.path()));
    ASSERT_FALSE(lines.empty());
    EXPECT_LE(lines.size(), 7u);
    std::string joined;
    for (const std::string& l : lines) {
      EXPECT_LE(l.size(), 50u);
      // The unsigned type matters: where char is signed, code page 437 bytes from 0x80 up would be
      // negative and fail the comparison with 32.
      for (unsigned char c : l) EXPECT_TRUE(c >= 32 || c == '\t') << int(c);
      joined += l;
    }
    EXPECT_FALSE(lines.front().empty());
    EXPECT_FALSE(lines.back().empty());
    // Nothing of the text is lost but blanks where it fits (the one-line DIZ
    // of 212 characters takes several lines).
    if (sample.path().filename() == "m410_bats_oneline_FILE_ID.DIZ") {
      // Line ends and blanks at the end are cut from the expected text because the cleaning drops
      // them as well.
      std::string text = read_file(sample.path());
      while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) text.pop_back();
      EXPECT_EQ(joined, text);
      // Four lines of 50 hold only 200 characters, so 212 need at least five.
      EXPECT_GT(lines.size(), 4u);
    }
  }
}

TEST(DizText, OnlyTheTwoStandInsCount) {
  EXPECT_TRUE(stand_in_description({"Not provided by user"}));
  EXPECT_TRUE(stand_in_description({"Description Not Available  "}));
  EXPECT_TRUE(stand_in_description({"Description ", "Not Available"}));
  EXPECT_FALSE(stand_in_description({"Not provided by user", "but now it is"}));
  EXPECT_FALSE(stand_in_description({"not provided by user"}));
  EXPECT_FALSE(stand_in_description({""}));
}

// Returns void because a fatal gtest assertion needs it. A failing command marks the test as
// failed but leaves only this helper; the caller goes on.
void sh(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

// `archive` made by zip (or another packer) from `files` (path -> text).
void pack(const std::string& archive, const std::string& packer, const std::map<std::string, std::string>& files) {
  const std::string src = archive + ".src";
  std::string list;
  for (const auto& [path, text] : files) {
    stdfs::create_directories(stdfs::path(src + "/" + path).parent_path());
    write_file(src + "/" + path, text);
    // The names are put in single quotes for the shell, so a path here must not contain one.
    list += " '" + path + "'";
  }
  // The packers add to an archive that is already there, and zip would refuse one that is not a
  // zip. Removing it first makes the result hold just these files.
  stdfs::remove(archive);
  // A packer name not listed here falls through to 7z.
  const std::string how = packer == "zip" ? "zip -q -X '" + archive + "'" + list
                          : packer == "stored zip" ? "zip -q -X -0 '" + archive + "'" + list
                          : packer == "arj" ? "arj a -y '" + archive + "'" + list + " >/dev/null"
                          : packer == "lha" ? "jlha a '" + archive + "'" + list + " >/dev/null"
                                            : "7z a -bd -y '" + archive + "'" + list + " >/dev/null";
  // Packing from inside the source directory gives the members names relative to it, so
  // FILE_ID.DIZ lies at the top and DOCS/FILE_ID.DIZ one level down. The archive path must be
  // absolute, as it is resolved after the cd.
  sh("cd '" + src + "' && " + how);
  stdfs::remove_all(src);
}

// gtest builds a new fixture for each test, so no test sees records or files of another's board.
class DescribeTest : public ::testing::Test {
 protected:
  std::int32_t upload(const std::string& name, const Lines& description) {
    return b.add_file({.name = name, .description = description});
  }
  // Reads the file record again on each call, so it follows the chain head stored now and not one
  // from before a run.
  Lines description_of(std::int32_t record) {
    db::FILEDATATYPE f;
    db::get_record(b.db().files, record, f);
    return db::description_texts(b.db().descs, f.DESCRECNUM);
  }
  Board b;
};

TEST_F(DescribeTest, StandInsTakeTheDizOfEachPackersArchive) {
  b.add_area("A");
  // Carries code page 437 bytes, an indented line and a closing ^Z, so the text stored at the end
  // also shows that the cleaning was applied.
  const std::string diz = "Best Game \xB2\xB2 v1.0\r\n  for DOS\r\n\x1A";
  struct Put {
    std::string name, packer;
    std::map<std::string, std::string> files;
    Lines description;
    std::string area;
  };
  const std::vector<Put> puts = {
      {"ZIPPED.ZIP", "zip", {{"FILE_ID.DIZ", diz}, {"GAME.EXE", "MZ"}}, {"Not provided by user"}, ""},
      {"ARJED.ARJ", "arj", {{"FILE_ID.DIZ", diz}}, {"Not provided by user"}, ""},
      {"LHAED.LZH", "lha", {{"FILE_ID.DIZ", diz}}, {"Not provided by user"}, ""},
      {"SEVEN.7Z", "7z", {{"DESC.SDI", diz}}, {"Not provided by user"}, ""},
      {"INAREA.ZIP", "zip", {{"FILE_ID.DIZ", diz}}, {"Description Not Available"}, "A"},
      // Left as they are: a real description, a DIZ below the top, none, one
      // over 64 KB, a DIZ of blanks, an archive that is no archive.
      {"KEPT.ZIP", "zip", {{"FILE_ID.DIZ", diz}}, {"The uploader's own words"}, ""},
      {"DEEP.ZIP", "zip", {{"DOCS/FILE_ID.DIZ", diz}}, {"Not provided by user"}, ""},
      {"NONE.ZIP", "zip", {{"README.TXT", diz}}, {"Not provided by user"}, ""},
      {"HUGE.ZIP", "zip", {{"FILE_ID.DIZ", std::string(64 * 1024 + 1, 'x')}}, {"Not provided by user"}, ""},
      {"BLANK.ZIP", "zip", {{"FILE_ID.DIZ", " \r\n\r\n"}}, {"Not provided by user"}, ""},
      {"BROKEN.ZIP", "", {}, {"Not provided by user"}, ""},
  };
  std::map<std::string, std::int32_t> records;
  for (const Put& p : puts) {
    records[p.name] = b.add_file({.name = p.name, .area = p.area, .description = p.description});
    // An empty area name means the upload directory.
    const std::string path = (p.area.empty() ? b.upload_dir() : b.area_dir(p.area)) + "/" + p.name;
    if (p.packer.empty()) {
      // Begins with the signature of a zip member, but what follows is plain text that cannot be
      // unpacked.
      write_file(path, "PK\x03\x04 not really an archive");
    } else {
      pack(path, p.packer, p.files);
    }
  }
  std::vector<std::string> heard;
  {
    // The session is confined to this block, so it has ended before the descriptions are read back
    // and the database is checked.
    BoardSession bs(b);
    std::vector<std::int32_t> all = files_on_line(bs.session());
    const std::vector<Described> done =
        describe_from_diz(bs.session(), all, [&](const Described& d) { heard.push_back(described_line(d)); });
    EXPECT_EQ(done.size() + 1, heard.size());  // all but the one passed over
  }
  // Six of the eleven files are reported, in the order they were added. The other five are left
  // without a word, among them HUGE.ZIP, whose DIZ of 65537 bytes is one over the limit.
  EXPECT_EQ(heard, Lines({"Described ZIPPED.ZIP from FILE_ID.DIZ", "Described ARJED.ARJ from FILE_ID.DIZ",
                          "Described LHAED.LZH from FILE_ID.DIZ", "Described SEVEN.7Z from DESC.SDI",
                          "Described INAREA.ZIP from FILE_ID.DIZ", "Passed over BROKEN.ZIP: damaged"}));
  for (const Put& p : puts) {
    // Searches for the name with a blank on both sides. "Passed over BROKEN.ZIP: damaged" has a
    // colon after the name, so it does not match, and BROKEN.ZIP is expected to keep its old
    // description.
    const bool described = heard.end() != std::find_if(heard.begin(), heard.end(), [&](const std::string& l) {
                             return l.find(" " + p.name + " ") != std::string::npos;
                           });
    EXPECT_EQ(description_of(records[p.name]), described ? Lines({"Best Game \xB2\xB2 v1.0", "  for DOS"}) : p.description)
        << p.name;
  }
  // Closed first because the checker is given only the directory. An empty list means it found
  // nothing to report.
  b.close();
  EXPECT_EQ(check_database(b.dir()), Lines{});
}

// Follows one description from a single line to three and counts the records of the description
// file on the way.
TEST_F(DescribeTest, TheOldChainIsFreedAndItsRecordsTakenAgain) {
  const std::int32_t r = upload("GAME.ZIP", {"Not provided by user"});
  pack(b.upload_dir() + "/GAME.ZIP", "zip", {{"FILE_ID.DIZ", "one\r\ntwo\r\nthree"}});
  db::FILEDATATYPE before;
  db::get_record(b.db().files, r, before);
  const std::int32_t records_before = storage::FILELEN(b.db().descs);
  {
    BoardSession bs(b);
    ASSERT_EQ(describe_from_diz(bs.session(), {r}).size(), 1u);
    // A second run finds the file described and leaves it.
    EXPECT_EQ(describe_from_diz(bs.session(), {r}).size(), 0u);
  }
  db::FILEDATATYPE after;
  db::get_record(b.db().files, r, after);
  EXPECT_NE(after.DESCRECNUM, before.DESCRECNUM);  // a new head: the old line went only after the switch
  EXPECT_EQ(description_of(r), Lines({"one", "two", "three"}));
  // The file grows by all three new lines: the old record is still in use while they are written,
  // so none of them can take its place.
  EXPECT_EQ(storage::FILELEN(b.db().descs), records_before + 3);
  // With a header and one line before, FILELEN would go from 2 to 5 and the records in use would
  // be 2 - 1 + 3 - 1 = 3.
  EXPECT_EQ(storage::USEDRECS(b.db().descs), records_before - 1 + 3 - 1);  // header aside
  const std::vector<bool> free = db::free_records(b.db().descs);
  EXPECT_TRUE(free[static_cast<std::size_t>(before.DESCRECNUM)]);
  b.close();
  EXPECT_EQ(check_database(b.dir()), Lines{});
}

TEST_F(DescribeTest, OfflineFilesLinksAndHostileArchivesAreLeftAlone) {
  // The record says off line and no file is made with it. A good archive is put in its place
  // below, so a missing file cannot be the reason it is left alone.
  const std::int32_t offline = b.add_file({.name = "AWAY.ZIP", .description = {"Not provided by user"},
                                           .online = 'N', .on_disk = false});
  const std::int32_t link = upload("LINK.ZIP", {"Not provided by user"});
  const std::int32_t bomb = upload("BOMB.ZIP", {"Not provided by user"});
  const std::int32_t climb = upload("CLIMB.ZIP", {"Not provided by user"});
  pack(b.upload_dir() + "/AWAY.ZIP", "zip", {{"FILE_ID.DIZ", "not on line"}});
  // A link offers a file from elsewhere: it is not read.
  const std::string elsewhere = b.bbs_dir() + "/ELSEWHERE.ZIP";
  pack(elsewhere, "zip", {{"FILE_ID.DIZ", "from elsewhere"}});
  // A symlink cannot be created over an existing name, so whatever add_file left there goes first.
  // The target has a proper DIZ, so following the link would show up as a description.
  stdfs::remove(b.upload_dir() + "/LINK.ZIP");
  stdfs::create_symlink(elsewhere, b.upload_dir() + "/LINK.ZIP");
  // Nested levels of zips of zeros; a member climbing out of the archive.
  const std::string work = b.bbs_dir() + "/bomb";
  stdfs::create_directories(work);
  // L1.ZIP holds 20,000,000 zero bytes, and each further zip holds the one before. The top level
  // of the uploaded L4.ZIP is therefore just L3.ZIP, with no DIZ beside it.
  sh("cd '" + work + "' && head -c 20000000 /dev/zero > ZEROS && zip -q -9 L1.ZIP ZEROS && "
     "for i in 2 3 4; do zip -q -9 L$i.ZIP L$((i-1)).ZIP; done && cp L4.ZIP '" + b.upload_dir() + "/BOMB.ZIP'");
  // Zipping from the subdirectory a stores the member as ../FILE_ID.DIZ. The grep makes the
  // command fail if the packer did not keep the leading dots, as the test would then prove
  // nothing.
  sh("cd '" + work + "' && mkdir -p a && echo climbed > FILE_ID.DIZ && cd a && zip -q ../CLIMB.ZIP ../FILE_ID.DIZ "
     "&& unzip -l ../CLIMB.ZIP | grep -q ' ../FILE_ID.DIZ' && cp ../CLIMB.ZIP '" + b.upload_dir() + "/CLIMB.ZIP'");
  {
    BoardSession bs(b);
    EXPECT_EQ(describe_from_diz(bs.session(), {offline, link, bomb, climb}).size(), 0u);
  }
  for (std::int32_t r : {offline, link, bomb, climb}) EXPECT_EQ(description_of(r), Lines{"Not provided by user"}) << r;
  // Neither the climbing member nor the unpacked zeros may turn up among the uploads.
  EXPECT_FALSE(stdfs::exists(b.upload_dir() + "/FILE_ID.DIZ"));
  EXPECT_FALSE(stdfs::exists(b.upload_dir() + "/ZEROS"));
  b.close();
  EXPECT_EQ(check_database(b.dir()), Lines{});
}


// The lines of the program directory's list of damaged archives, with
// "..." for the date and time (the test's clock).
Lines remembered(const Board& b) {
  const std::string path = b.path(std::string(db::kDamagedArchivesFile));
  // No list yet counts the same as an empty one.
  if (!stdfs::exists(path)) return {};
  Lines out;
  std::istringstream in(read_file(path));
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string name, size, date, time, reason;
    words >> name >> size >> date >> time;
    // Takes the rest of the line with its leading blank, so a reason of several words stays whole
    // and the output reads "... damaged".
    std::getline(words, reason);
    // getline cuts at the LF only, so the CR before it is still there.
    if (!reason.empty() && reason.back() == '\r') reason.pop_back();
    out.push_back(name + " " + size + " ..." + reason);
  }
  return out;
}

// A tar.bz2 of a gigabyte of zeros named BOMB.ZIP, and a file that is no
// archive: each passed over with its reason and remembered by name, size
// and date. The next run does not open them: BOMB.ZIP, made a real zip with
// a DIZ of the same size and date, is not described; once its date
// changes, it is.
TEST_F(DescribeTest, AnArchivePassedOverIsRememberedAndNotOpenedAgainUntilItChanges) {
  const std::int32_t bomb = upload("BOMB.ZIP", {"Not provided by user"});
  const std::int32_t text = upload("NOTARC.ZIP", {"Not provided by user"});
  const std::string bomb_path = b.upload_dir() + "/BOMB.ZIP";
  testing_support::hostile::bzip2_bomb(bomb_path, 100);
  write_file(b.upload_dir() + "/NOTARC.ZIP", "a text file uploaded as a zip");
  // Opens a new session on each call, so what one run knows of an earlier one has to come from the
  // board's files. The count is added only when something was described: an empty result means
  // nothing was described and nothing passed over.
  const auto run = [&] {
    Lines heard;
    BoardSession bs(b);
    const std::vector<Described> done =
        describe_from_diz(bs.session(), {bomb, text}, [&](const Described& d) { heard.push_back(described_line(d)); });
    if (!done.empty()) heard.push_back(std::to_string(done.size()) + " described");
    return heard;
  };
  EXPECT_EQ(run(), Lines({"Passed over BOMB.ZIP: over 32 MB unpacked", "Passed over NOTARC.ZIP: damaged"}));
  const std::string bomb_size = std::to_string(stdfs::file_size(bomb_path));
  // 29 is the length of the text written as NOTARC.ZIP.
  EXPECT_EQ(remembered(b), Lines({"BOMB.ZIP " + bomb_size + " ... over 32 MB unpacked", "NOTARC.ZIP 29 ... damaged"}));

  // The same size (a member stored unpacked fills it up) and the same date.
  const auto date = stdfs::last_write_time(bomb_path);
  // Members are stored uncompressed, so each byte of padding makes the archive one byte longer.
  // Packing also gives the file a new date, which is why the old one was read before.
  const auto zip_with_pad = [&](std::uint64_t pad) {
    pack(bomb_path, "stored zip", {{"FILE_ID.DIZ", "Now a real archive"}, {"PAD", std::string(pad, 'p')}});
    return stdfs::file_size(bomb_path);
  };
  const std::uint64_t unpadded = zip_with_pad(0);
  // The size with an empty PAD already includes that member's headers, so the difference is
  // exactly the padding: for a bomb of 1000 bytes and 300 unpadded it would be 700. The bomb must
  // be the larger, as the subtraction is unsigned.
  zip_with_pad(std::stoull(bomb_size) - unpadded);
  ASSERT_EQ(std::to_string(stdfs::file_size(bomb_path)), bomb_size);
  stdfs::last_write_time(bomb_path, date);
  // BOMB.ZIP could now be described, so silence shows it was not opened. NOTARC.ZIP is unchanged
  // and is not reported a second time.
  EXPECT_EQ(run(), Lines{});
  EXPECT_EQ(description_of(bomb), Lines{"Not provided by user"});

  // Content and size stay as they are; the date alone makes the file be looked at again.
  stdfs::last_write_time(bomb_path, date + std::chrono::hours(1));
  EXPECT_EQ(run(), Lines({"Described BOMB.ZIP from FILE_ID.DIZ", "1 described"}));
  EXPECT_EQ(description_of(bomb), Lines{"Now a real archive"});
  // Once described, BOMB.ZIP is off the list, while the entry of the unchanged NOTARC.ZIP stays.
  EXPECT_EQ(remembered(b), Lines({"NOTARC.ZIP 29 ... damaged"}));
  b.close();
  EXPECT_EQ(check_database(b.dir()), Lines{});
}

}  // namespace
}  // namespace bbslists
