/*
 * Checks storage files from their raw bytes, without going through the storage code, and turns
 * fatal storage errors into exceptions a test can catch. check_index_file() tests the header,
 * gathers the free chain with free_chain_of(), has Walker go through the tree, and last balances
 * pages and free records against the size of the file.
 */
#include "tests/support/storage_support.h"

#include <gtest/gtest.h>

#include <set>

#include "tests/support/temp_dir.h"

namespace testing_support {
namespace {

// Throwing carries control out of the storage call to expect_fatal() or to a test's own catch.
void throw_fatal(const storage::FatalError& e) { throw FatalThrown{e}; }

// Little-endian. The casts through unsigned char keep a byte such as 0xFF from sign-extending over
// the others; the caller must make sure that at + 3 lies within the bytes.
std::int32_t le32(const std::string& b, std::size_t at) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
                                   (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8) |
                                   (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16) |
                                   (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24));
}

int le16(const std::string& b, std::size_t at) {
  return static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8);
}

// Walks the tree in key order: the leftmost child, then each item followed by the subtree to its
// right. That way add_item() need compare only neighbours to prove the whole order. `free` must be
// filled before walk() is called.
struct Walker {
  const std::string& bytes;
  int key_length;
  bool duplicates;
  std::size_t record_length;
  std::int32_t records;
  std::set<std::int32_t> free;
  std::set<std::int32_t> seen;
  TreeReport& report;
  // Depth of the first leaf met, which the other leaves must match; -1 until then.
  int leaf_depth = -1;

  void error(const std::string& e) {
    if (report.errors.size() < 20) report.errors.push_back(e);
  }

  bool less(const IndexItem& a, const IndexItem& b) const {
    if (a.key != b.key) return a.key < b.key;  // char_traits<char> compares as unsigned char
    // Without duplicates, equal keys are out of order. With them, the references must rise: ("A",
    // 3) before ("A", 7), and an exact repeat still fails.
    return duplicates && a.data_ref < b.data_ref;
  }

  void add_item(const IndexItem& it, std::int32_t page) {
    if (!report.items.empty() && !less(report.items.back(), it)) {
      error("page " + std::to_string(page) + ": key \"" + it.key + "\" out of order");
    }
    report.items.push_back(it);
  }

  void walk(std::int32_t page, int depth, bool is_root) {
    // Page 0 is the header. The range test keeps the reads below within the bytes, and `seen` ends
    // a walk that would go round a loop.
    if (page < 1 || page >= records) return error("page reference " + std::to_string(page) + " out of range");
    if (!seen.insert(page).second) return error("page " + std::to_string(page) + " reached twice");
    if (free.count(page)) error("page " + std::to_string(page) + " is on the free chain");
    if (depth > 4) return error("tree deeper than 4 levels");
    ++report.pages;
    std::size_t base = static_cast<std::size_t>(page) * record_length;
    int n = static_cast<unsigned char>(bytes[base]);
    report.page_sizes.push_back(n);
    // A page holds up to 76 items and, unless it is the root, at least half of that, 38.
    if (n > 76 || (is_root && n < 1) || (!is_root && n < 38)) {
      error("page " + std::to_string(page) + " holds " + std::to_string(n) + " items");
    }
    if (n > 76) return;
    std::int32_t back = le32(bytes, base + 1);
    bool leaf = back == 0;
    if (leaf) {
      if (leaf_depth < 0) leaf_depth = depth;
      if (leaf_depth != depth) error("leaves at depths " + std::to_string(leaf_depth) + " and " + std::to_string(depth));
    } else {
      walk(back, depth + 1, false);
    }
    for (int i = 0; i < n; ++i) {
      // A page is a count byte, a 4-byte leftmost child, then items of data reference, child,
      // length byte and key. With 12-byte keys an item takes 21 bytes, so item 2 starts at base +
      // 5 + 42 = base + 47.
      std::size_t at = base + 5 + static_cast<std::size_t>(i) * static_cast<std::size_t>(key_length + 9);
      IndexItem it;
      it.data_ref = le32(bytes, at);
      std::int32_t child = le32(bytes, at + 4);
      int len = static_cast<unsigned char>(bytes[at + 8]);
      if (len > key_length) error("page " + std::to_string(page) + ": key longer than the key length");
      it.key = bytes.substr(at + 9, static_cast<std::size_t>(std::min(len, key_length)));
      add_item(it, page);
      if (leaf != (child == 0)) error("page " + std::to_string(page) + " mixes leaf and inner items");
      if (child != 0) walk(child, depth + 1, false);
    }
    report.height = std::max(report.height, depth);
  }
};

}  // namespace

