#pragma once
// The database's records, each with its layout, an encoder into a caller's
// buffer and a decoder. Texts are string[N] (a length byte and N characters):
// a longer text keeps its first N characters, and a length byte read from
// disk above N is read as N.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace database {

// KAVOFile.DAT, one record per file.
//
//   offset size field        meaning
//   0      13   FILENAM      string[12]: 8.3 name as the directory lists it
//   13     8    SIZE         string[7]: size in bytes, decimal, first seven digits
//   21     18   AREAKEY      6 x string[2]: slot 1 home area (empty for an upload), 2..6 cross-references
//   39     1    ONLINE       "Y" on line, "N" off line, "X" not in use
//   40     2    DATEKEY      word: packed date
//   42     2    NUMOFDL      word: downloads counted
//   44     2    BACKUPDISK   int16: -1 not backed up, -2 not required, n backup floppy n
//   46     1    BACKUPGROUP  byte: backup group, 0 for an upload
//   47     4    DESCRECNUM   longint: first description line in KAVODesc.DAT
//   51     36   UPLOADEDBY   string[35]: the uploader, empty until known
//   87     3    EXTRA        zero
struct FILEDATATYPE {
  static constexpr int kRecordLength = 90;
  static constexpr int kSlots = 6;
  std::string FILENAM;
  std::string SIZE;
  std::array<std::string, kSlots> AREAKEY;  // AREAKEY[0] is slot 1, the home area
  char ONLINE = 'Y';
  std::uint16_t DATEKEY = 0;
  std::uint16_t NUMOFDL = 0;
  std::int16_t BACKUPDISK = -1;
  std::uint8_t BACKUPGROUP = 0;
  std::int32_t DESCRECNUM = -1;
  std::string UPLOADEDBY;
  bool operator==(const FILEDATATYPE&) const = default;
};

// KAVODesc.DAT, one description line, chained per file.
//
//   offset size field           meaning
//   0      51   DESCR           string[50]: the line
//   51     4    NEXTDESCRECNUM  longint: next line, -1 after the last
//   55     4    FILEINFORECNUM  longint: the file's record in KAVOFile.DAT
// Where a whole-file scan finds a description line's owner and text.
inline constexpr int kDescFileInfoOffset = 55;
inline constexpr int kDescTextMax = 50;

struct DESCDATATYPE {
  static constexpr int kRecordLength = 59;
  std::string DESCR;
  std::int32_t NEXTDESCRECNUM = -1;
  std::int32_t FILEINFORECNUM = 0;
  bool operator==(const DESCDATATYPE&) const = default;
};

// KAVOArea.DAT, one record per area.
//
//   offset size field    meaning
//   0      3    AREAKEY  string[2]: one or two of 0-9, A-Z
//   3      4    LEVEL    longint: access level
//   7      41   PATH     string[40]: directory without trailing backslash, or "N/A (XRef Area)"
//   48     31   DESCR    string[30]
//   79     1    BKGRP    byte: backup group 1..99, 0 for a cross-reference area
struct AREADATATYPE {
  static constexpr int kRecordLength = 80;
  std::string AREAKEY;
  std::int32_t LEVEL = 0;
  std::string PATH;
  std::string DESCR;
  std::uint8_t BKGRP = 0;
  bool operator==(const AREADATATYPE&) const = default;
};

inline constexpr const char* kXrefPath = "N/A (XRef Area)";
// The key a deleted area's record is given before it is freed.
inline constexpr const char* kDeletedAreaKey = "\x7F";

// KAVOBk<nn>.DAT, one record per backup floppy of group nn.
//
//   offset size field       meaning
//   0      8    SPACEFREE   string[7]: free bytes, seven digits with leading zeros
//   8      1    FILECOUNT   byte: files on the floppy
//   9      84   FILERECNUM  21 x longint: file records in KAVOFile.DAT, -1 for an empty slot
struct BACKUPDISKTYPE {
  static constexpr int kRecordLength = 93;
  static constexpr int kSlots = 21;
  std::string SPACEFREE;
  std::uint8_t FILECOUNT = 0;
  std::array<std::int32_t, kSlots> FILERECNUM{};
  bool operator==(const BACKUPDISKTYPE&) const = default;
};

// REQUIRES for every buffer: kRecordLength bytes. Decoders reuse the strings' storage.
void encode(const FILEDATATYPE& r, std::uint8_t* out);
void decode(const std::uint8_t* in, FILEDATATYPE& r);
void encode(const DESCDATATYPE& r, std::uint8_t* out);
void decode(const std::uint8_t* in, DESCDATATYPE& r);
void encode(const AREADATATYPE& r, std::uint8_t* out);
void decode(const std::uint8_t* in, AREADATATYPE& r);
void encode(const BACKUPDISKTYPE& r, std::uint8_t* out);
void decode(const std::uint8_t* in, BACKUPDISKTYPE& r);

// Fields read in place from a stored record's bytes, for a pass that needs a
// few fields of very many records (the list writers) and copies none. The
// texts are views into the bytes, checked as the decoders check them.
// REQUIRES: `bytes` holds kRecordLength bytes and outlives the views.
struct FileRecordView {
  const std::uint8_t* bytes;
  std::string_view FILENAM() const;
  std::string_view SIZE() const;
  char ONLINE() const;
  std::uint16_t DATEKEY() const;
  std::uint16_t NUMOFDL() const;
  std::int32_t DESCRECNUM() const;
  std::string_view UPLOADEDBY() const;
};

struct DescRecordView {
  const std::uint8_t* bytes;
  std::string_view DESCR() const;
  std::int32_t NEXTDESCRECNUM() const;
};

}  // namespace database
