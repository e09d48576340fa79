#include "bbslists/list_entries.h"

#include "database/description_chain.h"
#include "database/record_io.h"
#include "database/utilpak.h"

namespace bbslists {
namespace {

namespace db = database;

constexpr int kNameColumns = 13;
constexpr int kSizeColumns = 8;
constexpr std::size_t kUploaderLineIndent = 31;
constexpr std::size_t kMinUploader = 3;
const std::string kIndent(23, ' ');
constexpr std::string_view kOffLine = "OffLine   ";
constexpr std::string_view kEsc = "\x1b";

std::string name_column(const db::FILEDATATYPE& f) { return db::PADR(f.FILENAM, kNameColumns); }
std::string size_column(const db::FILEDATATYPE& f) { return db::PADL(f.SIZE, kSizeColumns) + "  "; }

std::string ansi(std::string_view code) { return std::string(kEsc) + "[" + std::string(code) + "m"; }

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

Lines WRITEBBSENTRY(Session& s, const db::FILEDATATYPE& f) {
  std::string line = name_column(f);
  Lines scratch;
  for (const std::string& d : description_lines(s, f, scratch)) {
    line += d;
    line += ' ';
  }
  Lines out{line};
  if (f.UPLOADEDBY.size() >= kMinUploader) {
    out.push_back(std::string(kUploaderLineIndent, ' ') + "<Uploaded by: " + f.UPLOADEDBY + ">");
  }
  return out;
}

Lines WRITELISTENTRY(Session& s, const db::FILEDATATYPE& f) {
  Lines scratch;
  const Lines& d = description_lines(s, f, scratch);
  Lines out{name_column(f) + size_column(f) + d[0]};
  for (std::size_t i = 1; i < d.size(); ++i) out.push_back(kIndent + d[i]);
  return out;
}

ColorEntry WRITECOLORENTRY(Session& s, const db::FILEDATATYPE& f, std::string_view size_mode) {
  Lines scratch;
  const Lines& d = description_lines(s, f, scratch);
  const std::string middle = size_mode == "SHOSIZE" ? size_column(f) : std::string(kOffLine);
  ColorEntry e;
  e.ascii.push_back(name_column(f) + middle + d[0]);
  e.ansi.push_back(ansi("33") + name_column(f) + ansi("32") + middle + ansi("36") + d[0]);
  for (std::size_t i = 1; i < d.size(); ++i) {
    e.ascii.push_back(kIndent + d[i]);
    e.ansi.push_back(kIndent + ansi("36") + d[i]);
  }
  return e;
}

}  // namespace bbslists