CatchFatal::CatchFatal() : old_(storage::set_fatal_handler(&throw_fatal)) {}
CatchFatal::~CatchFatal() { storage::set_fatal_handler(old_); }

// `catching` puts the old handler back on every way out. When body() returns normally the test is
// marked failed and an empty error comes back.
storage::FatalError expect_fatal(const std::function<void()>& body) {
  CatchFatal catching;
  try {
    body();
  } catch (const FatalThrown& f) {
    return f.error;
  }
  ADD_FAILURE() << "no fatal report";
  return {};
}

std::vector<std::int32_t> free_chain_of(const std::string& host_path, int record_length,
                                        std::vector<std::string>* errors) {
  std::string bytes = read_file(host_path);
  std::vector<std::int32_t> chain;
  auto fail = [&](const std::string& e) {
    if (errors) errors->push_back(e);
  };
  if (bytes.size() < 14) {
    fail("file shorter than its header");
    return chain;
  }
  const auto records = static_cast<std::int32_t>(bytes.size() / static_cast<std::size_t>(record_length));
  std::set<std::int32_t> seen;
  // The first four bytes of the header and of each free record hold the next free record, -1 at
  // the end. A header with 3, record 3 with 5 and record 5 with -1 give the chain 3, 5.
  for (std::int32_t r = le32(bytes, 0); r != -1; r = le32(bytes, static_cast<std::size_t>(r) * static_cast<std::size_t>(record_length))) {
    if (r < 1 || r >= records) {
      fail("free link " + std::to_string(r) + " out of range");
      break;
    }
    if (!seen.insert(r).second) {
      fail("free chain loops at " + std::to_string(r));
      break;
    }
    chain.push_back(r);
  }
  // Also reached after a broken chain, so one bad link can bring two errors.
  if (static_cast<std::int32_t>(chain.size()) != le32(bytes, 4)) {
    fail("NUMBERFREE " + std::to_string(le32(bytes, 4)) + " but " + std::to_string(chain.size()) + " free records");
  }
  return chain;
}

std::vector<std::string> index_keys(const std::string& host_path, int key_length, bool duplicates) {
  std::vector<std::string> out;
  for (const IndexItem& it : check_index_file(host_path, key_length, duplicates).items) out.push_back(it.key);
  return out;
}

TreeReport check_index_file(const std::string& host_path, int key_length, bool duplicates) {
  TreeReport report;
  // 76 items and the 5 bytes before them: 12-byte keys give 76 * 21 + 5 = 1601.
  const std::size_t record_length = static_cast<std::size_t>(76 * (key_length + 9) + 5);
  std::string bytes = read_file(host_path);
  if (bytes.size() < record_length || static_cast<std::size_t>(le16(bytes, 12)) != record_length) {
    report.errors.push_back("record length is not " + std::to_string(record_length));
    return report;
  }
  report.free_chain = free_chain_of(host_path, static_cast<int>(record_length), &report.errors);
  Walker w{bytes, key_length, duplicates, record_length,
           static_cast<std::int32_t>(bytes.size() / record_length), {}, {}, report};
  w.free.insert(report.free_chain.begin(), report.free_chain.end());
  report.root = le32(bytes, 8);
  if (report.root != 0) w.walk(report.root, 1, true);
  // The 1 is the header: 10 records with 3 free and 6 pages leave 0.
  std::int32_t unaccounted = w.records - 1 - static_cast<std::int32_t>(w.free.size()) - report.pages;
  if (unaccounted != 0) w.error(std::to_string(unaccounted) + " records neither pages of the tree nor free");
  return report;
}

}  // namespace testing_support
