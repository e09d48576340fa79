// The repair of description records after an interrupted addition or removal.

#include "database/description_repair.h"

#include <gtest/gtest.h>

#include "database/record_io.h"
#include "database/records.h"
#include "storage/data_file.h"
#include "tests/support/board.h"
#include "tests/support/db_checker.h"
#include "tests/support/storage_support.h"

namespace database {
namespace {

using testing_support::Board;
using Lines = std::vector<std::string>;

TEST(DescriptionRepair, LeftOversOfInterruptedWorkAreMadeSound) {
  Board b;
  b.add_area("A");
  std::int32_t kept = b.add_file({.name = "KEPT.ZIP", .area = "A", .description = {"one", "two"}, .on_disk = false});
  std::int32_t cut = b.add_file({.name = "CUT.ZIP", .area = "A", .description = {"first", "second"}, .on_disk = false});
  std::int32_t lost = b.add_file({.name = "LOST.ZIP", .area = "A", .description = {"gone"}, .on_disk = false});
  FILEDATATYPE f;
  DESCDATATYPE d;
  // A line appended for a file whose record was never written.
  std::int32_t stray = add_record(b.db().descs, DESCDATATYPE{"", -1, 0});
  // A file record taken from the chain but never written: zeros, off the chain.
  std::int32_t taken = add_record(b.db().files, FILEDATATYPE{});
  std::vector<std::uint8_t> zeros(FILEDATATYPE::kRecordLength, 0);
  storage::PUTREC(b.db().files, taken, zeros.data());
  // KEPT.ZIP: an addition stopped before its first line named its file.
  get_record(b.db().files, kept, f);
  get_record(b.db().descs, f.DESCRECNUM, d);
  d.FILEINFORECNUM = 0;
  put_record(b.db().descs, f.DESCRECNUM, d);
  // CUT.ZIP: a removal stopped after its second line was freed.
  get_record(b.db().files, cut, f);
  get_record(b.db().descs, f.DESCRECNUM, d);
  storage::DELETEREC(b.db().descs, d.NEXTDESCRECNUM);
  // LOST.ZIP: a removal stopped after its file record was freed.
  storage::DELETEREC(b.db().files, lost);

  repair_descriptions(b.db());
  b.close();
  // The keys are KeyBuild's to mend; what the repair leaves is sound otherwise.
  for (const std::string& line : testing_support::check_database(b.dir())) {
    EXPECT_NE(line.find(".IDX"), std::string::npos) << line;
  }
  std::vector<std::int32_t> free_descs = testing_support::free_chain_of(b.path("KAVODesc.DAT"), 59);
  EXPECT_NE(std::find(free_descs.begin(), free_descs.end(), stray), free_descs.end());
  std::vector<std::int32_t> free_files = testing_support::free_chain_of(b.path("KAVOFile.DAT"), 90);
  EXPECT_EQ(free_files, (std::vector<std::int32_t>{taken, lost}));
  b.reopen();
  get_record(b.db().files, cut, f);
  get_record(b.db().descs, f.DESCRECNUM, d);
  EXPECT_EQ(d.DESCR, "first");
  EXPECT_EQ(d.NEXTDESCRECNUM, -1);
}

}  // namespace
}  // namespace database
