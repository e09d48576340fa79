#pragma once
// B-tree index files of short text keys, each key pointing at a record
// number of a record file. Layout of the pages: index_page.h; of the file
// header (INT1 holds the root page): data_file.h.
//
// Keys compare as byte strings (unsigned bytes, a proper prefix first). With
// duplicates allowed, equal keys are ordered by DATAREF and an item is a
// (key, DATAREF) pair; without, the key alone names an item. Every key given
// to an operation is first cut to the index's key length, in the caller's
// variable. Results are in OK (and TASTATUS for the opens); I/O failures
// end the program through the fatal report.
//
// Invariants of a tree, kept by every operation:
//   1. Within a page the items ascend: by key, and by DATAREF among equal
//      keys when duplicates are allowed.
//   2. Every page but the root holds ORDER (38) to PAGESIZE (76) items; the
//      root holds 1 to 76. An empty tree has no root (INT1 is 0), so no page
//      is ever written with no items.
//   3. All leaves lie at one depth; a leaf's page references are 0, an inner
//      page's are pages of the same file.
//   4. The keys of the subtree left of an item are below it, those right of
//      it above it (BCKWPAGEREF holds those below item 1).
//   5. Every page is reached from the root exactly once; pages not reached
//      are on the free chain.
// What is checked when a page is read from disk, and what a violation
// becomes: a page reference outside the file, an item count above 76 or of
// 0, or a descent deeper than kPathLevels ends the program through the
// fatal report (kReadFailed, 100) naming the index and the page. A key
// length byte above L is read as L. Order and fill (1, 2, 4) are not
// checked on reading; a tree broken that way gives wrong answers but never
// reads or writes outside its pages, and KeyBuild rebuilds it.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "storage/data_file.h"
#include "storage/kit_constants.h"
#include "storage/result.h"

namespace storage {

// The search path holds more levels than a tree of MAXHEIGHT needs, so that
// a tree grown past 4,626,880 keys into a fifth level still works.
inline constexpr int kPathLevels = 2 * MAXHEIGHT;

struct PATHENTRY {
  std::int32_t PAGEREF = 0;
  std::int32_t ITEMARRINDEX = 0;
};

struct INDEXFILE {
  DATAFILE DATAF;
  bool ALLOWDUPLKEYS = false;
  int KEYL = 0;
  std::int32_t RR = 0;  // root page, 0 for an empty tree
  int PP = 0;           // depth of the current position, 0 for none
  std::array<PATHENTRY, kPathLevels + 1> PATH{};  // levels 1..PP, root first

  INDEXFILE() = default;
  // The page cache refers to the handle: it stays where it was opened.
  INDEXFILE(const INDEXFILE&) = delete;
  INDEXFILE& operator=(const INDEXFILE&) = delete;
  // A handle that dies open (a test after a fatal report) gives its cached
  // pages up unwritten, as a program ending on an error would.
  ~INDEXFILE();
};

// Creates the index (an existing file is emptied); no position.
// Fatal: L above 12 (1002), or the file cannot be created.
void MAKEINDEX(INDEXFILE& f, std::string_view name, int key_length, bool duplicates);
// OK false with the I/O result in TASTATUS when the file cannot be opened.
// Fatal: L above 12 (1002), a record length other than 76 * L + 689 (1004),
// an empty file (100).
void OPENINDEX(INDEXFILE& f, std::string_view name, int key_length, bool duplicates,
               Access access = Access::read_write);
// Writes this index's modified cached pages and the root, then closes.
void CLOSEINDEX(INDEXFILE& f);

// Inserts (key, data_ref); OK false when the item exists already.
void ADDKEY(INDEXFILE& f, std::int32_t data_ref, std::string& key);
// Removes the item; without duplicates the key's data reference is returned
// in data_ref. OK false when there is no such item.
void DELETEKEY(INDEXFILE& f, std::int32_t& data_ref, std::string& key);
// Exact search; with duplicates the item with the smallest data reference.
// On a miss with duplicates the key may hold the next greater key.
void FINDKEY(INDEXFILE& f, std::int32_t& data_ref, std::string& key);
// The first item with a key equal to or greater than the key; OK false (and
// no position) when every key is smaller.
void SEARCHKEY(INDEXFILE& f, std::int32_t& data_ref, std::string& key);
// The item after the position, or the first without one. OK false after the
// last item (the position is cleared) and on an empty index.
void NEXTKEY(INDEXFILE& f, std::int32_t& data_ref, std::string& key);
void CLEARKEY(INDEXFILE& f);

namespace detail {
// Whether an index open for writing that readers open (not `aside`) has a
// root on disk other than its own; writing those roots.
bool roots_pending();
void write_roots();
}  // namespace detail

}  // namespace storage
