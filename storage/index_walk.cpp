/*
 * Lists an index's data references by an in-order walk over a copy of the whole file.
 * data_refs_in_order reads the records, header included, and TreeWalk recurses from the root:
 * first the page below item 1, then each item followed by the page after it. Damage found on the
 * way ends the program through fail.
 */
#include "storage/index_walk.h"

#include "storage/coding.h"
#include "storage/fatal_report.h"
#include "storage/io_counters.h"
#include "storage/kit_constants.h"
#include "storage/result.h"

namespace storage {
namespace {

// Offsets within a packed page and item: see index_page.h.
constexpr std::size_t kItemsOnPage = 0, kBackwardPage = 1, kFirstItem = 5;
constexpr std::size_t kItemDataRef = 0, kItemPageRef = 4;

class TreeWalk {
 public:
  // most_ is a ceiling on the items of a sound tree. It counts record 0 as a page too, so it lies
  // slightly high.
  TreeWalk(INDEXFILE& f, std::vector<std::uint8_t> bytes)
      : f_(f), bytes_(std::move(bytes)), record_(static_cast<std::size_t>(f.DATAF.ITEMSIZE)),
        item_(static_cast<std::size_t>(f.KEYL + ITEMOVERHEAD)),
        most_(static_cast<std::size_t>(f.DATAF.NUMREC) * PAGESIZE) {}

  std::vector<std::int32_t> refs() {
    std::vector<std::int32_t> out;
    if (f_.RR != 0) subtree(f_.RR, 1, out);
    return out;
  }

 private:
  // The page's bytes, checked as a page read through the cache is.
  const std::uint8_t* page(std::int32_t ref) const {
    // Must come before the pointer is formed: 0 is the header record, and a reference of NUMREC or
    // more would point past the buffer.
    if (ref < 1 || ref >= f_.DATAF.NUMREC) fail(ref);
    const std::uint8_t* p = bytes_.data() + static_cast<std::size_t>(ref) * record_;
    const int items = coding::get_u8(p + kItemsOnPage);
    if (items == 0 || items > PAGESIZE) fail(ref);
    return p;
  }

  void subtree(std::int32_t ref, int depth, std::vector<std::int32_t>& out) const {
    // Stops a page that refers back to itself or to a page above it.
    if (depth > kPathLevels) fail(ref);
    const std::uint8_t* p = page(ref);
    const int items = coding::get_u8(p + kItemsOnPage);
    visit(coding::get_i32(p + kBackwardPage), depth, out);
    for (int i = 0; i < items; ++i) {
      const std::uint8_t* it = p + kFirstItem + static_cast<std::size_t>(i) * item_;
      // The depth limit alone would let pages shared by several parents multiply the output at
      // every level.
      if (out.size() == most_) fail(ref);
      out.push_back(coding::get_i32(it + kItemDataRef));
      visit(coding::get_i32(it + kItemPageRef), depth, out);
    }
  }

  void visit(std::int32_t child, int depth, std::vector<std::int32_t>& out) const {
    if (child != 0) subtree(child, depth + 1, out);
  }

  [[noreturn]] void fail(std::int32_t ref) const {
    TASTATUS = kReadFailed;
    fatal_error(f_.DATAF.NAME, ref);
  }

  INDEXFILE& f_;
  std::vector<std::uint8_t> bytes_;
  std::size_t record_, item_, most_;
};

}  // namespace

std::vector<std::int32_t> data_refs_in_order(INDEXFILE& f) {
  if (f.RR == 0) return {};
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(f.DATAF.NUMREC) * f.DATAF.ITEMSIZE);
  read_records(f.DATAF, 0, f.DATAF.NUMREC, bytes.data());
  // Record 0 was read as well but is the file header, not a page.
  io_counters().page_reads += static_cast<std::uint64_t>(f.DATAF.NUMREC - 1);
  return TreeWalk(f, std::move(bytes)).refs();
}

}  // namespace storage
