/*
 * Keeps a map from archive name to size, stamp and reason, loaded from the list file on
 * construction and written back only by an explicit save. Lookups match on all three of name, size
 * and stamp, while entries are replaced and erased by name alone. A running order number gives
 * each entry its age; because the file is written in that order, reading it from the top rebuilds
 * the ages. The changed flag links the edits to the save, which does nothing while it is clear.
 */
#include "database/damaged_archives.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "database/db_files.h"
#include "platform/fs/dos_stamp.h"
#include "platform/fs/file.h"
#include "platform/fs/path.h"
#include "platform/fs/put_in_place.h"
#include "platform/fs/run_time_error.h"
#include "platform/fs/text_file.h"

namespace database {
namespace {

namespace fs = platform::fs;

std::string two(int n) { return std::string(1, static_cast<char>('0' + n / 10 % 10)) + static_cast<char>('0' + n % 10); }

std::string stamp_text(std::uint32_t stamp) {
  const fs::StampFields f = fs::unpack_stamp(stamp);
  return std::to_string(f.year) + "-" + two(f.month) + "-" + two(f.day) + " " + two(f.hour) + ":" + two(f.minute) +
         ":" + two(f.second);
}

// "YYYY-MM-DD" and "HH:MM:SS" as a stamp; false for another form.
bool parse_stamp(const std::string& date, const std::string& time, std::uint32_t& stamp) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  char end = 0;
  // The widths are fixed by the lengths, and the final %c catches a leftover character:
  // "2024-1-005" has ten characters but converts four fields, not three, so it is refused.
  if (date.size() != 10 || time.size() != 8 ||
      std::sscanf(date.c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &end) != 3 ||
      std::sscanf(time.c_str(), "%2d:%2d:%2d%c", &hour, &minute, &second, &end) != 3) {
    return false;
  }
  stamp = fs::pack_stamp({year, month, day, hour, minute, second});
  return true;
}

bool all_digits(const std::string& s) {
  // At most 18 digits fit in 64 bits, so the later stoll cannot overflow; the empty check is
  // needed because all_of is true for an empty string.
  return !s.empty() && s.size() < 19 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

DamagedArchives::DamagedArchives(std::string_view program_dir) : path_(db_path(program_dir, kDamagedArchivesFile)) {
  read_list();
}

void DamagedArchives::read_list() {
  fs::TextReader in;
  const platform::Status s = in.open(path_);
  if (s.dos_code() == platform::dos::kFileNotFound || s.dos_code() == platform::dos::kPathNotFound) return;
  if (!s.ok()) platform::run_time_error("opening", path_, s);
  std::string line;
  // Dropped lines count towards the bound too, so loading never pushes an entry out.
  for (std::size_t n = 0; n < kMaxRemembered && in.read_line(line); ++n) {
    std::istringstream words(line);
    std::string name, size, date, time, reason;
    Entry e;
    if (!(words >> name >> size >> date >> time) || !all_digits(size) || !parse_stamp(date, time, e.stamp)) continue;
    std::getline(words >> std::ws, reason);
    e.size = std::stoll(size);
    e.reason = reason;
    add(name, std::move(e));
  }
  in.close();
  // Each add set the flag, but nothing differs yet that needs saving; malformed lines stay in the
  // file until a real change rewrites it.
  changed_ = false;
}

bool DamagedArchives::known(const ArchiveId& id) const {
  const auto at = entries_.find(id.name);
  return at != entries_.end() && at->second.size == id.size && at->second.stamp == id.stamp;
}

void DamagedArchives::remember(const ArchiveId& id, std::string_view reason) {
  // The 0 is a placeholder, as add assigns the order.
  add(id.name, {id.size, id.stamp, std::string(reason), 0});
}

void DamagedArchives::forget(const std::string& name) {
  if (entries_.erase(name) > 0) changed_ = true;
}

void DamagedArchives::add(const std::string& name, Entry e) {
  e.order = next_order_++;
  entries_[name] = std::move(e);
  // The entry just added has the highest order, so it is never the one erased; remembering a known
  // name again also makes it the youngest.
  if (entries_.size() > kMaxRemembered) {
    entries_.erase(std::min_element(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) {
      return a.second.order < b.second.order;
    }));
  }
  changed_ = true;
}

std::string DamagedArchives::text() const {
  std::vector<const std::pair<const std::string, Entry>*> in_order;
  for (const auto& entry : entries_) in_order.push_back(&entry);
  // The map iterates by name, so age order has to be restored here.
  std::sort(in_order.begin(), in_order.end(), [](const auto* a, const auto* b) { return a->second.order < b->second.order; });
  std::string out;
  for (const auto* entry : in_order) {
    const Entry& e = entry->second;
    out += entry->first + " " + std::to_string(e.size) + " " + stamp_text(e.stamp) + " " + e.reason + "\r\n";
  }
  return out;
}

void DamagedArchives::save() {
  if (!changed_) return;
  const platform::Result<std::string> host = fs::resolve(path_);
  if (!host.ok()) platform::run_time_error("writing", path_, host.status());
  const std::string bytes = text();
  const fs::Placement p{.hidden = fs::hidden_copy_path(host.value(), "new"),
                        .target = path_,
                        .size = bytes.size(),
                        .placing = fs::Placing::replace};
  const platform::Status s = fs::put_in_place(p, [&](const std::string& hidden) {
    platform::Result<fs::File> made = fs::File::create_at(hidden);
    if (!made.ok()) return false;
    fs::File f = std::move(made).value();
    return f.write_at(0, bytes.data(), bytes.size()).ok() && f.close().ok();
  });
  if (!s.ok()) platform::run_time_error("writing", path_, s);
  changed_ = false;
}

}  // namespace database
