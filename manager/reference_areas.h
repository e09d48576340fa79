#pragma once
// The current file added to a reference area, or taken out of one.

#include <cstdint>
#include <string>
#include <string_view>

#include "database/records.h"
#include "manager/file_operations.h"

namespace manager {

class ManagerServices;

void ADDREFAREA(ManagerServices& app, std::int32_t n, const database::AREADATATYPE& picked);
void CUTREFAREA(ManagerServices& app, std::int32_t n, const database::AREADATATYPE& picked);

}  // namespace manager
