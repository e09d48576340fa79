#pragma once
// RENAMEFILE: the current file under a new name, on disk and in the
// records and indexes.

#include <cstdint>
#include <string>
#include <string_view>

#include "database/records.h"
#include "manager/list_mode.h"
#include "manager/file_operations.h"

namespace manager {

class ManagerServices;

void RENAMEFILE(ManagerServices& app, ListMode kind, FilePicks& list);
// The current file's name changed in the records and indexes only.
void RENAMEINDEXES(ManagerServices& app, const std::string& new_name, ListMode kind);
// Whether the name is 8.3 of the letters, digits and marks DOS allows.
bool valid_dos_name(const std::string& name);

}  // namespace manager
