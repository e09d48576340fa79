#pragma once
// The Config menu's dialogs, which edit the configuration in place, their
// normalisations, and the prompt for the highest level of the AllFiles
// list. Each dialog copies its fields back unless it was cancelled; the
// caller normalises and saves whatever the ending.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "database/config.h"
#include "manager/manager_services.h"

namespace manager {

using platform::ui::Command;

Command directories_dialog(ManagerServices& app, database::QCONFIG& cfg);
Command backup_drive_dialog(ManagerServices& app, database::QCONFIG& cfg);
Command externals_dialog(ManagerServices& app, database::QCONFIG& cfg);
Command compression_dialog(ManagerServices& app, database::QCONFIG& cfg);

// Trailing blanks off, cut to 60, one trailing backslash (or slash) off
// when longer than one character.
std::string normalise_directory(std::string_view dir);
void normalise_directories(database::QCONFIG& cfg);
// The field becomes "B" or "A"; returns the backup root ("A:\").
std::string normalise_backup_drive(database::QCONFIG& cfg);
// A row whose extension starts with a letter gets it upper-cased; any other
// row is blanked: three blanks for the extension, two for each command.
void normalise_compression(database::QCONFIG& cfg);

// A whole number: an optional minus and digits, within 32 bits.
std::optional<std::int32_t> whole_number(std::string_view text);
// The AllFiles prompt. True when OK was pressed and the text is a whole
// number; a text that is not gives the error box and false. `level` is the
// run's highest list level, kept as entered unless cancelled.
bool highest_level_prompt(ManagerServices& app, std::string& level);

}  // namespace manager
