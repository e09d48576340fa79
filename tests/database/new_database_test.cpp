/*
 * Checks that create_database makes the full set of files, that keep mode fills gaps without
 * touching what exists, and that a failure is reported as the path of the file concerned.
 */
#include "database/new_database.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "database/config_file.h"
#include "tests/support/temp_dir.h"

namespace database {
namespace {

using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

TEST(NewDatabase, EveryFileIsMadeEmptyAndKeepModeMakesOnlyWhatIsMissing) {
  TempDir dir;
  QCONFIG c;
  c.DIRREC.BBSDIR = "C:\\BBS";
  c.set_version(QCONFIG::kCurrentVersion);
  ASSERT_EQ(create_database(dir.path(), c, ExistingFiles::replace), "");
  // Each size is a single record, even with nothing stored. The index sizes differ with the key
  // length: 2 for areas, 5 for dates, 12 for file names.
  const struct {
    const char* name;
    std::size_t size;
  } made[] = {{"KAVO.Cfg", 2314},     {"KAVOFile.DAT", 90},  {"KAVODesc.DAT", 59},   {"KAVOArea.DAT", 80},
              {"UpLFILE.IDX", 1601},  {"KAVOArea.IDX", 841}, {"KAVODate.IDX", 1069}, {"KAVONBak.IDX", 1601}};
  for (const auto& m : made) EXPECT_EQ(read_file(dir / m.name).size(), m.size) << m.name;
  // The header starts with -1 in four bytes; 5A 00 is 90, the record length, low byte first. The
  // explicit 14 keeps the zero bytes in the string.
  EXPECT_EQ(read_file(dir / "KAVOFile.DAT").substr(0, 14), std::string("\xFF\xFF\xFF\xFF\0\0\0\0\0\0\0\0\x5A\0", 14));

  // The configuration was lost; the database must stay as it is.
  write_file(dir / "KAVOFile.DAT", std::string(180, '\x07'));
  std::filesystem::remove(dir / "KAVO.Cfg");
  std::filesystem::remove(dir / "KAVODate.IDX");
  ASSERT_EQ(create_database(dir.path(), c, ExistingFiles::keep), "");
  EXPECT_EQ(read_file(dir / "KAVOFile.DAT"), std::string(180, '\x07'));
  EXPECT_EQ(read_file(dir / "KAVODate.IDX").size(), 1069u);
  QCONFIG back;
  read_config(dir / "KAVO.Cfg", back);
  EXPECT_EQ(back.DIRREC.BBSDIR, "C:\\BBS");
}

TEST(NewDatabase, AFileThatCannotBeMadeIsNamed) {
  TempDir dir;
  // A directory under that name keeps the file from being made.
  std::filesystem::create_directory(dir / "KAVODesc.DAT");
  EXPECT_EQ(create_database(dir.path(), QCONFIG{}, ExistingFiles::keep), dir / "KAVODesc.DAT");
}

}  // namespace
}  // namespace database
