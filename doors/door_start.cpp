// The start of the door: its defaults, the BBS configuration and the drop
// file that describes the caller.

#include <algorithm>
#include <vector>

#include "database/bbs_config.h"
#include "database/dateunit.h"
#include "database/utilpak.h"
#include "doors/door.h"
#include "doors/drop_values.h"
#include "platform/fs/file.h"
#include "platform/fs/run_time_error.h"
#include "platform/fs/text_file.h"
#include "storage/coding.h"

namespace doors {

namespace {

namespace c = storage::coding;
namespace db = database;

constexpr std::size_t kDorinfoLines = 12, kDorinfoColumns = 40;

// Where the fields of an exit record lie.
struct ExitLayout {
  std::size_t name, location, last_date, attribute, security, time_limit, login_sec;
};
constexpr ExitLayout kExitInfo1 = {241, 277, 351, 360, 373, 435, 437};   // QuickBBS, RemoteAccess 1.x
constexpr ExitLayout kExitInfo2 = {241, 277, 666, 675, 691, 1293, 1295};  // RemoteAccess 2.x
constexpr std::size_t kQbbsExitSize = 644, kRa1ExitSize = 1493, kRa2ExitSize = 2363;
constexpr std::uint8_t kAnsiBit = 8;

std::string read_whole(const std::string& path, bool& opened) {
  opened = false;
  platform::Result<platform::fs::File> f = platform::fs::File::open(path, platform::fs::OpenMode::read_only);
  if (!f.ok()) return {};
  opened = true;
  platform::fs::File file = std::move(f).value();
  platform::Result<std::uint64_t> size = file.size();
  if (!size.ok()) platform::run_time_error("reading", path, size.status());
  std::string bytes(static_cast<std::size_t>(size.value()), '\0');
  std::size_t got = 0;
  platform::Status s = file.read_at(0, bytes.data(), bytes.size(), &got);
  if (!s.ok()) platform::run_time_error("reading", path, s);
  bytes.resize(got);
  (void)file.close();
  return bytes;
}

}  // namespace

void Door::DOORINIT() {
  screen_.set_colour(CGREEN, CBLACK);
  screen_.clear_window();
  screen_.put_row(24, "", CGREEN, CBLACK);
  screen_.put_row(25, "", CGREEN, CBLACK);
  v = DoorVars{};
  v.LASTDATEON = db::DAYSAGOTEXT(2);
  v.current_colour = 15;
  v.TLIMIT = v.TLEFT = 15;
  v.ONTIME = GET_MINS();
  v.ON_INPUT_TIME = v.ONTIME;  // output waits before the first prompt run the input limit from the start
  v.BBS = BbsKind::NONE;
  v.THECOLOR[CBLACK] = "\x1b[1;30m";
  v.THECOLOR[CBLUE] = "\x1b[1;34m";
  v.THECOLOR[CGREEN] = "\x1b[1;32m";
  v.THECOLOR[CCYAN] = "\x1b[1;36m";
  v.THECOLOR[CRED] = "\x1b[1;31m";
  v.THECOLOR[CMAGENTA] = "\x1b[1;35m";
  v.THECOLOR[CYELLOW] = "\x1b[1;33m";
  v.THECOLOR[CWHITE] = "\x1b[1;37m";
  RXQUE.clear();
  TXQUE.clear();
  closing_ = false;
  ending_since_ = -1;
}

void Door::set_sysdir(std::string current_dir) {
  // The BBS packages keep 40 characters; a longer directory is kept whole,
  // since a cut one would miss the drop files and make the caller the sysop.
  if (current_dir.empty() || (current_dir.back() != '/' && current_dir.back() != '\\')) current_dir += '/';
  v.SYSDIR = std::move(current_dir);
}

// The sysop at the board, with no caller's data to go by.
void Door::local_sysop(std::string_view reason) {
  v.LOCAL = true;
  v.USERNAME = "Sysop";
  v.USERLEVEL = 32000;
  v.TLIMIT = v.TLEFT = 150;
  v.THECITY = "Local, " + std::string(reason);
  v.FIRSTNAME = "Sysop";
  v.LASTNAME.clear();
  v.LASTDATEON = db::DAYSAGOTEXT(2);
}

void Door::LOCALDEFAULTS(std::string_view reason) {
  local_sysop(reason);
  v.THEBAUD = 0;
  v.BBSGRAPHICS = true;
}

void Door::READBBSCONFIG() {
  v.LOCAL = false;
  db::BbsConfig cfg;
  if (!db::GETCONFIG(v.SYSDIR, cfg)) {
    LOCALDEFAULTS("No BBS Sys Files");
    return;
  }
  v.BBS = cfg.BBS == db::BbsPackage::QBBS ? BbsKind::QBBS : BbsKind::RA;
  v.BBSGRAPHICS = cfg.BBSGRAPHICS;
  v.BBSSYSNAME = cfg.BBSSYSNAME;
  v.MSGPATH = cfg.message_path;
  v.config_port = cfg.COMMPORT;
}

// The caller's security level decides what may be searched, so a record of
// a size the door does not know is never read at a guess.
void Door::READEXITINFO() {
  v.THEBAUD = 0;
  v.ONTIME = GET_MINS();
  bool opened = false;
  const std::string r = read_whole(v.SYSDIR + "ExitInfo.BBS", opened);
  if (!opened) {
    local_sysop("No ExitInfo.BBS");
    v.THEPORT = 0;
    return;
  }
  std::uint8_t port = v.config_port;
  if (v.BBS == BbsKind::RA && r.size() == kRa2ExitSize) {
    bool modem_opened = false;
    const std::string modem = read_whole(v.SYSDIR + "MODEM.RA", modem_opened);
    if (!modem.empty()) port = static_cast<std::uint8_t>(modem[0]);
  }
  if (!parse_exit_info(r, port)) {
    LOCALDEFAULTS("Bad ExitInfo.BBS");
    v.THEPORT = 0;
  }
}

bool Door::parse_exit_info(std::string_view r, std::uint8_t port) {
  const ExitLayout* at = nullptr;
  if (v.BBS == BbsKind::RA && r.size() == kRa1ExitSize) {
    at = &kExitInfo1;
  } else if (v.BBS == BbsKind::RA && r.size() == kRa2ExitSize) {
    at = &kExitInfo2;
  } else if (v.BBS == BbsKind::QBBS && r.size() >= kQbbsExitSize) {
    at = &kExitInfo1;
  }
  if (!at) return false;
  const auto* p = reinterpret_cast<const std::uint8_t*>(r.data());
  const std::uint16_t baud = c::get_u16(p);
  v.THEBAUD = baud;
  v.USERNAME = c::get_text(p + at->name, 35);
  v.THECITY = c::get_text(p + at->location, 25);
  v.LASTDATEON = c::get_text(p + at->last_date, 8);
  v.GRAPHICS = (p[at->attribute] & kAnsiBit) != 0;
  v.USERLEVEL = c::get_u16(p + at->security);
  const int limit = c::get_i16(p + at->time_limit);
  const std::int32_t login_sec = c::get_i32(p + at->login_sec);
  const platform::LocalDateTime now = clock_.local_time();
  const std::int32_t now_sec = now.hour * 3600 + now.minute * 60 + now.second;
  // A damaged logon second may lie anywhere in a longint: the difference
  // is taken in 64 bits, so that it is the minutes of the day since then.
  const auto used = static_cast<int>(((std::int64_t{now_sec} - login_sec) % 86400 + 86400) % 86400 / 60);
  v.TLIMIT = std::max(1, limit - used);
  v.THEPORT = baud == 0 ? 0 : port;
  v.FIRSTNAME = cut(db::nth_word(v.USERNAME, 0), kFirstNameMax);
  v.LASTNAME = cut(db::nth_word(v.USERNAME, 1), kLastNameMax);
  v.TLEFT = v.TLIMIT;
  // A port the door does not know is run locally: the serial routines never
  // touch a line that was not opened.
  if (v.THEPORT == 0 || v.THEPORT > 4) v.LOCAL = true;
  return true;
}

void Door::READDORINFO() {
  v.LOCAL = false;
  platform::fs::TextReader in;
  const std::string path = v.SYSDIR + "Dorinfo1.def";
  if (!in.open(path).ok()) {
    v.BBS = BbsKind::NONE;
    LOCALDEFAULTS("No DorInfo1.Def");
    return;
  }
  v.BBS = BbsKind::DORINFO;
  std::vector<std::string> lines(kDorinfoLines);
  for (std::string& l : lines) {
    if (!in.read_line(l)) {
      l.clear();
      break;
    }
    l = cut(l, kDorinfoColumns);
  }
  in.close();
  v.BBSSYSNAME = db::TRIMR(lines[0]);
  v.BBSGRAPHICS = true;
  const std::string port_word = db::nth_word(lines[3], 0);
  const char digit = port_word.size() >= 4 ? port_word[3] : '0';
  v.THEPORT = digit >= '0' && digit <= '9' ? static_cast<std::uint8_t>(digit - '0') : 0;
  if (v.THEPORT == 0 || v.THEPORT > 4) v.LOCAL = true;
  v.THEBAUD = word_value(db::nth_word(lines[4], 0));
  v.FIRSTNAME = db::TRIMR(cut(lines[6], kFirstNameMax));
  v.LASTNAME = db::TRIMR(cut(lines[7], kLastNameMax));
  v.THECITY = db::TRIMR(lines[8]);
  v.GRAPHICS = !lines[9].empty() && lines[9][0] == '1';
  v.USERLEVEL = word_value(db::nth_word(lines[10], 0));
  v.TLIMIT = v.TLEFT = word_value(db::nth_word(lines[11], 0));
  v.USERNAME = v.FIRSTNAME + " " + v.LASTNAME;
  v.LASTDATEON = db::DAYSAGOTEXT(2);
}

}  // namespace doors
