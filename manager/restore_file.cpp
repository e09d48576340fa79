#include "manager/restore_file.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "database/dateunit.h"
#include "database/db_files.h"
#include "database/journal_file.h"
#include "database/key_edits.h"
#include "database/record_io.h"
#include "database/utilpak.h"
#include "manager/backup_ops.h"
#include "manager/manager_services.h"
#include "manager/pane_lines.h"
#include "platform/fs/path.h"
#include "platform/fs/put_in_place.h"

namespace manager {

namespace db = database;
namespace fs = platform::fs;

namespace {

constexpr std::string_view kTitle = "KAVO restore";

struct RestoreJournal {
  std::int32_t record = 0;
  std::string target;  // host paths of the file and of its hidden copy
  std::string hidden;
};

std::string journal_path(std::string_view program_dir) { return db::db_path(program_dir, kRestoreJournalFile); }

// The record is on line under the file's name: the restore got past step 3.
bool record_on_line(storage::DATAFILE& files, const RestoreJournal& j) {
  if (j.record < 1 || j.record >= storage::FILELEN(files)) return false;
  db::FILEDATATYPE f;
  db::get_record(files, j.record, f);
  return f.ONLINE == 'Y' && db::UPCASECOPY(db::TRIMR(f.FILENAM)) == db::UPCASECOPY(db::base_name(j.target));
}

// Steps 1 and 2 under the journal; nullopt (the journal gone, nothing left)
// when the copy failed.
std::optional<RestoreJournal> copy_back_from_disk(ManagerServices& app) {
  ManagerState& state = app.state();
  const db::FILEDATATYPE& f = state.current.file;
  const std::string name = db::TRIMR(f.FILENAM);
  app.SHOWWORKING();
  const platform::Result<std::string> target = fs::resolve(state.current.path);
  std::optional<RestoreJournal> j;
  if (target.ok()) j = RestoreJournal{state.current.record, target.value(), fs::hidden_copy_path(target.value(), "restore")};
  if (j) {
    const std::int64_t size = db::ASTR2INT(db::TRIMR(f.SIZE));
    fs::Placement p{.hidden = j->hidden, .target = state.current.path,
                    .room = static_cast<std::uint64_t>(std::max<std::int64_t>(size, 0))};
    // SIZE holds seven digits at most: a longer size cannot be compared.
    if (f.SIZE.size() < 7) p.size = p.room;
    db::write_line_journal(journal_path(state.program_dir), kTitle, {db::INT2ASTR(j->record), j->target, j->hidden});
    const bool placed = fs::put_in_place(p, [&](const std::string& hidden) {
                          return app.backup_drive().copy_from(app.backup_letter(), name, hidden);
                        }).ok();
    if (!placed) {
      db::erase_file(journal_path(state.program_dir));
      j.reset();
    }
  }
  app.HIDEWORKING();
  return j;
}

}  // namespace

void PUTBACKONLINE(ManagerServices& app) {
  const db::FILEDATATYPE& f = app.state().current.file;
  if (f.BACKUPDISK < 0) {
    app.error("File is not backed up");
    return;
  }
  if (f.ONLINE == 'Y') {
    app.error("File Already OnLine");
    return;
  }
  if (app.confirm(place_disk_question(app, f.BACKUPGROUP, f.BACKUPDISK))) RESTOREFROMDISK(app);
}

bool RESTOREFROMDISK(ManagerServices& app) {
  ManagerState& state = app.state();
  db::FILEDATATYPE& f = state.current.file;
  const std::string gg = group_digits(f.BACKUPGROUP), serial = db::PADLZERO(std::to_string(f.BACKUPDISK), 5);
  if (!CHECKDISKLABEL(app, gg, serial)) {
    app.error("Wrong Disk, Restore Halted,  Disk number KV_" + gg + "-" + serial + " was required");
    return false;
  }
  std::string error_text;
  if (!finish_interrupted_restore(state.program_dir, state.db.files, error_text)) app.error(error_text);
  // Never over a file that is there (the undo of a killed restore removes
  // the file it finds), and never a partial file left for DbAudit to mark
  // on line.
  if (db::FEXISTS(state.current.path)) {
    app.error(state.current.path + " exists");
    return false;
  }
  if (!copy_back_from_disk(app)) {
    app.error("Copy Failed, check that floppy");
    return false;
  }
  const std::int32_t n = state.current.record;
  db::delete_one_key(state.program_dir, db::kDateIdx, db::IndexKind::dates, db::date_key(f.DATEKEY), n);
  f.DATEKEY = db::today_packed();
  db::add_one_key(state.program_dir, db::kDateIdx, db::IndexKind::dates, db::date_key(f.DATEKEY), n);
  f.ONLINE = 'Y';
  db::put_record(state.db.files, n, f);
  storage::FLUSHFILE(state.db.files);
  db::erase_file(journal_path(state.program_dir));
  state.working_copy.clear();
  return true;
}

bool finish_interrupted_restore(std::string_view program_dir, storage::DATAFILE& files, std::string& error_text) {
  const std::string path = journal_path(program_dir);
  if (!db::file_present(path)) return true;
  bool done = true;
  // A journal cut short was written before the copy began.
  if (const std::optional<std::vector<std::string>> fields = db::read_line_journal(path, kTitle, 3)) {
    const RestoreJournal j{db::ASTR2INT((*fields)[0]), (*fields)[1], (*fields)[2]};
    // The restore made sure no file was at the target before it began.
    if (!j.target.empty() && !record_on_line(files, j)) done = db::remove_leftover(j.target, error_text);
    if (!j.hidden.empty()) done = db::remove_leftover(j.hidden, error_text) && done;
  }
  db::erase_file(path);
  return done;
}

}  // namespace manager
