// The rebuild of every index on a board too big for ten page buffers: the
// files it writes are the ones a key-by-key build gives, byte for byte,
// and it reads no page of them back while it fills them. And the rebuild
// beside a reader: each index changes in one step, from one whole tree to
// the other.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "database/index_rebuild.h"
#include "database/db_files.h"
#include "storage/index_file.h"
#include "storage/io_counters.h"
#include "storage/kit_constants.h"
#include "storage/page_cache.h"
#include "tests/support/board.h"
#include "tests/support/run_program.h"

namespace database {
namespace {

using testing_support::Board;
namespace stdfs = std::filesystem;

std::map<std::string, std::string> index_files(const std::string& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : stdfs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.ends_with(".IDX")) out[name] = testing_support::read_file(e.path().string());
  }
  return out;
}

TEST(IndexRebuild, ManyAreasComeOutAsKeyByKeyAndNoPageIsReadBack) {
  Board b;
  const std::vector<std::string> areas = {"A", "B", "C", "D", "E", "F", "G", "H"};
  for (const std::string& a : areas) b.add_area(a);
  b.add_xref_area("X");
  // Names out of order, so that pages split all over each tree; a few
  // files off line on a backup disk (it holds 21), one in seven
  // cross-referenced.
  const std::int16_t disk = b.add_backup_disk(1, 100000);
  for (int i = 0; i < 4800; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%05d.ZIP", (i * 7919) % 10007);
    const bool backed = i % 300 == 0;
    b.add_file({.name = name, .area = areas[static_cast<std::size_t>(i % 8)],
                .xrefs = i % 7 ? std::vector<std::string>{} : std::vector<std::string>{"X"}, .day = 1 + i % 28,
                .online = backed ? 'N' : 'Y', .backup_disk = backed ? disk : std::int16_t{-1}, .on_disk = false});
  }
  // The board builder added every key through its own open, add and close.
  const std::map<std::string, std::string> key_by_key = index_files(b.dir());

  const storage::IoCounters before = storage::io_counters();
  rebuild_indexes(b.dir(), b.db().files, b.db().areas, Uploads::drop, Progress::quiet);
  const storage::IoCounters after = storage::io_counters();

  const std::map<std::string, std::string> rebuilt = index_files(b.dir());
  ASSERT_EQ(rebuilt.size(), key_by_key.size());
  for (const auto& [name, bytes] : key_by_key) {
    EXPECT_TRUE(rebuilt.at(name) == bytes) << name << " differs from the key-by-key build";
  }
  // Every index was made empty, so a page read back was one written before.
  EXPECT_EQ(after.page_reads, before.page_reads);
  std::uint64_t pages = 0;
  for (const auto& [name, bytes] : rebuilt) {
    const int key_length = name == "KAVOArea.IDX" ? 2 : name.starts_with("KAVOBk") ? 7 : name == "KAVODate.IDX" ? 5 : 12;
    pages += bytes.size() / static_cast<std::size_t>(storage::index_record_length(key_length)) - 1;
  }
  EXPECT_EQ(after.page_writes - before.page_writes, pages);  // each page written once
  // The pages held for the rebuild are given back.
  EXPECT_EQ(storage::page_cache::buffer_count(), static_cast<std::size_t>(storage::PAGESTACKSIZE));
}

// Every key of the index from its position on, through the page cache, as
// the searches walk it.
std::vector<std::string> rest_of(storage::INDEXFILE& ix) {
  std::vector<std::string> keys;
  std::int32_t ref = 0;
  std::string key;
  for (storage::NEXTKEY(ix, ref, key); storage::OK; storage::NEXTKEY(ix, ref, key)) keys.push_back(key);
  return keys;
}

TEST(IndexRebuild, AReaderHalfWayThroughAnIndexReadsTheWholeOldOneAndALaterOneTheNew) {
  Board b;
  b.add_area("A");
  // Dozens of pages under the reader; the rebuild adds as many keys again
  // (records entered without them), so that every page changes.
  std::vector<std::string> old_keys, new_keys;
  for (int i = 0; i < 6000; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%05d.ZIP", (i * 7919) % 10007);
    b.add_file({.name = name, .area = "A", .on_disk = false, .keys = i % 2 == 0});
    (i % 2 == 0 ? old_keys : new_keys).push_back(name);
  }
  std::sort(old_keys.begin(), old_keys.end());
  new_keys.insert(new_keys.end(), old_keys.begin(), old_keys.end());
  std::sort(new_keys.begin(), new_keys.end());

  storage::INDEXFILE reader;
  open_index(reader, b.dir(), "KAVOFLA.IDX", IndexKind::area_files, storage::Access::read_only);
  std::int32_t ref = 0;
  std::string first;
  storage::NEXTKEY(reader, ref, first);
  ASSERT_EQ(first, old_keys.front());

  rebuild_indexes(b.dir(), b.db().files, b.db().areas, Uploads::drop, Progress::quiet);

  std::vector<std::string> rest = rest_of(reader);
  rest.insert(rest.begin(), first);
  EXPECT_TRUE(rest == old_keys) << rest.size() << " keys, not the " << old_keys.size() << " of the old index";
  storage::CLOSEINDEX(reader);
  storage::INDEXFILE later;
  open_index(later, b.dir(), "KAVOFLA.IDX", IndexKind::area_files, storage::Access::read_only);
  EXPECT_TRUE(rest_of(later) == new_keys);
  storage::CLOSEINDEX(later);
  for (const auto& e : stdfs::directory_iterator(b.dir())) {
    EXPECT_FALSE(e.path().filename().string().starts_with(".kavo-keys-")) << e.path() << " left behind";
  }
}

}  // namespace
}  // namespace database
