/*
 * Builds the two tables through which the sysop reaches the manager's commands: the menu bar and
 * the status line. Both functions return a new vector by value and keep no state. An entry carries
 * only a command constant, so what the command does is settled wherever it is handled. Several
 * keys stand in both tables, so a change to such a key or its command has to be made in the two
 * together.
 */
#include "manager/menus.h"

#include "manager/commands.h"

namespace manager {

using platform::ui::Key;
using platform::ui::KeyStroke;
using platform::ui::Menu;
using platform::ui::MenuItem;
using platform::ui::StatusItem;
namespace ui_cm = platform::ui::commands;
using namespace cm;

// Texts as the sysop knows them, trailing blanks included; only Drop to
// DOS and Exit show their key in the right column.
std::vector<Menu> manager_menus() {
  // Wraps a plain function key as a KeyStroke; Alt combinations go through KeyStroke::alt instead.
  const auto f = [](Key k) { return KeyStroke::of(k); };
  // An item is its text, its command, then optionally its key and the text of the right column.
  // Within each menu the letters between tildes all differ, so a new item needs one not yet taken
  // there. Recompress names F4 in its text but gives no key here: the status line is what ties F4
  // to kRecompress.
  return {
      {"~E~xit",
       {{"~C~lose Window F10", ui_cm::kClose, f(Key::f10)},
        {"~D~rop to DOS", kDropToDos, f(Key::f9), "F9"},
        {"E~x~it", ui_cm::kQuit, KeyStroke::alt('X'), "Alt-X"}}},
      {"~P~ick_Lists",
       {{"~U~pLoad File List F2", kUploadFileList, f(Key::f2)},
        {"~D~nLoad File Lists F6", kDownloadFileLists, f(Key::f6)},
        {"~N~otBacked Up List", kNotBackedList},
        MenuItem::separator(),
        {"~L~oad new Uploads", kLoadNewUploads}}},
      {"~F~ile_Ops",
       {{"~M~ove F5", kMove, f(Key::f5)},
        {"~E~dit Description ", kEditDescription},
        {"~N~ame Change", kNameChange},
        {"~D~ate Change", kDateChange},
        {"~K~ill File", kKillFile},
        {"~A~dd to Ref List", kAddToReferenceList},
        {"~C~ut from Ref List", kCutFromReferenceList},
        {"~L~ower Description Case  ", kLowerDescriptionCase},
        {"~U~pLoaded By Name Edit", kUploaderNameEdit},
        {"Describe from FILE_ID.DI~Z~", kDescribeFromDiz},
        MenuItem::separator(),
        {"~R~ecompress F4", kRecompress},
        {"~S~earch for Virus", kSearchForVirus},
        {"~F~ile Manager ", kFileManager},
        {"~V~irus Chk/File Mgr F3", kVirusCheckAndFileManager, f(Key::f3)},
        {"Alt e~X~tract", kAlternateExtract}}},
      {"~O~ffline_Ops",
       {{"~B~ackup to Floppy F7", kBackupToFloppy, f(Key::f7)},
        {"~D~elete Backup Copy", kDeleteBackupCopy},
        {"~T~ake Offline", kTakeOffline},
        {"~P~ut Back Online", kPutBackOnline},
        {"~M~ark Backup N/R", kMarkBackupNotRequired}}},
      {"~L~ocator",
       {{"~F~ilename Search", kFilenameSearch},
        {"~K~eyword Search", kKeywordSearch},
        {"~B~ackup Disk Contents", kBackupDiskContents}}},
      {"~B~BS_Lists",
       {{"~U~pLoad Files.BBS Update", kUploadFilesBbsUpdate},
        {"~D~nLoad Files.BBS Update", kDownloadFilesBbsUpdate},
        {"~W~rite AllFiles List", kWriteAllFiles},
        {"~R~eference Area Lists", kReferenceAreaLists},
        {"~B~ackup Disk File List", kBackupDiskFileList}}},
      {"~C~onfig",
       {{"~D~irectories ", kDirectories},
        {"~F~ile Areas ", kFileAreas},
        {"~C~ompression Methods", kCompressionMethods},
        {"~O~ther Externals", kOtherExternals},
        {"~B~ackup Drive", kBackupDrive},
        MenuItem::separator(),
        {"~I~mport all Files.BBSs", kImportAllFilesBbs},
        {"I~m~port a Files.BBS", kImportOneFilesBbs}}},
  };
}

// The key comes before the command here, the reverse of a menu item. F4 and F8 are given in this
// table alone; the other keys repeat those of the menus, with the same commands.
std::vector<StatusItem> manager_status_items() {
  const auto f = [](Key k) { return KeyStroke::of(k); };
  // The empty text gives Alt-X no label on the line, while its entry still carries the quit
  // command.
  return {{"", KeyStroke::alt('X'), ui_cm::kQuit},
          {"~F2~ Ups", f(Key::f2), kUploadFileList},
          {"~F3~ Chk", f(Key::f3), kVirusCheckAndFileManager},
          {"~F4~ Comp", f(Key::f4), kRecompress},
          {"~F5~ Move", f(Key::f5), kMove},
          {"~F6~ Dns", f(Key::f6), kDownloadFileLists},
          {"~F7~ Bak", f(Key::f7), kBackupToFloppy},
          {"~F8~ Info", f(Key::f8), kAbout},
          {"~F9~ DOS", f(Key::f9), kDropToDos},
          {"~F10~ Close", f(Key::f10), ui_cm::kClose}};
}

}  // namespace manager
