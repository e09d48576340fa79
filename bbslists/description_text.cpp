/*
 * Turns raw description text into the short lines that a description chain stores. diz_description
 * cleans a member's bytes into lines, drops the blank ones at both ends and hands the rest to
 * description_pieces, which also serves callers whose texts are already separate.
 */
#include "bbslists/description_text.h"

#include "bbslists/split_desc.h"

namespace bbslists {
namespace {

constexpr char kEndOfText = 0x1A;  // ^Z

// Taking an unsigned char keeps the code page 437 characters above 127; as negative values they
// would count as below 32 and be dropped.
bool control(unsigned char c) { return (c < 32 && c != '\t') || c == 127; }

// Lines of `bytes` as written, control characters but tab and the line
// ends dropped, trailing blanks cut.
std::vector<std::string> cleaned_lines(std::string_view bytes) {
  if (const std::size_t end = bytes.find(kEndOfText); end != std::string_view::npos) bytes = bytes.substr(0, end);
  // Starts with one empty line so that back() is valid from the first character; "a\n" therefore
  // gives "a" and an empty line.
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else if (!control(static_cast<unsigned char>(c))) {
      lines.back().push_back(c);
    }
  }
  for (std::string& line : lines) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
  }
  return lines;
}

}  // namespace

std::vector<std::string> description_pieces(const std::vector<std::string>& texts) {
  std::vector<std::string> lines;
  PieceTable pieces;
  for (const std::string& text : texts) {
    const int count = SPLITDESC(text, pieces);
    // SPLITDESC numbers its pieces from 1. The limit spans all texts: after five lines from the
    // first, a second text adds two at most.
    for (int i = 1; i <= count && lines.size() < static_cast<std::size_t>(kMaxPieces); ++i) {
      lines.push_back(pieces.piece[static_cast<std::size_t>(i)]);
    }
    if (lines.size() == static_cast<std::size_t>(kMaxPieces)) break;
  }
  return lines;
}

std::vector<std::string> diz_description(std::string_view bytes) {
  std::vector<std::string> lines = cleaned_lines(bytes);
  // The kept lines are [first, last); when all are blank the two meet and the result is empty.
  std::size_t first = 0, last = lines.size();
  while (first < last && lines[first].empty()) ++first;
  while (last > first && lines[last - 1].empty()) --last;
  std::vector<std::string> pieces = description_pieces(std::vector<std::string>(
      lines.begin() + static_cast<std::ptrdiff_t>(first), lines.begin() + static_cast<std::ptrdiff_t>(last)));
  // Seven lines may end inside the text, on a blank line of its middle.
  while (!pieces.empty() && pieces.back().empty()) pieces.pop_back();
  return pieces;
}

}  // namespace bbslists
