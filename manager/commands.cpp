/*
 * Builds the sets of commands that are switched on and off together, each from a fixed list of the
 * numbers in manager/commands.h. The sets overlap: locator_commands() lies wholly within
 * database_commands(), and not_backed_commands() within file_commands(). Disabling one set
 * therefore also takes its shared commands from the others, and the order in which sets are
 * switched decides what stays enabled.
 */
#include "manager/commands.h"

namespace manager {

using namespace cm;

CommandSet application_commands() {
  return {kUploadFileList, kDownloadFileLists, kNotBackedList, kReferenceAreaLists, kBackupDrive, kAbout,
          kWriteAllFiles, kLoadNewUploads, kDirectories, kFileAreas, kCompressionMethods, kOtherExternals,
          kImportAllFilesBbs, kBackupDiskFileList, kDownloadFilesBbsUpdate, kUploadFilesBbsUpdate, kImportOneFilesBbs};
}

CommandSet locator_commands() { return {kReferenceAreaLists, kBackupDiskContents, kFilenameSearch, kKeywordSearch}; }

CommandSet database_commands() {
  return {kUploadFileList, kDownloadFileLists, kNotBackedList, kReferenceAreaLists, kWriteAllFiles, kLoadNewUploads,
          kBackupDiskContents, kFilenameSearch, kKeywordSearch, kBackupDiskFileList, kDownloadFilesBbsUpdate,
          kUploadFilesBbsUpdate};
}

CommandSet file_commands() {
  return {kLowerDescriptionCase, kUploaderNameEdit, kEditDescription, kMove, kSearchForVirus, kFileManager,
          kRecompress, kKillFile, kVirusCheckAndFileManager, kNameChange, kDeleteBackupCopy, kBackupToFloppy,
          kTakeOffline, kPutBackOnline, kAddToReferenceList, kCutFromReferenceList, kDateChange,
          kMarkBackupNotRequired, kAlternateExtract};
}

// The file_commands() list less its five backup and offline commands, plus kDescribeFromDiz, which
// no other set holds.
CommandSet upload_file_commands() {
  return {kLowerDescriptionCase, kUploaderNameEdit, kEditDescription, kMove, kSearchForVirus, kFileManager,
          kRecompress, kKillFile, kVirusCheckAndFileManager, kNameChange, kAddToReferenceList, kCutFromReferenceList,
          kDateChange, kAlternateExtract, kDescribeFromDiz};
}

CommandSet not_backed_commands() { return {kBackupToFloppy, kMarkBackupNotRequired}; }

}  // namespace manager
