// KILLFILE: a file out of the system, from its directory, every index, its
// description chain and its record.

#include "manager/kill_file.h"

#include "bbslists/upload_list.h"
#include "database/db_files.h"
#include "database/file_removal.h"
#include "database/kill_journal.h"
#include "database/utilpak.h"
#include "manager/backup_ops.h"
#include "manager/disk_files.h"
#include "manager/manager_services.h"
#include "platform/fs/path.h"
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

// What the kill will do, on the disk before it does any of it.
db::KillJournal journal_of(const CurrentFile& current) {
  std::string host;
  if (current.file.ONLINE == 'Y' && current.path_names_file) {
    const platform::Result<std::string> resolved = platform::fs::resolve(current.path);
    if (resolved.ok()) host = resolved.value();
  }
  return {current.record, db::TRIMR(current.file.FILENAM), host};
}

}  // namespace

void KILLFILE(ManagerServices& app, ListMode kind, FilePicks& list) {
  ManagerState& state = app.state();
  const db::FILEDATATYPE& f = state.current.file;
  const bool backup_gone =
      f.BACKUPDISK < 0 || (app.confirm(place_disk_question(app, f.BACKUPGROUP, f.BACKUPDISK)) && REMOVEBACKUPCOPY(app));
  if (!backup_gone) {
    app.REOPENDATAFILES();
    return;
  }
  // Under a journal from here on: a stop at any step is finished by the
  // next start (database/kill_journal.h).
  db::write_kill_journal(state.program_dir, journal_of(state.current));
  const bool gone = online_copy_gone(app, kind);
  if (gone) db::remove_file_record(state.program_dir, state.db, state.current.record);
  db::clear_kill_journal(state.program_dir);
  if (gone) {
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
