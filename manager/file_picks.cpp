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

void CurrentFile::set(std::int32_t r, const database::FILEDATATYPE& f, const std::string& directory) {
  record = r;
  file = f;
  copy = f;
  desc_record = f.DESCRECNUM;
  const std::string name = database::TRIMR(f.FILENAM);
  const platform::Result<std::string> joined = platform::fs::join(directory, name);
  path_names_file = joined.ok();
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
