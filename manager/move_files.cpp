// MOVEFILES and MOVEONEFILE: files into another download area, on disk and
// in the database.

#include "bbslists/locate_file.h"
#include "bbslists/upload_list.h"
#include "database/dateunit.h"
#include "database/db_files.h"
#include "database/key_edits.h"
#include "database/record_io.h"
#include "database/utilpak.h"
#include "manager/area_file_selector.h"
#include "manager/area_store.h"
#include "manager/disk_files.h"
#include "manager/file_ops.h"
#include "manager/manager_app.h"
#include "platform/fs/fs_ops.h"
#include "platform/fs/path.h"

namespace manager {

namespace db = database;

namespace {

// The directory the selector's files are in.
std::string source_directory(const ManagerState& state, std::string_view kind) {
  return kind == "UP" ? state.config.DIRREC.UPLOADDIR : state.current.area.PATH;
}

// The home area's directory of a download file, through KAVOArea.IDX.
std::string home_directory(ManagerState& state, const db::FILEDATATYPE& f) {
  const std::optional<std::int32_t> r = AreaStore(state.program_dir, state.db.areas).find(f.AREAKEY[0]);
  if (!r) return {};
  db::AREADATATYPE home;
  db::get_record(state.db.areas, *r, home);
  return home.PATH;
}

// The file on disk, moved; false (with its message shown) when it stays.
bool move_on_disk(TManagerApp& app, const std::string& from_dir, const db::FILEDATATYPE& f,
                  const db::AREADATATYPE& picked, StampTime& stamp) {
  const std::string name = db::TRIMR(f.FILENAM);
  const platform::Result<std::string> source = platform::fs::join(from_dir, name);
  if (!source.ok()) {
    app.error("Cannot find " + from_dir + "\\" + name);
    return false;
  }
  const bool stamped = read_file_stamp(source.value(), stamp);
  app.SHOWWORKING();
  app.state().working_copy.clear();
  const bool copied = copy_into(source.value(), picked.PATH, name);
  app.HIDEWORKING();
  if (!copied) {
    app.error(name + " Move Failed");
    return false;
  }
  if (!stamped) stamp.year = 0;
  // The copy is good: a source that will not go is said, since a leftover
  // upload would be loaded again as a new one.
  std::string error_text;
  if (!DELETEDISKFILE(source.value(), error_text)) app.error(error_text);
  return true;
}

}  // namespace

bool MOVEONEFILE(TManagerApp& app, std::string_view kind, std::int32_t n, const db::AREADATATYPE& picked) {
  ManagerState& state = app.state();
  db::FILEDATATYPE w;
  db::get_record(state.db.files, n, w);
  const std::string name = db::TRIMR(w.FILENAM);
  const bool upload = kind == "UP";
  if (upload) {
    bbslists::Session s = app.session();
    bbslists::Located at;
    if (bbslists::LOCATEFILE(s, "DLS", w.FILENAM, at)) {
      app.error(w.FILENAM + " is a duplicate file and can`t be moved");
      return false;
    }
  }
  bool copied = false;
  StampTime stamp{0, 0, 0};
  if (w.ONLINE == 'Y') {
    const std::string from = upload ? state.config.DIRREC.UPLOADDIR : home_directory(state, w);
    if (!move_on_disk(app, from, w, picked, stamp)) return false;
    copied = true;
  }
  const std::string& dir = state.program_dir;
  const platform::Result<std::string> joined = platform::fs::join(picked.PATH, name);
  const std::string moved = joined.ok() ? joined.value() : std::string();
  if (upload) {
    StampTime now{0, 0, 0};
    if (read_file_stamp(moved, now)) {
      w.DATEKEY = db::PACKEDDATE(static_cast<std::uint16_t>(now.year), static_cast<std::uint16_t>(now.month),
                                 static_cast<std::uint16_t>(now.day));
    }
    db::add_one_key(dir, db::kDateIdx, db::IndexKind::dates, db::date_key(w.DATEKEY), n);
    db::delete_one_key(dir, db::kUploadIdx, db::IndexKind::uploads, w.FILENAM, n);
    db::add_one_key(dir, db::kNotBackedIdx, db::IndexKind::not_backed, w.FILENAM, n);
  } else {
    if (copied && stamp.year != 0) SETFILESTAMP(moved, stamp);
    db::delete_one_key(dir, db::area_index_name(w.AREAKEY[0]), db::IndexKind::area_files, w.FILENAM, n,
                       db::IfMissing::pass_over);
  }
  w.AREAKEY[0] = picked.AREAKEY;
  if (w.BACKUPDISK < 0) w.BACKUPGROUP = picked.BKGRP;
  db::put_record(state.db.files, n, w);
  storage::FLUSHFILE(state.db.files);
  db::add_one_key(dir, db::area_index_name(picked.AREAKEY), db::IndexKind::area_files, w.FILENAM, n,
                  db::IfMissing::make);
  return true;
}

void MOVEFILES(TManagerApp& app, const FileCommand& c, const db::AREADATATYPE& picked) {
  ManagerState& state = app.state();
  // The same directory however it is written (case, a drive letter against
  // its Linux path, two areas on one directory): a copy onto itself would
  // empty the file and the delete lose it.
  if (platform::fs::same_place(source_directory(state, c.mode), picked.PATH)) {
    app.error(" To area is same as from area");
    return;
  }
  FilePicks& list = c.list;
  const bool upload = c.mode == "UP";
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
  state.full_redraw = true;
}

}  // namespace manager
