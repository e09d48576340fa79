/*
 * Searches for files by name or by description text and draws one hit at a time. Start resets the
 * position in the shared LocatorState and Next keeps it; both then go through step, which picks
 * the keyword or the filename search. Each search offers candidates to SHOWHIT, which sets
 * `found_` and stops the loop when it accepts one. The outcome is kept in `shown_` as record
 * numbers and flags, and drawing reads the records again from the files.
 */
#include "manager/file_search_dialog.h"

#include <memory>
#include <vector>

#include "database/db_files.h"
#include "database/description_chain.h"
#include "database/record_io.h"
#include "database/utilpak.h"
#include "manager/pane_lines.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/palette.h"
#include "storage/index_file.h"
#include "storage/result.h"

namespace manager {

namespace ui = platform::ui;
namespace db = database;
using ui::Rect;

namespace {

constexpr int kX0 = 5, kY0 = 6;
// Description records read at a time by the keyword search.
constexpr std::int32_t kReadAhead = 4096;

// An empty prefix matches every key; a key shorter than the prefix does not match.
bool begins_with(const std::string& key, const std::string& prefix) {
  return key.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

TFileSearchDialog::TFileSearchDialog(ManagerServices& app)
    : Dialog(Rect(0, 0, 80, 23), "File Search"), app_(app), state_(app.state()), search_(app.state().locator) {
  set_palette(ui::dialog_palette_in(ui::WindowColour::blue));
  input_ = insert(std::make_unique<ui::InputLine>(Rect(22, 4, 40, 5), 15));
  insert(std::make_unique<ui::Label>(Rect(4, 4, 20, 5), "Search For:", input_));
  insert(std::make_unique<ui::Button>(Rect(20, 1, 34, 3), "~S~tart", ui::commands::kOk, true));
  insert(std::make_unique<ui::Button>(Rect(40, 1, 54, 3), "~N~ext", cm::kLocatorNext));
  insert(std::make_unique<ui::Button>(Rect(60, 1, 74, 3), "~D~one", ui::commands::kCancel));
  input_->focus();
}

// Setting `area` to the number of areas marks the filename search as finished, so a Next pressed
// before any Start begins again at the first area. The keyword position is left alone.
void TFileSearchDialog::run() {
  app_.browsing_window_opened();
  search_.text.clear();
  search_.area = static_cast<std::int32_t>(state_.download_areas.entries.size());
  input_->set_text(search_.text);
  app_.exec_view(*this);
  app_.browsing_window_closed();
}

void TFileSearchDialog::start(std::string_view typed) {
  input_->set_text(typed);
  search_.area = 0;
  search_.record = 0;
  // Empty makes step take the resume key from the newly typed text.
  search_.resume.clear();
  search_.last_offered = 0;
  search_.cut = false;
  step();
}

void TFileSearchDialog::next() { step(); }

// Start, Next and the shell command are cleared here and never reach the base dialog. Everything
// else goes to it, including the kCancel of the Done button.
void TFileSearchDialog::handle_event(ui::Event& e) {
  if (e.is_command(ui::commands::kOk)) {
    start(input_->text());
  } else if (e.is_command(cm::kLocatorNext)) {
    next();
  } else if (e.is_command(cm::kDropToDos)) {
    app_.RUNSHELL('P', "");
  } else {
    Dialog::handle_event(e);
    return;
  }
  e.clear();
}

namespace {

// The part of a filename search text before its first "." and "*", at most
// 8 characters: what a search begun anew by Next looks for.
std::string name_prefix(const std::string& text) {
  // "README.TXT" gives "README", "READ*.*" gives "READ" and "LONGFILENAME" gives "LONGFILE".
  // Without a dot or star, find returns npos and substr keeps the whole text.
  std::string t = text.substr(0, text.find('.'));
  return t.substr(0, t.find('*')).substr(0, 8);
}

}  // namespace

void TFileSearchDialog::step() {
  search_.text = db::UPCASECOPY(input_->text());
  // A search begun anew by Next goes on with the text it began with, so
  // that each Next finds the next name with that prefix.
  if (search_.kind == 'F' && search_.cut) search_.text = name_prefix(search_.text);
  if (search_.resume.empty()) search_.resume = search_.text;
  found_ = false;
  if (state_.download_areas.entries.empty()) {  // nothing can be a hit
    working();
    end_of_search();
    return;
  }
  if (search_.kind == 'K') {
    keyword_step();
  } else {
    filename_step();
  }
}

// Replaces the entire state, so the previous hit disappears as well.
void TFileSearchDialog::working() { shown_ = {.blanked = true, .working = true, .ended = false, .hit = std::nullopt}; }

void TFileSearchDialog::end_of_search() { shown_.ended = true; }

void TFileSearchDialog::keyword_step() {
  // For this search `resume` holds the text of the previous step. A different text sends the
  // search back to the start of the file.
  if (search_.resume != search_.text) {
    search_.resume = search_.text;
    search_.record = 0;
    search_.last_offered = 0;
  }
  // Record numbers are raised before use, so reading begins at record 1: a FILELEN of 10 covers
  // records 1 to 9.
  const std::int32_t last = storage::FILELEN(state_.db.descs) - 1;
  if (search_.record < last) {
    working();
    std::vector<std::uint8_t> chunk;
    std::int32_t chunk_first = 0, chunk_count = 0;
    db::DESCDATATYPE d;
    while (!found_ && search_.record < last) {
      const std::int32_t r = ++search_.record;
      // The empty first chunk forces a read at once. With `last` at 5000, the first read takes
      // records 1 to 4096 and the second, at 4097, the remaining 904.
      if (r >= chunk_first + chunk_count) {
        chunk_first = r;
        chunk_count = std::min(kReadAhead, last - r + 1);
        chunk.resize(static_cast<std::size_t>(chunk_count) * db::DESCDATATYPE::kRecordLength);
        storage::read_records(state_.db.descs, chunk_first, chunk_count, chunk.data());
      }
      db::decode(chunk.data() + static_cast<std::size_t>(r - chunk_first) * db::DESCDATATYPE::kRecordLength, d);
      // An empty text is in no line; a freed record belongs to no file.
      if (search_.text.empty() || d.FILEINFORECNUM <= 0 || d.FILEINFORECNUM == search_.last_offered) continue;
      if (db::UPCASECOPY(d.DESCR).find(search_.text) == std::string::npos) continue;
      // Noted before SHOWHIT decides, so further matching lines of the same file are passed over
      // whether it was shown or refused.
      search_.last_offered = d.FILEINFORECNUM;
      SHOWHIT(d.FILEINFORECNUM);
    }
  }
  // A hit in the very last record is shown together with the end notice. Record 0 makes the
  // following Next start over.
  if (!found_ || search_.record >= last) {
    end_of_search();
    search_.record = 0;
  }
}

void TFileSearchDialog::filename_step() {
  working();
  const std::int32_t areas = static_cast<std::int32_t>(state_.download_areas.entries.size());
  // The last step reached the end, so this one starts again at the first area, with the text cut
  // to its name prefix.
  if (search_.area >= areas) {
    search_.area = 0;
    search_.text = name_prefix(search_.text);
    search_.resume = search_.text;
    search_.cut = true;
  }
  while (search_.area < areas && !found_) {
    // True moves on to the next area, starting from the search text. False means a hit with
    // another match behind it, so the area and its resume key stay for Next.
    if (search_area(state_.download_areas.entries[static_cast<std::size_t>(search_.area)])) {
      search_.resume = search_.text;
      ++search_.area;
    }
  }
  if (search_.area >= areas) {
    end_of_search();
    search_.area = areas;
  }
}

bool TFileSearchDialog::search_area(const AreaEntry& area) {
  storage::INDEXFILE ix;
  db::open_index(ix, state_.program_dir, db::area_index_name(area.key), db::IndexKind::area_files,
                 storage::Access::read_only);
  if (!storage::OK) return true;  // an area without its index has nothing to find
  std::int32_t ref = 0;
  // Twelve characters hold a full DOS name: eight, the dot and three.
  std::string key = search_.resume.substr(0, 12);
  storage::SEARCHKEY(ix, ref, key);
  bool done = true;
  while (storage::OK && begins_with(key, search_.text) && ref != 0) {
    SHOWHIT(ref);
    // The following key is fetched before the stop, so that Next can resume at it. For "READ" with
    // keys READ1.TXT, READ2.TXT and ROAD.TXT, the first step shows READ1.TXT and keeps READ2.TXT;
    // the second shows READ2.TXT, meets ROAD.TXT and reports the area done.
    storage::NEXTKEY(ix, ref, key);
    if (!storage::OK || !begins_with(key, search_.text)) break;
    search_.resume = key;
    if (found_) {
      done = false;
      break;
    }
  }
  storage::CLOSEINDEX(ix);
  return done;
}

bool TFileSearchDialog::SHOWHIT(std::int32_t file_record) {
  db::FILEDATATYPE f;
  db::get_record(state_.db.files, file_record, f);
  if (f.ONLINE != 'Y' && f.ONLINE != 'N') return false;  // a freed record
  // Serves as the mark for "no area found": if no download area has the file's home key, it is
  // still there after the loop and the file is refused.
  std::string path = "Upload area";
  std::int32_t area_record = 0;
  for (const AreaEntry& e : state_.download_areas.entries) {
    if (e.key != f.AREAKEY[0]) continue;
    db::AREADATATYPE area;
    db::get_record(state_.db.areas, e.record, area);
    path = area.PATH;
    area_record = e.record;
  }
  if (path == "Upload area") return false;
  found_ = true;
  shown_.hit = Hit{file_record, area_record};
  return true;
}

void TFileSearchDialog::draw_background(ui::Surface& s) const {
  Dialog::draw_background(s);
  const std::uint8_t a = colour(1);
  if (shown_.blanked) {
    for (int row = kY0; row <= 21; ++row) ui::text_row(s, "", kX0, row, kPaneWidth, a);
  }
  // Both notices fill the same 15 columns, so the end notice covers the working one. A hit drawn
  // between them covers it too, with its first heading.
  if (shown_.working) ui::text_row(s, "*** Working ***", 40, kY0, 15, a);
  if (shown_.hit) draw_hit(s, *shown_.hit);
  if (shown_.ended) ui::text_row(s, "End of Search", 40, kY0, 15, a);
}

// The order of the rows counts: the offline mark and the download line are written over the right
// part of full-width rows, which would wipe them if drawn later.
void TFileSearchDialog::draw_hit(ui::Surface& s, const Hit& hit) const {
  db::FILEDATATYPE f;
  db::get_record(state_.db.files, hit.file_record, f);
  db::AREADATATYPE area;
  db::get_record(state_.db.areas, hit.area_record, area);
  const std::uint8_t a = colour(1);
  const auto row = [&](const std::string& text, int x, int y, int width) { ui::text_row(s, text, x, y, width, a); };
  row(pane_heading("Area Info"), kX0, kY0, kPaneWidth);
  row("Path: " + area.PATH, kX0, kY0 + 1, kPaneWidth);
  row("Area Access Level: " + std::to_string(area.LEVEL), kX0 + 25, kY0 + 2, 25);
  row(pane_heading("File Info"), kX0, kY0 + 3, kPaneWidth);
  row(f.FILENAM, kX0, kY0 + 4, kPaneWidth);
  row("Size:" + db::PADR(f.SIZE, 10) + "Date:" + date_text(f.DATEKEY), kX0, kY0 + 5, kPaneWidth);
  row(xref_line("XRef Areas:", f), kX0, kY0 + 6, kPaneWidth);
  row(backup_line(f), kX0, kY0 + 7, kPaneWidth);
  if (f.ONLINE == 'N') row("OffLine", kX0 + 35, kY0 + 7, 10);
  row(download_line(f), kX0 + 35, kY0 + 6, 15);
  row(uploader_line(f), kX0, kY0 + 8, kPaneWidth);
  row(pane_heading("File Description"), kX0, kY0 + 9, kPaneWidth);
  const std::vector<std::string> lines = db::description_texts(state_.db.descs, f.DESCRECNUM, 6);
  // All six rows are written, blank where the description is shorter. They end on row 21, the last
  // one draw_background blanks.
  for (int i = 0; i < 6; ++i) {
    row(i < static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(i)] : std::string(), kX0, kY0 + 10 + i,
        kPaneWidth);
  }
}

void open_locator(ManagerServices& app, char kind) {
  // Set before the window runs, since step reads it: 'K' selects the keyword search and any other
  // value the filename search.
  app.state().locator.kind = kind;
  TFileSearchDialog dialog(app);
  dialog.run();
}

}  // namespace manager
