#include "manager/recompress.h"

#include <memory>
#include <optional>
#include <vector>

#include "database/conversion_journal.h"
#include "database/dateunit.h"
#include "database/db_files.h"
#include "database/key_edits.h"
#include "database/record_io.h"
#include "database/utilpak.h"
#include "manager/disk_files.h"
#include "manager/manager_services.h"
#include "manager/rename_file.h"
#include "manager/working_copy.h"
#include "platform/fs/fs_ops.h"
#include "platform/fs/path.h"
#include "platform/fs/put_in_place.h"
#include "platform/fs/run_time_error.h"
#include "platform/fs/tree.h"
#include "platform/shell/member_words.h"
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

// Another record with this name anywhere a file lives: names are unique
// across the download areas and the uploads, so the new name is looked up
// in every area's index and the upload index, not only in the file's own.
bool name_taken(ManagerState& state, const std::string& name) {
  std::vector<std::string> indexes = {std::string(db::kUploadIdx)};
  for (const AreaEntry& area : state.download_areas.entries) indexes.push_back(db::area_index_name(area.key));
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

// Unpacks `archive` with `extract` into a scratch directory beside it and
// compares that with the working copy in `temp`.
bool unpacks_to_working_copy(ManagerServices& app, const std::string& extract, const std::string& archive,
                             const std::string& work_dir, const std::string& temp) {
  const std::string scratch = work_dir + "/check";
  if (!fs::make_private_dir(scratch).ok()) return false;
  if (!app.RUNSHELL('N', "/c " + extract + " " + platform::shell::quote_path(archive), scratch) ||
      app.last_exit_status() != 0) {
    return false;
  }
  fs::remove_special_entries(scratch);
  return fs::same_files(temp, scratch);
}

// Packs the working copy in `temp` into `archive` with the target's command
// and checks it: true when it unpacks to the same files.
bool pack_and_check(ManagerServices& app, const db::COMPRESSREC& target, const platform::shell::MemberWords& members,
                    const std::string& archive, const std::string& work_dir, const std::string& temp) {
  if (!fs::make_private_dir(work_dir).ok()) return false;
  return app.RUNSHELL('N', "/c " + target.COMPRESSCMD + " " + platform::shell::quote_word(archive) + " " +
                               members.words, temp) &&
         app.last_exit_status() == 0 && fs::file_identity(archive).size > 0 &&
         unpacks_to_working_copy(app, target.EXTRACTCMD, archive, work_dir, temp);
}

// The record takes the new name, date and size in one write; the keys
// follow it. Killed in between, the crash repair keys the record.
void follow_in_database(ManagerServices& app, ListMode kind, const std::string& new_name,
                        const std::string& archive) {
  ManagerState& state = app.state();
  const std::int32_t n = state.current.record;
  const std::string& dir = state.program_dir;
  db::FILEDATATYPE f = state.current.file;
  f.FILENAM = new_name;
  f.DATEKEY = db::today_packed();
  f.SIZE = std::to_string(fs::file_identity(archive).size).substr(0, 7);
  db::put_record(state.db.files, n, f);
  storage::FLUSHFILE(state.db.files);
  if (kind != ListMode::uploads) {
    db::delete_one_key(dir, db::kDateIdx, db::IndexKind::dates, db::date_key(state.current.file.DATEKEY), n);
    db::add_one_key(dir, db::kDateIdx, db::IndexKind::dates, db::date_key(f.DATEKEY), n);
  }
  RENAMEINDEXES(app, new_name, kind);  // from the old name still in memory; rereads the record
}

// What a conversion will do, once nothing stops it.
struct ConversionPlan {
  std::string new_name;
  std::string new_path;  // path text
  std::string temp;      // host path of the working copy
  bool is_itself = false;  // the new name is the old one
  platform::shell::MemberWords members;
  db::ConversionJournal journal;
};

// The checks before a conversion starts; nullopt (the message shown) when
// one stops it.
std::optional<ConversionPlan> plan_conversion(ManagerServices& app, ListMode kind, const db::COMPRESSREC& target) {
  ManagerState& state = app.state();
  const std::string name = db::TRIMR(state.current.file.FILENAM);
  const std::string base = name.substr(0, name.find('.'));
  const std::string new_name = base + "." + db::TRIMR(target.EXTENSION);
  const std::string directory = kind == ListMode::uploads ? state.config.DIRREC.UPLOADDIR : state.current.area.PATH;
  const platform::Result<std::string> new_path = fs::join(directory, new_name);
  const platform::Result<std::string> parked = fs::join(directory, base + ".$$$");
  const platform::Result<std::string> old_host = fs::resolve(state.current.path);
  const platform::Result<std::string> temp = fs::own_real_directory(temp_dir_text(state.program_dir));
  if (!new_path.ok() || !parked.ok() || !old_host.ok() || !temp.ok()) {
    app.error("Recompression Failed");
    return std::nullopt;
  }
  // Nothing of another file is ever replaced: the new name on disk or in
  // the indexes, or a parked original of an earlier version, stops the
  // conversion before it starts.
  const bool is_itself = fs::same_place(new_path.value(), state.current.path);
  if ((!is_itself && db::FEXISTS(new_path.value())) || db::FEXISTS(parked.value()) ||
      (new_name != name && name_taken(state, new_name))) {
    app.error("Recompression Failed, " + new_name + " exists");
    return std::nullopt;
  }
  // Without the target's unpacker the new archive could not be checked.
  const platform::Result<std::string> new_host = is_itself ? old_host : fs::resolve(new_path.value());
  if (db::TRIMR(target.EXTRACTCMD).empty() || !new_host.ok()) {
    app.error("Recompression Failed");
    return std::nullopt;
  }
  // The names come from the caller's archive: none may reach the packer as
  // anything but a name.
  ConversionPlan plan{new_name, new_path.value(), temp.value(), is_itself, platform::shell::member_words(temp.value()),
                      {state.current.record, old_host.value(), new_host.value(), state.current.file.SIZE,
                       state.current.file.DATEKEY}};
  if (!plan.members.refused.empty()) {
    app.error("Recompression Refused: unsafe name in archive");
    return std::nullopt;
  }
  return plan;
}

}  // namespace

