#pragma once
// Test support for everything built on the storage layer: catching the fatal
// report, and checking an index file's tree and free chain straight from
// its bytes (independently of the code that wrote them).

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "storage/fatal_report.h"

namespace testing_support {

struct FatalThrown {
  storage::FatalError error;
};

// Makes the fatal report throw FatalThrown while it lives.
class CatchFatal {
 public:
  CatchFatal();
  ~CatchFatal();
  CatchFatal(const CatchFatal&) = delete;
  CatchFatal& operator=(const CatchFatal&) = delete;

 private:
  storage::FatalHandler old_;
};

// Runs `body` and returns the fatal error it raised; fails the test if none.
storage::FatalError expect_fatal(const std::function<void()>& body);

struct IndexItem {
  std::string key;
  std::int32_t data_ref = 0;
  bool operator==(const IndexItem&) const = default;
};

struct TreeReport {
  std::vector<std::string> errors;  // empty when the file is sound
  std::vector<IndexItem> items;     // in key order
  int height = 0;                   // 0 for an empty tree
  int pages = 0;                    // pages reached from the root
  std::int32_t root = 0;
  std::vector<std::int32_t> free_chain;  // from FIRSTFREE on
  std::vector<int> page_sizes;           // items per page, in the order reached (depth first)
};

// Reads a closed index file and checks: the record length for the key
// length; the free chain (in range, no loop, its length NUMBERFREE);
// every page reached once and none of them free, every record a page or
// free; item counts (root 1..76, others 38..76); leaves all at one depth of
// at most 4; keys in strictly ascending order (pairs with data references
// when duplicates are allowed); no key longer than the key length.
TreeReport check_index_file(const std::string& host_path, int key_length, bool duplicates);

// The keys of a closed index file, in order.
std::vector<std::string> index_keys(const std::string& host_path, int key_length, bool duplicates);

// Reads the free chain of any closed record file.
std::vector<std::int32_t> free_chain_of(const std::string& host_path, int record_length,
                                        std::vector<std::string>* errors = nullptr);

}  // namespace testing_support
