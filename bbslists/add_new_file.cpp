#include "bbslists/add_new_file.h"

#include <string>
#include <utility>

#include "bbslists/locate_file.h"
#include "bbslists/split_desc.h"
#include "database/db_files.h"
#include "database/found_file.h"
#include "database/key_edits.h"
#include "database/record_io.h"
#include "storage/result.h"

namespace bbslists {
namespace {

namespace db = database;

bool refused_name(std::string_view name) {
  if (name.size() < 2) return true;
  std::size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos || dot + 1 == name.size()) return true;  // no extension, or the dot alone
  std::string_view ext = name.substr(dot);
  return ext == ".BBS" || ext == ".BAK";
}

bool duplicate(Session& s, const NewFileTarget& t, const std::string& name) {
  if (t.kind == "IN") return on_file_by_base_name(s, name);
  std::string key = name;
  std::int32_t ref = 0;
  storage::FINDKEY(*t.upload_index, ref, key);
  return storage::OK;
}

db::FILEDATATYPE record_for(const NewFileTarget& t, const platform::fs::DirEntry& found) {
  db::FILEDATATYPE f;
  f.FILENAM = found.name;
  f.SIZE = db::size_text(found.size);
  if (t.kind == "IN") {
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
  if (s.held == nullptr) {
    db::add_one_key(s.program_dir, index, kind, std::move(key), n);
    return;
  }
  storage::ADDKEY(s.held->required(index, kind), n, key);
}

void add_keys(Session& s, const NewFileTarget& t, const db::FILEDATATYPE& f, std::int32_t n) {
  if (t.kind != "IN") {
    std::string key = f.FILENAM;
    storage::ADDKEY(*t.upload_index, n, key);
    return;
  }
  add_key(s, db::area_index_name(t.area->AREAKEY), db::IndexKind::area_files, f.FILENAM, n);
  add_key(s, db::kNotBackedIdx, db::IndexKind::not_backed, f.FILENAM, n);
  add_key(s, db::kDateIdx, db::IndexKind::dates, db::date_key(f.DATEKEY), n);
}

// The chain runs from the first record r through the pieces 2 to n; the
// later pieces are appended last first, so that each knows its successor.
void write_description(Session& s, std::string_view description, std::int32_t r, std::int32_t n) {
  PieceTable pieces;
  int count = SPLITDESC(description, pieces);
  std::int32_t prev = -1;
  for (; count > 1; --count) {
    prev = db::add_record(s.db.descs, db::DESCDATATYPE{pieces.piece[static_cast<std::size_t>(count)], prev, n});
    s.commit.flush(s.db.descs);
  }
  db::put_record(s.db.descs, r, db::DESCDATATYPE{pieces.piece[1], prev, n});
  s.commit.flush(s.db.descs);
}

}  // namespace

std::int32_t ADDNEWFILE(Session& s, const NewFileTarget& target, const platform::fs::DirEntry& found,
                        std::string_view description) {
  if (refused_name(found.name) || duplicate(s, target, found.name)) return 0;
  db::FILEDATATYPE f = record_for(target, found);
  f.DESCRECNUM = db::add_record(s.db.descs, db::DESCDATATYPE{"", -1, 0});
  const std::int32_t n = db::add_record(s.db.files, f);
  s.commit.flush(s.db.files);
  add_keys(s, target, f, n);
  write_description(s, description, f.DESCRECNUM, n);
  return n;
}

}  // namespace bbslists
