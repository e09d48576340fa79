/*
 * Converts an index page between the in-memory TAPAGE and the packed record on disk. pack_page and
 * unpack_page handle the count and the backward page themselves, then pass the items to the
 * template instance whose L equals the key length given at run time.
 */
#include "storage/index_page.h"

#include <utility>

#include "storage/coding.h"

namespace storage {

namespace {

// The key length is a compile-time constant in the loops below, so that
// every copy has a fixed size: packing and unpacking run on every page
// that passes between the cache and the disk.
template <int L>
void pack_items(const TAPAGE& page, std::uint8_t* p) {
  for (int i = 1; i <= page.ITEMSONPAGE; ++i, p += L + ITEMOVERHEAD) {
    const TAITEM& it = page.item(i);
    coding::put_i32(p, it.DATAREF);
    coding::put_i32(p + 4, it.PAGEREF);
    p[8] = it.KEYLEN;
    std::memcpy(p + 9, it.KEY.data(), L);
  }
}

template <int L>
void unpack_items(const std::uint8_t* p, TAPAGE& page) {
  for (int i = 1; i <= page.ITEMSONPAGE; ++i, p += L + ITEMOVERHEAD) {
    TAITEM& it = page.item(i);
    it.DATAREF = coding::get_i32(p);
    it.PAGEREF = coding::get_i32(p + 4);
    // Keeps key() within the L bytes copied below: with L = 8, a length byte of 200 becomes 8.
    it.KEYLEN = p[8] < L ? p[8] : static_cast<std::uint8_t>(L);
    std::memcpy(it.KEY.data(), p + 9, L);
  }
}

// Ls runs from 0 to 11, so key length 5 is met at Ls = 4. A length outside 1 to 12 matches no
// instance, and no item is packed.
template <int... Ls>
void pack_for(int key_length, const TAPAGE& page, std::uint8_t* p, std::integer_sequence<int, Ls...>) {
  ((key_length == Ls + 1 ? pack_items<Ls + 1>(page, p) : void()), ...);
}

template <int... Ls>
void unpack_for(int key_length, const std::uint8_t* p, TAPAGE& page, std::integer_sequence<int, Ls...>) {
  ((key_length == Ls + 1 ? unpack_items<Ls + 1>(p, page) : void()), ...);
}

}  // namespace

void pack_page(const TAPAGE& page, int key_length, std::uint8_t* out) {
  std::memset(out, 0, static_cast<std::size_t>(index_record_length(key_length)));
  coding::put_u8(out, static_cast<std::uint8_t>(page.ITEMSONPAGE));
  coding::put_i32(out + 1, page.BCKWPAGEREF);
  pack_for(key_length, page, out + PAGEOVERHEAD, std::make_integer_sequence<int, MAXKEYLEN>());
}

bool unpack_page(const std::uint8_t* in, int key_length, TAPAGE& page) {
  int n = coding::get_u8(in);
  // The count byte can reach 255, and the item loop would then write past the 77 slots of
  // ITEMARRAY. A count of 0 passes; callers check for it.
  if (n > PAGESIZE) return false;
  page.ITEMSONPAGE = n;
  page.BCKWPAGEREF = coding::get_i32(in + 1);
  unpack_for(key_length, in + PAGEOVERHEAD, page, std::make_integer_sequence<int, MAXKEYLEN>());
  return true;
}

}  // namespace storage
