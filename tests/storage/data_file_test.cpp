#include "storage/data_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/fs/fault_injection.h"
#include "storage/kit_constants.h"
#include "storage/result.h"
#include "tests/support/storage_support.h"
#include "tests/support/temp_dir.h"

namespace storage {
namespace {

using testing_support::expect_fatal;
using testing_support::read_file;
using testing_support::TempDir;

std::string bytes(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s.push_back(static_cast<char>(c));
  return s;
}

std::string record_of(int r, char fill) { return std::string(static_cast<std::size_t>(r), fill); }

class DataFileTest : public ::testing::Test {
 protected:
  std::string path(const char* name) { return dir / name; }
  TempDir dir;
  DATAFILE f;
};

TEST_F(DataFileTest, NewFileIsAHeaderOnly) {
  MAKEFILE(f, path("NEW.DAT"), 20);
  ASSERT_TRUE(OK);
  EXPECT_EQ(FILELEN(f), 1);
  EXPECT_EQ(USEDRECS(f), 0);
  CLOSEFILE(f);
  EXPECT_EQ(read_file(path("NEW.DAT")),
            bytes({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(DataFileTest, AddedRecordsFollowTheHeader) {
  MAKEFILE(f, path("A.DAT"), 14);
  std::int32_t r = 0;
  ADDREC(f, r, record_of(14, 'a').data());
  EXPECT_EQ(r, 1);
  EXPECT_EQ(FILELEN(f), 2);
  ADDREC(f, r, record_of(14, 'b').data());
  EXPECT_EQ(r, 2);
  std::string back(14, '\0');
  GETREC(f, 1, back.data());
  EXPECT_EQ(back, record_of(14, 'a'));
  PUTREC(f, 1, record_of(14, 'c').data());
  PUTREC(f, 3, record_of(14, 'd').data());  // equal to NUMREC: extends
  EXPECT_EQ(FILELEN(f), 4);
  CLOSEFILE(f);
  EXPECT_EQ(read_file(path("A.DAT")).substr(14),
            record_of(14, 'c') + record_of(14, 'b') + record_of(14, 'd'));
}

// A reader's close must not undo what a writer did meanwhile: a read-only
// file writes nothing back, not even the header it read.
TEST_F(DataFileTest, AReadOnlyFileNeverWritesItsHeaderBack) {
  MAKEFILE(f, path("R.DAT"), 14);
  std::int32_t r = 0;
  ADDREC(f, r, record_of(14, 'a').data());
  ADDREC(f, r, record_of(14, 'b').data());
  DATAFILE reader;
  OPENFILE(reader, path("R.DAT"), 14, Access::read_only);
  ASSERT_TRUE(OK);
  std::string back(14, '\0');
  GETREC(reader, 2, back.data());
  EXPECT_EQ(back, record_of(14, 'b'));
  DELETEREC(f, 1);  // the writer changes the header while the reader is open
  CLOSEFILE(f);
  const std::string after_writer = read_file(path("R.DAT"));
  FLUSHFILE(reader);
  CLOSEFILE(reader);
  EXPECT_EQ(read_file(path("R.DAT")), after_writer);
}

// A file opened for writing and only read is left as it was: its header is
// written at a close or flush only when it changed (a damaged tail of the
// header record stays too); a changed one is written.
TEST_F(DataFileTest, AHeaderIsWrittenBackOnlyWhenItChanged) {
  MAKEFILE(f, path("W.DAT"), 20);
  std::int32_t r = 0;
  ADDREC(f, r, record_of(20, 'a').data());
  ADDREC(f, r, record_of(20, 'b').data());
  CLOSEFILE(f);
  std::string image = read_file(path("W.DAT"));
  image[16] = 'x';  // beyond the header's fields
  testing_support::write_file(path("W.DAT"), image);
  OPENFILE(f, path("W.DAT"), 20);
  std::string back(20, '\0');
  GETREC(f, 2, back.data());
  FLUSHFILE(f);
  CLOSEFILE(f);
  EXPECT_EQ(read_file(path("W.DAT")), image);
  OPENFILE(f, path("W.DAT"), 20);
  f.INT1 = 7;  // as an index keeps its root there
  CLOSEFILE(f);
  const std::string changed = read_file(path("W.DAT"));
  EXPECT_EQ(changed.substr(8, 4), bytes({7, 0, 0, 0}));
  EXPECT_EQ(changed.substr(14, 6), std::string(6, '\0'));  // a header written is written whole
}

TEST_F(DataFileTest, FreedRecordsAreReusedLastFreedFirst) {
  MAKEFILE(f, path("F.DAT"), 16);
  std::int32_t r = 0;
  for (int i = 1; i <= 10; ++i) ADDREC(f, r, record_of(16, 'x').data());
  DELETEREC(f, 5);
  DELETEREC(f, 9);
  EXPECT_EQ(USEDRECS(f), 8);
  CLOSEFILE(f);
  std::string image = read_file(path("F.DAT"));
  // Header: FIRSTFREE 9, NUMBERFREE 2. Record 9 links to 5, record 5 ends the chain.
  EXPECT_EQ(image.substr(0, 14), bytes({9, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 16, 0}));
  EXPECT_EQ(image.substr(9 * 16, 16), bytes({5, 0, 0, 0}) + std::string(12, '\0'));
  EXPECT_EQ(image.substr(5 * 16, 16), bytes({0xFF, 0xFF, 0xFF, 0xFF}) + std::string(12, '\0'));

  OPENFILE(f, path("F.DAT"), 16);
  ASSERT_TRUE(OK);
  EXPECT_EQ(FILELEN(f), 11);
  ADDREC(f, r, record_of(16, 'y').data());
  EXPECT_EQ(r, 9);
  ADDREC(f, r, record_of(16, 'z').data());
  EXPECT_EQ(r, 5);
  EXPECT_EQ(FILELEN(f), 11);
  ADDREC(f, r, record_of(16, 'w').data());
  EXPECT_EQ(r, 11);
  CLOSEFILE(f);
}

TEST_F(DataFileTest, EveryChangeOfTheFreeChainReachesTheHeaderAtOnce) {
  // A program killed after any of these calls leaves a header whose chain
  // names only free records: nothing waits for CLOSEFILE or FLUSHFILE.
  MAKEFILE(f, path("H.DAT"), 16);
  std::int32_t r = 0;
  for (int i = 1; i <= 4; ++i) ADDREC(f, r, record_of(16, 'x').data());
  DELETEREC(f, 2);
  EXPECT_EQ(read_file(path("H.DAT")).substr(0, 8), bytes({2, 0, 0, 0, 1, 0, 0, 0}));
  DELETEREC(f, 4);
  EXPECT_EQ(read_file(path("H.DAT")).substr(0, 8), bytes({4, 0, 0, 0, 2, 0, 0, 0}));
  ADDREC(f, r, record_of(16, 'y').data());
  EXPECT_EQ(r, 4);
  EXPECT_EQ(read_file(path("H.DAT")).substr(0, 8), bytes({2, 0, 0, 0, 1, 0, 0, 0}));
  CLOSEFILE(f);
}

TEST_F(DataFileTest, ALiveRecordOnTheFreeChainIsFatalAndNotOverwritten) {
  MAKEFILE(f, path("L.DAT"), 16);
  std::int32_t r = 0;
  for (int i = 1; i <= 3; ++i) ADDREC(f, r, record_of(16, static_cast<char>('a' + i)).data());
  f.FIRSTFREE = 2;  // a damaged chain naming record 2, which is in use
  f.NUMBERFREE = 1;
  storage::FatalError e = expect_fatal([&] { ADDREC(f, r, record_of(16, 'z').data()); });
  EXPECT_EQ(e.code, kReadFailed);
  EXPECT_EQ(e.record, 2);
  EXPECT_EQ(read_file(path("L.DAT")).substr(2 * 16, 16), record_of(16, 'c'));
}

// Record numbers that name no data record: a free chain whose head is the
// header, and a record past the last. Each is the fatal report naming the
// number, and the file on disk keeps every byte it had.
TEST_F(DataFileTest, ANumberOutsideTheDataRecordsIsFatalAndChangesNothing) {
  struct Case {
    const char* what;
    std::int32_t first_free;  // FIRSTFREE on disk
    std::function<void()> call;
    std::uint16_t code;
    std::int32_t record;
  } cases[] = {
      {"free chain at the header", 0, [&] {
         std::int32_t r = 0;
         ADDREC(f, r, record_of(16, 'z').data());
       }, kReadFailed, 0},
      {"free chain before the header", -2, [&] {
         std::int32_t r = 0;
         ADDREC(f, r, record_of(16, 'z').data());
       }, kReadFailed, -2},
      {"free chain past the end", 4, [&] {
         std::int32_t r = 0;
         ADDREC(f, r, record_of(16, 'z').data());
       }, kReadFailed, 4},
      {"deleting NUMREC", -1, [&] { DELETEREC(f, FILELEN(f)); }, kWriteFailed, 4},
      {"deleting the header", -1, [&] { DELETEREC(f, 0); }, kWriteFailed, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MAKEFILE(f, path("N.DAT"), 16);
    std::int32_t r = 0;
    for (int i = 1; i <= 3; ++i) ADDREC(f, r, record_of(16, static_cast<char>('a' + i)).data());
    f.FIRSTFREE = c.first_free;
    f.NUMBERFREE = c.first_free == -1 ? 0 : 1;
    CLOSEFILE(f);
    const std::string before = read_file(path("N.DAT"));
    OPENFILE(f, path("N.DAT"), 16);
    ASSERT_TRUE(OK);
    storage::FatalError e = expect_fatal(c.call);
    EXPECT_EQ(e.code, c.code);
    EXPECT_EQ(e.record, c.record);
    EXPECT_EQ(read_file(path("N.DAT")), before);
    f = DATAFILE();
  }
}

TEST_F(DataFileTest, ManagerAbandonsAFreeChainAbove200000) {
  MAKEFILE(f, path("M.DAT"), 14);
  std::int32_t r = 0;
  ADDREC(f, r, record_of(14, 'a').data());
  f.FIRSTFREE = 200001;  // as a damaged header would hold it
  set_manager_program(true);
  ADDREC(f, r, record_of(14, 'b').data());
  set_manager_program(false);
  EXPECT_EQ(r, 2);
  EXPECT_EQ(f.FIRSTFREE, -1);
  f.FIRSTFREE = 200001;
  storage::FatalError e = expect_fatal([&] { ADDREC(f, r, record_of(14, 'c').data()); });
  EXPECT_EQ(e.code, kReadFailed);
  EXPECT_EQ(e.record, 200001);
}

TEST_F(DataFileTest, OpenOfAMissingFileIsNotFatal) {
  OPENFILE(f, path("NONE.DAT"), 90);
  EXPECT_FALSE(OK);
  EXPECT_EQ(TASTATUS, 2);
  std::string buf(90, '\0');
  storage::FatalError e = expect_fatal([&] { GETREC(f, 1, buf.data()); });
  EXPECT_EQ(e.code, kFileNotOpen);
}

TEST_F(DataFileTest, MakeFileThatCannotBeCreatedReturnsQuietly) {
  TASTATUS = 77;
  MAKEFILE(f, path("NO/SUCH/DIR.DAT"), 20);
  EXPECT_FALSE(OK);
  EXPECT_EQ(TASTATUS, 0);
}

TEST_F(DataFileTest, FatalConditions) {
  DATAFILE g;
  MAKEFILE(g, path("D90.DAT"), 90);
  CLOSEFILE(g);
  testing_support::write_file(path("EMPTY.DAT"), "");
  struct Case {
    const char* what;
    std::function<void()> call;
    std::uint16_t code;
    std::int32_t record;
  } cases[] = {
      {"record too large", [&] { MAKEFILE(f, path("X.DAT"), 94); }, RECTOOLARGE, 0},
      {"record too small", [&] { OPENFILE(f, path("X.DAT"), 13); }, RECTOOSMALL, 0},
      {"size mismatch", [&] { OPENFILE(f, path("D90.DAT"), 80); }, RECSIZEMISMATCH, 0},
      {"empty file", [&] { OPENFILE(f, path("EMPTY.DAT"), 80); }, kReadFailed, 0},
      {"beyond the end", [&] {
         OPENFILE(f, path("D90.DAT"), 90);
         std::string buf(90, '\0');
         GETREC(f, 1, buf.data());
       }, kReadFailed, 1},
      {"write past the end", [&] {
         OPENFILE(f, path("D90.DAT"), 90);
         PUTREC(f, 2, std::string(90, 'x').data());
       }, kWriteFailed, 2},
  };
  for (const Case& c : cases) {
    storage::FatalError e = expect_fatal(c.call);
    EXPECT_EQ(e.code, c.code) << c.what;
    EXPECT_EQ(e.record, c.record) << c.what;
  }
}

TEST_F(DataFileTest, DiskFullIsFatalWithTheRecordNumber) {
  MAKEFILE(f, path("FULL.DAT"), 20);
  std::int32_t r = 0;
  ADDREC(f, r, record_of(20, 'a').data());
  platform::fs::ScopedFault full(platform::fs::FaultOp::write, ENOSPC);
  storage::FatalError e = expect_fatal([&] { ADDREC(f, r, record_of(20, 'b').data()); });
  EXPECT_EQ(e.code, 101);
  EXPECT_EQ(e.record, 2);
  EXPECT_EQ(e.file_name, path("FULL.DAT"));
}

}  // namespace
}  // namespace storage
