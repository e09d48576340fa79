// The drop files of today's boards: DOOR.SYS (52 lines, the last date on
// included) and DOOR32.SYS (11 lines, naming the connection: local, a
// serial port, or a telnet socket handed down by the board).

#include <cctype>
#include <optional>
#include <vector>

#include "database/dateunit.h"
#include "database/utilpak.h"
#include "doors/door.h"
#include "doors/drop_values.h"
#include "platform/console/console.h"
#include "platform/fs/text_file.h"
#include "platform/line/descriptor.h"

namespace doors {

namespace {

namespace db = database;

constexpr std::size_t kNameMax = 35, kCityMax = 25, kSystemNameMax = 40, kLineColumns = 80;

// Lines 1..n of the file (fewer when it is shorter); nullopt when it cannot
// be opened.
std::optional<std::vector<std::string>> read_lines(const std::string& path, std::size_t n) {
  // Only a failed open gives nullopt; a file that opens but runs short gives fewer lines, so
  // callers must check the count before indexing.
  platform::fs::TextReader in;
  if (!in.open(path).ok()) return std::nullopt;
  std::vector<std::string> lines;
  // The count is tested before the read, so nothing past line n is fetched. Cutting comes before
  // trimming, so blanks left at the end of the 80 columns go too.
  for (std::string l; lines.size() < n && in.read_line(l);) lines.push_back(db::TRIMR(cut(l, kLineColumns)));
  in.close();
  return lines;
}

// "03/14/88" or "03-14-88" as "03-14-88", "03/14/1988" as "03-14-1988"
// (the year kept whole, as the searches read four digits as they are);
// empty for anything that is no date.
std::string last_call(const std::string& text) {
  if (text.size() != 8 && text.size() != 10) return "";
  const auto digits = [&](std::size_t at) {
    return std::isdigit(static_cast<unsigned char>(text[at])) && std::isdigit(static_cast<unsigned char>(text[at + 1]));
  };
  const bool separators = (text[2] == '/' || text[2] == '-') && (text[5] == '/' || text[5] == '-');
  if (!separators || !digits(0) || !digits(3) || !digits(6) || (text.size() == 10 && !digits(8))) return "";
  const std::string year = text.substr(6);
  const std::int32_t yy = db::ASTR2INT(year);
  std::uint8_t error = 0;
  const auto full_year = static_cast<std::uint16_t>(year.size() == 4 ? yy : yy >= 80 ? 1900 + yy : 2000 + yy);
  if (!db::VALIDDATE(full_year, static_cast<std::uint16_t>(db::ASTR2INT(text.substr(0, 2))),
                     static_cast<std::uint16_t>(db::ASTR2INT(text.substr(3, 2))), error)) {
    return "";
  }
  return text.substr(0, 2) + "-" + text.substr(3, 2) + "-" + year;
}

// A drop file's text in a message: what is not printable shows as "?".
std::string shown(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c < ' ' || c > '~') c = '?';
  }
  return out;
}

// Why the handle of a DOOR32.SYS connection names no line the door may
// serve; empty when it names one. A port is 1 to 4; a socket is a
// descriptor number that is open as a socket, or not open at all (which
// the opening of the line reports).
std::string handle_damage(std::int32_t comm_type, const std::string& handle, std::optional<std::int32_t> n) {
  const std::string which = "the handle \"" + shown(handle) + "\" of comm type " + std::to_string(comm_type);
  if (comm_type == 1) return n && *n >= 1 && *n <= 4 ? "" : which + " is no port 1 to 4";
  if (!n) return which + " is no descriptor number";
  const platform::line::Descriptor kind = platform::line::descriptor_kind(*n);
  if (kind == platform::line::Descriptor::socket || kind == platform::line::Descriptor::not_open) return "";
  return "descriptor " + std::to_string(*n) + " of comm type 2 is no socket";
}

}  // namespace

