#include "storage/index_page.h"

#include "storage/coding.h"

namespace storage {

void pack_page(const TAPAGE& page, int key_length, std::uint8_t* out) {
  const std::size_t item_size = static_cast<std::size_t>(key_length + ITEMOVERHEAD);
  std::memset(out, 0, static_cast<std::size_t>(index_record_length(key_length)));
  coding::put_u8(out, static_cast<std::uint8_t>(page.ITEMSONPAGE));
  coding::put_i32(out + 1, page.BCKWPAGEREF);
  std::uint8_t* p = out + PAGEOVERHEAD;
  for (int i = 1; i <= page.ITEMSONPAGE; ++i, p += item_size) {
    const TAITEM& it = page.item(i);
    coding::put_i32(p, it.DATAREF);
    coding::put_i32(p + 4, it.PAGEREF);
    coding::put_text(p + 8, static_cast<std::size_t>(key_length), it.key());
  }
}

bool unpack_page(const std::uint8_t* in, int key_length, TAPAGE& page) {
  const std::size_t item_size = static_cast<std::size_t>(key_length + ITEMOVERHEAD);
  int n = coding::get_u8(in);
  if (n > PAGESIZE) return false;
  page.ITEMSONPAGE = n;
  page.BCKWPAGEREF = coding::get_i32(in + 1);
  const std::uint8_t* p = in + PAGEOVERHEAD;
  for (int i = 1; i <= n; ++i, p += item_size) {
    TAITEM& it = page.item(i);
    it.DATAREF = coding::get_i32(p);
    it.PAGEREF = coding::get_i32(p + 4);
    it.KEYLEN = static_cast<std::uint8_t>(std::min<int>(p[8], key_length));
    std::memcpy(it.KEY.data(), p + 9, it.KEYLEN);
  }
  return true;
}

}  // namespace storage
