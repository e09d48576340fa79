/*
 * Keeps three things in step for each area: its record, its key in the area index and its own
 * file-name index. The caller looks a key up first and hands the result to add or change, which do
 * not search for it again. Refusals are settled before the area index or the record is written.
 * storage::OK carries the result of the latest storage call, so it is read or saved before the
 * next one.
 */
#include "manager/area_store.h"

#include "database/db_files.h"
#include "database/key_edits.h"
#include "database/record_io.h"
#include "database/utilpak.h"
#include "manager/manager_state.h"
#include "platform/fs/file.h"
#include "platform/fs/fs_ops.h"
#include "platform/fs/path.h"
#include "storage/fatal_report.h"
#include "storage/index_file.h"
#include "storage/result.h"

namespace manager {

namespace db = database;

std::optional<std::int32_t> AreaStore::find(const std::string& key) const {
  storage::INDEXFILE ix;
  db::open_index(ix, dir_, db::kAreaIdx, db::IndexKind::areas, storage::Access::read_only);
  if (!storage::OK) storage::fatal_error(storage::kFileNotOpen, ix.DATAF.NAME, 0);
  std::int32_t ref = 0;
  std::string k = key;
  storage::FINDKEY(ix, ref, k);
  // Saved before CLOSEINDEX, which is a storage call too and could replace the result.
  const bool found = storage::OK;
  storage::CLOSEINDEX(ix);
  return found ? std::optional<std::int32_t>(ref) : std::nullopt;
}

bool AreaStore::has_files(const std::string& key) const {
  storage::INDEXFILE ix;
  db::open_index(ix, dir_, db::area_index_name(key), db::IndexKind::area_files, storage::Access::read_only);
  // An index that does not open counts as holding no files, whereas find treats a failed open as
  // fatal.
  if (!storage::OK) return false;
  std::int32_t ref = 0;
  std::string k;
  storage::NEXTKEY(ix, ref, k);
  const bool any = storage::OK;
  storage::CLOSEINDEX(ix);
  return any;
}

AreaStore::Outcome AreaStore::add(const db::AREADATATYPE& a, bool key_exists) {
  if (key_exists) return {Refusal::duplicate};
  db::make_empty_index(dir_, db::area_index_name(a.AREAKEY), db::IndexKind::area_files);
  // The record goes in before its key, because the key must carry the record number that
  // add_record returns.
  const std::int32_t r = db::add_record(areas_, a);
  db::add_one_key(dir_, db::kAreaIdx, db::IndexKind::areas, a.AREAKEY, r);
  return {Refusal::none, r};
}

AreaStore::Outcome AreaStore::rename_index(const std::string& from_key, const std::string& to_key) {
  const std::string from = db::db_path(dir_, db::area_index_name(from_key));
  const std::string to = db::db_path(dir_, db::area_index_name(to_key));
  if (platform::fs::rename_file(from, to).ok()) return {};
  // With no old index to rename, an empty one is made under the new key and the change goes on. If
  // the old one is there, the failed rename is a refusal that names it.
  if (!db::FEXISTS(from)) {
    db::make_empty_index(dir_, db::area_index_name(to_key), db::IndexKind::area_files);
    return {};
  }
  return {Refusal::rename_failed, 0, db::area_index_name(from_key)};
}

AreaStore::Outcome AreaStore::change(const db::AREADATATYPE& a, const std::string& previous_key,
                                     const std::string& previous_path, std::optional<std::int32_t> existing) {
  // Files in the area block a new key or a new path, but other fields may still change.
  if ((a.AREAKEY != previous_key || a.PATH != previous_path) && has_files(previous_key)) return {Refusal::has_files};
  std::int32_t r = 0;
  if (a.AREAKEY != previous_key) {
    if (existing) return {Refusal::duplicate};
    // The rename is the step that can still be refused, so it comes before the area index and the
    // record are touched.
    const Outcome renamed = rename_index(previous_key, a.AREAKEY);
    if (renamed.refusal != Refusal::none) return renamed;
    storage::INDEXFILE ix;
    db::open_required_index(ix, dir_, db::kAreaIdx, db::IndexKind::areas);
    std::string old_key = previous_key;
    // r goes in as 0 and nothing else sets it on this branch: the record number comes from this
    // call, and ADDKEY and put_record reuse it. previous_key must therefore be in the index.
    storage::DELETEKEY(ix, r, old_key);
    std::string new_key = a.AREAKEY;
    storage::ADDKEY(ix, r, new_key);
    storage::CLOSEINDEX(ix);
  } else {
    if (!existing) return {Refusal::not_found};
    r = *existing;
  }
  db::put_record(areas_, r, a);
  storage::FLUSHFILE(areas_);
  return {Refusal::none, r};
}

AreaStore::Refusal AreaStore::remove(const std::string& key) {
  const std::optional<std::int32_t> r = find(key);
  if (!r) return Refusal::not_found;
  if (has_files(key)) return Refusal::not_empty;
  db::AREADATATYPE a;
  db::get_record(areas_, *r, a);
  // The marked key is written before DELETEREC, since a released record may be taken by the next
  // add. The index key is then deleted by `key`, as a.AREAKEY no longer holds it.
  a.AREAKEY.assign(1, db::kDeletedAreaKey[0]);
  db::put_record(areas_, *r, a);
  storage::DELETEREC(areas_, *r);
  db::delete_one_key(dir_, db::kAreaIdx, db::IndexKind::areas, key, *r);
  db::ERASEFILE(db::db_path(dir_, db::area_index_name(key)));  // a failure here is not reported
  return Refusal::none;
}

void AreaStore::make_backup_group(int group) {
  const std::string data = db::db_path(dir_, db::backup_data_name(group));
  if (!db::FEXISTS(data)) {
    storage::DATAFILE f;
    storage::MAKEFILE(f, data, db::BACKUPDISKTYPE::kRecordLength);
    if (!storage::OK) storage::fatal_error(storage::kFileNotOpen, data, 0);
    storage::CLOSEFILE(f);
  }
  if (!db::FEXISTS(db::db_path(dir_, db::backup_index_name(group)))) {
    db::make_empty_index(dir_, db::backup_index_name(group), db::IndexKind::backup_disks);
  }
}

bool AreaStore::make_files_bbs(const db::AREADATATYPE& a, std::string& made) {
  const platform::Result<std::string> listed =
      platform::fs::join(db::db_path(dir_, kListsDir), "Files" + a.AREAKEY + ".BBS");
  const platform::Result<std::string> own = platform::fs::join(a.PATH, "Files.BBS");
  if (!own.ok()) return false;
  made = own.value();
  // Success with `made` empty means a list was already there. Success with a path means that file
  // was created, and false from the create leaves the path tried in `made`.
  if ((listed.ok() && db::FEXISTS(listed.value())) || db::FEXISTS(own.value())) {
    made.clear();
    return true;
  }
  return platform::fs::File::create(own.value()).ok();
}

}  // namespace manager
