#pragma once
// MOVEFILES and MOVEONEFILE: files into another download area, on disk and
// in the database, under the move journal (database/move_journal.h).

#include <cstdint>
#include <string>
#include <string_view>

#include "database/records.h"
#include "manager/list_mode.h"
#include "manager/file_operations.h"

namespace manager {

class ManagerServices;

void MOVEFILES(ManagerServices& app, const FileCommand& c, const database::AREADATATYPE& picked);
bool MOVEONEFILE(ManagerServices& app, ListMode kind, std::int32_t n, const database::AREADATATYPE& picked);

}  // namespace manager
