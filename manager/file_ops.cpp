/*
 * Routes a selector's file command to the function that carries it out and turns the outcome into
 * an OperationAnswer. A selector asks available for the commands to enable, then passes the chosen
 * one to run, which works on the current file in the manager's state. The archive commands take a
 * detour through archive_command, which needs a working copy before it goes on.
 */
#include "manager/file_ops.h"

#include "database/record_io.h"
#include "manager/backup_ops.h"
#include "manager/change_date.h"
#include "manager/description_edits.h"
#include "manager/kill_file.h"
#include "manager/manager_services.h"
#include "manager/move_files.h"
#include "manager/recompress.h"
#include "manager/reference_areas.h"
#include "manager/rename_file.h"
#include "manager/restore_file.h"
#include "manager/working_copy.h"

namespace manager {

// Keep this set in step with the switch in run: a command listed here without a case there would
// be enabled, yet do nothing and answer not done.
CommandSet ManagerOperations::available() const {
  return {cm::kMove, cm::kNameChange, cm::kEditDescription, cm::kDateChange, cm::kKillFile, cm::kAddToReferenceList,
          cm::kCutFromReferenceList, cm::kLowerDescriptionCase, cm::kUploaderNameEdit, cm::kRecompress,
          cm::kSearchForVirus, cm::kFileManager, cm::kVirusCheckAndFileManager, cm::kAlternateExtract,
          cm::kBackupToFloppy, cm::kDeleteBackupCopy, cm::kMarkBackupNotRequired, cm::kTakeOffline,
          cm::kPutBackOnline, cm::kDescribeFromDiz};
}

namespace {

// The archive commands: each ends in a full redraw of the selector.
void archive_command(ManagerServices& app, Command c, ListMode kind) {
  switch (c) {
    case cm::kRecompress:
      // The order matters: no working copy is made when the extension check fails, and RECOMPRESS
      // runs only once the copy exists.
      if (CHECKEXTENSION(app) && MAKEWORKINGCOPY(app, 'M')) {
        app.redraw_desktop();
        RECOMPRESS(app, kind);
      }
      break;
    case cm::kSearchForVirus:
    case cm::kFileManager:
    case cm::kVirusCheckAndFileManager:
      if (MAKEWORKINGCOPY(app, 'M')) {
        // The first flag is false only for kFileManager and the second only for kSearchForVirus,
        // so kVirusCheckAndFileManager passes true for both.
        run_checkers(app, c != cm::kFileManager, c != cm::kSearchForVirus);
      }
      break;
    // Of the commands run sends here, only kAlternateExtract reaches this; its working copy is the
    // entire operation.
    default: MAKEWORKINGCOPY(app, 'A'); break;
  }
}

}  // namespace

OperationAnswer ManagerOperations::run(ManagerServices& app, const FileCommand& c) {
  constexpr OperationAnswer kDone{true};
  ManagerState& state = app.state();
  database::AREADATATYPE picked;
  // Without a chosen area `picked` stays as constructed, so the move and the two reference
  // commands depend on the selector having supplied one.
  if (c.picked != nullptr) database::get_record(state.db.areas, c.picked->record, picked);
  switch (c.command) {
    case cm::kMove: MOVEFILES(app, c, picked); return kDone;
    case cm::kNameChange: RENAMEFILE(app, c.mode, c.list); break;
    case cm::kEditDescription: EDITDESCRIPTION(app); break;
    case cm::kDateChange: CHANGEFILEDATE(app, c.mode); break;
    case cm::kKillFile: KILLFILE(app, c.mode, c.list); return kDone;
    case cm::kAddToReferenceList: ADDREFAREA(app, state.current.record, picked); break;
    case cm::kCutFromReferenceList: CUTREFAREA(app, state.current.record, picked); break;
    case cm::kLowerDescriptionCase: LOWERDESCCASE(app); break;
    case cm::kUploaderNameEdit: EDITUPLOADER(app); break;
    case cm::kDescribeFromDiz: DESCRIBEFROMDIZ(app, c.list); return kDone;
    case cm::kRecompress:
    case cm::kSearchForVirus:
    case cm::kFileManager:
    case cm::kVirusCheckAndFileManager:
    case cm::kAlternateExtract: archive_command(app, c.command, c.mode); return kDone;
    // The three backup commands pass on their own result. The other cases answer done whatever
    // happened inside, because their functions' outcome is not looked at.
    case cm::kBackupToFloppy: return {BACKUPFILE(app)};
    case cm::kDeleteBackupCopy: return {DELETEBACKUP(app)};
    case cm::kMarkBackupNotRequired: return {MARKBACKUPNR(app)};
    case cm::kTakeOffline: TAKEOFFLINE(app); break;
    case cm::kPutBackOnline: PUTBACKONLINE(app); break;
    default: return {};
  }
  return kDone;
}

}  // namespace manager
