#include "maintenance/keybuild.h"

#include <string>
#include <string_view>

#include "database/config.h"
#include "database/config_file.h"
#include "database/db_files.h"
#include "database/index_rebuild.h"
#include "database/program_dir.h"
#include "database/records.h"
#include "database/utilpak.h"
#include "database/work_mark.h"
#include "storage/data_file.h"
#include "storage/fatal_report.h"
#include "storage/result.h"

namespace maintenance {
namespace {

namespace db = database;

void open_record_file(storage::DATAFILE& f, const std::string& dir, std::string_view name, int record_length) {
  storage::OPENFILE(f, db::db_path(dir, name), record_length);
  // Without the records there is nothing to build from: stop before any
  // index is emptied.
  if (!storage::OK) storage::fatal_error(f.NAME, 0);
}

}  // namespace

int run_keybuild() {
  storage::OK = true;
  storage::TASTATUS = 0;
  if (!db::FEXISTS(db::kConfigFile)) return 0;
  const std::string dir = db::find_program_dir(db::ProgramDirRule::current_directory);
  // The version byte is set before any index is touched, so it is current
  // even if a later step fails.
  db::set_config_version(db::db_path(dir, db::kConfigFile), db::QCONFIG::kCurrentVersion);
  storage::DATAFILE files, areas;
  open_record_file(files, dir, db::kFileDat, db::FILEDATATYPE::kRecordLength);
  open_record_file(areas, dir, db::kAreaDat, db::AREADATATYPE::kRecordLength);
  // KeyBuild is the repair itself: a mark left by an unclean stop needs no
  // rebuild first, and this run's own mark stays if it is stopped too.
  db::set_work_mark(dir, "KeyBuild");
  db::rebuild_indexes(dir, files, areas, db::Uploads::drop);
  storage::CLOSEFILE(files);
  storage::CLOSEFILE(areas);
  db::clear_work_mark(dir);
  return 0;
}

}  // namespace maintenance
