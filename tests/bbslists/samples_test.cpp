// The import of every real FILES.BBS of old boards: an area directory holds
// every other file a list names; those are entered with their descriptions
// (the text after the name, then the lines that continue it), and the lines
// of the others, with their continuation lines and rules, are the offline
// list, byte for byte. The generated list whose entries have rules under
// their titles is read whole, imported and written again.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "bbslists/area_lists.h"
#include "bbslists/file_list.h"
#include "bbslists/files_bbs_reader.h"
#include "bbslists/import_files_bbs.h"
#include "bbslists/locate_file.h"
#include "database/description_chain.h"
#include "database/record_io.h"
#include "platform/fs/dos_name.h"
#include "tests/bbslists/session_fixture.h"
#include "tests/support/db_checker.h"
#include "tests/support/run_program.h"
#include "tests/support/storage_support.h"

namespace bbslists {
namespace {

using testing_support::Board;
using testing_support::BoardSession;
using testing_support::file_lines;
namespace db = database;
namespace stdfs = std::filesystem;

// The sample's lines as DOS text: split at CR LF or LF, cut at 255.
std::vector<std::string> lines_of(const std::string& bytes) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line.substr(0, 255));
    at = end + 1;
  }
  return out;
}

// An entry line starts with neither a blank nor "+" nor "|"; its name runs to
// the first blank, at most 12 characters.
std::string name_of(const std::string& line) {
  if (line.empty() || line[0] == ' ' || line[0] == '+' || line[0] == '|') return "";
  return line.substr(0, std::min<std::size_t>(12, line.find(' ')));
}

// The text of an entry line: from column 14, or from the first non-blank
// after a shorter name when that comes sooner.
std::string text_of(const std::string& line, const std::string& name) {
  std::size_t from = 13;
  if (name.size() < 12) from = std::min(from, line.find_first_not_of(' ', name.size()));
  return from < line.size() ? line.substr(from, 250) : "";
}

// A line under an entry that carries it on: a blank, "+" or "|" first, and
// some text or a rule of dashes (which ends nothing).
bool continues(const std::string& line) {
  if (line.empty() || !name_of(line).empty()) return false;
  return line.find_first_not_of(" +|") != std::string::npos;
}

std::string base_of(const std::string& dos) { return dos.substr(0, dos.find('.')); }

bool importable(const std::string& dos) {
  std::size_t dot = dos.find('.');
  if (dot == std::string::npos || dot + 1 == dos.size()) return false;
  std::string ext = dos.substr(dot);
  return ext != ".BBS" && ext != ".BAK" && dos.size() >= 2;
}

TEST(SampleLists, EveryRealListImports) {
  int lists = 0;
  for (const auto& sample : stdfs::directory_iterator(std::string(KAVO_SAMPLES) + "/files_bbs")) {
    SCOPED_TRACE(sample.path().filename().string());
    ++lists;
    Board b;
    b.add_area("A");
    b.close();
    const std::string bytes = testing_support::read_file(sample.path());
    testing_support::write_file(b.area_dir("A") + "/FILES.BBS", bytes);
    // Every other entry that DOS could name goes on disk, one per base name.
    std::set<std::string> bases, on_disk = {"FILES.BBS"};  // the list itself is on disk
    std::map<std::string, std::string> description;  // DOS name -> the list's text from column 14
    std::string offline;
    int entries = 0;
    bool offline_entry = false;  // the entry above is copied to the offline list
    for (const std::string& line : lines_of(bytes)) {
      const std::string name = name_of(line);
      if (name.empty()) {
        if (!continues(line)) offline_entry = false;
        if (offline_entry) offline += line + "\r\n";
        continue;
      }
      std::optional<std::string> dos = platform::fs::dos_name_of(name);
      const bool put = dos && importable(*dos) && !bases.count(base_of(*dos)) && entries++ % 2 == 0;
      if (put) {
        bases.insert(base_of(*dos));
        on_disk.insert(*dos);
        description[*dos] = text_of(line, name);
        b.put_disk_file(b.area_dir("A"), name, 10);
      }
      offline_entry = !put && (!dos || !on_disk.count(*dos));
      if (offline_entry) offline += line + "\r\n";
    }
    ASSERT_GT(on_disk.size(), 3u);
    {
      BoardSession bs(b);
      IMPORTFILESBBS(bs.session(), "*");
      for (const std::string& dos : on_disk) {
        if (dos == "FILES.BBS") continue;
        Located at;
        ASSERT_TRUE(LOCATEFILE(bs.session(), LocateScope::download_areas, dos, at)) << dos;
        db::FILEDATATYPE f;
        db::get_record(b.db().files, at.record, f);
        EXPECT_EQ(f.FILENAM, dos);
        // The description lines are the list's text, cut at blanks into pieces.
        std::string joined;
        db::DESCDATATYPE d;
        for (std::int32_t r = f.DESCRECNUM; r != -1; r = d.NEXTDESCRECNUM) {
          db::get_record(b.db().descs, r, d);
          joined += d.DESCR;
        }
        // The entry line's text comes first, whole; continuation lines follow.
        EXPECT_EQ(joined.compare(0, description[dos].size(), description[dos]), 0) << dos << ": " << joined;
      }
    }
    b.close();
    EXPECT_EQ(testing_support::read_file(b.area_dir("A") + "/OffLine.BBS"), offline);
    EXPECT_EQ(testing_support::check_database(b.dir()), std::vector<std::string>{});
  }
  EXPECT_EQ(lists, 5);
}

