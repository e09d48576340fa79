// CHANGEFILEDATE: a file's date, on its stamp and in the records.

#include "manager/change_date.h"

#include "database/dateunit.h"
#include "database/db_files.h"
#include "database/key_edits.h"
#include "database/record_io.h"
#include "manager/disk_files.h"
#include "manager/field_dialog.h"
#include "manager/manager_services.h"
#include "platform/clock/clock.h"
#include "storage/change_window.h"

namespace manager {

namespace db = database;
namespace ui = platform::ui;

namespace {

// Two characters from `at` (1-based) as a number; 0 when they are not one.
int number_at(const std::string& text, std::size_t at) {
  if (text.size() < at + 1) return 0;
  const std::string part = text.substr(at - 1, 2);
  int value = 0;
  for (char c : part) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The year at characters 7 and 8, or 7 to 10 when four digits are typed.
// Two-digit years 80 to 99 are 19YY, 00 to 79 are 20YY, so that dates of
// this century can be typed.
int typed_year(const std::string& typed) {
  if (typed.size() >= 10) {
    const int high = number_at(typed, 7), low = number_at(typed, 9);
    if (typed.substr(6, 4).find_first_not_of("0123456789") == std::string::npos) return high * 100 + low;
  }
  const int yy = number_at(typed, 7);
  return yy >= 80 ? 1900 + yy : 2000 + yy;
}

// The date typed as MM/DD/YY (or MM/DD/YYYY), or now when nothing is typed.
StampTime typed_date(const std::string& typed) {
  if (typed.empty()) {
    const platform::LocalDateTime now = platform::now();
    return {now.year, now.month, now.day, now.hour, now.minute, now.second};
  }
  return {typed_year(typed), number_at(typed, 1), number_at(typed, 4)};
}

}  // namespace

void CHANGEFILEDATE(ManagerServices& app, ListMode kind) {
  ManagerState& state = app.state();
  std::string typed;
  FieldDialog d(ui::Rect(12, 3, 75, 12), "Change File Date ");
  d.text(ui::Rect(2, 2, 50, 3), "Input File (MM/DD/YY) or Blank for System Date");
  d.add(&typed, 10, ui::Rect(5, 4, 15, 5));  // room for a four-digit year
  d.buttons(6);
  if (d.run(app) == ui::commands::kCancel) return;
  const StampTime t = typed_date(typed);
  std::uint8_t error = 0;
  const auto y = static_cast<std::uint16_t>(t.year), m = static_cast<std::uint16_t>(t.month),
             dd = static_cast<std::uint16_t>(t.day);
  if (t.month < 1 || t.day < 1 || !db::VALIDDATE(y, m, dd, error)) {
    app.error("Bad Date Entered");
    return;
  }
  if (!state.current.path_names_file || SETFILESTAMP(state.current.path, t)) {
    app.error("Error Setting File Date");
    return;
  }
  const std::int32_t n = state.current.record;
  db::get_record(state.db.files, n, state.current.file);
  const std::uint16_t old_date = state.current.file.DATEKEY;
  const storage::change_window::Operation change;  // the record and its date key as one for the searches beside
  state.current.file.DATEKEY = db::PACKEDDATE(y, m, dd);
  db::put_record(state.db.files, n, state.current.file);
  storage::FLUSHFILE(state.db.files);
  if (kind != ListMode::uploads) {
    db::delete_one_key(state.program_dir, db::kDateIdx, db::IndexKind::dates, db::date_key(old_date), n);
    db::add_one_key(state.program_dir, db::kDateIdx, db::IndexKind::dates, db::date_key(state.current.file.DATEKEY),
                    n);
  }
}

}  // namespace manager
