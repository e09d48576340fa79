// RENAMEFILE and RENAMEINDEXES: a file's new name, on disk first, then in
// the records and indexes.

#include "manager/rename_file.h"

#include "bbslists/locate_file.h"
#include "database/db_files.h"
#include "database/key_edits.h"
#include "database/record_io.h"
#include "database/utilpak.h"
#include "manager/field_dialog.h"
#include "manager/manager_services.h"
#include "platform/fs/fs_ops.h"
#include "platform/fs/path.h"
#include "storage/change_window.h"
#include "storage/result.h"

namespace manager {

namespace db = database;
namespace ui = platform::ui;

// Splits at the first dot, so a second one lands in the extension and fails the character test:
// "A.B.C" gives base "A" and extension "B.C", short enough but refused for its dot. Lower case is
// refused too, so callers upper-case first. An empty extension passes here.
bool valid_dos_name(const std::string& name) {
  const std::size_t dot = name.find('.');
  if (dot == std::string::npos) return false;
  const std::string base = name.substr(0, dot), ext = name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  for (char c : base + ext) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    std::string_view("!#$%&'()-_`{}@").find(c) != std::string_view::npos;
    if (!ok) return false;
  }
  return true;
}

// Needs the current file in memory to hold the old name still, since the old keys are found by it;
// the record on disk may already carry the new one, as after a conversion. On return the current
// file is the reread record under its new name.
void RENAMEINDEXES(ManagerServices& app, const std::string& new_name, ListMode kind) {
  ManagerState& state = app.state();
  const std::string old_name = state.current.file.FILENAM;
  const std::int32_t n = state.current.record;
  const std::string& dir = state.program_dir;
  const storage::change_window::Operation change;  // the keys and the record as one for the searches beside
  for (const std::string& key : state.current.file.AREAKEY) {
    if (key.empty()) continue;
    db::delete_one_key(dir, db::area_index_name(key), db::IndexKind::area_files, old_name, n,
                       db::IfMissing::pass_over);
    db::add_one_key(dir, db::area_index_name(key), db::IndexKind::area_files, new_name, n, db::IfMissing::make);
  }
  if (kind == ListMode::uploads) {
    db::delete_one_key(dir, db::kUploadIdx, db::IndexKind::uploads, old_name, n);
    db::add_one_key(dir, db::kUploadIdx, db::IndexKind::uploads, new_name, n);
  } else {
    // A file on a backup disk has no key there: none is added for it.
    db::delete_one_key(dir, db::kNotBackedIdx, db::IndexKind::not_backed, old_name, n);
    // OK still holds the outcome of the deletion just above, so no storage call may come between
    // the two.
    if (storage::OK) db::add_one_key(dir, db::kNotBackedIdx, db::IndexKind::not_backed, new_name, n);
  }
  // Reread, not written from memory: a conversion has just put a new date and size in the record,
  // and the older copy in memory would overwrite them.
  db::get_record(state.db.files, n, state.current.file);
  state.current.file.FILENAM = new_name;
  db::put_record(state.db.files, n, state.current.file);
  storage::FLUSHFILE(state.db.files);
}

void RENAMEFILE(ManagerServices& app, ListMode kind, FilePicks& list) {
  ManagerState& state = app.state();
  std::string name = state.current.file.FILENAM;
  FieldDialog d(ui::Rect(5, 6, 60, 16), "Rename File");
  d.add(&name, 12, ui::Rect(16, 3, 30, 4), "NewName :", ui::Rect(5, 3, 15, 4));
  d.buttons(6, 10, 25);
  if (d.run(app) == ui::commands::kCancel) return;
  // Upper-cased before the checks, since valid_dos_name accepts capitals only.
  name = db::UPCASECOPY(db::TRIMR(name));
  const std::size_t dot = name.find('.');
  // Also stops "README.", whose empty extension valid_dos_name would let through.
  if (dot == std::string::npos || dot + 1 == name.size()) {
    app.error("File name must have an extension");
    return;
  }
  bbslists::Session s = app.session();
  bbslists::Located at;
  const bbslists::CurrentFile self{state.current.file.FILENAM, state.current.file.AREAKEY[0]};
  if (bbslists::LOCATEFILE(s, bbslists::LocateScope::all_but_current, name, at, &self)) {
    app.error("File " + name + ".* Exists In Area " + at.location);
    return;
  }
  if (!valid_dos_name(name)) {
    app.error("Invalid FileName ");
    return;
  }
  // On disk first: records that named a file not renamed would lose it.
  // Another file of that name (in any case) is never replaced.
  if (state.current.file.ONLINE == 'Y') {
    const std::string directory = kind == ListMode::uploads ? state.config.DIRREC.UPLOADDIR : state.current.area.PATH;
    const platform::Result<std::string> target = platform::fs::join(directory, name);
    // A new name that leads to the file itself, such as the unchanged name, is found on disk too;
    // without this test the existence check would refuse it.
    const bool same = target.ok() && platform::fs::same_place(state.current.path, target.value());
    if (!target.ok() || (!same && db::FEXISTS(target.value())) ||
        !platform::fs::rename_file(state.current.path, target.value()).ok()) {
      app.error(state.current.path + " Rename failed");
      return;
    }
  }
  // The working copy is remembered by path, and the file has just left that path.
  state.working_copy.clear();
  RENAMEINDEXES(app, name, kind);
  // The name passed valid_dos_name, so it has a first character; an empty list has no entry to
  // update.
  if (!list.cursor.empty()) list.entries[static_cast<std::size_t>(list.cursor.index)].first = name[0];
}

}  // namespace manager
