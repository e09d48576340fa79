/*
 * Turns records into their fixed byte layouts and back. Each encoder and its decoder take their
 * offsets from the same constants, and the view types read single fields through those constants
 * too, so a changed offset reaches all of them at once. Numbers and texts pass through
 * storage::coding, except that the views point straight at the text bytes. No function here learns
 * the buffer's size; the caller has to supply a whole record.
 */
#include "database/records.h"

#include <algorithm>
#include <cstring>

#include "storage/coding.h"

namespace database {
namespace {

namespace c = storage::coding;

// Offsets and text capacities, each named once for the encoder and the
// decoder (the layouts are in records.h).
namespace file_at {
// A text takes a length byte plus its capacity, so FILENAM fills 0 + 1 + 12 = 13 bytes and SIZE
// begins at 13.
constexpr int kFilenam = 0, kFilenamCap = 12;
constexpr int kSize = 13, kSizeCap = 7;
// The step is the capacity of 2 plus the length byte. The last slot, k = 5, begins at 21 + 3 * 5 =
// 36 and ends at 38, just before ONLINE at 39.
constexpr int kAreakey = 21, kAreakeyCap = 2, kAreakeyStep = 3;
constexpr int kOnline = 39;
constexpr int kDatekey = 40;
constexpr int kNumofdl = 42;
constexpr int kBackupdisk = 44;
constexpr int kBackupgroup = 46;
constexpr int kDescrecnum = 47;
constexpr int kUploadedby = 51, kUploadedbyCap = 35;
// These bytes close the record: 87 + 3 = 90, which must stay equal to kRecordLength.
constexpr int kExtra = 87, kExtraSize = 3;
}  // namespace file_at

namespace desc_at {
constexpr int kDescr = 0, kDescrCap = kDescTextMax;
constexpr int kNextdescrecnum = 51;
// Taken from the header, so that a scan reading the raw offset and the coders here cannot drift
// apart. The field ends the record: 55 + 4 = 59.
constexpr int kFileinforecnum = kDescFileInfoOffset;
}  // namespace desc_at

namespace area_at {
constexpr int kAreakey = 0, kAreakeyCap = 2;
constexpr int kLevel = 3;
constexpr int kPath = 7, kPathCap = 40;
constexpr int kDescr = 48, kDescrCap = 30;
constexpr int kBkgrp = 79;
}  // namespace area_at

namespace disk_at {
constexpr int kSpacefree = 0, kSpacefreeCap = 7;
constexpr int kFilecount = 8;
// The last slot, k = 20, begins at 9 + 4 * 20 = 89 and ends at 92, which fills the 93 bytes.
constexpr int kFilerecnum = 9, kFilerecnumStep = 4;
}  // namespace disk_at

// Array subscripts are unsigned while the loops count in int for the offset arithmetic; k must not
// be negative.
constexpr std::size_t slot(int k) { return static_cast<std::size_t>(k); }

}  // namespace

void encode(const FILEDATATYPE& r, std::uint8_t* out) {
  using namespace file_at;
  c::put_text(out + kFilenam, kFilenamCap, r.FILENAM);
  c::put_text(out + kSize, kSizeCap, r.SIZE);
  for (int k = 0; k < FILEDATATYPE::kSlots; ++k) c::put_text(out + kAreakey + kAreakeyStep * k, kAreakeyCap, r.AREAKEY[slot(k)]);
  c::put_u8(out + kOnline, static_cast<std::uint8_t>(r.ONLINE));
  c::put_u16(out + kDatekey, r.DATEKEY);
  c::put_u16(out + kNumofdl, r.NUMOFDL);
  c::put_i16(out + kBackupdisk, r.BACKUPDISK);
  c::put_u8(out + kBackupgroup, r.BACKUPGROUP);
  c::put_i32(out + kDescrecnum, r.DESCRECNUM);
  c::put_text(out + kUploadedby, kUploadedbyCap, r.UPLOADEDBY);
  // put_record and add_record pass a stack buffer that was never initialised, so without this its
  // leftover bytes would be written to disk.
  std::memset(out + kExtra, 0, kExtraSize);
}

// Does not tell a live record from a freed one. free_records finds the chain's link in a freed
// record's first four bytes, which here are read as the start of FILENAM. EXTRA is not read, so
// decoding and encoding a record again leaves it zero.
void decode(const std::uint8_t* in, FILEDATATYPE& r) {
  using namespace file_at;
  c::get_text(in + kFilenam, kFilenamCap, r.FILENAM);
  c::get_text(in + kSize, kSizeCap, r.SIZE);
  for (int k = 0; k < FILEDATATYPE::kSlots; ++k) c::get_text(in + kAreakey + kAreakeyStep * k, kAreakeyCap, r.AREAKEY[slot(k)]);
  // The byte is taken as it stands, so a value other than Y, N or X reaches the caller.
  r.ONLINE = static_cast<char>(c::get_u8(in + kOnline));
  r.DATEKEY = c::get_u16(in + kDatekey);
  r.NUMOFDL = c::get_u16(in + kNumofdl);
  r.BACKUPDISK = c::get_i16(in + kBackupdisk);
  r.BACKUPGROUP = c::get_u8(in + kBackupgroup);
  r.DESCRECNUM = c::get_i32(in + kDescrecnum);
  c::get_text(in + kUploadedby, kUploadedbyCap, r.UPLOADEDBY);
}

void encode(const DESCDATATYPE& r, std::uint8_t* out) {
  using namespace desc_at;
  c::put_text(out + kDescr, kDescrCap, r.DESCR);
  c::put_i32(out + kNextdescrecnum, r.NEXTDESCRECNUM);
  c::put_i32(out + kFileinforecnum, r.FILEINFORECNUM);
}

void decode(const std::uint8_t* in, DESCDATATYPE& r) {
  using namespace desc_at;
  c::get_text(in + kDescr, kDescrCap, r.DESCR);
  r.NEXTDESCRECNUM = c::get_i32(in + kNextdescrecnum);
  r.FILEINFORECNUM = c::get_i32(in + kFileinforecnum);
}

void encode(const AREADATATYPE& r, std::uint8_t* out) {
  using namespace area_at;
  c::put_text(out + kAreakey, kAreakeyCap, r.AREAKEY);
  c::put_i32(out + kLevel, r.LEVEL);
  c::put_text(out + kPath, kPathCap, r.PATH);
  c::put_text(out + kDescr, kDescrCap, r.DESCR);
  c::put_u8(out + kBkgrp, r.BKGRP);
}

void decode(const std::uint8_t* in, AREADATATYPE& r) {
  using namespace area_at;
  c::get_text(in + kAreakey, kAreakeyCap, r.AREAKEY);
  r.LEVEL = c::get_i32(in + kLevel);
  c::get_text(in + kPath, kPathCap, r.PATH);
  c::get_text(in + kDescr, kDescrCap, r.DESCR);
  r.BKGRP = c::get_u8(in + kBkgrp);
}

void encode(const BACKUPDISKTYPE& r, std::uint8_t* out) {
  using namespace disk_at;
  c::put_text(out + kSpacefree, kSpacefreeCap, r.SPACEFREE);
  c::put_u8(out + kFilecount, r.FILECOUNT);
  // Every slot is written whatever FILECOUNT says, so unused slots must already hold their empty
  // value; a default-constructed record has 0 there, not -1.
  for (int k = 0; k < BACKUPDISKTYPE::kSlots; ++k) c::put_i32(out + kFilerecnum + kFilerecnumStep * k, r.FILERECNUM[slot(k)]);
}

void decode(const std::uint8_t* in, BACKUPDISKTYPE& r) {
  using namespace disk_at;
  c::get_text(in + kSpacefree, kSpacefreeCap, r.SPACEFREE);
  r.FILECOUNT = c::get_u8(in + kFilecount);
  for (int k = 0; k < BACKUPDISKTYPE::kSlots; ++k) r.FILERECNUM[slot(k)] = c::get_i32(in + kFilerecnum + kFilerecnumStep * k);
}

namespace {

// A text of capacity n in place: a length byte beyond n is read as n, as get_text reads it.
std::string_view text_at(const std::uint8_t* p, std::size_t capacity) {
  // With a capacity of 12, a length byte of 200 gives a view of 12 characters, which keeps it from
  // running into the next field.
  return {reinterpret_cast<const char*>(p + 1), std::min<std::size_t>(p[0], capacity)};
}

}  // namespace

std::string_view FileRecordView::FILENAM() const { return text_at(bytes + file_at::kFilenam, file_at::kFilenamCap); }
std::string_view FileRecordView::SIZE() const { return text_at(bytes + file_at::kSize, file_at::kSizeCap); }
char FileRecordView::ONLINE() const { return static_cast<char>(c::get_u8(bytes + file_at::kOnline)); }
std::uint16_t FileRecordView::DATEKEY() const { return c::get_u16(bytes + file_at::kDatekey); }
std::uint16_t FileRecordView::NUMOFDL() const { return c::get_u16(bytes + file_at::kNumofdl); }
// Returned as stored: -1, the default of a new record, must be ruled out before the value is used
// as a record number.
std::int32_t FileRecordView::DESCRECNUM() const { return c::get_i32(bytes + file_at::kDescrecnum); }
std::string_view FileRecordView::UPLOADEDBY() const {
  return text_at(bytes + file_at::kUploadedby, file_at::kUploadedbyCap);
}

std::string_view DescRecordView::DESCR() const { return text_at(bytes + desc_at::kDescr, desc_at::kDescrCap); }
// The link is not checked against the file's length, so a caller that follows the chain has to
// test for -1 and set its own bounds.
std::int32_t DescRecordView::NEXTDESCRECNUM() const { return c::get_i32(bytes + desc_at::kNextdescrecnum); }

}  // namespace database
