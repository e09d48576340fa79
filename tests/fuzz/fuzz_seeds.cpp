// Writes the seed corpus of every fuzz target into <dir>/<target>/, from
// boards made by the board builder and the system's own record writers, so
// that mutation starts from files the readers take whole:
//   fuzz_seeds <dir> [FILES.BBS samples ...]
// The corpus in the tree (tests/fuzz/corpus) was made by this program.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "database/bbs_config.h"
#include "database/db_files.h"
#include "storage/coding.h"
#include "tests/fuzz/fuzz_board.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/board.h"
#include "tests/support/temp_dir.h"

namespace {

namespace c = storage::coding;
namespace db = database;
namespace stdfs = std::filesystem;
using testing_support::Board;
using testing_support::read_file;

// Set by main before the first seed call; every corpus path starts with it.
std::string out_dir;

void seed(const std::string& target, const std::string& name, const std::string& bytes) {
  stdfs::create_directories(out_dir + "/" + target);
  testing_support::write_file(out_dir + "/" + target + "/" + name, bytes);
}

// Built by count, so byte(0) is one NUL character and not an empty string. Only the low 8 bits of
// v survive.
std::string byte(unsigned v) { return std::string(1, static_cast<char>(v)); }

// Index seeds: byte 0 gives the key length (less one) and the duplicate flag.
void index_seed(const Board& b, const std::string& file, db::IndexKind kind, const std::string& name) {
  const db::IndexKeying k = db::index_keying(kind);
  // The length less one sits in the low seven bits, which holds lengths of 1 to 128. A key of 13
  // with duplicates gives 12 | 0x80 = 0x8C.
  const unsigned flag = k.duplicates ? 0x80u : 0u;
  seed("index_file_fuzz", name, byte(static_cast<unsigned>(k.key_length - 1) | flag) + read_file(b.path(file)));
}

// A board of `files` files over three areas, so that its indexes hold
// several pages.
void board_seeds(int files, const std::string& tag) {
  Board b;
  b.add_area("A");
  b.add_area("B");
  b.add_area("Z9", 50, 3);
  b.add_xref_area("X");
  // Files take the areas in turns of five. Every fifth one has the empty area name, and the i % 5
  // != 4 test below keeps it out of cross-reference X.
  const char* areas[] = {"A", "A", "B", "Z9", ""};
  for (int i = 0; i < files; ++i) {
    char name[16];
    // 7919 shares no factor with 100000, so names stay distinct while arriving out of sorted
    // order. For i = 16, 126704 % 100000 gives F26704.ARJ.
    std::snprintf(name, sizeof name, "F%05d.%s", i * 7919 % 100000, i % 3 == 0 ? "ZIP" : "ARJ");
    // The differing moduli mix the properties. File 16 lands in area A with cross-reference X,
    // dated 1996-05-17, has two description lines and is off-line, because 16 % 11 is 5.
    b.add_file({.name = name,
                .area = areas[i % 5],
                .xrefs = i % 4 == 0 && i % 5 != 4 ? std::vector<std::string>{"X"} : std::vector<std::string>{},
                .year = 1990 + i % 10,
                .month = 1 + i % 12,
                .day = 1 + i % 28,
                .description = std::vector<std::string>(1 + i % 3, "Line of file " + std::to_string(i)),
                .online = i % 11 == 5 ? 'N' : 'Y'});
  }
  // Closed before the files are read back as raw bytes below.
  b.close();
  index_seed(b, std::string(db::kAreaIdx), db::IndexKind::areas, tag + "-areas");
  index_seed(b, db::area_index_name("A"), db::IndexKind::area_files, tag + "-area-a");
  index_seed(b, std::string(db::kUploadIdx), db::IndexKind::uploads, tag + "-uploads");
  index_seed(b, std::string(db::kDateIdx), db::IndexKind::dates, tag + "-dates");
  index_seed(b, std::string(db::kNotBackedIdx), db::IndexKind::not_backed, tag + "-not-backed");
  seed("config_fuzz", tag + ".cfg", read_file(b.path(std::string(db::kConfigFile))));
  const std::string names[] = {std::string(db::kFileDat), std::string(db::kDescDat), std::string(db::kAreaDat)};
  // The leading byte is the index into names. own_board_seeds numbers its files the same way, so
  // the order must stay alike in both.
  for (unsigned i = 0; i < 3; ++i) seed("record_files_fuzz", tag + "-" + names[i], byte(i) + read_file(b.path(names[i])));
}

// The record files of the target's own board.
void own_board_seeds() {
  Board b;
  // fill_board ends by closing the board, so its files can be read right away.
  fuzz::fill_board(b);
  const std::string names[] = {std::string(db::kFileDat), std::string(db::kDescDat), std::string(db::kAreaDat)};
  for (unsigned i = 0; i < 3; ++i) seed("record_files_fuzz", "own-" + names[i], byte(i) + read_file(b.path(names[i])));
}

std::string dn_line(const std::string& stamp, const std::string& path, const std::string& who = " - Joe Caller") {
  return stamp + " " + path + who + "\r\n";
}

// The downloads_fuzz parts are in the order LastDn.Log, DnLoads.Log, XferDn.Dat; the loaders_fuzz
// parts are uploads, then downloads.
void counting_seeds() {
  const std::string a = dn_line("06-20-94 10:00a", "C:\\FILES\\A\\GAME.ZIP");
  const std::string b = dn_line("06-20-94 10:05a", "/srv/files/a/TOOL.ARJ");
  const std::string c = dn_line("06-20-94 11:00p", "D:A.ZIP", " - Sysop");
  // Here a board file's name is only the start of a longer name.
  const std::string d = dn_line("06-21-94 00:01a", "C:\\FILES\\CW94CVRM.COM.OLD");
  const std::string e = dn_line("06-21-94 00:02a", "C:\\UPLOAD\\NEWUP.ZIP");
  const std::string log = a + b + c + d + e + dn_line("06-21-94 00:03a", "OLD.LZH") + "not a log line\r\n";
  // The TOOL.ARJ line is 89 characters: the name, 80 blanks and an x far to the right. NOSUCH.ZIP
  // is on no board.
  const std::string xfer = "GAME.ZIP\r\nC:\\UPLOAD\\NEWUP.ZIP\r\nTOOL.ARJ" + std::string(80, ' ') + "x\r\nNOSUCH.ZIP\r\n";
  seed("downloads_fuzz", "whole-log", fuzz::join_parts({"", log, xfer}));
  // The bookmark is the log's second line whole. The next seed keeps only the stamp of the third,
  // and "restarted" has a bookmark that its log does not contain.
  seed("downloads_fuzz", "after-line", fuzz::join_parts({b, log, ""}));
  seed("downloads_fuzz", "after-stamp", fuzz::join_parts({"06-20-94 11:00p\r\n", log, "READ.ME\n"}));
  seed("downloads_fuzz", "restarted", fuzz::join_parts({dn_line("01-01-93 00:00a", "X.ZIP"), a + b, ""}));
  seed("downloads_fuzz", "lf-only", fuzz::join_parts({"", "06-20-94 10:00a GAME.ZIP - Joe\n06-20-94 10:01a A.ZIP\n", ""}));

  // Lower-case names and callers, a 40-character caller and a longer file name stand beside an
  // ordinary line.
  const std::string up = "06-20-94 10:00  C:\\UP\\GAME.ZIP - JOHN DOE\r\n06-20-94 10:00  c:\\up\\read.me - lower case\r\n"
                         "06-20-94 10:01  /files/A.ZIP - " + std::string(40, 'Z') + "\r\n06-20-94 10:02  CW94CVRM.COM.OLD - X\r\n";
  const std::string down = "06-20-94 10:00  D:\\B\\GAME.ZIP - Joe\r\n06-20-94 10:00  TOOL.ARJ\r\n06-20-94 10:00  "
                           "tool.arj - lower\r\nshort\r\n";
  seed("loaders_fuzz", "both", fuzz::join_parts({up, down}));
  seed("loaders_fuzz", "uploads", fuzz::join_parts({up, ""}));
  seed("loaders_fuzz", "downloads", fuzz::join_parts({"", down}));
}

// A length byte, then the characters. The text must be at most 255 long, or the length byte wraps.
std::string pascal_text(std::string_view t) { return byte(static_cast<unsigned>(t.size())) + std::string(t); }

// An exit record of a caller at 2400 baud, logged on at 09:50 with 30 minutes.
std::string exit_record(std::size_t size, std::size_t last_date, std::size_t attribute, std::size_t security,
                        std::size_t time_limit, std::size_t login_sec) {
  // Zero filled, so each field not set below reads as zero.
  std::string r(size, '\0');
  auto* p = reinterpret_cast<std::uint8_t*>(r.data());
  c::put_u16(p, 2400);
  // Each replaced count must equal the text's length plus one, here 10 + 1. Any other count would
  // shift the fields after it and change the record size, and growth could move the buffer that p
  // points into.
  r.replace(241, 11, pascal_text("JOHN SMITH"));
  r.replace(277, 8, pascal_text("Seattle"));
  r.replace(last_date, 9, pascal_text("03-29-94"));
  p[attribute] = 8;
  c::put_u16(p + security, 100);
  c::put_u16(p + time_limit, 30);
  // 09:50 as seconds since midnight: 32400 + 3000 = 35400.
  c::put_i32(p + login_sec, 9 * 3600 + 50 * 60);
  return r;
}

void drop_file_seeds() {
  const std::string dorinfo = "THE BOARD\r\nSYS\r\nOP\r\nCOM2\r\n2400 BAUD,N,8,1\r\n 0\r\nJOHN\r\nSMITH\r\nSeattle, WA\r\n1\r\n"
                              "100\r\n45\r\n";
  seed("drop_files_fuzz", "dorinfo", byte(0) + dorinfo);
  // Bare LF line ends, port COM0, an empty line after SYSOP, and 99999 as the last number, which
  // is beyond a signed 16-bit value.
  seed("drop_files_fuzz", "dorinfo-local", byte(0) + "BOARD\nA\nB\nCOM0\n0\n0\nSYSOP\n\nHere\n0\n32000\n99999\n");
  std::string qcfg(db::kQuickCfgLength, '\0');
  qcfg[3] = 2;
  qcfg.replace(1479, 10, pascal_text("QUICK BBS"));
  qcfg[1547] = 1;
  std::string racfg(db::kConfigRaLength, '\0');
  racfg[2] = 1;
  racfg.replace(1258, 8, pascal_text("RA BOARD"));
  // After the size come the offsets of last date, attribute, security, time limit and logon time.
  // The 1493 and 644 byte records share them; the 2363 byte one has its own.
  const std::string ra1 = exit_record(1493, 351, 360, 373, 435, 437);
  const std::string ra2 = exit_record(2363, 666, 675, 691, 1293, 1295);
  const std::string qbbs = exit_record(644, 351, 360, 373, 435, 437);
  // Byte 0 is 1 + 4 + 64 = 0x45: QuickCfg.DAT, an exit record of at least 644 bytes, and clock
  // hour 6, which is earlier than the 09:50 logon.
  seed("drop_files_fuzz", "qbbs", byte(1 | 1 << 2 | 1 << 6) + fuzz::join_parts({qbbs, qcfg, ""}));
  seed("drop_files_fuzz", "ra1", byte(2 | 2 << 2) + fuzz::join_parts({ra1, racfg, ""}));
  // Byte 0 is 0xAE: Config.RA, the 2363 byte record, MODEM.RA present, and clock hour 12, later
  // than the logon.
  seed("drop_files_fuzz", "ra2-modem", byte(2 | 3 << 2 | 0x20 | 2 << 6) + fuzz::join_parts({ra2, racfg, byte(3)}));
  // Bits 2-3 are 0 and bit 4 is set, so the target takes both files at their cut lengths, 1000 and
  // 100 bytes, without padding them.
  seed("drop_files_fuzz", "odd-size", byte(2 | 0x10) + fuzz::join_parts({ra1.substr(0, 1000), racfg.substr(0, 100), ""}));
  seed("drop_files_fuzz", "no-config", byte(3 | 0x20) + fuzz::join_parts({qbbs, "", byte(1)}));
}

void header_seeds() {
  seed("list_header_fuzz", "plain", "  Files of THE BOARD\r\n  ==================\r\n\r\n");
  // LF, CR and CRLF ends in one text, then more text after the 0x1A byte. The blank after \x1a
  // also ends the escape; without it the a of "after" would be read as a hex digit.
  seed("list_header_fuzz", "mixed-ends", "one\ntwo\rthree\r\n\xCD\xCD\xCD\x1a after the end\r\n");
  // One line longer than 255 characters, and a last line of exactly 255 with no line end.
  seed("list_header_fuzz", "long", std::string(300, 'L') + "\r\nshort\r\n" + std::string(255, 'x'));
}

void floppy_seeds() {
  seed("floppy_fuzz", "label", byte(0) + " Volume label is BACKUP01   \n");
  seed("floppy_fuzz", "no-label", byte(0) + " Volume in drive A has no label\n");
  seed("floppy_fuzz", "listing",
       byte(0) + " Volume in drive A is DISK 1\n Volume Serial Number is 1234-ABCD\nDirectory for A:/\n\n"
                 "GAME     ZIP      1000 1994-06-15  12:00\nSUB          <DIR>     1994-06-15  12:00\n"
                 "        2 files               1 000 bytes\n                          1 456 128 bytes free\n\n");
  seed("floppy_fuzz", "bare", byte(0) + "A:/GAME.ZIP\r\nA:/SUB/\r\n");
  seed("floppy_fuzz", "no-disk", byte(1) + "init A: non DOS media\n");
}

void list_line_seeds(const std::vector<std::string>& samples) {
  int n = 0;
  for (const std::string& path : samples) {
    int line_no = 0;
    for (const std::string& line : fuzz::text_lines(path)) {
      if (line_no++ % 37 != 0 || n >= 40) continue;
      seed("list_lines_fuzz", "sample" + std::to_string(n++), byte(5) + line + "A.ZIP");
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: fuzz_seeds <dir> [FILES.BBS samples ...]\n");
    return 2;
  }
  // Must come before the seed functions, which build their paths from it.
  out_dir = argv[1];
  board_seeds(12, "small");
  board_seeds(200, "pages");
  own_board_seeds();
  counting_seeds();
  drop_file_seeds();
  header_seeds();
  floppy_seeds();
  // With no samples, argc is 2 and both pointers are equal, so the list is empty and no
  // list_lines_fuzz seed is written.
  list_line_seeds(std::vector<std::string>(argv + 2, argv + argc));
  return 0;
}
