#include "manager/file_picks.h"

#include <algorithm>

#include "database/utilpak.h"
#include "platform/fs/path.h"

namespace manager {

void FilePicks::assign(std::vector<bbslists::UploadEntry> fresh) {
  entries = std::move(fresh);
  reloaded();
}

void FilePicks::reloaded() {
  for (bbslists::UploadEntry& e : entries) e.mark = ' ';
  tagged = 0;
  cursor.reset(static_cast<std::int32_t>(entries.size()));
}

void FilePicks::toggle_tag() {
  if (cursor.empty()) return;
  bbslists::UploadEntry& e = entries[static_cast<std::size_t>(cursor.index)];
  e.mark = e.mark == kTag ? ' ' : kTag;
  tagged += e.mark == kTag ? 1 : -1;
}

namespace {

// A name DOS could have stored: a base of 1 to 8 characters and an
// extension of up to 3, of printable characters that are no separator or
// wildcard. Anything else in a record is damage, and no file is opened by it.
bool stored_dos_name(const std::string& name) {
  const std::size_t dot = name.find('.');
  const std::size_t base = dot == std::string::npos ? name.size() : dot;
  const std::size_t ext = dot == std::string::npos ? 0 : name.size() - dot - 1;
  if (base < 1 || base > 8 || ext > 3) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (i == dot) continue;
    if (c <= ' ' || std::string_view("\"*+,./:;<=>?[\\]|").find(static_cast<char>(c)) != std::string_view::npos) {
      return false;
    }
  }
  return true;
}

}  // namespace

void CurrentFile::set(std::int32_t r, const database::FILEDATATYPE& f, const std::string& directory) {
  record = r;
  file = f;
  copy = f;
  desc_record = f.DESCRECNUM;
  const std::string name = database::TRIMR(f.FILENAM);
  const platform::Result<std::string> joined = platform::fs::join(directory, name);
  path_names_file = joined.ok() && stored_dos_name(name);
  path = (joined.ok() ? joined.value() : directory + "\\" + name).substr(0, 79);
}

void DROPENTRY(FilePicks& list, CurrentFile& current) {
  current.clear_path();
  PickCursor& c = list.cursor;
  if (c.empty()) return;
  const auto at = list.entries.begin() + c.index;
  if (at->mark == kTag) --list.tagged;
  const bool was_last = c.index == c.last;
  list.entries.erase(at);
  if (was_last) {
    c.index = 0;
    c.row = 0;
  }
  --c.last;
  if (c.last >= 0) c.page_size = std::min<std::int32_t>(kPageRows, c.last + 1);
}

}  // namespace manager
