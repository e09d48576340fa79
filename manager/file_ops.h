#pragma once
// The file operations of the File_Ops menu on the current file: move,
// rename, describe, re-date, kill, the reference areas, the description's
// case and the uploader. Each keeps the record files and every index in step
// with the file on disk: an upload has its name in UpLFILE.IDX and in its
// reference areas' indexes; a download file in its home area's and its
// reference areas' indexes, in KAVODate.IDX, and in KAVONBak.IDX while it
// is on no backup disk. Each index is opened for its one change.

#include <cstdint>
#include <string>
#include <string_view>

#include "database/records.h"
#include "manager/file_operations.h"

namespace manager {

class TManagerApp;

// The operations the selectors hand their file commands to.
class ManagerOperations : public FileOperations {
 public:
  CommandSet available() const override;
  bool run(TManagerApp& app, const FileCommand& c) override;
};

void MOVEFILES(TManagerApp& app, const FileCommand& c, const database::AREADATATYPE& picked);
bool MOVEONEFILE(TManagerApp& app, std::string_view kind, std::int32_t n, const database::AREADATATYPE& picked);
void RENAMEFILE(TManagerApp& app, std::string_view kind, FilePicks& list);
// The current file's name changed in the records and indexes only.
void RENAMEINDEXES(TManagerApp& app, const std::string& new_name, std::string_view kind);
void EDITDESCRIPTION(TManagerApp& app);
void CHANGEFILEDATE(TManagerApp& app, std::string_view kind);
void KILLFILE(TManagerApp& app, std::string_view kind, FilePicks& list);
void ADDREFAREA(TManagerApp& app, std::int32_t n, const database::AREADATATYPE& picked);
void CUTREFAREA(TManagerApp& app, std::int32_t n, const database::AREADATATYPE& picked);
void LOWERDESCCASE(TManagerApp& app);
void EDITUPLOADER(TManagerApp& app);

// A description line with every letter after a non-blank in lower case.
std::string lower_description_case(std::string line);
// Whether the name is 8.3 of the letters, digits and marks DOS allows.
bool valid_dos_name(const std::string& name);

}  // namespace manager
