#pragma once
// A TIC: the control file a file echo's file travels with. Text of one
// "Keyword value" line each: the keyword runs to the first blank or tab and
// its case is ignored; the value is the rest, its leading and trailing
// blanks and tabs cut. Lines end in CR LF, LF or a lone CR.
//
// The file comes from outside, so reading it is bounded and never fails on
// junk: a byte order mark at the start is dropped, NULs and other control
// characters but the tab are dropped, a line is cut at kMaxTicLine
// characters. A file over kMaxTicBytes or kMaxTicLines, or one that names a
// single-valued keyword twice with two values, is malformed. Keywords this
// system does not use are kept in their order, never refused.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fileecho {

inline constexpr std::size_t kMaxTicBytes = 64 * 1024;
inline constexpr std::size_t kMaxTicLines = 2000;
inline constexpr std::size_t kMaxTicLine = 256;

struct Tic {
  std::string area;      // Area: the echo's tag
  std::string file;      // File: the 8.3 name of the file it carries
  std::string lfile;     // Lfile or Fullname: a long name, shown only, never a path
  std::string desc;      // Desc: one line
  std::string size;      // Size: decimal bytes, as written
  std::string crc;       // Crc: CRC-32 in hex, any case
  std::string date;      // Date
  std::string origin;    // Origin
  std::string from;      // From: the link's address
  std::string to;        // To: the system it is meant for (a name and/or an address)
  std::string pw;        // Pw: the link's password
  std::string magic;     // Magic
  std::string created;   // Created
  std::vector<std::string> replaces;  // Replaces: names or 8.3 masks, in order
  std::vector<std::string> ldesc;     // Ldesc: long-description lines, in order
  std::vector<std::string> path;      // Path lines
  std::vector<std::string> seenby;    // Seenby lines
  std::vector<std::pair<std::string, std::string>> other;  // unknown keywords and their values, in order
  std::string malformed;  // why the file is malformed; empty for a sound one
};

Tic parse_tic(std::string_view bytes);

}  // namespace fileecho
