#include "bbslists/list_entries.h"

#include "database/description_chain.h"
#include "database/record_io.h"

namespace bbslists {
namespace {

namespace db = database;

constexpr std::size_t kNameColumns = 13;
constexpr std::size_t kSizeColumns = 8;
constexpr std::size_t kUploaderLineIndent = 31;
constexpr std::size_t kMinUploader = 3;
constexpr std::string_view kBlanks = "                                        ";  // 40
constexpr std::string_view kIndent = kBlanks.substr(0, 23);
constexpr std::string_view kOffLine = "OffLine   ";
constexpr std::string_view kYellow = "\x1b[33m", kGreen = "\x1b[32m", kCyan = "\x1b[36m";

// The text left-aligned in n columns (cut to n), as PADR makes it.
void left(ListFile& out, std::string_view text, std::size_t n) {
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

void size_column(ListFile& out, const db::FILEDATATYPE& f) {
  right(out, f.SIZE, kSizeColumns);
  out.text("  ");
}

}  // namespace

const Lines& description_lines(Session& s, const db::FILEDATATYPE& f, Lines& scratch) {
  Lines* lines = &scratch;
  if (s.cache != nullptr) {
    auto [it, fresh] = s.cache->descriptions.try_emplace(f.DESCRECNUM);
    lines = &it->second;
    if (fresh) *lines = db::description_texts(s.db.descs, f.DESCRECNUM);
  } else {
    scratch = db::description_texts(s.db.descs, f.DESCRECNUM);
  }
  if (lines->empty()) lines->emplace_back();
  return *lines;
}

void WRITEBBSENTRY(Session& s, const db::FILEDATATYPE& f, ListFile& out) {
  Lines scratch;
  left(out, f.FILENAM, kNameColumns);
  for (const std::string& d : description_lines(s, f, scratch)) {
    out.text(d);
    out.text(" ");
  }
  out.end_line();
  if (f.UPLOADEDBY.size() < kMinUploader) return;
  out.text(kBlanks.substr(0, kUploaderLineIndent));
  out.text("<Uploaded by: ");
  out.text(f.UPLOADEDBY);
  out.line(">");
}

void WRITELISTENTRY(Session& s, const db::FILEDATATYPE& f, ListFile& out) {
  Lines scratch;
  const Lines& d = description_lines(s, f, scratch);
  left(out, f.FILENAM, kNameColumns);
  size_column(out, f);
  out.line(d[0]);
  for (std::size_t i = 1; i < d.size(); ++i) {
    out.text(kIndent);
    out.line(d[i]);
  }
}

void WRITECOLORENTRY(Session& s, const db::FILEDATATYPE& f, std::string_view size_mode, ListFile& ascii,
                     ListFile& ansi) {
  Lines scratch;
  const Lines& d = description_lines(s, f, scratch);
  const bool size = size_mode == "SHOSIZE";
  left(ascii, f.FILENAM, kNameColumns);
  ansi.text(kYellow);
  left(ansi, f.FILENAM, kNameColumns);
  ansi.text(kGreen);
  for (ListFile* out : {&ascii, &ansi}) {
    if (size) size_column(*out, f);
    else out->text(kOffLine);
  }
  ansi.text(kCyan);
  ascii.line(d[0]);
  ansi.line(d[0]);
  for (std::size_t i = 1; i < d.size(); ++i) {
    ascii.text(kIndent);
    ascii.line(d[i]);
    ansi.text(kIndent);
    ansi.text(kCyan);
    ansi.line(d[i]);
  }
}

}  // namespace bbslists
