#include "maintenance/keybuild.h"

#include <string>
#include <string_view>

#include "database/config.h"
#include "database/config_file.h"
#include "database/db_files.h"
#include "database/db_lock.h"
#include "database/index_rebuild.h"
#include "database/program_dir.h"
#include "database/record_files.h"
#include "database/records.h"
#include "database/utilpak.h"
#include "database/work_mark.h"
#include "platform/console/console.h"
#include "storage/result.h"

namespace maintenance {
namespace {

namespace db = database;

}  // namespace

int run_keybuild(db::JobProgress* told) {
  storage::OK = true;
  storage::TASTATUS = 0;
  const std::string dir = db::find_program_dir(db::ProgramDirRule::current_directory);
  if (!db::FEXISTS(db::kConfigFile)) {
    platform::console::write_line("KAVO.CFG not found: " + db::shown_config_path(dir));
    return db::kConfigurationExit;
  }
  db::DatabaseLock lock;
  if (!lock.take(dir, "KeyBuild")) return db::kDatabaseBusyExit;
  // The version byte is set before any index is touched, so it is current
  // even if a later step fails.
  db::set_config_version(db::db_path(dir, db::kConfigFile), db::QCONFIG::kCurrentVersion);
  // Without the records there is nothing to build from: stop before any
  // index is emptied.
  db::RecordFiles rf;
  rf.open_required(dir, db::kFileRecords | db::kAreaRecords);
  // KeyBuild is the repair itself: a mark left by an unclean stop needs no
  // rebuild first, and this run's own mark stays if it is stopped too.
  db::set_work_mark(dir, "KeyBuild");
  db::rebuild_indexes(dir, rf.files, rf.areas, db::Uploads::drop, db::Progress::console, told);
  rf.close();
  db::clear_work_mark(dir);
  return 0;
}

}  // namespace maintenance
