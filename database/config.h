#pragma once
// KAVO.Cfg: exactly one 2314-byte record, no header.
//
//   offset size  field               meaning
//   0      61    DIRREC.BBSDIR       string[60]: the BBS system directory
//   61     61    DIRREC.UPLOADDIR    string[60]: where the BBS stores uploads
//   122    1870  COMPRESS            10 x 187 bytes, row k at 122 + 187 (k - 1):
//     +0   4       EXTENSION         string[3]: archive extension, empty = row not in use
//     +4   61      EXTRACTCMD        string[60]
//     +65  61      COMPRESSCMD       string[60]
//     +126 61      EXTRA             string[60]: alternate extraction command
//   1992   61    EXTREC.LISTCMD      string[60]: the directory manager
//   2053   61    EXTREC.VIRUSCHKCMD  string[60]: the virus checker
//   2114   200   MISC                bytes: 1..3 the backup drive as string[2],
//                                    4..199 zero, 200 the version byte (20)

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace database {

struct ADIRREC {
  std::string BBSDIR;
  std::string UPLOADDIR;
};

struct COMPRESSREC {
  std::string EXTENSION;
  std::string EXTRACTCMD;
  std::string COMPRESSCMD;
  std::string EXTRA;
};

struct EXTERN {
  std::string LISTCMD;
  std::string VIRUSCHKCMD;
};

struct QCONFIG {
  static constexpr int kRecordLength = 2314;
  static constexpr int kCompressRows = 10;
  static constexpr std::uint8_t kCurrentVersion = 20;

  ADIRREC DIRREC;
  std::array<COMPRESSREC, kCompressRows> COMPRESS;  // COMPRESS[0] is row 1
  EXTERN EXTREC;
  std::array<std::uint8_t, 200> MISC{};  // MISC[0] is byte 1

  std::string backup_drive() const;  // MISC 1 to 3 as string[2]
  void set_backup_drive(std::string_view drive);
  std::uint8_t version() const { return MISC[199]; }
  void set_version(std::uint8_t v) { MISC[199] = v; }
};

// REQUIRES: kRecordLength bytes.
void encode(const QCONFIG& r, std::uint8_t* out);
void decode(const std::uint8_t* in, QCONFIG& r);

}  // namespace database
