#pragma once
// The current file's description and uploader edited, and the
// description's case lowered.

#include <cstdint>
#include <string>
#include <string_view>

#include "database/records.h"
#include "manager/file_operations.h"

namespace manager {

class ManagerServices;

void EDITDESCRIPTION(ManagerServices& app);
void LOWERDESCCASE(ManagerServices& app);
void EDITUPLOADER(ManagerServices& app);
// A description line with every letter after a non-blank in lower case.
std::string lower_description_case(std::string line);

}  // namespace manager
