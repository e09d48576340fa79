#include "manager/recompress.h"

#include <memory>
#include <vector>

#include "database/dateunit.h"
#include "database/db_files.h"
#include "database/key_edits.h"
#include "database/record_io.h"
#include "database/utilpak.h"
#include "manager/disk_files.h"
#include "manager/file_ops.h"
#include "manager/manager_app.h"
#include "manager/working_copy.h"
#include "platform/fs/fs_ops.h"
#include "platform/fs/path.h"
#include "platform/fs/tree.h"
#include "platform/shell/quote.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/radio_buttons.h"
#include "platform/ui/static_text.h"
#include "storage/index_file.h"
#include "storage/result.h"

namespace manager {

namespace db = database;
namespace fs = platform::fs;
namespace ui = platform::ui;

namespace {

// Another record with this name in one of the indexes the file is in.
bool name_taken(ManagerState& state, std::string_view kind, const std::string& name) {
  std::vector<std::string> indexes;
  for (const std::string& key : state.current.file.AREAKEY) {
    if (!key.empty()) indexes.push_back(db::area_index_name(key));
  }
  if (kind == "UP") indexes.emplace_back(db::kUploadIdx);
  for (const std::string& index : indexes) {
    storage::INDEXFILE ix;
    db::open_index(ix, state.program_dir, index, db::IndexKind::area_files, storage::Access::read_only);
    if (!storage::OK) continue;
    std::int32_t ref = 0;
    std::string key = name;
    storage::FINDKEY(ix, ref, key);
    const bool other = storage::OK && ref != state.current.record;
    storage::CLOSEINDEX(ix);
    if (other) return true;
  }
  return false;
}

// Unpacks `archive` with `extract` into a scratch directory of the program
// and compares it with the working copy in `temp`.
bool unpacks_to_working_copy(TManagerApp& app, const std::string& extract, const std::string& archive,
                             const std::string& temp) {
  const std::string text = db::db_path(app.state().program_dir, "tempchk");
  std::string failed;
  if (const platform::Result<std::string> old = fs::own_real_directory(text); old.ok()) {
    if (fs::remove_tree(old.value(), nullptr, failed) != fs::TreeRemoval::removed) return false;
  }
  if (!fs::make_private_dir(text).ok()) return false;
  const platform::Result<std::string> scratch = fs::own_real_directory(text);
  bool same = scratch.ok() &&
              app.RUNSHELL('N', "/c " + extract + " " + platform::shell::quote_path(archive), scratch.value()) &&
              app.last_exit_status() == 0;
  if (same) {
    fs::remove_special_entries(scratch.value());
    same = fs::same_files(temp, scratch.value());
  }
  if (scratch.ok()) fs::remove_tree(scratch.value(), nullptr, failed);
  return same;
}

// The database follows the file to its new name, date and size.
void follow_in_database(TManagerApp& app, std::string_view kind, const std::string& new_name,
                        const std::string& new_path) {
  ManagerState& state = app.state();
  const std::int32_t n = state.current.record;
  const std::string& dir = state.program_dir;
  if (kind != "UP") {
    db::delete_one_key(dir, db::kDateIdx, db::IndexKind::dates, db::date_key(state.current.file.DATEKEY), n);
  }
  RENAMEINDEXES(app, new_name, kind);
  db::FILEDATATYPE& f = state.current.file;
  f.DATEKEY = db::today_packed();
  if (kind != "UP") db::add_one_key(dir, db::kDateIdx, db::IndexKind::dates, db::date_key(f.DATEKEY), n);
  const fs::FileIdentity id = fs::file_identity(new_path);
  f.SIZE = std::to_string(id.size).substr(0, 7);
  db::put_record(state.db.files, n, f);
  storage::FLUSHFILE(state.db.files);
  state.current.path = new_path;
  state.working_copy = {new_path, id};
}

}  // namespace

bool CONVERTFILE(TManagerApp& app, std::string_view kind) {
  ManagerState& state = app.state();
  if (!MAKEWORKINGCOPY(app, 'M')) return false;
  const db::COMPRESSREC& target = state.config.COMPRESS[static_cast<std::size_t>(state.conversion_target)];
  const std::string name = db::TRIMR(state.current.file.FILENAM);
  const std::string base = name.substr(0, name.find('.'));
  const std::string new_name = base + "." + db::TRIMR(target.EXTENSION);
  const std::string directory = kind == "UP" ? state.config.DIRREC.UPLOADDIR : state.current.area.PATH;
  const platform::Result<std::string> new_path = fs::join(directory, new_name);
  const platform::Result<std::string> parked = fs::join(directory, base + ".$$$");
  const platform::Result<std::string> hidden = fs::join(directory, ".kavo-" + new_name);
  const platform::Result<std::string> temp = fs::own_real_directory(temp_dir_text(state.program_dir));
  if (!new_path.ok() || !parked.ok() || !hidden.ok() || !temp.ok()) {
    app.error("Recompression Failed");
    return false;
  }
  // Nothing of another file is ever replaced: the new name on disk or in
  // the indexes, or a parked original, stops the conversion before it starts.
  const bool is_itself = fs::same_place(new_path.value(), state.current.path);
  if ((!is_itself && db::FEXISTS(new_path.value())) || db::FEXISTS(parked.value()) ||
      (new_name != name && name_taken(state, kind, new_name))) {
    app.error("Recompression Failed, " + new_name + " exists");
    return false;
  }
  // Without the target's unpacker the new archive could not be checked.
  if (db::TRIMR(target.EXTRACTCMD).empty()) {
    app.error("Recompression Failed");
    return false;
  }
  (void)fs::remove_file(hidden.value());
  // " *" and not " *.*": the shell's *.* would leave out names without a dot.
  bool good = app.RUNSHELL('N', "/c " + target.COMPRESSCMD + " " + platform::shell::quote_path(hidden.value()) + " *",
                           temp.value()) &&
              app.last_exit_status() == 0 && fs::file_identity(hidden.value()).size > 0 &&
              unpacks_to_working_copy(app, target.EXTRACTCMD, hidden.value(), temp.value());
  good = good && fs::rename_file(state.current.path, parked.value()).ok();
  if (good && !fs::rename_file(hidden.value(), new_path.value()).ok()) {
    (void)fs::rename_file(parked.value(), state.current.path);
    good = false;
  }
  if (!good) {
    (void)fs::remove_file(hidden.value());
    app.error("Recompression Failed");
    return false;
  }
  follow_in_database(app, kind, new_name, new_path.value());
  std::string error_text;
  if (!DELETEDISKFILE(parked.value(), error_text)) app.error(error_text);
  return true;
}

void RECOMPRESS(TManagerApp& app, std::string_view kind) {
  ManagerState& state = app.state();
  ui::Dialog d(ui::Rect(20, 3, 65, 19), "Convert Compression");
  d.insert(std::make_unique<ui::StaticText>(ui::Rect(2, 1, 20, 2), "File PathName"));
  d.insert(std::make_unique<ui::StaticText>(ui::Rect(4, 2, 35, 3), state.current.path));
  d.insert(std::make_unique<ui::StaticText>(ui::Rect(4, 4, 15, 5), "Convert TO"));
  std::vector<std::string> rows;
  for (const db::COMPRESSREC& r : state.config.COMPRESS) rows.push_back(r.EXTENSION);
  auto* choice = d.insert(std::make_unique<ui::RadioButtons>(ui::Rect(5, 5, 15, 15), rows));
  choice->value = state.conversion_target;
  d.insert(std::make_unique<ui::Button>(ui::Rect(20, 9, 32, 11), "~O~k", ui::commands::kOk, true));
  d.insert(std::make_unique<ui::Button>(ui::Rect(20, 13, 32, 15), "~C~ancel", ui::commands::kCancel));
  choice->focus();
  if (app.exec_view(d) != ui::commands::kOk) return;
  state.conversion_target = choice->value;
  // A blank row names no format.
  if (db::TRIMR(state.config.COMPRESS[static_cast<std::size_t>(choice->value)].EXTENSION).empty()) return;
  CONVERTFILE(app, kind);
}

}  // namespace manager
