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
// The tagged uploads (or the current one when none is tagged) whose
// description is a stand-in take the FILE_ID.DIZ (or DESC.SDI) of their
// archive, as KAVOBAT -Z does; one box says how many were described.
void DESCRIBEFROMDIZ(ManagerServices& app, FilePicks& list);
void EDITUPLOADER(ManagerServices& app);
// A description line with every letter after a non-blank in lower case.
std::string lower_description_case(std::string line);

}  // namespace manager
