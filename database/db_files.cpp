/*
 * Builds the paths, file names and key texts of the database and opens its indexes. Paths made
 * here go through db_path, which cleans the name before joining it, and open_index and make_index
 * share index_keying, so an index is opened with the keying it was made with.
 */
#include "database/db_files.h"

#include "database/program_dir.h"
#include "database/utilpak.h"
#include "platform/fs/path.h"
#include "storage/result.h"

namespace database {

namespace {

// Area keys come from records, which a damaged or foreign file could fill
// with anything: a name built from one must stay a plain name in the
// program directory.
std::string plain_name(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c == '/' || c == '\\' || c == ':' || c == '\0') c = '_';
  }
  // The search resumes at the dot just replaced, so overlapping pairs are caught too: "..."
  // becomes "_.." and then "__.".
  for (std::size_t at = out.find(".."); at != std::string::npos; at = out.find("..", at)) out[at] = '_';
  return out.empty() ? "_" : out;
}

}  // namespace

std::string db_path(std::string_view program_dir, std::string_view name) {
  std::string plain = plain_name(name);
  if (program_dir == kCurrentDir) return plain;
  return platform::fs::join(program_dir, plain).value();
}

std::string area_index_name(std::string_view area_key) { return "KAVOFL" + std::string(area_key) + ".IDX"; }
std::string backup_group_text(int group) { return PADLZERO(INT2ASTR(group), 2); }
std::string backup_data_name(int group) { return "KAVOBk" + backup_group_text(group) + ".DAT"; }
std::string backup_index_name(int group) { return "KAVOBk" + backup_group_text(group) + ".IDX"; }

std::string date_key(std::uint16_t packed_date) { return INT2ASTR(packed_date); }

std::string free_space_key(std::int64_t bytes) {
  if (bytes < 0) bytes = 0;
  // Both limits are applied before the narrowing to 32 bits. The padding makes text order follow
  // number order: 950 becomes "0000950" and sorts before "0012000".
  if (bytes > 9999999) bytes = 9999999;
  return PADLZERO(INT2ASTR(static_cast<std::int32_t>(bytes)), 7);
}

void open_index(storage::INDEXFILE& ix, std::string_view program_dir, std::string_view name, IndexKind kind,
                storage::Access access) {
  IndexKeying k = index_keying(kind);
  storage::OPENINDEX(ix, db_path(program_dir, name), k.key_length, k.duplicates, access);
}

void make_index(storage::INDEXFILE& ix, std::string_view program_dir, std::string_view name, IndexKind kind) {
  IndexKeying k = index_keying(kind);
  storage::MAKEINDEX(ix, db_path(program_dir, name), k.key_length, k.duplicates);
}

bool first_key_with(storage::INDEXFILE& ix, std::string_view probe, std::string& key, std::int32_t& ref) {
  key = probe;
  storage::SEARCHKEY(ix, ref, key);
  // The search may land on a later key that lacks the probe, such as GAMMA.ZIP for "GAME.", hence
  // the prefix test. The caller's `key` is overwritten even when the answer is false.
  return storage::OK && key.starts_with(probe);
}

}  // namespace database
