/*
 * Lays out one file's entry piece by piece, straight into the output list, in three forms. Name
 * and size are padded to fixed columns, and the description comes through each_description_line,
 * which calls back once per line, or once with empty text when there is none, so that the entry
 * still gets its line end.
 */
#include "bbslists/list_entries.h"


namespace bbslists {
namespace {

namespace db = database;

constexpr std::size_t kNameColumns = 13;
constexpr std::size_t kSizeColumns = 8;
constexpr std::size_t kUploaderLineIndent = 31;
constexpr std::size_t kMinUploader = 3;
constexpr std::string_view kBlanks = "                                        ";  // 40
// 13 for the name, 8 for the size and 2 blanks make 23, so further lines fall under the first.
constexpr std::string_view kIndent = kBlanks.substr(0, 23);
constexpr std::string_view kOffLine = "OffLine   ";
constexpr std::string_view kYellow = "\x1b[33m", kGreen = "\x1b[32m", kCyan = "\x1b[36m";

// The text left-aligned in n columns (cut to n), as PADR makes it.
void left(ListFile& out, std::string_view text, std::size_t n) {
  // Cutting first keeps n - text.size() from wrapping below zero; full padding needs n to be at
  // most 40, the blanks at hand.
  text = text.substr(0, n);
  out.text(text);
  out.text(kBlanks.substr(0, n - text.size()));
}

// The text right-aligned in n columns (its first n characters), as PADL makes it.
void right(ListFile& out, std::string_view text, std::size_t n) {
  text = text.substr(0, n);
  out.text(kBlanks.substr(0, n - text.size()));
  out.text(text);
}

void size_column(ListFile& out, const ListedFile& f) {
  right(out, f.SIZE(), kSizeColumns);
  out.text("  ");
}

}  // namespace

void WRITEBBSENTRY(const ListedFile& f, ListFile& out) {
  left(out, f.FILENAM(), kNameColumns);
  f.each_description_line([&](std::string_view d, bool) {
    out.text(d);
    out.text(" ");
  });
  out.end_line();
  if (f.UPLOADEDBY().size() < kMinUploader) return;
  out.text(kBlanks.substr(0, kUploaderLineIndent));
  out.text("<Uploaded by: ");
  out.text(f.UPLOADEDBY());
  out.line(">");
}

void WRITELISTENTRY(const ListedFile& f, ListFile& out) {
  left(out, f.FILENAM(), kNameColumns);
  size_column(out, f);
  f.each_description_line([&](std::string_view d, bool first) {
    if (!first) out.text(kIndent);
    out.line(d);
  });
}

void WRITECOLORENTRY(const ListedFile& f, std::string_view size_mode, ListFile& ascii, ListFile& ansi) {
  const bool size = size_mode == "SHOSIZE";
  left(ascii, f.FILENAM(), kNameColumns);
  // The colour codes are written outside left(), so they take nothing from the 13 columns.
  ansi.text(kYellow);
  left(ansi, f.FILENAM(), kNameColumns);
  ansi.text(kGreen);
  for (ListFile* out : {&ascii, &ansi}) {
    // Any mode but "SHOSIZE" writes the offline mark, 10 characters wide like the size column.
    if (size) size_column(*out, f);
    else out->text(kOffLine);
  }
  ansi.text(kCyan);
  f.each_description_line([&](std::string_view d, bool first) {
    if (!first) {
      ascii.text(kIndent);
      ansi.text(kIndent);
      ansi.text(kCyan);
    }
    ascii.line(d);
    ansi.line(d);
  });
}

}  // namespace bbslists
