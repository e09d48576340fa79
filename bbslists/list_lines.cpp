/*
 * Cuts single text lines into fields by fixed columns and tests the names found in them. The line
 * readers take their column fields through one helper, so a line that ends early gives empty
 * fields and no failure. No state is kept between calls, and the log search compares exactly, so
 * both of its arguments must come in upper case.
 */
#include "bbslists/list_lines.h"

#include <algorithm>
#include <cstring>

#include "database/utilpak.h"

namespace bbslists {
namespace {

constexpr std::size_t kNameColumns = 12;
constexpr std::size_t kDescriptionColumn = 14;  // 1-based
constexpr std::size_t kDescriptionMax = 250;
constexpr std::size_t kXferUploaderColumn = 15;
constexpr std::size_t kXferUploaderColumns = 80;  // 15 to 94
constexpr std::size_t kUploaderMax = 60;

// A line of 13 characters has nothing at column 14 and gives an empty view; one of 20 gives
// characters 14 to 20, because substr shortens the count itself. Without the size test substr
// would throw on still shorter lines.
std::string_view columns(std::string_view line, std::size_t first, std::size_t count) {
  if (line.size() < first) return {};
  return line.substr(first - 1, count);
}

bool starts_name(char before) { return before == ' ' || before == '\\' || before == '/' || before == ':'; }

// Taken unsigned, so that characters above 127 do not turn negative and pass for control
// characters.
bool ends_name(unsigned char after) {
  if (after < 32 || after == 127) return true;
  return std::strchr(" \"*+,/:;<=>?[\\]|", after) != nullptr;  // after is not 0 here
}

}  // namespace

ListLine read_list_line(std::string_view line) {
  return {database::TRIMR(columns(line, 1, kNameColumns)),
          std::string(columns(line, kDescriptionColumn, kDescriptionMax))};
}

bool names_plain_file(std::string_view name) {
  if (name.empty()) return false;
  if (name.find_first_of("*?\\/:") != std::string_view::npos) return false;
  return name.find("..") == std::string_view::npos;
}

XferUpLine read_xfer_up_line(std::string_view line) {
  return {database::TRIMR(columns(line, 1, kNameColumns)),
          database::TRIMR(columns(line, kXferUploaderColumn, kXferUploaderColumns))};
}

std::string upload_log_uploader(std::string_view line) {
  std::size_t dash = line.find(" - ");
  std::string_view rest = dash == std::string_view::npos ? columns(line, 3, line.size()) : line.substr(dash + 3);
  return std::string(rest.substr(0, kUploaderMax));
}

bool log_line_names_file(std::string_view upper_line, std::string_view upper_name) {
  // find would report an empty name at the very start of the line.
  if (upper_name.empty()) return false;
  // A rejected hit does not end the search: for A.ZIP in "DATA.ZIP A.ZIP" the hit at 3 fails on
  // the "T" before it, and the next one, at 9, counts.
  for (std::size_t at = upper_line.find(upper_name); at != std::string_view::npos;
       at = upper_line.find(upper_name, at + 1)) {
    const std::size_t end = at + upper_name.size();
    const bool starts = at == 0 || starts_name(upper_line[at - 1]);
    const bool ends = end == upper_line.size() || ends_name(static_cast<unsigned char>(upper_line[end]));
    if (starts && ends) return true;
  }
  return false;
}

}  // namespace bbslists
