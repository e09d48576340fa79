// Walks of description chains that a damaged file makes endless.

#include "database/description_chain.h"

#include <gtest/gtest.h>

#include "database/record_io.h"
#include "database/records.h"
#include "storage/data_file.h"
#include "tests/support/board.h"

namespace database {
namespace {

using testing_support::Board;

// A chain whose last line links back to the line `back` steps before it
// (1: to itself): every walk ends within FILELEN steps, its start first.
TEST(DescriptionChain, AChainThatLinksBackIsWalkedAtMostFileLenSteps) {
  for (int back : {1, 2, 3}) {
    SCOPED_TRACE(back);
    Board b;
    b.add_area("A");
    b.add_file({.name = "OTHER.ZIP", .area = "A", .description = {"x", "y", "z"}});
    const std::int32_t r = b.add_file({.name = "LOOP.ZIP", .area = "A", .description = {"one", "two", "three"}});
    FILEDATATYPE f;
    get_record(b.db().files, r, f);
    std::vector<std::int32_t> chain = description_chain(b.db().descs, f.DESCRECNUM);
    ASSERT_EQ(chain.size(), 3u);
    DESCDATATYPE last;
    get_record(b.db().descs, chain[2], last);
    last.NEXTDESCRECNUM = chain[static_cast<std::size_t>(3 - back)];
    put_record(b.db().descs, chain[2], last);
    const auto file_len = static_cast<std::size_t>(storage::FILELEN(b.db().descs));

    chain = description_chain(b.db().descs, f.DESCRECNUM);
    EXPECT_LE(chain.size(), file_len);
    EXPECT_GE(chain.size(), 3u);
    EXPECT_EQ(chain[0], f.DESCRECNUM);
    const std::vector<std::string> texts = description_texts(b.db().descs, f.DESCRECNUM);
    EXPECT_LE(texts.size(), file_len);
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[0], "one");
    EXPECT_EQ(description_texts(b.db().descs, f.DESCRECNUM, 2), (std::vector<std::string>{"one", "two"}));
  }
}

}  // namespace
}  // namespace database