const std::string kGenerated = std::string(KAVO_SAMPLES) + "/files_bbs/bfds_2010_generated_FILES.BBS.head";

// The lines of the generated list from the entry of `first` up to the next
// entry line.
std::vector<std::string> entry_lines(const std::vector<std::string>& lines, const std::string& first) {
  auto at = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return name_of(l) == first; });
  auto end = std::find_if(at + 1, lines.end(), [](const std::string& l) { return !name_of(l).empty(); });
  return {at, end};
}

// Every line of the list is one entry's (it has no heading and no blank
// line): a rule under a title, or between the parts of a description, ends
// nothing, and the lines after it are the file's.
TEST(SampleLists, TheGeneratedListIsReadWholeItsRulesIncluded) {
  const std::vector<std::string> lines = lines_of(testing_support::read_file(kGenerated));
  ASSERT_EQ(lines.size(), 401u);
  ListReader in;
  ASSERT_TRUE(in.open(kGenerated));
  std::vector<std::string> read;
  std::map<std::string, ListEntry> entries;
  for (ListEntry e; in.next(e);) {
    read.insert(read.end(), e.lines.begin(), e.lines.end());
    entries[e.name] = e;
  }
  in.close();
  EXPECT_EQ(read, lines);
  EXPECT_EQ(entries.size(), 55u);
  const ListEntry& alarm = entries["almdn102.zip"];
  EXPECT_EQ(alarm.lines, entry_lines(lines, "almdn102.zip"));
  EXPECT_EQ(alarm.lines.size(), 17u);  // a rule under the title, another at the end
  EXPECT_EQ(alarm.texts.size(), 15u);  // the rules are no text
  EXPECT_EQ(alarm.texts.at(1), "Alarm v1.02 - by Dale Nurden");
  EXPECT_EQ(alarm.texts.at(2), "DOS based alarm clock to remind you of up");
  EXPECT_EQ(alarm.texts.back(), "Freeware, not crippled.");
  EXPECT_EQ(entries["arcdet10.zip"].texts,
            (std::vector<std::string>{" 12/15/2010 06:37 PM  9549 Bytes", "ARCHIVE DETERMINATE v1.0 checks files for",
                                      "the type of Archiver used.", "[ARC, ARJ, RAR, SQZ, ZIP, ZOO, UC2, LZH]",
                                      "Creates an environment variable so it can", "be tested in a batchfile.",
                                      "FREE FOR ALL utility by Mark Bloss", "Copyright 1996 All rights reserved",
                                      "Mind Over Byte Software"}));
  // Text between dashes is text.
  EXPECT_EQ(entries["acvt_dos.zip"].texts.at(1), "----- Archive Converter -----");
}

// Imported with one file missing, the list goes to the database and back
// into a list: each file's first seven lines, the lines under a rule in its
// place; the missing file's lines, rules and all, in the offline list.
TEST(SampleLists, TheGeneratedListImportedAndWrittenAgain) {
  const std::vector<std::string> lines = lines_of(testing_support::read_file(kGenerated));
  Board b;
  b.add_area("A");
  b.close();
  const std::string list = b.area_dir("A") + "/Files.BBS";
  testing_support::write_file(list, testing_support::read_file(kGenerated));
  int on_disk = 0;
  for (const std::string& line : lines) {
    const std::string name = name_of(line);
    if (name.empty() || name == "arcdet10.zip") continue;
    b.put_disk_file(b.area_dir("A"), name, 10);
    ++on_disk;
  }
  // (A twelve-character name: the text from column 14, its blank kept.)
  const std::vector<std::string> alarm = {" 12/15/2010 06:36 PM  53363 Bytes",
                                          "Alarm v1.02 - by Dale Nurden",
                                          "DOS based alarm clock to remind you of up",
                                          "to 100 important events.",
                                          "Small (2.8k) TSR module also includes a",
                                          "hotkey-activated popup clock/status bar, and",
                                          "clock can be loaded separately, in an even"};
  {
    BoardSession bs(b);
    IMPORTFILESBBS(bs.session(), "*");
    Located at;
    ASSERT_TRUE(LOCATEFILE(bs.session(), LocateScope::download_areas, "ALMDN102.ZIP", at));
    db::FILEDATATYPE f;
    db::get_record(b.db().files, at.record, f);
    EXPECT_EQ(db::description_texts(b.db().descs, f.DESCRECNUM), alarm);
  }
  b.close();
  EXPECT_EQ(file_lines(b.area_dir("A") + "/OffLine.BBS"), entry_lines(lines, "arcdet10.zip"));
  {
    BoardSession bs(b);
    FileList files;
    LOADAREAFILES(bs.session(), AreaKind::download, 0, files);
    WRITEFILESBBS(bs.session(), ListKind::download_area, &files);
  }
  b.close();
  EXPECT_EQ(testing_support::check_database(b.dir()), std::vector<std::string>{});
  const std::vector<std::string> written = file_lines(list);
  EXPECT_EQ(written.size(), static_cast<std::size_t>(on_disk));  // one line a file, no uploader lines
  std::string alarm_line = "ALMDN102.ZIP ";
  for (const std::string& l : alarm) alarm_line += l + " ";
  EXPECT_NE(std::find(written.begin(), written.end(), alarm_line), written.end());
  for (const std::string& line : written) {
    EXPECT_EQ(line.find("------------"), std::string::npos) << line;
    EXPECT_EQ(line.find("ARCDET10"), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace bbslists
