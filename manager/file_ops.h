#pragma once
// The file operations of the File_Ops menu on the current file: move,
// rename, describe, re-date, kill, the reference areas, the description's
// case and the uploader. Each keeps the record files and every index in step
// with the file on disk: an upload has its name in UpLFILE.IDX and in its
// reference areas' indexes; a download file in its home area's and its
// reference areas' indexes, in KAVODate.IDX, and in KAVONBak.IDX while it
// is on no backup disk. Each index is opened for its one change. Each
// operation has its own header (move_files.h, rename_file.h, ...).

#include "manager/file_operations.h"

namespace manager {

class ManagerServices;

// The operations the selectors hand their file commands to.
class ManagerOperations : public FileOperations {
 public:
  CommandSet available() const override;
  OperationAnswer run(ManagerServices& app, const FileCommand& c) override;
};

}  // namespace manager
