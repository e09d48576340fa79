#include "fileecho/kill_area_file.h"

#include "database/description_chain.h"
#include "database/journal_file.h"
#include "database/key_edits.h"
#include "database/record_io.h"
#include "database/records.h"
#include "storage/change_window.h"

namespace fileecho {
namespace {

namespace db = database;

// A description record given back: its text emptied, its link -1, freed.
void release_description(storage::DATAFILE& descs, std::int32_t r) {
  db::DESCDATATYPE d;
  db::get_record(descs, r, d);
  d.DESCR.clear();
  d.NEXTDESCRECNUM = -1;
  db::put_record(descs, r, d);
  storage::DELETEREC(descs, r);
}

void remove_from_database(bbslists::Session& s, std::int32_t n) {
  db::FILEDATATYPE f;
  db::get_record(s.db.files, n, f);
  const std::string& dir = s.program_dir;
  const storage::change_window::Operation change;
  for (const std::string& key : f.AREAKEY) {
    if (!key.empty()) {
      db::delete_one_key(dir, db::area_index_name(key), db::IndexKind::area_files, f.FILENAM, n,
                         db::IfMissing::pass_over);
    }
  }
  db::delete_one_key(dir, db::kNotBackedIdx, db::IndexKind::not_backed, f.FILENAM, n, db::IfMissing::pass_over);
  db::delete_one_key(dir, db::kDateIdx, db::IndexKind::dates, db::date_key(f.DATEKEY), n, db::IfMissing::pass_over);
  for (std::int32_t r : db::description_chain(s.db.descs, f.DESCRECNUM)) release_description(s.db.descs, r);
  f.ONLINE = 'X';
  db::put_record(s.db.files, n, f);
  storage::DELETEREC(s.db.files, n);
  s.commit.flush(s.db.files);
  s.commit.flush(s.db.descs);
}

}  // namespace

bool kill_area_file(bbslists::Session& s, std::int32_t record, const std::string& host_path, std::string& error_text) {
  if (!db::remove_leftover(host_path, error_text)) return false;
  db::sync_directory_of(host_path, host_path);
  remove_from_database(s, record);
  return true;
}

}  // namespace fileecho
