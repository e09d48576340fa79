/*
 * Turns a storage failure into a report and ends the program with exit code 1. fatal_error packs
 * TASTATUS, the file name and the record into a FatalError and offers it to the installed handler,
 * if there is one. If that returns, the details go into TACCESS.ERR first, because the outcome of
 * that write picks the closing line shown on the console. The console part then takes one of three
 * forms: a single line for the manager program, plain lines when output is redirected, or a framed
 * box on a terminal.
 */
#include "storage/fatal_report.h"

#include <cstdlib>

#include "platform/console/console.h"
#include "platform/fs/file.h"
#include "storage/kit_constants.h"
#include "storage/result.h"

namespace storage {
namespace {

namespace console = platform::console;

// Null means that no handler is installed and the standard report runs.
FatalHandler g_handler = nullptr;

constexpr int kBoxLeft = kFatalBoxLeft;
constexpr int kBoxRight = 75;
// The box spans rows 18 to 23 and columns 5 to 75, so it is 6 rows high and 71 columns wide.
constexpr int kBoxTop = kFatalBoxTop;
constexpr int kBoxBottom = 23;
constexpr std::string_view kBoxTitle = " Turbo Access Error ";

// Code page 437 double-line frame characters.
constexpr char kTopLeft = '\xC9', kTopRight = '\xBB', kBottomLeft = '\xC8', kBottomRight = '\xBC';
constexpr char kHorizontal = '\xCD', kVertical = '\xBA';

std::string status_line(const FatalError& e) { return std::to_string(e.code) + fatal_base_message(); }

enum class ErrorFile { written, not_created, cut_short };

// When TACCESS.ERR was created but could not be written whole (a full
// disk, say), its lines go to standard error instead, so that the details
// are not lost.
ErrorFile write_error_file(const FatalError& e) {
  platform::Result<platform::fs::File> f = platform::fs::File::create("TACCESS.ERR");
  if (!f.ok()) return ErrorFile::not_created;
  const std::vector<std::string> lines = fatal_file_lines(e, platform::now());
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  platform::fs::File file = std::move(f).value();
  platform::Status written = file.write_at(0, text.data(), text.size());
  // Syncing before the close lets a late disk error show up here. The close runs in either case,
  // and its failure also counts as an incomplete file.
  if (written.ok()) written = file.sync();
  platform::Status closed = file.close();
  if (written.ok() && closed.ok()) return ErrorFile::written;
  for (const std::string& line : lines) console::write_error_line(line);
  return ErrorFile::cut_short;
}

// The last line of the report: where the sysop finds the details.
std::string_view closing_line(ErrorFile f) {
  switch (f) {
    case ErrorFile::written: return kFatalSeeFile;
    case ErrorFile::not_created: return kFatalNoFile;
    case ErrorFile::cut_short: return kFatalSeeErrorOutput;
  }
  return kFatalNoFile;
}

// For the 20-character title this gives 5 + (71 - 20) / 2 = 30. Texts must fit the box, as a
// longer one would start left of it.
int centred(std::string_view text) {
  return kBoxLeft + (kBoxRight - kBoxLeft + 1 - static_cast<int>(text.size())) / 2;
}

constexpr int kStatusRow = 20, kStatusColumn = 8, kClosingRow = 22;

// The frame of the box with its title, rows kBoxTop to kBoxBottom.
std::vector<std::string> frame_rows() {
  // 69 columns lie between the borders; with the two frame characters each row has 71.
  const int inner = kBoxRight - kBoxLeft - 1;
  std::vector<std::string> rows;
  std::string top = std::string(1, kTopLeft) + std::string(inner, kHorizontal) + kTopRight;
  // Overwrites as many frame characters as the title has, so the row keeps its width.
  top.replace(static_cast<std::size_t>(centred(kBoxTitle) - kBoxLeft), kBoxTitle.size(), kBoxTitle);
  rows.push_back(top);
  for (int row = kBoxTop + 1; row < kBoxBottom; ++row) {
    rows.push_back(std::string(1, kVertical) + std::string(inner, ' ') + kVertical);
  }
  rows.push_back(std::string(1, kBottomLeft) + std::string(inner, kHorizontal) + kBottomRight);
  return rows;
}

// Puts `text` into the box's row at screen `column`, inside its right border.
void put_at(std::vector<std::string>& rows, int row, int column, std::string_view text) {
  std::string& r = rows[static_cast<std::size_t>(row - kBoxTop)];
  const auto at = static_cast<std::size_t>(column - kBoxLeft);
  // Text is cut before the right border: column 8 is offset 3, which leaves room for 67
  // characters. The column must lie inside the box, since the offset is unsigned.
  const std::string_view shown = text.substr(0, r.size() - 1 - at);
  r.replace(at, shown.size(), shown);
}

void draw_box(const FatalError& e, std::string_view closing) {
  console::set_white_on_black();
  const std::vector<std::string> rows = frame_rows();
  // The frame goes first, because its blank inner rows would wipe out the two texts.
  for (std::size_t i = 0; i < rows.size(); ++i) console::write_at(kBoxTop + static_cast<int>(i), kBoxLeft, rows[i]);
  console::write_at(kStatusRow, kStatusColumn, status_line(e));
  console::write_at(kClosingRow, centred(closing), closing);
}

void show_on_console(const FatalError& e, std::string_view closing) {
  if (is_manager_program()) {
    console::write(status_line(e) + std::string(closing));
    console::write_line("");
    return;
  }
  if (!console::output_is_terminal()) {
    console::write_line("Turbo Access Error");
    console::write_line(status_line(e));
    console::write_line(closing);
    return;
  }
  console::beep();
  draw_box(e, closing);
  // Waits only when a key can come from a terminal, so a run with redirected input does not stop
  // here.
  if (console::input_is_terminal()) console::wait_key();
  console::reset_attributes();
  // Row 24 is the one just below the box, which leaves the report visible.
  console::clear_line(24);
  console::move_cursor(24, 1);
}

}  // namespace

std::string fatal_base_message() {
  return is_manager_program() ? ":  Problem reading DataBase"
                              : ": Run TABuild without the /E- option for debugging info.";
}

// Numbers are not padded, so 9:05:03 appears as 9:5:3. The list has four entries, or six when a
// file name is known; without a name the record number is left out too.
std::vector<std::string> fatal_file_lines(const FatalError& e, const platform::LocalDateTime& t) {
  std::vector<std::string> lines;
  lines.push_back("Turbo Access Fatal Error generated at  " + std::to_string(t.hour) + ":" +
                  std::to_string(t.minute) + ":" + std::to_string(t.second) + " " + std::to_string(t.month) +
                  "/" + std::to_string(t.day) + "/" + std::to_string(t.year));
  lines.emplace_back();
  lines.push_back("Error " + std::to_string(e.code) + fatal_base_message());
  lines.emplace_back();
  if (!e.file_name.empty()) {
    lines.push_back("File: " + e.file_name);
    lines.push_back("Record: " + std::to_string(e.record));
  }
  return lines;
}

// Builds as strings the box that draw_box puts on the screen; element 0 belongs to row
// kFatalBoxTop.
std::vector<std::string> fatal_box_rows(const FatalError& e, std::string_view closing) {
  std::vector<std::string> rows = frame_rows();
  put_at(rows, kStatusRow, kStatusColumn, status_line(e));
  put_at(rows, kClosingRow, centred(closing), closing);
  return rows;
}

// Each call creates TACCESS.ERR anew, so this is an action and not a mere lookup of the closing
// line.
std::string_view write_fatal_file(const FatalError& e) { return closing_line(write_error_file(e)); }

void write_fatal_report(const FatalError& e) {
  show_on_console(e, write_fatal_file(e));
  console::flush();
}

FatalHandler set_fatal_handler(FatalHandler handler) {
  FatalHandler old = g_handler;
  g_handler = handler;
  // Returning the former handler lets a caller put it back later; passing null brings back the
  // standard report.
  return old;
}

void fatal_error(std::uint16_t code, std::string_view file_name, std::int32_t record) {
  TASTATUS = code;
  fatal_error(file_name, record);
}

void fatal_error(std::string_view file_name, std::int32_t record) {
  // The code and name are copied before the handler runs, so later changes to TASTATUS do not
  // alter the report.
  FatalError e{TASTATUS, std::string(file_name), record};
  if (g_handler != nullptr) g_handler(e);
  write_fatal_report(e);
  // std::exit does not destroy the local objects of the calling functions, so their destructors
  // must not be relied on after a fatal error.
  std::exit(1);
}

}  // namespace storage
