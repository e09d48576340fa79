#pragma once
// The file copy of the list writers (Files.Bak): refused when the
// destination's file system has less free space than the source's size.

#include <cstddef>
#include <string_view>

namespace bbslists {

inline constexpr std::size_t kManagerCopyBlock = 16384;
inline constexpr std::size_t kBatchCopyBlock = 50000;

// The destination is made anew (File::create_new: never through a link).
// True when the copy was made whole (and, with `durable`, is on the disk).
// No message is shown.
bool copy_file(std::string_view source, std::string_view destination, std::size_t block, bool durable = false);

}  // namespace bbslists
