#pragma once
// Directory search by pattern (find first / find next), reporting entries as
// DOS sees them: upper-case 8.3 names, size, attributes and the packed stamp.
// A name that is not a valid 8.3 name is not seen; entries that differ only
// in case are one entry. Results come in name order so that every run over
// the same directory does the same thing.

#include <cassert>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/base/status.h"

namespace platform::fs {

namespace attr {
inline constexpr std::uint8_t kReadOnly = 0x01;
inline constexpr std::uint8_t kHidden = 0x02;
inline constexpr std::uint8_t kSystem = 0x04;
inline constexpr std::uint8_t kVolumeId = 0x08;
inline constexpr std::uint8_t kDirectory = 0x10;
inline constexpr std::uint8_t kArchive = 0x20;
inline constexpr std::uint8_t kAnyFile = 0x3F;
}  // namespace attr

struct DirEntry {
  std::string name;        // DOS name, upper case
  std::int64_t size = 0;   // bytes; 0 for a directory
  std::uint8_t attributes = 0;
  std::uint32_t stamp = 0;  // packed DOS date and time, kInvalidStamp if unrepresentable
  std::string host_path;    // where the entry really is
  bool link = false;        // a symbolic link (the rest describes what it points to)
};

class DirSearch {
 public:
  // Searches the directory part of `pattern_text` for names matching its last
  // component (DOS wildcards allowed). Ordinary files are always reported;
  // hidden files and directories only when `attribute_mask` asks for them.
  // Hidden files are those whose host name starts with "."; the host has no
  // system files. Fails with kNoMoreFiles when nothing matches.
  Status find_first(std::string_view pattern_text, std::uint8_t attribute_mask);
  // find_first, remembering too how many host names spell each ASCII name
  // in any case, so that known_entry can answer for names of the directory.
  Status find_first_indexed(std::string_view pattern_text, std::uint8_t attribute_mask);
  // The next match; kNoMoreFiles after the last one.
  Status find_next();
  // REQUIRES: the last find_first/find_next succeeded.
  const DirEntry& entry() const {
    assert(pos_ < entries_.size());
    return entries_[pos_];
  }
  // After find_first_indexed with a wildcard pattern: the entry that
  // find_file(directory + name, same mask) would give, when the listing
  // alone can tell (an ASCII name that one host name, of any kind, spells
  // in some case, and that the listing holds); nullptr when the disk must
  // be asked.
  const DirEntry* known_entry(std::string_view name) const;

 private:
  Status find(std::string_view pattern_text, std::uint8_t attribute_mask, bool indexed);

  std::vector<DirEntry> entries_;
  std::size_t pos_ = 0;
  bool indexed_ = false;
  std::unordered_map<std::string, int> spellings_;  // upper-case ASCII host name -> host names
};

// Fills `out` with the entry a directory search for the exact name (no
// wildcards) would find, ordinary files and the kinds in `attribute_mask`.
Status find_file(std::string_view path_text, std::uint8_t attribute_mask, DirEntry& out);

}  // namespace platform::fs