void Door::READDOORSYS(const std::string& path) {
  constexpr std::size_t kNeeded = 20;  // through the graphics mode
  v.LOCAL = false;
  v.BBS = BbsKind::DORINFO;
  const std::optional<std::vector<std::string>> lines = read_lines(path, kNeeded);
  // The count is checked before a field is taken, because l[19] is read below. LOCALDEFAULTS sets
  // LOCAL again and fills in the sysop's data.
  if (!lines || lines->size() < kNeeded) {
    platform::console::write_error_line(path + ": too short for a caller, the door runs locally");
    LOCALDEFAULTS("DOOR.SYS too short");
    return;
  }
  const std::vector<std::string>& l = *lines;
  const std::string port_word = db::nth_word(l[0], 0);
  // The fourth character of the first word is the port digit: "COM2:" gives 2. A word under four
  // characters, or a non-digit there, gives port 0.
  const char digit = port_word.size() >= 4 ? port_word[3] : '0';
  v.THEPORT = digit >= '0' && digit <= '9' ? static_cast<std::uint8_t>(digit - '0') : 0;
  v.THEBAUD = word_value(db::nth_word(l[1], 0));
  v.USERNAME = cut(l[9], kNameMax);
  v.THECITY = cut(l[10], kCityMax);
  v.USERLEVEL = word_value(l[14]);
  const std::string date = last_call(l[16]);
  // Records whether LASTDATEON came from the file, since the substitute on the next line looks
  // like a real date.
  v.LAST_CALL_KNOWN = !date.empty();
  v.LASTDATEON = date.empty() ? db::DAYSAGOTEXT(2) : date;
  v.TLIMIT = v.TLEFT = word_value(l[18]);
  v.GRAPHICS = db::UPCASECOPY(l[19]) == "GR" || db::UPCASECOPY(l[19]) == "RIP";
  v.BBSGRAPHICS = true;
  v.FIRSTNAME = cut(db::nth_word(v.USERNAME, 0), kFirstNameMax);
  v.LASTNAME = cut(db::nth_word(v.USERNAME, 1), kLastNameMax);
  // Ports outside 1 to 4 run locally, but the user data just read from the file stays in place.
  if (v.THEPORT == 0 || v.THEPORT > 4) v.LOCAL = true;
}

void Door::READDOOR32(const std::string& path) {
  constexpr std::size_t kNeeded = 10;  // through the emulation
  v.LOCAL = false;
  v.BBS = BbsKind::DORINFO;
  const std::optional<std::vector<std::string>> lines = read_lines(path, kNeeded);
  if (!lines || lines->size() < kNeeded) {
    platform::console::write_error_line(path + ": too short for a caller, the door runs locally");
    LOCALDEFAULTS("DOOR32.SYS too short");
    return;
  }
  const std::vector<std::string>& l = *lines;
  const std::int32_t comm_type = db::ASTR2INT(l[0]);
  const std::optional<std::int32_t> handle = handle_value(l[1]);
  const std::string damage = comm_type == 1 || comm_type == 2 ? handle_damage(comm_type, l[1], handle) : "";
  if (!damage.empty()) {
    platform::console::write_error_line(path + ": " + damage + ", the door runs locally");
    LOCALDEFAULTS("DOOR32.SYS damaged");
    return;
  }
  v.THEBAUD = word_value(l[2]);
  v.BBSSYSNAME = cut(l[3], kSystemNameMax);
  v.USERNAME = cut(l[5], kNameMax);
  v.USERLEVEL = word_value(l[7]);
  v.TLIMIT = v.TLEFT = word_value(l[8]);
  const std::int32_t emulation = db::ASTR2INT(l[9]);
  v.GRAPHICS = emulation == 1 || emulation == 3 || emulation == 4;  // ANSI, RIP, the richest
  v.BBSGRAPHICS = true;
  v.FIRSTNAME = cut(db::nth_word(v.USERNAME, 0), kFirstNameMax);
  v.LASTNAME = cut(db::nth_word(v.USERNAME, 1), kLastNameMax);
  v.LASTDATEON = db::DAYSAGOTEXT(2);
  v.THEPORT = 0;
  if (comm_type == 1) {
    v.THEPORT = static_cast<std::uint8_t>(*handle);
  } else if (comm_type == 2) {
    v.LINE = LineKind::telnet;
    v.SOCKET = *handle;
  } else {
    if (comm_type != 0) {
      platform::console::write_error_line(path + ": comm type " + l[0] + " with handle " + shown(l[1]) +
                                          " is no line the door knows, it runs locally");
    }
    v.LOCAL = true;  // the sysop at the board keeps the file's user data
  }
}

}  // namespace doors
