#pragma once
// The first bytes of an open file, seen in memory without copying them: a
// read-only mapping of the file's pages, or, where the file system cannot
// map them, the same bytes read into memory. A reader that goes through
// most of a big file many times over (the list writers) saves the copy and
// the memory of reading it whole. Changes to the file by this process show
// through a mapping; the owner must not shorten the file while it holds one.

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace platform::fs {

// How a mapping's pages come in: each as it is first touched, or all at
// once when the map is made, for a map that several threads read through
// (their first touches of neighbouring pages would queue on one lock).
enum class MapPages { as_touched, at_once };

class ReadMap {
 public:
  ReadMap() = default;
  ~ReadMap();
  ReadMap(ReadMap&& other) noexcept
      : mapped_(std::exchange(other.mapped_, nullptr)), size_(std::exchange(other.size_, 0)),
        copy_(std::move(other.copy_)) {}
  ReadMap& operator=(ReadMap&& other) noexcept;
  ReadMap(const ReadMap&) = delete;
  ReadMap& operator=(const ReadMap&) = delete;

  std::span<const std::uint8_t> bytes() const {
    return mapped_ != nullptr ? std::span<const std::uint8_t>(mapped_, size_) : std::span<const std::uint8_t>(copy_);
  }

 private:
  friend class File;
  void release();
  const std::uint8_t* mapped_ = nullptr;
  std::size_t size_ = 0;
  std::vector<std::uint8_t> copy_;  // used when the pages could not be mapped
};

}  // namespace platform::fs
