/*
 * Parses the bytes of a TIC into a Tic. parse_tic checks the size, splits the text with lines_of
 * and feeds each line to a Builder, which sorts it into a field by its keyword. Trouble is
 * reported through `malformed`: a text past the size or line limit is given up with no field
 * filled, while a contradicting keyword is noted and the parse goes on. Unknown keywords are kept
 * in `other` and are no fault.
 */
#include "fileecho/tic_file.h"

#include "database/utilpak.h"

namespace fileecho {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool blank(char c) { return c == ' ' || c == '\t'; }

std::string trimmed(std::string_view s) {
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return std::string(s);
}

// The lines of the text, control characters but the tab dropped and each
// cut at kMaxTicLine; `too_many` set when the file has more lines than a
// TIC may (the lines are then cut short).
std::vector<std::string> lines_of(std::string_view bytes, bool& too_many) {
  if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
  // Begins with one open line, so a text without a line end still gives its line. A line end at
  // the very end leaves an empty last line, which Builder::add passes over.
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      // CR LF is one line end, not two; a CR or an LF alone ends a line as well.
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      if (lines.size() == kMaxTicLines) {
        // This line end closes the last line allowed. When it is also the last byte the text just
        // fits; a single byte after it is too many.
        too_many = i + 1 < bytes.size();
        return lines;
      }
      lines.emplace_back();
    } else if ((static_cast<unsigned char>(c) >= 0x20 || c == '\t') && c != 0x7F &&
               lines.back().size() < kMaxTicLine) {
      // Bytes from 0x80 up get here thanks to the unsigned cast; as negative signed chars they
      // would be dropped like control characters.
      lines.back().push_back(c);
    }
  }
  return lines;
}

class Builder {
 public:
  // `tic` is filled in place and must outlive the Builder.
  explicit Builder(Tic& tic) : tic_(tic) {}

  void add(const std::string& line) {
    std::size_t k = 0;
    while (k < line.size() && !blank(line[k])) ++k;
    if (k == 0) return;  // an empty line, or one that starts blank: no keyword
    const std::string keyword = database::UPCASECOPY(std::string_view(line).substr(0, k));
    std::string value = trimmed(std::string_view(line).substr(k));
    // Both calls return whether they know the keyword, not whether the value was taken. `other`
    // keeps the keyword in the case it was written in.
    if (!single(keyword, value) && !repeated(keyword, value)) tic_.other.emplace_back(line.substr(0, k), value);
  }

 private:
  bool single(const std::string& keyword, const std::string& value) {
    std::string* field = single_field(keyword);
    if (field == nullptr) return false;
    // A long name is only shown: two of them (Lfile and Fullname) are no fault.
    const bool shown_only = field == &tic_.lfile;
    // The first value stays: "Size 100" and then "Size 200" is malformed and keeps 100, while
    // "Size 100" twice passes. A keyword given without a value counts as not given, so a later
    // line may fill it.
    if (!field->empty() && *field != value && !shown_only && tic_.malformed.empty()) tic_.malformed = keyword + " given twice";
    if (field->empty()) *field = value;
    return true;
  }

  std::string* single_field(const std::string& k) {
    if (k == "AREA") return &tic_.area;
    if (k == "FILE") return &tic_.file;
    if (k == "LFILE" || k == "FULLNAME") return &tic_.lfile;
    if (k == "DESC") return &tic_.desc;
    if (k == "SIZE") return &tic_.size;
    if (k == "CRC") return &tic_.crc;
    if (k == "DATE") return &tic_.date;
    if (k == "ORIGIN") return &tic_.origin;
    if (k == "FROM") return &tic_.from;
    if (k == "TO") return &tic_.to;
    if (k == "PW") return &tic_.pw;
    if (k == "MAGIC") return &tic_.magic;
    if (k == "CREATED") return &tic_.created;
    return nullptr;
  }

  bool repeated(const std::string& k, std::string value) {
    std::vector<std::string>* list = k == "REPLACES" ? &tic_.replaces
                                     : k == "LDESC"  ? &tic_.ldesc
                                     : k == "PATH"   ? &tic_.path
                                     : k == "SEENBY" ? &tic_.seenby
                                                     : nullptr;
    if (list == nullptr) return false;
    // Kept in the order of the lines, with duplicates and empty values.
    list->push_back(std::move(value));
    return true;
  }

  Tic& tic_;
};

}  // namespace

Tic parse_tic(std::string_view bytes) {
  Tic tic;
  if (bytes.size() > kMaxTicBytes) {
    tic.malformed = "larger than " + std::to_string(kMaxTicBytes) + " bytes";
    return tic;
  }
  bool too_many = false;
  const std::vector<std::string> lines = lines_of(bytes, too_many);
  if (too_many) {
    tic.malformed = "more than " + std::to_string(kMaxTicLines) + " lines";
    return tic;
  }
  Builder b(tic);
  for (const std::string& line : lines) b.add(line);
  return tic;
}

}  // namespace fileecho
