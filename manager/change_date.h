#pragma once
// CHANGEFILEDATE: the current file re-dated, in its record and in
// KAVODate.IDX.

#include <cstdint>
#include <string>
#include <string_view>

#include "database/records.h"
#include "manager/list_mode.h"
#include "manager/file_operations.h"

namespace manager {

class ManagerServices;

void CHANGEFILEDATE(ManagerServices& app, ListMode kind);

}  // namespace manager
