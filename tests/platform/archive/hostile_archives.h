#pragma once
// Uploads a hostile caller could make, each the smallest that shows what it
// costs a reader without bounds, made in the test from the Debian tools
// (tar, bzip2, xz, gzip, arj) and a few bytes put together here:
//
//   - a tar.bz2 whose first member is gigabytes of zeros: the tar header
//     and ten MB of zeros in one bzip2 stream, then the same ten MB of zeros
//     in one stream over and over (a stream of 49 bytes each);
//   - a 7z whose header lists millions of empty files: 1.4 KB on disk,
//     nearly 200 MB in a reader's table at two million;
//   - an xar whose table of contents (zlib-compressed XML) lists as many;
//   - files that start with the magic of a compression libarchive leaves
//     to an outside program;
//   - an ARJ whose member fails its CRC check;
//   - a zip of more members than any board's archive holds (stored, empty
//     but the last), put together here;
//   - an LHA whose header understates its member's size.

#include <array>
#include <stdexcept>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "tests/support/temp_dir.h"

namespace testing_support::hostile {

inline void shell(const std::string& command) {
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

inline std::uint32_t crc32(const std::string& bytes) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

inline std::string little_endian(std::uint64_t v, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return s;
}

inline std::string big_endian(std::uint64_t v, int bytes) {
  std::string s;
  for (int i = bytes - 1; i >= 0; --i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return s;
}

// The tar.bz2: a member ZEROS.BIN declared 4 GB, then `streams` streams of
// ten MB of zeros each (the first one begun by the tar header), the same
// stream doubled up to as many as wanted and cut at a whole number of them.
inline void bzip2_bomb(const std::string& path, int streams) {
  const std::string work = path + ".work";
  std::filesystem::create_directories(work);
  shell("cd '" + work + "' && truncate -s 4G ZEROS.BIN && { tar cf - ZEROS.BIN 2>/dev/null | head -c 512 > head; } "
        "&& rm ZEROS.BIN && { cat head; head -c 10000000 /dev/zero; } | bzip2 -9 > '" + path + "' "
        "&& head -c 10000000 /dev/zero | bzip2 -9 > more && n=1 && while [ $n -lt " + std::to_string(streams) +
        " ]; do cat more more > twice && mv twice more && n=$((n * 2)); done "
        "&& head -c $(( $(stat -c %s more) / n * (" + std::to_string(streams) + " - 1) )) more >> '" + path + "'");
  std::filesystem::remove_all(work);
}

// 7z's numbers in their longest form: 0xFF and eight bytes.
inline std::string number_7z(std::uint64_t v) { return "\xFF" + little_endian(v, 8); }

// The 7z: a header listing `files` empty entries named "a", compressed with
// LZMA (by xz) as an encoded header, as 7-Zip writes them.
inline void big_table_7z(const std::string& path, std::uint64_t files) {
  std::string header = "\x01\x05" + number_7z(files);
  const std::string empty_streams((files + 7) / 8, '\xFF');
  header += "\x0E" + number_7z(empty_streams.size()) + empty_streams;
  std::string names(1, '\0');  // not external
  for (std::uint64_t i = 0; i < files; ++i) names.append("a\0\0\0", 4);
  header += "\x11" + number_7z(names.size()) + names;
  header.append("\0\0", 2);  // the end of the files' properties, of the header
  const std::string work = path + ".work";
  std::filesystem::create_directories(work);
  write_file(work + "/header", header);
  shell("xz --format=lzma -6 -c '" + work + "/header' > '" + work + "/header.lzma'");
  const std::string lzma = read_file(work + "/header.lzma");
  std::filesystem::remove_all(work);
  const std::string props = lzma.substr(0, 5), packed = lzma.substr(13);  // .lzma: props, size, stream
  std::string encoded = "\x17";                                          // kEncodedHeader
  encoded += "\x06" + number_7z(0) + number_7z(1) + "\x09" + number_7z(packed.size()) + std::string(1, '\0');
  encoded += "\x07\x0B" + number_7z(1) + std::string(1, '\0');  // one folder, not external
  encoded += number_7z(1) + "\x23\x03\x01\x01" + number_7z(5) + props;  // one coder: LZMA with its props
  encoded += "\x0C" + number_7z(header.size()) + std::string(2, '\0');
  const std::string tail = little_endian(packed.size(), 8) + little_endian(encoded.size(), 8) +
                           little_endian(crc32(encoded), 4);
  write_file(path, std::string("7z\xBC\xAF\x27\x1C\x00\x04", 8) + little_endian(crc32(tail), 4) + tail + packed + encoded);
}

// Adler-32, as zlib ends a stream with it.
inline std::uint32_t adler32(const std::string& bytes) {
  std::uint32_t a = 1, b = 0;
  for (unsigned char c : bytes) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

// The xar: a table of contents listing `files` files, compressed by gzip
// and wrapped as the zlib stream xar wants (gzip's deflate data between
// zlib's two-byte head and Adler-32 end).
inline void big_table_xar(const std::string& path, std::uint64_t files) {
  std::string toc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xar><toc>";
  for (std::uint64_t i = 0; i < files; ++i) toc += "<file><name>a</name><type>file</type></file>";
  toc += "</toc></xar>\n";
  const std::string work = path + ".work";
  std::filesystem::create_directories(work);
  write_file(work + "/toc", toc);
  shell("gzip -n -9 -c '" + work + "/toc' > '" + work + "/toc.gz'");
  const std::string gz = read_file(work + "/toc.gz");
  std::filesystem::remove_all(work);
  const std::string zlib = "\x78\xDA" + gz.substr(10, gz.size() - 18) + big_endian(adler32(toc), 4);
  // magic, header size, version, compressed and plain length, no checksum
  write_file(path, "xar!" + big_endian(28, 2) + big_endian(1, 2) + big_endian(zlib.size(), 8) +
                       big_endian(toc.size(), 8) + big_endian(0, 4) + zlib);
}

// The magic numbers of compressions libarchive has no code of its own for,
// and the program it would run for each.
struct OutsideFilter {
  const char* program;
  std::string magic;
};
inline const std::array<OutsideFilter, 3> kOutsideFilters = {{
    {"lzop", std::string("\x89LZO\x00\r\n\x1A\n", 9)},
    {"lrzip", std::string("LRZI\x00\x06", 6)},
    {"grzip", std::string("GRZipII\x00\x02\x04:)", 12)},
}};

// The bytes of the archive at `path` that `pack` (a packer's command line
// that takes the archive, then the member) makes of FILE_ID.DIZ holding
// `text`.
inline std::string packed_diz(const std::string& path, const std::string& pack, const std::string& text) {
  const std::string work = path + ".work";
  std::filesystem::create_directories(work);
  write_file(work + "/FILE_ID.DIZ", text);
  std::filesystem::remove(path);
  shell("cd '" + work + "' && " + pack + " '" + path + "' FILE_ID.DIZ >/dev/null");
  std::filesystem::remove_all(work);
  return read_file(path);
}

// An ARJ holding `text` as FILE_ID.DIZ (stored), the member's bytes then
// changed so that its CRC fails.
inline void crc_damaged_arj(const std::string& path, const std::string& text) {
  std::string bytes = packed_diz(path, "arj a -m0 -y", text);
  const std::size_t at = bytes.find(text);
  if (at == std::string::npos) throw std::runtime_error("the member is not stored");
  bytes.replace(at, 7, "Garbled");
  write_file(path, bytes);
}

// A stored zip of `members` members: empty files F00001.DAT, ... and last
// `last_name` holding `last_text`.
inline void many_members_zip(const std::string& path, int members, const std::string& last_name,
                             const std::string& last_text) {
  std::string local, central;
  for (int i = 1; i <= members; ++i) {
    std::string name = std::to_string(i);
    name = i == members ? last_name : "F" + std::string(5 - name.size(), '0') + name + ".DAT";
    const std::string text = i == members ? last_text : "";
    // version 1.0, no flags, stored, 00:00 on 1980-01-01; CRC and both sizes
    const std::string common = little_endian(10, 2) + little_endian(0, 6) + little_endian(0x21, 2) +
                               little_endian(crc32(text), 4) + little_endian(text.size(), 4) +
                               little_endian(text.size(), 4) + little_endian(name.size(), 2) + little_endian(0, 2);
    // no comment, disk 0, no attributes; where the local header is
    central += "PK\x01\x02" + little_endian(20, 2) + common + little_endian(0, 6) + little_endian(0, 4) +
               little_endian(local.size(), 4) + name;
    local += "PK\x03\x04" + common + name + text;
  }
  const std::string end = "PK\x05\x06" + little_endian(0, 4) + little_endian(members, 2) + little_endian(members, 2) +
                          little_endian(central.size(), 4) + little_endian(local.size(), 4) + little_endian(0, 2);
  write_file(path, local + central + end);
}

// The CRC-16 of LHA headers (polynomial 0xA001, reflected, from 0).
inline std::uint16_t crc16(std::string_view bytes) {
  std::uint16_t c = 0;
  for (unsigned char b : bytes) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = c & 1 ? static_cast<std::uint16_t>((c >> 1) ^ 0xA001) : static_cast<std::uint16_t>(c >> 1);
  }
  return c;
}

// An LHA of FILE_ID.DIZ holding `text` whose header then says the member
// unpacks to `declared` bytes (its header CRC made again to match). The
// header is level 2, as jlha writes it: its size at 0, the original size
// at 11, the level at 20, then extended headers from 24 (each its size
// first), the common one (type 0) holding the header's CRC.
inline void understated_lha(const std::string& path, const std::string& text, std::uint32_t declared) {
  std::string bytes = packed_diz(path, "jlha a", text);
  if (bytes.size() < 26 || bytes[20] != 2) throw std::runtime_error("not a level 2 header");
  const auto le16 = [&bytes](std::size_t at) {
    return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
  };
  const std::size_t header = le16(0);
  if (bytes.size() < header) throw std::runtime_error("a header longer than the archive");
  bytes.replace(11, 4, little_endian(declared, 4));
  std::size_t crc_at = 0;
  for (std::size_t at = 24; at + 3 < header;) {
    const std::size_t next = le16(at);
    if (next == 0) break;
    if (bytes[at + 2] == 0) crc_at = at + 3;
    at += next;
  }
  if (crc_at == 0) throw std::runtime_error("no common header");
  bytes.replace(crc_at, 2, little_endian(0, 2));
  bytes.replace(crc_at, 2, little_endian(crc16(std::string_view(bytes).substr(0, header)), 2));
  write_file(path, bytes);
}

}  // namespace testing_support::hostile
