/*
 * Gives each command of the program its own number and declares the functions that group those
 * numbers into sets. The functions take no arguments and return a set by value, so a caller can
 * change its copy without touching anyone else's.
 */
#pragma once
// The manager's command numbers and the groups they are enabled and
// disabled in. Quit (1), close (4), OK (10) and cancel (11) are the
// framework's.

#include "platform/ui/commands.h"

namespace manager {

using platform::ui::Command;
using platform::ui::CommandSet;

namespace cm {
// The values must stay distinct, since a command is known by its number alone. A new command joins
// no group by being defined here: it has to be listed in manager/commands.cpp too. kLocatorNext,
// kReferenceAreaAdd, kAddArea, kSaveArea, kPickForChange, kDeleteArea and kDropToDos are in none
// of the sets.
inline constexpr Command kUploadFileList = 110, kDownloadFileLists = 111, kNotBackedList = 112,
                         kReferenceAreaLists = 113, kLocatorNext = 114, kBackupDrive = 116,
                         kLowerDescriptionCase = 120, kUploaderNameEdit = 121, kDescribeFromDiz = 122,
                         kAbout = 208, kWriteAllFiles = 209,
                         kEditDescription = 210, kMove = 211, kSearchForVirus = 212, kFileManager = 213,
                         kRecompress = 214, kKillFile = 215, kVirusCheckAndFileManager = 216, kNameChange = 217,
                         kDeleteBackupCopy = 218, kLoadNewUploads = 219, kBackupToFloppy = 220, kTakeOffline = 221,
                         kPutBackOnline = 222, kAddToReferenceList = 223, kCutFromReferenceList = 224,
                         kBackupDiskContents = 225, kFilenameSearch = 226, kKeywordSearch = 227, kDateChange = 228,
                         kDirectories = 230, kFileAreas = 231, kReferenceAreaAdd = 232, kCompressionMethods = 233,
                         kOtherExternals = 234, kAddArea = 236, kSaveArea = 237, kPickForChange = 238,
                         kDeleteArea = 239, kDropToDos = 240, kImportAllFilesBbs = 242, kBackupDiskFileList = 243,
                         kMarkBackupNotRequired = 244, kDownloadFilesBbsUpdate = 249, kUploadFilesBbsUpdate = 250,
                         kImportOneFilesBbs = 253, kAlternateExtract = 254;
}  // namespace cm

CommandSet application_commands();
CommandSet locator_commands();
CommandSet database_commands();
CommandSet file_commands();
CommandSet upload_file_commands();
CommandSet not_backed_commands();

}  // namespace manager
