#include "database/records.h"

#include <cstring>

#include "storage/coding.h"

namespace database {
namespace {

namespace c = storage::coding;
using c::get_text;

}  // namespace

void encode(const FILEDATATYPE& r, std::uint8_t* out) {
  c::put_text(out + 0, 12, r.FILENAM);
  c::put_text(out + 13, 7, r.SIZE);
  for (int k = 0; k < FILEDATATYPE::kSlots; ++k) c::put_text(out + 21 + 3 * k, 2, r.AREAKEY[static_cast<std::size_t>(k)]);
  c::put_u8(out + 39, static_cast<std::uint8_t>(r.ONLINE));
  c::put_u16(out + 40, r.DATEKEY);
  c::put_u16(out + 42, r.NUMOFDL);
  c::put_i16(out + 44, r.BACKUPDISK);
  c::put_u8(out + 46, r.BACKUPGROUP);
  c::put_i32(out + 47, r.DESCRECNUM);
  c::put_text(out + 51, 35, r.UPLOADEDBY);
  std::memset(out + 87, 0, 3);
}

void decode(const std::uint8_t* in, FILEDATATYPE& r) {
  get_text(in + 0, 12, r.FILENAM);
  get_text(in + 13, 7, r.SIZE);
  for (int k = 0; k < FILEDATATYPE::kSlots; ++k) get_text(in + 21 + 3 * k, 2, r.AREAKEY[static_cast<std::size_t>(k)]);
  r.ONLINE = static_cast<char>(c::get_u8(in + 39));
  r.DATEKEY = c::get_u16(in + 40);
  r.NUMOFDL = c::get_u16(in + 42);
  r.BACKUPDISK = c::get_i16(in + 44);
  r.BACKUPGROUP = c::get_u8(in + 46);
  r.DESCRECNUM = c::get_i32(in + 47);
  get_text(in + 51, 35, r.UPLOADEDBY);
}

void encode(const DESCDATATYPE& r, std::uint8_t* out) {
  c::put_text(out + 0, 50, r.DESCR);
  c::put_i32(out + 51, r.NEXTDESCRECNUM);
  c::put_i32(out + 55, r.FILEINFORECNUM);
}

void decode(const std::uint8_t* in, DESCDATATYPE& r) {
  get_text(in + 0, 50, r.DESCR);
  r.NEXTDESCRECNUM = c::get_i32(in + 51);
  r.FILEINFORECNUM = c::get_i32(in + 55);
}

void encode(const AREADATATYPE& r, std::uint8_t* out) {
  c::put_text(out + 0, 2, r.AREAKEY);
  c::put_i32(out + 3, r.LEVEL);
  c::put_text(out + 7, 40, r.PATH);
  c::put_text(out + 48, 30, r.DESCR);
  c::put_u8(out + 79, r.BKGRP);
}

void decode(const std::uint8_t* in, AREADATATYPE& r) {
  get_text(in + 0, 2, r.AREAKEY);
  r.LEVEL = c::get_i32(in + 3);
  get_text(in + 7, 40, r.PATH);
  get_text(in + 48, 30, r.DESCR);
  r.BKGRP = c::get_u8(in + 79);
}

void encode(const BACKUPDISKTYPE& r, std::uint8_t* out) {
  c::put_text(out + 0, 7, r.SPACEFREE);
  c::put_u8(out + 8, r.FILECOUNT);
  for (int k = 0; k < BACKUPDISKTYPE::kSlots; ++k) c::put_i32(out + 9 + 4 * k, r.FILERECNUM[static_cast<std::size_t>(k)]);
}

void decode(const std::uint8_t* in, BACKUPDISKTYPE& r) {
  get_text(in + 0, 7, r.SPACEFREE);
  r.FILECOUNT = c::get_u8(in + 8);
  for (int k = 0; k < BACKUPDISKTYPE::kSlots; ++k) r.FILERECNUM[static_cast<std::size_t>(k)] = c::get_i32(in + 9 + 4 * k);
}

}  // namespace database
