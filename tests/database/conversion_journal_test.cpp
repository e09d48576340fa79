#include "database/conversion_journal.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/board.h"

namespace database {
namespace {

namespace stdfs = std::filesystem;
using testing_support::Board;
using testing_support::write_file;

// A conversion stopped before its record was written is undone: a new
// archive renamed into place goes; but while it is still being packed in
// the work directory, a file at the new name is not the conversion's (it
// made sure there was none) and stays.
TEST(ConversionJournal, AConversionStoppedBeforeItsRecordIsUndoneAndLeavesOthersFiles) {
  for (const bool still_packing : {true, false}) {
    SCOPED_TRACE(still_packing ? "still packing" : "renamed into place");
    Board b;
    b.add_area("A");
    const std::int32_t r = b.add_file({.name = "GAME.ZIP", .area = "A"});
    const std::string old_path = b.area_dir("A") + "/GAME.ZIP", new_path = b.area_dir("A") + "/GAME.ARJ";
    write_file(new_path, "an archive at the new name");
    if (still_packing) {
      stdfs::create_directory(conversion_work_dir(new_path));
      write_file(packed_archive(new_path), "half packed");
    }
    write_conversion_journal(b.dir(), {r, old_path, new_path, "1000", 0});
    std::string error;
    EXPECT_TRUE(finish_interrupted_conversion(b.dir(), b.db().files, error)) << error;
    EXPECT_EQ(stdfs::exists(new_path), still_packing);
    EXPECT_TRUE(stdfs::exists(old_path));
    EXPECT_FALSE(stdfs::exists(conversion_work_dir(new_path)));
    EXPECT_FALSE(stdfs::exists(b.path(std::string(kConversionJournalFile))));
  }
}

}  // namespace
}  // namespace database
