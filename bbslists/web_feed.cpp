/*
 * Builds the Atom text wholly in memory: append_feed writes the feed's own elements, then has
 * entry append one element per file in the order given. Texts pass through append_html, while tags
 * and the fixed page names go in raw. Ids are hashed from the unescaped source text, so changes to
 * the escaping leave them alone.
 */
#include "bbslists/web_feed.h"

#include <cstdint>

#include "bbslists/html_text.h"
#include "bbslists/web_lists.h"
#include "database/records.h"

namespace bbslists::web {
namespace {

namespace db = database;

// A name-based identity in the form of a UUID (version 8, the form's own
// layout): two 64-bit FNV-1a hashes of `text`.
std::string uuid_of(std::string_view text) {
  // The second start value is the first with its 32-bit halves swapped, so the two passes over one
  // text give different halves of the id.
  std::uint64_t h[2] = {0xcbf29ce484222325ull, 0x84222325cbf29ce4ull};
  for (std::uint64_t& v : h) {
    // Without the cast, a CP437 byte above 127 could sign-extend where char is signed and change
    // the hash from one platform to another.
    for (const char c : text) v = (v ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
    v ^= v >> 29;
  }
  unsigned char bytes[16];
  // Shifts take the lowest byte first, whatever the machine's byte order.
  for (int i = 0; i < 16; ++i) bytes[i] = static_cast<unsigned char>(h[i / 8] >> (8 * (i % 8)));
  // The version digit and the variant bits overwrite hash bits: 0x3C here becomes 0x8C, and 0xFF
  // in byte 8 becomes 0xBF.
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x80);
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "urn:uuid:";
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    out.push_back(kHex[bytes[i] >> 4]);
    out.push_back(kHex[bytes[i] & 15]);
  }
  return out;
}

void append_time(std::string& o, db::PDATE date) {
  append_date(o, date);
  o += "T00:00:00Z";
}

// The name is written unescaped, so it must be a plain tag name.
void element(std::string& o, std::string_view name, std::string_view cp437) {
  o += "<";
  o += name;
  o += ">";
  append_html(o, cp437);
  o += "</";
  o += name;
  o += ">\n";
}

void entry(std::string& o, const Board& b, const FeedFile& file) {
  const db::FileRecordView f{b.files.peek(file.record)};
  const AreaPage& p = *file.page;
  const std::string key = p.key.empty() ? std::string("UP") : p.key;
  std::string date;
  append_date(date, f.DATEKEY());
  o += "<entry>\n";
  element(o, "title", f.FILENAM());
  // The newlines keep the parts apart: key "A" with "BC" hashes differently from "AB" with "C". A
  // changed date gives the file a new id.
  o += "<id>" + uuid_of(key + "\n" + std::string(f.FILENAM()) + "\n" + date) + "</id>\n<updated>";
  append_time(o, f.DATEKEY());
  o += "</updated>\n<link rel=\"alternate\" type=\"text/html\" href=\"" + link_to(p.file_name) + "\"/>\n";
  o += "<category term=\"";
  append_html(o, key);
  o += "\" label=\"";
  append_html(o, p.descr);
  o += "\"/>\n<content type=\"text\">";
  append_html(o, f.FILENAM());
  o += " in ";
  append_html(o, key + " " + p.descr);
  o += "\n";
  append_size(o, f.SIZE());
  o += " bytes, " + date;
  for_each_description_line(b, f.DESCRECNUM(), [&](std::string_view line) {
    o += "\n";
    append_html(o, line);
  });
  o += "</content>\n</entry>\n";
}

}  // namespace

void append_feed(std::string& o, const Board& b, const std::vector<FeedFile>& files, db::PDATE today) {
  o += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<feed xmlns=\"http://www.w3.org/2005/Atom\">\n";
  element(o, "title", b.name + ": new files");
  element(o, "subtitle", "Files added in the last " + std::to_string(kNewestDays) + " days");
  o += "<link rel=\"alternate\" type=\"text/html\" href=\"";
  o += kIndexPage;
  o += "\"/>\n<link rel=\"self\" type=\"application/atom+xml\" href=\"";
  o += kFeed;
  o += "\"/>\n<id>" + uuid_of(b.name) + "</id>\n<updated>";
  // Relies on the caller's newest-first order, as only the front file is looked at.
  append_time(o, files.empty() ? today : db::FileRecordView{b.files.peek(files.front().record)}.DATEKEY());
  o += "</updated>\n<author>\n";
  element(o, "name", b.name);
  o += "</author>\n<generator>KAVOBAT</generator>\n";
  for (const FeedFile& f : files) entry(o, b, f);
  o += "</feed>\n";
}

std::string feed_head(std::string_view board_name_cp437) {
  std::string o = "<link rel=\"alternate\" type=\"application/atom+xml\" title=\"";
  append_html(o, std::string(board_name_cp437) + ": new files");
  o += "\" href=\"";
  o += kFeed;
  o += "\">\n";
  return o;
}

}  // namespace bbslists::web
