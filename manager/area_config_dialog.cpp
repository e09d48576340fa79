/*
 * Adds, changes and deletes the areas of the database through a dialog with a pick list drawn on
 * it. One flag, adding_, decides whether a save makes a new area or changes the one last loaded
 * from the list, whose stored key and path are kept for that. Commands, keys and clicks come to
 * one handler, which fills the fields from the highlighted record or hands them on to be checked
 * and written through AreaStore. After a write the area lists in the shared state are loaded
 * again, since the list and its cursor live there and not in the dialog.
 */
#include "manager/area_config_dialog.h"

#include <memory>

#include "database/db_files.h"
#include "database/key_edits.h"
#include "database/program_dir.h"
#include "database/record_io.h"
#include "database/utilpak.h"
#include "manager/area_store.h"
#include "manager/config_dialogs.h"
#include "manager/list_colours.h"
#include "manager/list_input.h"
#include "manager/list_rows.h"
#include "manager/manager_lists.h"
#include "platform/fs/fs_ops.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"

namespace manager {

namespace ui = platform::ui;
using ui::Rect;

namespace {

constexpr int kListColumn = 2;
constexpr ListPlace kPlace{1, 2, 5, 6};

// A trailing blank or backslash (or slash) off, at most 40 characters.
std::string normalise_area_path(std::string_view path) {
  std::string p = database::TRIMR(path);
  // A path of one character is kept, so a lone backslash stays; one separator at most comes off,
  // so "D:\FILES\" gives "D:\FILES".
  if (p.size() > 1 && (p.back() == '\\' || p.back() == '/')) p.pop_back();
  return p.substr(0, 40);
}

// One or two characters, digits or capitals. Lower case fails here, which is why save() puts the
// key in upper case first.
bool valid_key(const std::string& key) {
  const std::string k = database::TRIMR(key);
  if (k.empty() || k.size() > 2) return false;
  for (char c : k) {
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))) return false;
  }
  return true;
}

// Text that is no whole number counts as 0, so a bad level is stored as 0 and a bad group falls to
// its default in write_area.
std::int32_t number_or_zero(const std::string& text) { return whole_number(text).value_or(0); }

// The page that shows entry `index` as MOVECURSOR would: aligned on the
// page size when that page ends within the list, else the final page.
void show_entry(PickCursor& c, std::int32_t index) {
  c.index = index;
  const std::int32_t n = c.page_size;
  const std::int32_t start = index - index % n;
  // With pages of 5 and a last index of 11, entry 7 is on the page from 5 to 9, which fits, so its
  // row is 2. Entry 10 would start a page ending at 14, past the list, so the final page 7 to 11
  // is shown and its row is 4 - (11 - 10) = 3.
  c.row = start + n - 1 <= c.last ? index % n : n - 1 - (c.last - index);
}

}  // namespace

TAreaConfigDialog::TAreaConfigDialog(ManagerServices& app)
    : Dialog(Rect(20, 1, 75, 22), "Areas Config"), app_(app), state_(app.state()) {
  // The input line goes in before its label, because the label is linked to it. The dialog takes
  // both over, and the plain pointer is kept for reading and setting the text.
  const auto line = [&](Rect at, int length, const char* label, Rect label_at) {
    ui::InputLine* l = insert(std::make_unique<ui::InputLine>(at, length));
    insert(std::make_unique<ui::Label>(label_at, label, l));
    return l;
  };
  key_ = line(Rect(25, 2, 29, 3), 2, "Area Key", Rect(11, 2, 22, 3));
  level_ = line(Rect(25, 4, 32, 5), 5, "Access Level", Rect(7, 4, 22, 5));
  description_ = line(Rect(25, 6, 52, 7), 30, "Description", Rect(9, 6, 22, 7));
  path_ = line(Rect(25, 8, 52, 9), 40, "Area Path", Rect(11, 8, 22, 9));
  group_ = line(Rect(34, 10, 38, 11), 2, "BackUp Group 00 to 99", Rect(11, 10, 33, 11));
  insert(std::make_unique<ui::Button>(Rect(9, 12, 25, 14), "~A~dd Area", cm::kAddArea));
  insert(std::make_unique<ui::Button>(Rect(9, 15, 30, 17), "~R~ef Area Add", cm::kReferenceAreaAdd));
  insert(std::make_unique<ui::Button>(Rect(9, 18, 24, 20), "~P~ick for Chg", cm::kPickForChange));
  insert(std::make_unique<ui::Button>(Rect(27, 18, 35, 20), "~S~ave", cm::kSaveArea));
  insert(std::make_unique<ui::Button>(Rect(38, 18, 48, 20), "~D~elete", cm::kDeleteArea));
  insert(std::make_unique<ui::Button>(Rect(38, 15, 48, 17), "~C~ancel", ui::commands::kCancel));
  insert(std::make_unique<ui::Button>(Rect(38, 12, 48, 14), "~D~one", ui::commands::kOk, true));
  key_->focus();
}

