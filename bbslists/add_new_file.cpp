#include "bbslists/add_new_file.h"

#include <string>
#include <utility>
#include <vector>

#include "bbslists/locate_file.h"
#include "bbslists/description_text.h"
#include "database/db_files.h"
#include "database/description_chain.h"
#include "database/found_file.h"
#include "database/key_edits.h"
#include "database/record_io.h"
#include "database/utilpak.h"
#include "storage/result.h"

namespace bbslists {
namespace {

namespace db = database;

bool refused_name(std::string_view name) {
  if (name.size() < 2) return true;
  // The last dot alone counts: "A.BAK.ZIP" has the extension ".ZIP" and passes, "A.ZIP.BAK" is
  // refused.
  std::size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos || dot + 1 == name.size()) return true;  // no extension, or the dot alone
  std::string_view ext = name.substr(dot);
  return ext == ".BBS" || ext == ".BAK";
}

bool duplicate(Session& s, const NewFileTarget& t, const std::string& name) {
  if (t.kind == NewFileKind::download_area) return on_file_by_base_name(s, name);
  std::string key = name;
  std::int32_t ref = 0;
  // The search leaves its outcome in storage::OK, which other storage calls set too, so it has to
  // be read before another one runs.
  storage::FINDKEY(*t.upload_index, ref, key);
  return storage::OK;
}

db::FILEDATATYPE record_for(const NewFileTarget& t, const platform::fs::DirEntry& found) {
  db::FILEDATATYPE f;
  f.FILENAM = found.name;
  f.SIZE = db::size_text(found.size);
  if (t.kind == NewFileKind::download_area) {
    f.AREAKEY[0] = t.area->AREAKEY;
    f.BACKUPGROUP = t.area->BKGRP;
  }
  f.ONLINE = 'Y';
  f.DATEKEY = db::date_of_found_file(found);
  f.NUMOFDL = 0;
  f.BACKUPDISK = -1;
  return f;
}

// One key into an index that must be there: held, or opened for the key.
void add_key(Session& s, std::string_view index, db::IndexKind kind, std::string key, std::int32_t n) {
  // Without held indexes the one key is added by index name. On the held path `names`, where the
  // session has it, is told of the key as well, so a new way of adding keys must keep both in
  // step.
  if (s.held == nullptr) {
    db::add_one_key(s.program_dir, index, kind, std::move(key), n);
    return;
  }
  storage::INDEXFILE& ix = s.held->required(index, kind);
  storage::ADDKEY(ix, n, key);
  if (s.names != nullptr) s.names->entered(ix, key);
}

// The keys of a file whose record has just been written. Taken by value:
// the record's write may wait for its lines (GroupCommit::after_lines).
struct Keys {
  NewFileKind kind;
  std::string area_key;
  storage::INDEXFILE* upload_index;

  void add(Session& s, const db::FILEDATATYPE& f, std::int32_t n) const {
    if (kind != NewFileKind::download_area) {
      std::string key = f.FILENAM;
      storage::ADDKEY(*upload_index, n, key);
      return;
    }
    add_key(s, db::area_index_name(area_key), db::IndexKind::area_files, f.FILENAM, n);
    add_key(s, db::kNotBackedIdx, db::IndexKind::not_backed, f.FILENAM, n);
    add_key(s, db::kDateIdx, db::IndexKind::dates, db::date_key(f.DATEKEY), n);
  }
};

// What a duplicate check compares: the base name, so that a file held back
// for its lines is found before the check asks the indexes.
std::string held_key(std::string_view name) { return db::UPCASECOPY(db::base_name_of(name)); }

bool refused(Session& s, const NewFileTarget& target, const platform::fs::DirEntry& found) {
  if (refused_name(found.name)) return true;
  if (s.commit.holds(held_key(found.name))) s.commit.write_held();
  return duplicate(s, target, found.name);
}

// REQUIRES: the file is not refused.
// The lines first, then the whole record (its uploader included) once the
// lines are on the disk, then its keys. Stopped before they are all in, the
// repair of the next start frees the lines or keys the record.
void add_file(Session& s, const NewFileTarget& target, const platform::fs::DirEntry& found,
              const std::vector<std::string>& lines) {
  db::FILEDATATYPE f = record_for(target, found);
  if (target.uploader) f.UPLOADEDBY = target.uploader(found.name);
  const Keys keys{target.kind, target.area != nullptr ? target.area->AREAKEY : std::string(), target.upload_index};
  db::add_described_file_held(s.db, std::move(f), lines, s.commit, held_key(found.name),
                              [&s, keys](const db::FILEDATATYPE& added, std::int32_t n) { keys.add(s, added, n); });
}

}  // namespace

bool ADDNEWFILE(Session& s, const NewFileTarget& target, const platform::fs::DirEntry& found,
                        std::string_view description) {
  if (refused(s, target, found)) return false;
  add_file(s, target, found, description_pieces({std::string(description)}));
  return true;
}

bool ADDNEWFILE(Session& s, const NewFileTarget& target, const platform::fs::DirEntry& found,
                        const std::vector<std::string>& lines) {
  if (refused(s, target, found)) return false;
  add_file(s, target, found, lines);
  return true;
}

}  // namespace bbslists
