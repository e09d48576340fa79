#pragma once
// The writes behind the area configuration: the area records, their keys
// in KAVOArea.IDX, each area's file-name index, the backup group's
// catalogue files and the empty Files.BBS of a new area. Lookups open the
// indexes read-only, so that a refused change leaves every byte as it was.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "database/records.h"
#include "storage/data_file.h"

namespace manager {

class AreaStore {
 public:
  enum class Refusal { none, duplicate, has_files, rename_failed, not_found, not_empty };
  struct Outcome {
    Outcome(Refusal why = Refusal::none, std::int32_t r = 0, std::string what = {})
        : refusal(why), record(r), detail(std::move(what)) {}
    Refusal refusal;
    std::int32_t record;  // the area's record when written
    std::string detail;   // the index that could not be renamed
  };

  AreaStore(std::string_view program_dir, storage::DATAFILE& areas) : dir_(program_dir), areas_(areas) {}

  // The record number of the area with exactly this key.
  std::optional<std::int32_t> find(const std::string& key) const;
  // True when the area's file-name index holds a key.
  bool has_files(const std::string& key) const;

  Outcome add(const database::AREADATATYPE& a, bool key_exists);
  // The area loaded as `previous_key` / `previous_path` becomes `a`;
  // `existing` is the record of a's key, when there is one.
  Outcome change(const database::AREADATATYPE& a, const std::string& previous_key, const std::string& previous_path,
                 std::optional<std::int32_t> existing);
  Refusal remove(const std::string& key);

  // KAVOBk<nn>.DAT and .IDX, each made when missing.
  void make_backup_group(int group);
  // An empty Files.BBS in the area's directory when neither it nor the
  // area's list in Lists exists. False when it could not be made.
  bool make_files_bbs(const database::AREADATATYPE& a, std::string& made);

 private:
  Outcome rename_index(const std::string& from_key, const std::string& to_key);

  std::string dir_;
  storage::DATAFILE& areas_;
};

}  // namespace manager