void TAreaConfigDialog::run() {
  adding_ = true;
  add_defaults(false);
  state_.all_areas.cursor.reset(static_cast<std::int32_t>(state_.all_areas.entries.size()));
  app_.enable_command(cm::kDeleteArea);
  app_.exec_view(*this);
}

void TAreaConfigDialog::show_fields(const Fields& f) {
  key_->set_text(f.key);
  level_->set_text(f.level);
  description_->set_text(f.description);
  path_->set_text(f.path);
  group_->set_text(f.group);
}

TAreaConfigDialog::Fields TAreaConfigDialog::fields() const {
  return {key_->text(), level_->text(), description_->text(), path_->text(), group_->text()};
}

// The path alone marks a reference area: nothing else records the choice, and both loading and
// saving recognise one by comparing the path with kXrefPath.
void TAreaConfigDialog::add_defaults(bool reference) {
  show_fields({"", "0", "", reference ? database::kXrefPath : "", reference ? "00" : "01"});
}

void TAreaConfigDialog::draw_background(ui::Surface& s) const {
  Dialog::draw_background(s);
  draw_area_rows(s, state_.all_areas, {kListColumn, 1, 5, 5, kPickRow, kHighlightRow});
}

void TAreaConfigDialog::load_highlighted() {
  const AreaPickList& areas = state_.all_areas;
  if (areas.cursor.empty()) return;
  database::AREADATATYPE a;
  database::get_record(state_.db.areas, areas.entries[static_cast<std::size_t>(areas.cursor.index)].record, a);
  const bool reference = a.PATH == database::kXrefPath;
  // A stored group outside 1 to 99 is shown as "01", and 7 as "07"; a reference area shows "00"
  // whatever its record holds.
  const std::string group =
      reference ? "00" : (a.BKGRP >= 1 && a.BKGRP <= 99 ? database::PADLZERO(std::to_string(a.BKGRP), 2) : "01");
  show_fields({a.AREAKEY, std::to_string(a.LEVEL).substr(0, 5), a.DESCR, a.PATH, group});
  // The key and path as stored, not as later typed: store.change receives them beside the new
  // values.
  previous_key_ = a.AREAKEY;
  previous_path_ = a.PATH;
}

bool TAreaConfigDialog::navigate(ui::Event& e) {
  // While an area is being added the list does not take keys or clicks, as moving the highlight
  // would load a record over the typed fields.
  if (adding_ || state_.all_areas.cursor.empty()) return false;
  PickCursor& c = state_.all_areas.cursor;
  if (e.what == ui::What::mouse) return list_click(to_local(e.where), c, kPlace);
  return navigation_key(e, c);
}

void TAreaConfigDialog::handle_event(ui::Event& e) {
  Dialog::handle_event(e);
  switch (e.what) {
    case ui::What::command:
      switch (e.command) {
        case cm::kAddArea:
        case cm::kReferenceAreaAdd:
          app_.disable_command(cm::kDeleteArea);
          state_.all_areas.cursor.index = 0;
          state_.all_areas.cursor.row = 0;
          adding_ = true;
          add_defaults(e.command == cm::kReferenceAreaAdd);
          break;
        case cm::kPickForChange:
          if (state_.all_areas.entries.empty()) break;
          app_.enable_command(cm::kDeleteArea);
          adding_ = false;
          state_.all_areas.cursor.row = 0;
          load_highlighted();
          break;
        case cm::kSaveArea:
          // The limit holds for additions; an existing area can still be changed when the list is
          // full.
          if (adding_ && state_.all_areas.entries.size() >= static_cast<std::size_t>(kAreaListEntries)) {
            app_.error("Area Limit Reached");
          } else {
            save();
          }
          break;
        case cm::kDeleteArea:
          delete_area();
          state_.all_areas.cursor.row = 0;
          // With the last of four entries deleted, index 3 is no longer below the size of 3, so
          // the highlight returns to the first entry before its record is read.
          if (state_.all_areas.cursor.index >= static_cast<std::int32_t>(state_.all_areas.entries.size())) {
            state_.all_areas.cursor.index = 0;
          }
          load_highlighted();
          break;
        // Other commands return without being cleared here.
        default: return;
      }
      e.clear();
      return;
    case ui::What::key:
    case ui::What::mouse:
      if (navigate(e)) {
        e.clear();
        load_highlighted();
      }
      return;
    default: return;
  }
}

