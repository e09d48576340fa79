// KILLFILE: a file out of the system, from its directory, every index, its
// description chain and its record.

#include "manager/kill_file.h"

#include "bbslists/upload_list.h"
#include "database/db_files.h"
#include "database/description_chain.h"
#include "database/key_edits.h"
#include "database/record_io.h"
#include "database/utilpak.h"
#include "manager/backup_ops.h"
#include "manager/disk_files.h"
#include "manager/manager_services.h"
#include "manager/record_release.h"
#include "platform/ui/message_box.h"

namespace manager {

namespace db = database;
namespace ui = platform::ui;

namespace {

constexpr std::string_view kDeleteFailedQuestion =
    "OnLine Copy Delete Failed, Continue and Delete from Data Base ?????";

// The online copy gone, or the sysop's word to go on without it.
bool online_copy_gone(ManagerServices& app, ListMode kind) {
  const CurrentFile& current = app.state().current;
  if (current.file.ONLINE != 'Y') return true;
  std::string error_text;
  app.state().working_copy.clear();
  if (current.path_names_file && DELETEDISKFILE(current.path, error_text)) return true;
  // An upload that has vanished goes without a question; one that is there
  // but will not go is asked about as a download file is.
  if (kind == ListMode::uploads && !db::FEXISTS(current.path)) return true;
  return app.ask_warning(kDeleteFailedQuestion);
}

void remove_from_database(ManagerServices& app, ListMode kind) {
  ManagerState& state = app.state();
  const std::int32_t n = state.current.record;
  db::FILEDATATYPE f;
  db::get_record(state.db.files, n, f);
  const std::string& dir = state.program_dir;
  for (const std::string& key : f.AREAKEY) {
    if (!key.empty()) {
      db::delete_one_key(dir, db::area_index_name(key), db::IndexKind::area_files, f.FILENAM, n,
                         db::IfMissing::pass_over);
    }
  }
  // The record goes first and is on the disk before its lines are freed: a
  // kill or a power cut between leaves lines no file reaches, which the
  // repair of the next start frees, never a file whose lines are gone.
  const std::vector<std::int32_t> lines = db::description_chain(state.db.descs, f.DESCRECNUM);
  f.ONLINE = 'X';
  db::put_record(state.db.files, n, f);
  storage::DELETEREC(state.db.files, n);
  storage::FLUSHFILE(state.db.files);
  for (std::int32_t r : lines) release_description_record(state.db.descs, r);
  storage::FLUSHFILE(state.db.descs);
  if (kind == ListMode::uploads) {
    db::delete_one_key(dir, db::kUploadIdx, db::IndexKind::uploads, f.FILENAM, n);
  } else {
    db::delete_one_key(dir, db::kNotBackedIdx, db::IndexKind::not_backed, f.FILENAM, n);
    db::delete_one_key(dir, db::kDateIdx, db::IndexKind::dates, db::date_key(f.DATEKEY), n);
  }
}

}  // namespace

void KILLFILE(ManagerServices& app, ListMode kind, FilePicks& list) {
  ManagerState& state = app.state();
  const db::FILEDATATYPE& f = state.current.file;
  const bool backup_gone =
      f.BACKUPDISK < 0 || (app.confirm(place_disk_question(app, f.BACKUPGROUP, f.BACKUPDISK)) && REMOVEBACKUPCOPY(app));
  if (backup_gone && online_copy_gone(app, kind)) {
    remove_from_database(app, kind);
    if (kind == ListMode::uploads) {
      bbslists::Session s = app.session();
      bbslists::LOADUPLOADLIST(s, list);
      list.reloaded();
      state.current.clear_path();
    } else {
      DROPENTRY(list, state.current);
    }
  }
  app.REOPENDATAFILES();
}

}  // namespace manager
