/*
 * Turns a list's text into entries in two layers: a classifier that judges one line by itself, and
 * a reader that groups the classified lines. The reader has to see the following entry's line to
 * know that the current entry is over, so it keeps that line and hands it out first on the next
 * call. Opening a list comes before reading, and drops any line kept from an earlier one.
 */
#include "bbslists/files_bbs_reader.h"

#include "database/utilpak.h"

namespace bbslists {
namespace {

constexpr std::size_t kNameColumns = 12;
constexpr std::size_t kDescriptionColumn = 14;  // 1-based
constexpr std::size_t kDescriptionMax = 250;
constexpr std::string_view kUploaderOpen = "<Uploaded by: ";
constexpr std::string_view kUploaderClose = ">";
constexpr std::size_t kRuleMin = 3;
// Dashes, equals signs and the like, and the PC's single and double
// horizontal lines (code page 437).
constexpr std::string_view kRuleCharacters = "-=_*~#\xC4\xCD";

std::string_view without_leading_blanks(std::string_view s) {
  const std::size_t at = s.find_first_not_of(' ');
  return at == std::string_view::npos ? std::string_view{} : s.substr(at);
}

// A line of rule characters only, drawn under or between entries.
bool rule(std::string_view text) {
  if (text.size() < kRuleMin) return false;
  return text.find_first_not_of(kRuleCharacters) == std::string_view::npos;
}

ReadLine entry_line(std::string_view line) {
  const std::size_t blank = line.find(' ');
  // A name with no blank in its first 12 characters is cut there, and column 13 is then in neither
  // name nor description.
  const std::size_t name_end = std::min(blank == std::string_view::npos ? line.size() : blank, kNameColumns);
  std::size_t from = kDescriptionColumn - 1;
  if (name_end < kNameColumns) {
    const std::size_t text = line.find_first_not_of(' ', name_end);
    // "AB.ZIP Text" has its text at index 7, before 13, so the description starts there; text at
    // index 15 leaves `from` at 13 and keeps two leading blanks.
    if (text != std::string_view::npos && text < from) from = text;
  }
  const std::string_view description = line.size() > from ? line.substr(from, kDescriptionMax) : std::string_view{};
  return {ListLineKind::entry, std::string(line.substr(0, name_end)), std::string(description)};
}

ReadLine continuation_line(std::string_view line) {
  std::string_view text = without_leading_blanks(line);
  if (!text.empty() && (text[0] == '+' || text[0] == '|')) text = without_leading_blanks(text.substr(1));
  std::string trimmed = database::TRIMR(text);
  // A line of blanks, or of a mark alone, comes back as the default kind, blank, and so ends an
  // entry in next().
  if (trimmed.empty()) return {};
  if (rule(trimmed)) return {ListLineKind::rule, {}, {}};
  const std::string_view t = trimmed;
  if (t.size() > kUploaderOpen.size() && t.starts_with(kUploaderOpen) && t.ends_with(kUploaderClose)) {
    // The opening is 14 characters, so "<Uploaded by: BOB>" with 18 gives 18 - 14 - 1 = 3 for the
    // name.
    const std::string_view name = t.substr(kUploaderOpen.size(), t.size() - kUploaderOpen.size() - 1);
    return {ListLineKind::uploader, {}, std::string(name)};
  }
  return {ListLineKind::continuation, {}, std::move(trimmed)};
}

}  // namespace

ReadLine classify_list_line(std::string_view line) {
  if (line.empty()) return {};
  if (line[0] == ' ' || line[0] == '+' || line[0] == '|') return continuation_line(line);
  return entry_line(line);
}

bool ListReader::open(std::string_view path_text) {
  holding_ = false;
  return in_.open(path_text).ok();
}

bool ListReader::read(std::string& line) {
  if (holding_) {
    holding_ = false;
    line = std::move(held_);
    return true;
  }
  return in_.read_line(line);
}

bool ListReader::next(ListEntry& entry) {
  std::string line;
  ReadLine read_line;
  do {
    if (!read(line)) return false;
    read_line = classify_list_line(line);
  } while (read_line.kind != ListLineKind::entry);
  // `line` is copied, not moved.
  entry = {std::move(read_line.name), {std::move(read_line.text)}, {}, {line}};
  while (read(line)) {
    ReadLine more = classify_list_line(line);
    if (more.kind == ListLineKind::entry) {
      held_ = std::move(line);
      holding_ = true;
      break;
    }
    // The blank line is used up here; continuations after it are skipped by the next call's first
    // loop.
    if (more.kind == ListLineKind::blank) break;
    entry.lines.push_back(line);
    // A rule is the entry's decoration: kept among its lines, no text.
    if (more.kind == ListLineKind::rule) continue;
    if (more.kind == ListLineKind::uploader) {
      // The first uploader line with a name wins; later ones add neither uploader nor text.
      if (entry.uploader.empty()) entry.uploader = std::move(more.text);
    } else {
      entry.texts.push_back(std::move(more.text));
    }
  }
  return true;
}

}  // namespace bbslists