void TAreaConfigDialog::save() {
  Fields f = fields();
  f.key = database::UPCASECOPY(database::TRIMR(f.key));
  f.path = normalise_area_path(f.path);
  // This runs for a refused save too, with no record: the lists are reloaded, but the typed fields
  // stay as they are.
  after_change(write_area(f));
}

std::optional<std::int32_t> TAreaConfigDialog::write_area(const Fields& f) {
  AreaStore store(state_.program_dir, state_.db.areas);
  const std::optional<std::int32_t> existing = store.find(f.key);
  const bool reference = f.path == database::kXrefPath;
  // A reference area has no directory of its own, so the directory checks are passed over.
  if (!reference) {
    if (!app_.CHECKDIR(f.path)) return std::nullopt;
    // DbAudit enters files it finds in an area's directory as that area's files, so an area
    // sharing the upload directory would have uploads entered as its own.
    if (platform::fs::same_place(f.path, state_.program_dir) ||
        platform::fs::same_place(f.path, state_.config.DIRREC.UPLOADDIR)) {
      app_.error(std::string(database::kAreaDirIsProgramDir));
      return std::nullopt;
    }
  }
  if (!valid_key(f.key)) {
    app_.error("Bad Area key");
    return std::nullopt;
  }
  database::AREADATATYPE a;
  a.AREAKEY = f.key;
  a.LEVEL = number_or_zero(f.level);
  a.PATH = f.path;
  a.DESCR = f.description;
  const std::int32_t group = reference ? 0 : number_or_zero(f.group);
  // A reference area gets 0; elsewhere a group outside 1 to 99 becomes 1, so 100 and "AB" both
  // give 1. The range check comes before the cast, so the value fits the byte.
  a.BKGRP = static_cast<std::uint8_t>(group >= 1 && group <= 99 ? group : (reference ? 0 : 1));
  group_->set_text(reference ? "00" : database::PADLZERO(std::to_string(a.BKGRP), 2));

  // An addition needs to know just whether the key is taken; a change also needs the record that
  // holds it, as the key may belong to another area.
  const AreaStore::Outcome done = adding_ ? store.add(a, existing.has_value())
                                          : store.change(a, previous_key_, previous_path_, existing);
  switch (done.refusal) {
    case AreaStore::Refusal::none: break;
    case AreaStore::Refusal::duplicate: app_.error("Duplicate KeyCode entered"); return std::nullopt;
    case AreaStore::Refusal::has_files:
      app_.error("Can`t change a Key or Path to a area that has files.");
      return std::nullopt;
    case AreaStore::Refusal::rename_failed: app_.error("Can`t rename " + done.detail); return std::nullopt;
    default: app_.error("Area not Found"); return std::nullopt;
  }
  if (!reference) {
    store.make_backup_group(a.BKGRP);
    std::string made;
    // The area is already stored at this point, so a failure is reported but the record is still
    // returned as saved.
    if (!store.make_files_bbs(a, made)) app_.error("Can`t create " + made);
  }
  return done.record;
}

void TAreaConfigDialog::after_change(std::optional<std::int32_t> record) {
  LOADAREALISTS(state_);
  AreaPickList& areas = state_.all_areas;
  std::int32_t index = 0;
  for (std::size_t i = 0; record && i < areas.entries.size(); ++i) {
    // The saved area is found again by its record number, not by its old place in the list, which
    // the reload may have changed.
    if (areas.entries[i].record == *record) index = static_cast<std::int32_t>(i);
  }
  if (!areas.cursor.empty()) show_entry(areas.cursor, index);
  if (record) load_highlighted();
}

void TAreaConfigDialog::delete_area() {
  // The area to delete is named by the key field, in the same upper-case form that save() stores,
  // and not by the highlight.
  const std::string key = database::UPCASECOPY(database::TRIMR(key_->text()));
  if (key.empty()) return;
  AreaStore store(state_.program_dir, state_.db.areas);
  switch (store.remove(key)) {
    case AreaStore::Refusal::none: break;
    case AreaStore::Refusal::not_found: app_.error("Area not Found"); return;
    // Any refusal other than a missing area is told as an area that still has files; the lists are
    // then left as they were.
    default: app_.error("Area is not Empty"); return;
  }
  LOADAREALISTS(state_);
}

void configure_areas(ManagerServices& app) {
  const database::ADIRREC& d = app.state().config.DIRREC;
  // Without an upload directory this returns with no message; a missing BBS directory or a closed
  // database gives the error below.
  if (d.UPLOADDIR.empty()) return;
  if (d.BBSDIR.empty() || !app.state().database_open) {
    app.error(" Config System and Upload Directories First");
    return;
  }
  TAreaConfigDialog dialog(app);
  dialog.run();
}

}  // namespace manager
