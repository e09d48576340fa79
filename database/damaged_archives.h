#pragma once
// The archives found damaged, or past a bound of what reading them may
// cost, remembered from one run to the next in KAVODAMG.LST in the program
// directory: an upload that costs its reader the whole bound costs it once,
// and a later run does not open it again unless it changed. An archive is
// known by its name, size and date; a file of that name whose size or date
// differs is another archive, and is read again.
//
// KAVODAMG.LST is a text file of at most kMaxRemembered lines, the oldest
// first, each
//
//   NAME SIZE YYYY-MM-DD HH:MM:SS REASON
//
// (the DOS name, the size in bytes, the file's DOS date and time, why it
// was passed over). A line of another form is dropped, and lines past the
// bound are not read. The list is replaced whole (a hidden copy made,
// committed, renamed over it), so a kill leaves the old list or the new
// one; a list lost costs no more than reading its archives once more.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace database {

inline constexpr std::string_view kDamagedArchivesFile = "KAVODAMG.LST";

struct ArchiveId {
  std::string name;        // FILENAM
  std::int64_t size = 0;   // bytes
  std::uint32_t stamp = 0;  // packed DOS date and time
};

class DamagedArchives {
 public:
  static constexpr std::size_t kMaxRemembered = 1000;

  // Reads the list of the program directory; none there is an empty list.
  // A list that exists but cannot be read is the run-time error report.
  explicit DamagedArchives(std::string_view program_dir);

  // True when this very file (name, size and date) was found damaged.
  bool known(const ArchiveId& id) const;
  // Remembers the file, in place of what was remembered of its name; the
  // oldest entry goes when the list is full.
  void remember(const ArchiveId& id, std::string_view reason);
  // Forgets the name (its file changed and reads now).
  void forget(const std::string& name);
  // Writes the list when it changed. A failure is the run-time error
  // report.
  void save();

 private:
  struct Entry {
    std::int64_t size = 0;
    std::uint32_t stamp = 0;
    std::string reason;
    std::uint64_t order = 0;  // when it was remembered: the smallest goes first
  };
  void read_list();
  void add(const std::string& name, Entry e);
  std::string text() const;

  std::string path_;
  std::map<std::string, Entry> entries_;
  std::uint64_t next_order_ = 0;
  bool changed_ = false;
};

}  // namespace database
