// The import of every real FILES.BBS of old boards: an area directory holds
// every other file a list names; those are entered with their descriptions
// (the text after the name, then the lines that continue it), and the lines
// of the others, with their continuation lines, are the offline list, byte
// for byte.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "bbslists/import_files_bbs.h"
#include "bbslists/locate_file.h"
#include "database/record_io.h"
#include "platform/fs/dos_name.h"
#include "tests/bbslists/session_fixture.h"
#include "tests/support/db_checker.h"
#include "tests/support/storage_support.h"

namespace bbslists {
namespace {

using testing_support::Board;
using testing_support::BoardSession;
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
// some text that is no rule of dashes.
bool continues(const std::string& line) {
  if (line.empty() || !name_of(line).empty()) return false;
  const std::size_t text = line.find_first_not_of(" +|");
  return text != std::string::npos && line.find_first_not_of(" +|-=") != std::string::npos;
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

}  // namespace
}  // namespace bbslists
