#pragma once
// LOADAREALISTS: the manager's three area lists from KAVOArea.IDX, in key
// order: every area, the download areas, the cross-reference areas.

#include "manager/manager_state.h"

namespace manager {

// REQUIRES: the record files are open.
void LOADAREALISTS(ManagerState& state);

}  // namespace manager
