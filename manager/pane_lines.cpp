/*
 * Turns record fields into the text lines the information panes show. Each function returns a new
 * string and draws nothing, so the panes decide where a line goes and how wide its field is.
 */
#include "manager/pane_lines.h"

#include <algorithm>

#include "database/dateunit.h"
#include "database/utilpak.h"
#include "platform/fs/fs_ops.h"

namespace manager {

namespace {
constexpr char kSingleLine = '\xC4';
}

std::string pane_heading(std::string_view title) {
  std::string h = std::string(8, kSingleLine) + std::string(title);
  // The max keeps a title too long for the field whole, where a plain resize would cut it. "Area
  // Info" makes 17 characters with its lead, so 33 more lines follow.
  h.resize(std::max(h.size(), static_cast<std::size_t>(kPaneWidth)), kSingleLine);
  return h;
}

std::string date_text(std::uint16_t date_key) {
  std::uint16_t y = 0, m = 0, d = 0;
  database::UNPACKDATE(date_key, y, m, d);
  return std::to_string(m) + "/" + std::to_string(d) + "/" + std::to_string(y);
}

std::string ordinal_line(std::int32_t position, const database::FILEDATATYPE& f) {
  return "#:" + database::PADR(std::to_string(position), 10) + "Size:" + database::PADR(f.SIZE, 10) + "Date:" +
         date_text(f.DATEKEY);
}

std::string xref_line(std::string_view label, const database::FILEDATATYPE& f) {
  std::string line(label);
  // Slot 0 is the file's home area, so the references start at 1; an empty slot still adds its
  // blank.
  for (std::size_t slot = 1; slot < f.AREAKEY.size(); ++slot) line += f.AREAKEY[slot] + " ";
  return line;
}

std::string group_digits(int group) { return database::PADLZERO(std::to_string(group), 2).substr(0, 2); }

std::string backup_line(const database::FILEDATATYPE& f) {
  // Group 7 and disk 12 give "Backup Disk#:07-00012". Of the negative values only -2 has a text of
  // its own; -1 leaves the line open.
  if (f.BACKUPDISK >= 0) {
    return "Backup Disk#:" + group_digits(f.BACKUPGROUP) + "-" + database::PADLZERO(std::to_string(f.BACKUPDISK), 5);
  }
  return f.BACKUPDISK == -2 ? "Backup : N/A" : "Backup :";
}

std::string download_line(const database::FILEDATATYPE& f) { return "Dnloads: " + std::to_string(f.NUMOFDL); }

std::string uploader_line(const database::FILEDATATYPE& f) { return " Uploaded By: " + f.UPLOADEDBY; }

std::string space_available(std::string_view path) {
  platform::Result<std::int64_t> free = platform::fs::free_space(path);
  return free.ok() ? std::to_string(free.value()) : std::string("0");
}

}  // namespace manager
