#pragma once
// Index pages. An index of key length L (1..12) is a record file of
// R = 76 * (L + 9) + 5 bytes per record; its records 1 and up are pages:
//
//   page (TAPAGE), R bytes
//   offset  size        field        meaning
//   0       1           ITEMSONPAGE  items in use, 0..76
//   1       4           BCKWPAGEREF  longint: page of the keys below item 1, 0 in a leaf
//   5       76*(L+9)    ITEMARRAY    item slots; those beyond ITEMSONPAGE carry no meaning
//
//   item (TAITEM), L + 9 bytes
//   offset  size  field    meaning
//   0       4     DATAREF  longint: the data record the key belongs to
//   4       4     PAGEREF  longint: page of the keys between this item and the next, 0 in a leaf
//   8       1+L   KEY      string[L]: length byte and L characters
//
// In memory every item has the full key capacity of 12; a page is packed to
// its on-disk item size when written and unpacked when read. Unused slots are
// written as zeros, and so are the bytes beyond the length of every key this
// system stored; a page read from disk keeps its bytes as they were.

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "storage/kit_constants.h"

namespace storage {

struct TAITEM {
  std::int32_t DATAREF = 0;
  std::int32_t PAGEREF = 0;
  std::uint8_t KEYLEN = 0;  // the key's length byte
  std::array<std::uint8_t, MAXKEYLEN> KEY{};

  std::string_view key() const { return {reinterpret_cast<const char*>(KEY.data()), KEYLEN}; }
  // Bytes beyond the key's length are zeroed, so that written pages carry no stale bytes.
  void set_key(std::string_view k) {
    KEYLEN = static_cast<std::uint8_t>(k.size() < KEY.size() ? k.size() : KEY.size());
    KEY.fill(0);
    std::memcpy(KEY.data(), k.data(), KEYLEN);
  }
};

struct TAPAGE {
  int ITEMSONPAGE = 0;
  std::int32_t BCKWPAGEREF = 0;
  std::array<TAITEM, PAGESIZE + 1> ITEMARRAY{};  // 1-based: slot 0 is unused

  TAITEM& item(int i) { return ITEMARRAY[static_cast<std::size_t>(i)]; }
  const TAITEM& item(int i) const { return ITEMARRAY[static_cast<std::size_t>(i)]; }
  // The page below item i: BCKWPAGEREF for i = 0.
  std::int32_t child(int i) const { return i == 0 ? BCKWPAGEREF : item(i).PAGEREF; }
};

// Byte order of keys: unsigned bytes, a proper prefix first.
inline int compare_keys(std::string_view a, std::string_view b) {
  std::size_t n = a.size() < b.size() ? a.size() : b.size();
  int c = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
  if (c != 0) return c;
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// REQUIRES: out holds index_record_length(key_length) bytes.
void pack_page(const TAPAGE& page, int key_length, std::uint8_t* out);
// Returns false when the bytes cannot be a page (more than 76 items); a key
// length byte above L is read as L.
bool unpack_page(const std::uint8_t* in, int key_length, TAPAGE& page);

}  // namespace storage
