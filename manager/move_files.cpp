// MOVEFILES and MOVEONEFILE: files into another download area, on disk and
// in the database. On disk the copy is in place before the record names it,
// and the source goes only once the record and its keys name the copy, all
// under the move journal (database/move_journal.h), so that a kill at any
// step leaves what the next start finishes or undoes.

#include "manager/move_files.h"

#include "bbslists/locate_file.h"
#include "bbslists/upload_list.h"
#include "database/dateunit.h"
#include "database/db_files.h"
#include "database/key_edits.h"
#include "database/move_journal.h"
#include "database/record_io.h"
#include "database/utilpak.h"
#include "manager/area_file_selector.h"
#include "manager/area_store.h"
#include "manager/disk_files.h"
#include "manager/manager_services.h"
#include "platform/fs/fs_ops.h"
#include "platform/fs/path.h"
#include "storage/change_window.h"

namespace manager {

namespace db = database;

namespace {

// The directory the selector's files are in.
std::string source_directory(const ManagerState& state, ListMode kind) {
  return kind == ListMode::uploads ? state.config.DIRREC.UPLOADDIR : state.current.area.PATH;
}

// The home area's directory of a download file, through KAVOArea.IDX.
std::string home_directory(ManagerState& state, const db::FILEDATATYPE& f) {
  const std::optional<std::int32_t> r = AreaStore(state.program_dir, state.db.areas).find(f.AREAKEY[0]);
  if (!r) return {};
  db::AREADATATYPE home;
  db::get_record(state.db.areas, *r, home);
  return home.PATH;
}

std::string host_path(const platform::Result<std::string>& text) {
  if (!text.ok()) return {};
  const platform::Result<std::string> host = platform::fs::resolve(text.value());
  return host.ok() ? host.value() : std::string();
}

// A leftover of a killed move, finished or undone.
void finish_interrupted_move(ManagerServices& app) {
  std::string error_text;
  if (!db::finish_interrupted_move(app.state().program_dir, app.state().db.files, error_text)) app.error(error_text);
}

// The first steps of the move on disk (database/move_journal.h): the
// journal, then a hidden copy beside the target, with the source's stamp
// when `keep_stamp`, renamed to its name. False (its message shown, nothing
// left behind) when the file stays where it is alone.
bool place_copy(ManagerServices& app, const std::string& from_dir, std::int32_t n, const db::FILEDATATYPE& f,
                const db::AREADATATYPE& picked, bool keep_stamp, db::MoveJournal& j) {
  const std::string name = db::TRIMR(f.FILENAM);
  const platform::Result<std::string> source = platform::fs::join(from_dir, name);
  if (!source.ok()) {
    app.error("Cannot find " + from_dir + "\\" + name);
    return false;
  }
  j = {n, picked.AREAKEY, host_path(source), host_path(platform::fs::join(picked.PATH, name))};
  if (j.source.empty() || j.target.empty() || db::FEXISTS(j.target)) {
    app.error(name + " Move Failed");
    return false;
  }
  app.SHOWWORKING();
  app.state().working_copy.clear();
  db::write_move_journal(app.state().program_dir, j);
  const bool placed = copy_into_place(j.source, db::hidden_move_copy(j.target), j.target, keep_stamp);
  app.HIDEWORKING();
  if (!placed) {
    finish_interrupted_move(app);  // the record is as it was: the copy goes
    app.error(name + " Move Failed");
  }
  return placed;
}

// The last steps, once the record and keys name the new place. A source
// that will not go is said, since a leftover upload would be loaded again
// as a new one.
void remove_source(ManagerServices& app, const db::MoveJournal& j) {
  std::string error_text;
  const bool removed = DELETEDISKFILE(j.source, error_text);
  db::clear_move_journal(app.state().program_dir);
  if (!removed) app.error(error_text);
}

}  // namespace

bool MOVEONEFILE(ManagerServices& app, ListMode kind, std::int32_t n, const db::AREADATATYPE& picked) {
  ManagerState& state = app.state();
  finish_interrupted_move(app);
  db::FILEDATATYPE w;
  db::get_record(state.db.files, n, w);
  const std::string name = db::TRIMR(w.FILENAM);
  const bool upload = kind == ListMode::uploads;
  if (upload) {
    bbslists::Session s = app.session();
    bbslists::Located at;
    if (bbslists::LOCATEFILE(s, bbslists::LocateScope::download_areas, w.FILENAM, at)) {
      app.error(w.FILENAM + " is a duplicate file and can`t be moved");
      return false;
    }
  }
  db::MoveJournal journal;
  const bool copied = w.ONLINE == 'Y';
  if (copied) {
    const std::string from = upload ? state.config.DIRREC.UPLOADDIR : home_directory(state, w);
    if (!place_copy(app, from, n, w, picked, !upload, journal)) return false;
  }
  const std::string& dir = state.program_dir;
  // The keys and the record change as one for the searches beside: between
  // the old area's key going and the new one's coming the file is in no
  // index.
  const storage::change_window::Operation change;
  if (upload) {
    StampTime now{0, 0, 0};
    if (read_file_stamp(journal.target, now)) {
      w.DATEKEY = db::PACKEDDATE(static_cast<std::uint16_t>(now.year), static_cast<std::uint16_t>(now.month),
                                 static_cast<std::uint16_t>(now.day));
    }
    db::add_one_key(dir, db::kDateIdx, db::IndexKind::dates, db::date_key(w.DATEKEY), n);
    db::delete_one_key(dir, db::kUploadIdx, db::IndexKind::uploads, w.FILENAM, n);
    db::add_one_key(dir, db::kNotBackedIdx, db::IndexKind::not_backed, w.FILENAM, n);
  } else {
    db::delete_one_key(dir, db::area_index_name(w.AREAKEY[0]), db::IndexKind::area_files, w.FILENAM, n,
                       db::IfMissing::pass_over);
  }
  w.AREAKEY[0] = picked.AREAKEY;
  if (w.BACKUPDISK < 0) w.BACKUPGROUP = picked.BKGRP;
  db::put_record(state.db.files, n, w);
  storage::FLUSHFILE(state.db.files);
  db::add_one_key(dir, db::area_index_name(picked.AREAKEY), db::IndexKind::area_files, w.FILENAM, n,
                  db::IfMissing::make);
  if (copied) remove_source(app, journal);
  return true;
}

void MOVEFILES(ManagerServices& app, const FileCommand& c, const db::AREADATATYPE& picked) {
  ManagerState& state = app.state();
  // The same directory however it is written (case, a drive letter against
  // its Linux path, two areas on one directory): a copy onto itself would
  // empty the file and the delete lose it.
  if (platform::fs::same_place(source_directory(state, c.mode), picked.PATH)) {
    app.error(" To area is same as from area");
    return;
  }
  FilePicks& list = c.list;
  const bool upload = c.mode == ListMode::uploads;
  if (list.tagged != 0) {
    for (const bbslists::UploadEntry& e : std::vector<bbslists::UploadEntry>(list.entries)) {
      if (e.mark == kTag) MOVEONEFILE(app, c.mode, e.record, picked);
    }
    if (upload) {
      bbslists::Session s = app.session();
      bbslists::LOADUPLOADLIST(s, list);
      list.reloaded();
    } else {
      load_area_files(app, state.download_areas.cursor.index, list);
    }
  } else if (MOVEONEFILE(app, c.mode, state.current.record, picked)) {
    DROPENTRY(list, state.current);
    if (upload) {
      list.cursor.index = 0;
      list.cursor.row = 0;
    }
  }
  list.tagged = 0;
}

}  // namespace manager
