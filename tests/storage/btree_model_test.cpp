// Thousands of random index operations checked against a sorted model, for
// several key lengths, with and without duplicates; the file is closed,
// checked from its bytes and reopened now and then.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <set>
#include <string>
#include <utility>

#include "storage/index_file.h"
#include "storage/index_walk.h"
#include "tests/support/storage_support.h"
#include "tests/support/temp_dir.h"

namespace storage {
namespace {

using testing_support::check_index_file;
using testing_support::IndexItem;
using testing_support::TempDir;
using Pair = std::pair<std::string, std::int32_t>;

// Runs the same random operation sequence against an index file and a sorted in-memory set, and
// fails at a difference in result, key or reference. Runner predicts each outcome from Model
// before it calls the index, and changes Model only after the index has agreed. At intervals the
// index is closed, checked from its bytes against the whole model and opened again. Each parameter
// set fixes the key shape, the amount of work and the least tree height that must have been seen.
struct Config {
  int key_length;
  bool duplicates;
  int alphabet;  // distinct characters in keys: small means many equal keys
  int operations;
  int grow_to;     // insert-heavy until the index holds this many items
  int min_height;  // the tree must have reached this depth, or the test proves little
};

class Model {
 public:
  explicit Model(bool dups) : dups_(dups) {}

  // With duplicates the key and reference together identify an item; without them the key alone
  // does, whatever reference it carries.
  bool contains(const std::string& key, std::int32_t ref) const {
    return dups_ ? items_.count({key, ref}) > 0 : first_with(key) != items_.end();
  }
  void insert(const std::string& key, std::int32_t ref) { items_.insert({key, ref}); }
  void erase(const std::string& key, std::int32_t ref) { items_.erase({key, ref}); }
  std::set<Pair>::const_iterator first_with(const std::string& key) const {
    auto it = lower_bound(key);
    return it != items_.end() && it->first == key ? it : items_.end();
  }
  // INT_MIN sorts before every other reference, so this lands on the key's lowest one, or on the
  // next greater key if the key is absent.
  std::set<Pair>::const_iterator lower_bound(const std::string& key) const {
    return items_.lower_bound({key, INT_MIN});
  }
  const std::set<Pair>& items() const { return items_; }

 private:
  bool dups_;
  std::set<Pair> items_;
};

class Runner {
 public:
  Runner(const Config& c, unsigned seed) : c_(c), rng_(seed), model_(c.duplicates) {
    MAKEINDEX(ix_, path(), c.key_length, c.duplicates);
  }
  // The body runs before the members are destroyed, so the index is closed while dir_ still
  // exists.
  ~Runner() { CLOSEINDEX(ix_); }

  void run() {
    for (int op = 1; op <= c_.operations; ++op) {
      step();
      // A failed ASSERT returns only from the helper it stands in, so the loop has to ask before
      // it goes on.
      if (::testing::Test::HasFatalFailure()) return;
      if (op % 1000 == 0) reopen_and_check();
    }
    reopen_and_check();
    EXPECT_GE(max_height_, c_.min_height);
  }

 private:
  // Lengths run from 0, the empty key, to two above the key length: 0 to 7 for length 5. An
  // alphabet of 4 gives the byte E9 and the letters B, C and D.
  std::string random_key() {
    int len = std::uniform_int_distribution<int>(0, c_.key_length + 2)(rng_);  // some get cut
    std::string k;
    for (int i = 0; i < len; ++i) {
      int x = std::uniform_int_distribution<int>(0, c_.alphabet - 1)(rng_);
      k.push_back(x == 0 ? '\xE9' : static_cast<char>('A' + x));  // one byte above 127
    }
    return k;
  }
  std::string cut(std::string k) const {
    if (k.size() > static_cast<std::size_t>(c_.key_length)) k.resize(static_cast<std::size_t>(c_.key_length));
    return k;
  }
  std::int32_t random_ref() { return std::uniform_int_distribution<std::int32_t>(1, 60)(rng_); }

  void step() {
    // While growing, 65 in 100 steps add, 5 remove a random pair, 10 find, 10 walk and 10 remove
    // an existing item. Afterwards adds and random removals take 35 each.
    int what = std::uniform_int_distribution<int>(0, 99)(rng_);
    // Insert-heavy at first so that trees grow several levels deep, then balanced.
    int add_share = static_cast<int>(model_.items().size()) < c_.grow_to ? 65 : 35;
    if (what < add_share) return add();
    if (what < 70) return remove();
    if (what < 80) return find();
    if (what < 90) return search_and_walk();
    return remove_existing();
  }

  void add() {
    std::string key = random_key();
    std::string k = cut(key);
    std::int32_t ref = random_ref();
    bool expected = !model_.contains(k, ref);
    ADDKEY(ix_, ref, key);
    ASSERT_EQ(key, k);
    ASSERT_EQ(OK, expected) << "ADDKEY " << k << " " << ref;
    if (expected) model_.insert(k, ref);
  }

