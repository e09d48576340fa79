#pragma once
// KILLFILE: the current file taken out of the database, and off the disk
// when asked.

#include <cstdint>
#include <string>
#include <string_view>

#include "database/records.h"
#include "manager/list_mode.h"
#include "manager/file_operations.h"

namespace manager {

class ManagerServices;

void KILLFILE(ManagerServices& app, ListMode kind, FilePicks& list);

}  // namespace manager
