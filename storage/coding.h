#pragma once
// Little-endian numbers and length-prefixed texts in byte buffers, the one
// place where the stored layouts meet C++ values. Every record and page is
// encoded and decoded field by field through these.

#include <cassert>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace storage::coding {

inline void put_u8(std::uint8_t* p, std::uint8_t v) { p[0] = v; }
inline void put_u16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void put_i16(std::uint8_t* p, std::int16_t v) { put_u16(p, static_cast<std::uint16_t>(v)); }
inline void put_u32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}
inline void put_i32(std::uint8_t* p, std::int32_t v) { put_u32(p, static_cast<std::uint32_t>(v)); }

inline std::uint8_t get_u8(const std::uint8_t* p) { return p[0]; }
inline std::uint16_t get_u16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::int16_t get_i16(const std::uint8_t* p) { return static_cast<std::int16_t>(get_u16(p)); }
inline std::uint32_t get_u32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::int32_t get_i32(const std::uint8_t* p) { return static_cast<std::int32_t>(get_u32(p)); }

// A text of capacity n occupies n + 1 bytes: a length byte and n characters.
// Storing keeps the first n characters; the unused characters are zeroed.
// REQUIRES: capacity <= 255, so that the length byte can hold every length.
inline void put_text(std::uint8_t* p, std::size_t capacity, std::string_view text) {
  assert(capacity <= 255);
  std::size_t len = std::min(text.size(), capacity);
  p[0] = static_cast<std::uint8_t>(len);
  if (len > 0) std::memcpy(p + 1, text.data(), len);
  if (capacity > len) std::memset(p + 1 + len, 0, capacity - len);
}

// A length byte beyond the capacity is read as the capacity: never past the
// field. The text goes into `out`, whose storage is reused.
// REQUIRES: capacity <= 255.
inline void get_text(const std::uint8_t* p, std::size_t capacity, std::string& out) {
  assert(capacity <= 255);
  std::size_t len = std::min<std::size_t>(p[0], capacity);
  out.assign(reinterpret_cast<const char*>(p + 1), len);
}

inline std::string get_text(const std::uint8_t* p, std::size_t capacity) {
  std::string out;
  get_text(p, capacity, out);
  return out;
}

}  // namespace storage::coding