  // The key is taken by value because remove_existing passes one that lives inside the model, and
  // the erase below destroys that element.
  void remove_key(std::string key, std::int32_t ref) {
    std::string k = cut(key);
    auto hit = c_.duplicates ? model_.items().find({k, ref}) : model_.first_with(k);
    bool expected = hit != model_.items().end();
    // Without duplicates the key alone selects the item and the stored reference must come back:
    // asking with 9 for a key held with 5 must give 5.
    std::int32_t expected_ref = expected ? hit->second : ref;
    DELETEKEY(ix_, ref, key);
    ASSERT_EQ(OK, expected) << "DELETEKEY " << k;
    if (!expected) return;
    ASSERT_EQ(ref, expected_ref);
    model_.erase(k, expected_ref);
  }

  void remove() { remove_key(random_key(), random_ref()); }

  void remove_existing() {
    if (model_.items().empty()) return;
    auto it = model_.lower_bound(random_key());
    // A probe above the last key wraps to the first item, so a non-empty model always yields
    // something to delete.
    if (it == model_.items().end()) it = model_.items().begin();
    remove_key(it->first, it->second);
  }

  void find() {
    std::string key = random_key();
    std::string k = cut(key);
    auto hit = model_.first_with(k);
    // random_ref gives 1 to 60, so -7 can't be mistaken for a stored reference.
    std::int32_t ref = -7;
    FINDKEY(ix_, ref, key);
    ASSERT_EQ(OK, hit != model_.items().end()) << "FINDKEY " << k;
    if (OK) {
      ASSERT_EQ(ref, hit->second);
      ASSERT_EQ(key, k);
    } else if (c_.duplicates) {
      // With duplicates a miss must still hand back the next greater key, or the cut key itself
      // when nothing greater exists.
      auto next = model_.lower_bound(k);
      ASSERT_EQ(key, next == model_.items().end() ? k : next->first);
    }
  }

  void search_and_walk() {
    std::string key = random_key();
    std::string k = cut(key);
    auto it = model_.lower_bound(k);
    std::int32_t ref = -7;
    SEARCHKEY(ix_, ref, key);
    ASSERT_EQ(OK, it != model_.items().end()) << "SEARCHKEY " << k;
    if (!OK) {
      ASSERT_EQ(key, k);
      ASSERT_EQ(ref, -7);
      it = model_.items().begin();  // no position: the walk starts at the first item
      NEXTKEY(ix_, ref, key);
      ASSERT_EQ(OK, it != model_.items().end());
      if (!OK) return;
    }
    int steps = std::uniform_int_distribution<int>(0, 100)(rng_);
    for (int s = 0;; ++s) {
      ASSERT_EQ(key, it->first);
      ASSERT_EQ(ref, it->second);
      // Leaving before the advance means that steps + 1 items are compared, unless the index ends
      // first.
      if (s == steps) return;
      ++it;
      NEXTKEY(ix_, ref, key);
      ASSERT_EQ(OK, it != model_.items().end());
      if (!OK) return;
    }
  }

  void reopen_and_check() {
    // The checker reads the file itself, so the index must be closed first; it is opened again
    // below for the next steps.
    CLOSEINDEX(ix_);
    auto report = check_index_file(path(), c_.key_length, c_.duplicates);
    ASSERT_TRUE(report.errors.empty()) << ::testing::PrintToString(report.errors);
    // Height is sampled only here, so min_height is judged on the tallest tree seen at a check.
    max_height_ = std::max(max_height_, report.height);
    std::vector<IndexItem> want;
    for (const Pair& p : model_.items()) want.push_back({p.first, p.second});
    ASSERT_EQ(report.items, want);
    OPENINDEX(ix_, path(), c_.key_length, c_.duplicates);
    ASSERT_TRUE(OK);
    std::vector<std::int32_t> refs;
    for (const Pair& p : model_.items()) refs.push_back(p.second);
    ASSERT_EQ(data_refs_in_order(ix_), refs);
  }

  std::string path() const { return dir_ / "MODEL.IDX"; }

  Config c_;
  int max_height_ = 0;
  std::mt19937 rng_;
  Model model_;
  TempDir dir_;
  INDEXFILE ix_;
};

class BtreeModel : public ::testing::TestWithParam<Config> {};

TEST_P(BtreeModel, AgreesWithASortedModel) {
  for (unsigned seed : {1u, 2u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Runner(GetParam(), seed).run();
  }
}

// Short keys over few characters collide often: length 2 with 20 characters allows only 1 + 20 +
// 400 = 421 distinct keys.
INSTANTIATE_TEST_SUITE_P(
    KeyLengths, BtreeModel,
    ::testing::Values(Config{2, false, 20, 6000, 3000, 2}, Config{2, true, 6, 8000, 3000, 2},
                      Config{5, true, 4, 24000, 9000, 3}, Config{7, false, 8, 12000, 3000, 2},
                      Config{12, false, 26, 24000, 9000, 3}, Config{12, true, 3, 12000, 3000, 2}),
    [](const ::testing::TestParamInfo<Config>& i) {
      // Key length and duplicates together must stay unique across the sets, since they form the
      // test name, such as L5Dups.
      return "L" + std::to_string(i.param.key_length) + (i.param.duplicates ? "Dups" : "Unique");
    });

}  // namespace
}  // namespace storage