bool CONVERTFILE(ManagerServices& app, ListMode kind) {
  ManagerState& state = app.state();
  if (!MAKEWORKINGCOPY(app, 'M')) return false;
  // What a conversion killed earlier left goes before another begins.
  std::string error_text;
  if (!db::finish_interrupted_conversion(state.program_dir, state.db.files, error_text)) app.error(error_text);
  const db::COMPRESSREC& target = state.config.COMPRESS[static_cast<std::size_t>(state.conversion_target)];
  const std::optional<ConversionPlan> plan = plan_conversion(app, kind, target);
  if (!plan) return false;
  const db::ConversionJournal& journal = plan->journal;
  db::write_conversion_journal(state.program_dir, journal);
  const std::string work_dir = db::conversion_work_dir(journal.new_path);
  const std::string archive = db::packed_archive(journal.new_path);
  // The old file stays under its own name until the record names the new
  // one, which is in place before that (under its own name, the packed
  // archive waits committed in the work directory).
  const fs::Placement placed{.hidden = archive, .target = journal.new_path};
  const auto pack = [&](const std::string& packed) {
    return plan->members.listed && pack_and_check(app, target, plan->members, packed, work_dir, plan->temp);
  };
  const bool good =
      plan->is_itself ? pack(archive) && fs::commit_copy(placed).ok() : fs::put_in_place(placed, pack).ok();
  if (!good) {
    // The record was not written: this undoes it.
    if (!db::finish_interrupted_conversion(state.program_dir, state.db.files, error_text)) app.error(error_text);
    app.error("Recompression Failed");
    return false;
  }
  follow_in_database(app, kind, plan->new_name, plan->is_itself ? archive : journal.new_path);
  if (plan->is_itself) {
    // On the disk before the journal goes, which would leave the old file
    // under a record that describes the new one.
    platform::Status s = fs::replace_file(archive, journal.new_path);
    if (s.ok()) s = fs::sync_directory_holding(journal.new_path);
    if (!s.ok()) platform::run_time_error("renaming", archive, s);
  } else if (!DELETEDISKFILE(journal.old_path, error_text)) {
    app.error(error_text);
  }
  if (!db::finish_interrupted_conversion(state.program_dir, state.db.files, error_text)) app.error(error_text);
  state.current.path = plan->new_path;
  state.working_copy = {plan->new_path, fs::file_identity(plan->new_path)};
  return true;
}

void RECOMPRESS(ManagerServices& app, ListMode kind) {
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
