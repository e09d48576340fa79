#include "manager/file_ops.h"

#include "database/record_io.h"
#include "manager/manager_app.h"

namespace manager {

CommandSet ManagerOperations::available() const {
  return {cm::kMove, cm::kNameChange, cm::kEditDescription, cm::kDateChange, cm::kKillFile, cm::kAddToReferenceList,
          cm::kCutFromReferenceList, cm::kLowerDescriptionCase, cm::kUploaderNameEdit};
}

bool ManagerOperations::run(TManagerApp& app, const FileCommand& c) {
  ManagerState& state = app.state();
  database::AREADATATYPE picked;
  if (c.picked != nullptr) database::get_record(state.db.areas, c.picked->record, picked);
  switch (c.command) {
    case cm::kMove: MOVEFILES(app, c, picked); break;
    case cm::kNameChange: RENAMEFILE(app, c.mode, c.list); break;
    case cm::kEditDescription: EDITDESCRIPTION(app); break;
    case cm::kDateChange: CHANGEFILEDATE(app, c.mode); break;
    case cm::kKillFile: KILLFILE(app, c.mode, c.list); break;
    case cm::kAddToReferenceList: ADDREFAREA(app, state.current.record, picked); break;
    case cm::kCutFromReferenceList: CUTREFAREA(app, state.current.record, picked); break;
    case cm::kLowerDescriptionCase: LOWERDESCCASE(app); break;
    case cm::kUploaderNameEdit: EDITUPLOADER(app); break;
    default: return false;
  }
  return true;
}

}  // namespace manager
