#pragma once
// CHANGEFILEDATE: the current file re-dated, in its record and in
// KAVODate.IDX.

#include <cstdint>
#include <string>
#include <string_view>

#include "database/records.h"
#include "manager/file_operations.h"

namespace manager {

class ManagerServices;

void CHANGEFILEDATE(ManagerServices& app, std::string_view kind);

}  // namespace manager
