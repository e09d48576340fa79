/*
 * Brings the configuration into the manager's state, either by reading the existing file or by
 * creating a new database with default settings. Both successful paths end with backup_root taken
 * from normalise_backup_drive, and a false result tells the caller to stop.
 */
#include "manager/load_config.h"

#include "database/config_file.h"
#include "database/db_files.h"
#include "database/new_database.h"
#include "manager/config_dialogs.h"
#include "platform/console/console.h"
#include "platform/fs/fs_ops.h"
#include "platform/fs/run_time_error.h"

namespace manager {
namespace {

namespace console = platform::console;

// Only an answer whose first character is Y or y agrees; end of input and an empty line both count
// as no, so nothing is created by default.
bool sysop_agrees() {
  console::write_line("");
  console::write("Configuration file not found, create it ??   (Y or N) :");
  const std::optional<std::string> answer = console::read_line();
  return answer && !answer->empty() && ((*answer)[0] == 'Y' || (*answer)[0] == 'y');
}

database::QCONFIG new_config() {
  database::QCONFIG cfg;
  cfg.set_backup_drive("A");
  cfg.set_version(database::QCONFIG::kCurrentVersion);
  return cfg;
}

// An existing readable directory is left alone, which lets this run over a board that already has
// its lists.
void make_lists_dir(std::string_view program_dir) {
  const std::string lists = database::db_path(program_dir, kListsDir);
  if (platform::fs::directory_readable(lists)) return;
  const platform::Status s = platform::fs::make_dir(lists);
  if (!s.ok()) platform::run_time_error("creating", lists, s);
}

}  // namespace

bool LOADCONFIG(ManagerState& state) {
  const std::string path = database::db_path(state.program_dir, database::kConfigFile);
  if (platform::fs::file_exists(path)) {
    database::read_config(path, state.config);
    state.backup_root = normalise_backup_drive(state.config);
    // Only an exact match with kCurrentVersion passes; any other version, older or newer, takes
    // the message path.
    if (state.config.version() == database::QCONFIG::kCurrentVersion) return true;
    database::write_outdated_message();
    return false;
  }
  if (!sysop_agrees()) return false;
  state.config = new_config();
  // A board whose configuration was lost keeps the files it has.
  const std::string failed = database::create_database(state.program_dir, state.config, database::ExistingFiles::keep);
  // A non-empty result names what could not be created, and it goes into the error as the path.
  if (!failed.empty()) {
    platform::run_time_error("creating", failed, platform::Status::dos_error(0, platform::dos::kAccessDenied));
  }
  make_lists_dir(state.program_dir);
  state.backup_root = normalise_backup_drive(state.config);
  return true;
}

}  // namespace manager
