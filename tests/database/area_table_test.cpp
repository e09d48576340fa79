/*
 * Checks how LOADDIRLIST fills an AreaTable from the area file and its index, using areas added to
 * a scratch Board. The tests add areas, load a table with one of the AreaLoad settings and compare
 * the counts and array entries. A count is the highest index in use, not a number of entries: -1
 * is an empty list and 0 is one entry. A selection has to be made on the table before the load
 * that is to obey it.
 */
#include "database/area_table.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "database/db_files.h"
#include "storage/index_file.h"
#include "tests/support/board.h"
#include "tests/support/storage_support.h"

namespace database {
namespace {

using testing_support::Board;

// GoogleTest builds a new fixture for each test, so the board starts without areas and no test
// sees another's.
class AreaTableTest : public ::testing::Test {
 protected:
  AreaTable load(const AreaLoad& how = AreaLoad::every_area()) {
    AreaTable t;
    LOADDIRLIST(t, board.db().areas, board.dir(), how);
    return t;
  }
  Board board;
};

TEST_F(AreaTableTest, DownloadAndCrossReferenceAreasInKeyOrder) {
  // X is added first and B before A, so record numbers run against key order and a load in record
  // order would fail here.
  std::int32_t x = board.add_xref_area("X");
  std::int32_t b = board.add_area("B");
  std::int32_t a = board.add_area("A");
  AreaTable t = load();
  EXPECT_EQ(t.DIRCOUNT, 1);
  EXPECT_EQ(t.AREAARRAY[0], a);
  EXPECT_EQ(t.KEY2AREAARRAY[0], "A");
  EXPECT_EQ(t.AREAARRAY[1], b);
  EXPECT_EQ(t.KEY2AREAARRAY[1], "B");
  EXPECT_EQ(t.XREFAREACOUNT, 0);
  EXPECT_EQ(t.XREFAREAARRAY[0], x);
  EXPECT_EQ(t.KEY2XREFAREAARRAY[0], "X");
  EXPECT_EQ(t.ALLAREACOUNT, 2);
  // The combined list holds the download areas first and the cross-reference areas after them.
  EXPECT_EQ((std::array<std::int32_t, 3>{t.ALLAREAARRAY[0], t.ALLAREAARRAY[1], t.ALLAREAARRAY[2]}),
            (std::array<std::int32_t, 3>{a, b, x}));
  EXPECT_EQ(t.INDEXKEY, x);
}

TEST_F(AreaTableTest, EmptyIndexLeavesEveryListEmpty) {
  AreaTable t = load();
  EXPECT_EQ(t.DIRCOUNT, -1);
  EXPECT_EQ(t.XREFAREACOUNT, -1);
  EXPECT_EQ(t.ALLAREACOUNT, -1);
  EXPECT_EQ(t.INDEXKEY, -1);
}

TEST_F(AreaTableTest, SelectionAndLevelsOfTheDoors) {
  board.add_area("A", 10);
  board.add_area("B", 50);
  board.add_area("7", 10);
  board.add_xref_area("X", 10);
  board.add_xref_area("Y", 90);
  AreaTable sel;
  sel.select("B");
  LOADDIRLIST(sel, board.db().areas, board.dir(), AreaLoad::doors(100));
  EXPECT_EQ(sel.DIRCOUNT, 0);
  EXPECT_EQ(sel.KEY2AREAARRAY[0], "B");
  // Level 100 would admit X and Y, so it is the selection of B that empties the cross-reference
  // list.
  EXPECT_EQ(sel.XREFAREACOUNT, -1);

  AreaTable one;
  one.select("7");  // a one-character key matches as that single character
  LOADDIRLIST(one, board.db().areas, board.dir(), AreaLoad::doors(100));
  EXPECT_EQ(one.DIRCOUNT, 0);
  EXPECT_EQ(one.KEY2AREAARRAY[0], "7");

  AreaTable low;
  LOADDIRLIST(low, board.db().areas, board.dir(), AreaLoad::doors(20));
  EXPECT_EQ(low.DIRCOUNT, 1);  // 7 and A; B is above level 20
  EXPECT_EQ(low.KEY2AREAARRAY[1], "A");
  // X at level 10 passes and Y at 90 does not, which leaves one entry at index 0.
  EXPECT_EQ(low.XREFAREACOUNT, 0);
  EXPECT_EQ(low.ALLAREACOUNT, 4);  // every selected area, whatever its level

  AreaTable equal;
  LOADDIRLIST(equal, board.db().areas, board.dir(), AreaLoad::doors(50));
  EXPECT_EQ(equal.DIRCOUNT, 2);  // B's level 50 is not above the caller's 50
  EXPECT_EQ(equal.KEY2AREAARRAY[2], "B");
}

TEST_F(AreaTableTest, AStoredKeyWithTrailingBlanksIsSelectedByItsKey) {
  // The key is stored as "C " but selected as "C"; the table must match the two and still keep the
  // stored form.
  board.add_area("C ");
  board.add_area("D");
  AreaTable t;
  t.select("C");
  LOADDIRLIST(t, board.db().areas, board.dir(), AreaLoad::doors(100));
  ASSERT_EQ(t.DIRCOUNT, 0);
  EXPECT_EQ(t.KEY2AREAARRAY[0], "C ");
}

TEST_F(AreaTableTest, LoadersAndVerifierVariants) {
  board.add_area("A");
  board.add_xref_area("X");
  std::int32_t b = board.add_area("B");
  // The board lets go of its files first, because this load opens the area file through a DATAFILE
  // of its own and has to leave it closed.
  board.close();
  storage::DATAFILE own;
  AreaTable loaders;
  LOADDIRLIST(loaders, own, board.dir(), AreaLoad::loaders());  // opens KAVOArea.DAT itself
  EXPECT_EQ(loaders.DIRCOUNT, 1);
  EXPECT_EQ(loaders.XREFAREACOUNT, -1);
  EXPECT_EQ(loaders.ALLAREACOUNT, -1);
  EXPECT_FALSE(own.F.is_open());

  board.reopen();
  ::testing::internal::CaptureStdout();
  AreaTable verifier = load(AreaLoad::verifier());
  // The verifier load prints record number, two blanks and key for each download area; X is loaded
  // but not printed.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "1  A\n" + std::to_string(b) + "  B\n");
  EXPECT_EQ(verifier.XREFAREACOUNT, 0);
  EXPECT_EQ(verifier.ALLAREACOUNT, -1);
}

TEST_F(AreaTableTest, MoreThan201AreasStopAtTheTableSize) {
  // Keys 00..ZZ give more than enough; the table keeps the first 201.
  const std::string digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // Key i is i written as two base-36 digits. Digits sort before letters in ASCII, so the keys are
  // added in key order already.
  for (int i = 0; i < 210; ++i) board.add_area({digits[static_cast<std::size_t>(i / 36)], digits[static_cast<std::size_t>(i % 36)]});
  AreaTable t = load();
  EXPECT_EQ(t.DIRCOUNT, 200);
  EXPECT_EQ(t.ALLAREACOUNT, 200);
  // Index 200 is the last slot: 200 = 5 * 36 + 20, and digits[20] is K.
  EXPECT_EQ(t.KEY2AREAARRAY[200], "5K");
}

TEST_F(AreaTableTest, MissingAreaIndexIsTheFatalReport) {
  board.close();
  // The index is removed while the board is closed, so that the load meets an open area file with
  // no index beside it.
  std::filesystem::remove(board.dir() + "/KAVOArea.IDX");
  board.reopen();
  AreaTable t;
  storage::FatalError e = testing_support::expect_fatal([&] { LOADDIRLIST(t, board.db().areas, board.dir()); });
  EXPECT_EQ(e.code, 103);
  EXPECT_EQ(t.DIRCOUNT, -1);
}

}  // namespace
}  // namespace database
