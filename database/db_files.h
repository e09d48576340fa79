#pragma once
// The files of the database, in the program directory, and how each index
// is keyed. The key length and duplicate flag of every index live in one
// table here; every open of an index takes them from it.

#include <cstdint>
#include <string>
#include <string_view>

#include "database/records.h"
#include "storage/index_file.h"

namespace database {

inline constexpr std::string_view kConfigFile = "KAVO.Cfg";
inline constexpr std::string_view kFileDat = "KAVOFile.DAT";
inline constexpr std::string_view kDescDat = "KAVODesc.DAT";
inline constexpr std::string_view kAreaDat = "KAVOArea.DAT";
inline constexpr std::string_view kAreaIdx = "KAVOArea.IDX";
inline constexpr std::string_view kUploadIdx = "UpLFILE.IDX";
inline constexpr std::string_view kNotBackedIdx = "KAVONBak.IDX";
inline constexpr std::string_view kDateIdx = "KAVODate.IDX";

enum class IndexKind {
  areas,         // KAVOArea.IDX: AREAKEY -> area record
  area_files,    // KAVOFL<key>.IDX: FILENAM -> file record, one per area
  uploads,       // UpLFILE.IDX: FILENAM of every upload
  not_backed,    // KAVONBak.IDX: FILENAM of download-area files with BACKUPDISK -1
  dates,         // KAVODate.IDX: DATEKEY as digits, duplicates by record number
  backup_disks,  // KAVOBk<nn>.IDX: SPACEFREE -> disk number, duplicates
};

struct IndexKeying {
  int key_length;
  bool duplicates;
};

constexpr IndexKeying index_keying(IndexKind kind) {
  switch (kind) {
    case IndexKind::areas: return {2, storage::NODUPLICATES};
    case IndexKind::area_files: return {12, storage::NODUPLICATES};
    case IndexKind::uploads: return {12, storage::NODUPLICATES};
    case IndexKind::not_backed: return {12, storage::NODUPLICATES};
    case IndexKind::dates: return {5, storage::DUPLICATES};
    case IndexKind::backup_disks: return {7, storage::DUPLICATES};
  }
  return {12, storage::NODUPLICATES};
}

// The program directory, a separator and the name; the bare name when the
// program directory is kCurrentDir. An empty program directory names the
// root of the current drive ("\KAVO.Cfg"). Separators,
// drive colons and ".." in the name become "_": a name never leaves the directory.
std::string db_path(std::string_view program_dir, std::string_view name);

std::string area_index_name(std::string_view area_key);  // "KAVOFL" + key + ".IDX"
std::string backup_group_text(int group);                 // two digits: "03"
std::string backup_data_name(int group);                  // "KAVOBk03.DAT"
std::string backup_index_name(int group);                 // "KAVOBk03.IDX"

// Keys as the indexes hold them: the field's text, cut to the key length
// by the index itself.
inline std::string file_key(const FILEDATATYPE& f) { return f.FILENAM; }
std::string date_key(std::uint16_t packed_date);  // INT2ASTR of DATEKEY
inline std::string area_key(const AREADATATYPE& a) { return a.AREAKEY; }
// Seven digits with leading zeros. More free room than seven digits can
// say is recorded as 9999999, so that the key still orders by free space.
std::string free_space_key(std::int64_t bytes);

// Opens (or makes) an index of the database with the key length and duplicate flag of its kind.
void open_index(storage::INDEXFILE& ix, std::string_view program_dir, std::string_view name, IndexKind kind,
                storage::Access access = storage::Access::read_write);
void make_index(storage::INDEXFILE& ix, std::string_view program_dir, std::string_view name, IndexKind kind);

// Whether the first key of the index not below the probe begins with the
// whole probe, case and all; `key` and `ref` are that item. "GAME." finds
// GAME.ZIP; a probe longer than the keys ("CW94CVRM.COM." of a name
// CW94CVRM.COM.OLD) finds nothing, never the key it would be cut to.
bool first_key_with(storage::INDEXFILE& ix, std::string_view probe, std::string& key, std::int32_t& ref);

}  // namespace database
