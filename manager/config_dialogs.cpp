/*
 * Lets the user edit the configuration through dialogs whose fields point at the strings of the
 * caller's configuration, then brings those strings into the form the rest of the program expects.
 * Dialogs and normalisers are separate steps: a dialog returns the closing command with the text
 * as typed, and the matching normaliser has to run before the values are used. The level prompt
 * stands apart, checking its own input with whole_number.
 */
#include "manager/config_dialogs.h"

#include <cctype>
#include <limits>
#include <memory>
#include <vector>

#include "database/utilpak.h"
#include "manager/field_dialog.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/input_line.h"
#include "platform/ui/label.h"
#include "platform/ui/message_box.h"
#include "platform/ui/static_text.h"

namespace manager {
namespace {

namespace ui = platform::ui;
using ui::Rect;

// Both the input limit of the path and command fields and the length normalise_directory cuts to;
// the two have to agree.
constexpr int kPathLength = 60;

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The directories and the external programs: two paths, one under the
// other, in the same places.
Command two_path_dialog(ManagerServices& app, std::string title, std::string* first, std::string_view first_label,
                        std::string* second, std::string_view second_label) {
  FieldDialog d(Rect(5, 6, 75, 20), std::move(title));
  d.add(first, kPathLength, Rect(25, 3, 63, 4), first_label, Rect(5, 3, 23, 4));
  d.add(second, kPathLength, Rect(25, 6, 63, 7), second_label, Rect(5, 6, 23, 7));
  d.buttons(10);
  return d.run(app);
}

}  // namespace

Command directories_dialog(ManagerServices& app, database::QCONFIG& cfg) {
  return two_path_dialog(app, "System Directory Config", &cfg.DIRREC.BBSDIR, "BBS Directory", &cfg.DIRREC.UPLOADDIR,
                         "Upload Directory");
}

// The drive is read and set through calls, so the field edits a local copy. After a cancel that
// copy still holds the text read before, and setting it puts the same value back. Two characters
// leave room for "B:", of which normalise_backup_drive looks at the first only.
Command backup_drive_dialog(ManagerServices& app, database::QCONFIG& cfg) {
  std::string drive = cfg.backup_drive();
  FieldDialog d(Rect(5, 6, 60, 15), "Floppy Backup Drive");
  d.add(&drive, 2, Rect(25, 3, 28, 4), "Drive (A/B)", Rect(5, 3, 23, 4));
  d.buttons(6);
  const Command c = d.run(app);
  cfg.set_backup_drive(drive);
  return c;
}

Command externals_dialog(ManagerServices& app, database::QCONFIG& cfg) {
  return two_path_dialog(app, "External Calls Config", &cfg.EXTREC.LISTCMD, "Dir Manager", &cfg.EXTREC.VIRUSCHKCMD,
                         "Virus Check");
}

Command compression_dialog(ManagerServices& app, database::QCONFIG& cfg) {
  FieldDialog d(Rect(2, 2, 78, 23), "Compression Methods");
  d.text(Rect(3, 2, 75, 3), "Ext.   Extraction Cmnd       Compression Cmnd      Alt Extract Cmnd");
  for (int n = 1; n <= database::QCONFIG::kCompressRows; ++n) {
    // A reference, because the dialog keeps pointers to these strings until run() ends; a copy
    // would be gone after each pass of the loop.
    database::COMPRESSREC& row = cfg.COMPRESS[static_cast<std::size_t>(n - 1)];
    const int y = n + 3;
    d.add(&row.EXTENSION, 3, Rect(3, y, 8, y + 1));
    d.add(&row.EXTRACTCMD, kPathLength, Rect(10, y, 30, y + 1));
    d.add(&row.COMPRESSCMD, kPathLength, Rect(32, y, 52, y + 1));
    d.add(&row.EXTRA, kPathLength, Rect(54, y, 74, y + 1));
  }
  d.buttons(15);
  return d.run(app);
}

std::string normalise_directory(std::string_view dir) {
  std::string d = database::TRIMR(dir).substr(0, kPathLength);
  if (d.size() > 1 && (d.back() == '\\' || d.back() == '/')) d.pop_back();
  return d;
}

void normalise_directories(database::QCONFIG& cfg) {
  cfg.DIRREC.BBSDIR = normalise_directory(cfg.DIRREC.BBSDIR);
  cfg.DIRREC.UPLOADDIR = normalise_directory(cfg.DIRREC.UPLOADDIR);
}

// "b:" gives "B" and the root "B:\"; an empty field, or any letter but B, falls back to A.
std::string normalise_backup_drive(database::QCONFIG& cfg) {
  const std::string drive = cfg.backup_drive();
  const char first = drive.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(drive[0])));
  const std::string letter = first == 'B' ? "B" : "A";
  cfg.set_backup_drive(letter);
  return letter + ":\\";
}

// The first character alone decides: "zip" becomes "ZIP", but an extension starting with a digit
// loses its commands as well. Running it again changes nothing.
void normalise_compression(database::QCONFIG& cfg) {
  for (database::COMPRESSREC& row : cfg.COMPRESS) {
    if (!row.EXTENSION.empty() && is_letter(row.EXTENSION[0])) {
      database::UPCASESTRING(row.EXTENSION);
    } else {
      row.EXTENSION = "   ";
      row.EXTRACTCMD = row.COMPRESSCMD = row.EXTRA = "  ";
    }
  }
}

std::optional<std::int32_t> whole_number(std::string_view text) {
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) ++i;
  if (i == text.size()) return std::nullopt;
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
    // Tested at each digit, so a long text is refused before the 64-bit value can overflow. The
    // extra 1 for negatives admits -2147483648 while 2147483648 is refused.
    if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + (negative ? 1 : 0)) return std::nullopt;
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

bool highest_level_prompt(ManagerServices& app, std::string& level) {
  FieldDialog d(Rect(12, 3, 75, 12), "Prepare an Allfiles List");
  std::string entered = level;
  d.add(&entered, 6, Rect(5, 4, 14, 5), "Input Highest Level to Include", Rect(2, 2, 50, 3));
  d.buttons(6);
  if (d.run(app) == ui::commands::kCancel) return false;
  // Stored before the check, so a bad entry is what the next prompt starts from.
  level = entered;
  if (whole_number(level)) return true;
  app.error(level + " Level specified is not an Integer");
  return false;
}

}  // namespace manager
