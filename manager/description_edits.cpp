// EDITDESCRIPTION, LOWERDESCCASE and EDITUPLOADER: the texts of the
// current file's record and description chain.

#include "manager/description_edits.h"

#include <vector>

#include "bbslists/describe_from_diz.h"
#include "bbslists/split_desc.h"
#include "database/description_chain.h"
#include "database/record_io.h"
#include "database/utilpak.h"
#include "manager/field_dialog.h"
#include "manager/manager_services.h"
#include "storage/change_window.h"

namespace manager {

namespace db = database;
namespace ui = platform::ui;

namespace {

}  // namespace

void EDITDESCRIPTION(ManagerServices& app) {
  ManagerState& state = app.state();
  storage::DATAFILE& descs = state.db.descs;
  const std::int32_t n = state.current.record;
  std::vector<std::int32_t> chain = db::description_chain(descs, state.current.desc_record);
  std::string text;
  for (const std::string& line : db::description_texts(descs, state.current.desc_record)) text += line;
  text = text.substr(0, 250);
  FieldDialog d(ui::Rect(12, 13, 75, 22), "Edit " + state.current.file.FILENAM + " Description");
  d.add(&text, 250, ui::Rect(5, 2, 58, 3));
  d.buttons(5);
  if (d.run(app) == ui::commands::kCancel || chain.empty()) return;
  bbslists::PieceTable pieces;
  const int k = bbslists::SPLITDESC(text, pieces);
  // A new chain, on the disk before the record switches to it in one
  // write, and the old one freed after: the searches beside read the old
  // description or the new one, and so does the board after a power cut,
  // never a mix of the two or a record whose lines are lost.
  const storage::change_window::Operation change;
  std::int32_t first = -1;
  for (int i = k; i >= 1; --i) first = db::add_record(descs, db::DESCDATATYPE{pieces.piece[static_cast<std::size_t>(i)], first, n});
  storage::FLUSHFILE(descs);
  CurrentFile& current = state.current;
  db::get_record(state.db.files, n, current.file);
  current.file.DESCRECNUM = first;
  db::put_record(state.db.files, n, current.file);
  storage::FLUSHFILE(state.db.files);
  current.copy.DESCRECNUM = first;
  current.desc_record = first;
  for (std::int32_t r : chain) db::release_description_line(descs, r);
  storage::FLUSHFILE(descs);
}

// "NEW DOS-UTILITY" becomes "New Dos-utility": only a blank protects the next capital, a hyphen
// does not. The first character is never changed.
std::string lower_description_case(std::string line) {
  for (std::size_t i = 1; i < line.size(); ++i) {
    if (line[i] >= 'A' && line[i] <= 'Z' && line[i - 1] != ' ') line[i] = db::LOCASECHAR(line[i]);
  }
  return line;
}

void LOWERDESCCASE(ManagerServices& app) {
  ManagerState& state = app.state();
  storage::DATAFILE& descs = state.db.descs;
  const storage::change_window::Operation change;  // every line, as one for the searches beside
  for (std::int32_t r : db::description_chain(descs, state.current.desc_record)) {
    db::DESCDATATYPE d;
    db::get_record(descs, r, d);
    d.DESCR = lower_description_case(d.DESCR);
    db::put_record(descs, r, d);
  }
  storage::FLUSHFILE(descs);
}

void EDITUPLOADER(ManagerServices& app) {
  ManagerState& state = app.state();
  std::string name = state.current.file.UPLOADEDBY;
  FieldDialog d(ui::Rect(5, 6, 60, 16), "Edit Name of UpLoader");
  d.add(&name, 35, ui::Rect(16, 3, 42, 4), "NewName :", ui::Rect(5, 3, 15, 4));
  d.buttons(6, 10, 25);
  if (d.run(app) == ui::commands::kCancel) return;
  // The whole record is written back, so it is read afresh first and only the name replaced;
  // `name` was copied earlier and survives the read.
  db::get_record(state.db.files, state.current.record, state.current.file);
  state.current.file.UPLOADEDBY = db::TRIMR(name);
  db::put_record(state.db.files, state.current.record, state.current.file);
  storage::FLUSHFILE(state.db.files);
}

void DESCRIBEFROMDIZ(ManagerServices& app, FilePicks& list) {
  ManagerState& state = app.state();
  std::vector<std::int32_t> records;
  for (const bbslists::UploadEntry& e : list.entries) {
    if (list.tagged != 0 && e.mark == kTag) records.push_back(e.record);
  }
  // With nothing tagged the marks are ignored and the current record is the only candidate.
  if (list.tagged == 0) records.push_back(state.current.record);
  app.SHOWWORKING();
  bbslists::Session s = app.session();
  const std::vector<bbslists::Described> done = bbslists::describe_from_diz(s, records);
  app.HIDEWORKING();
  if (done.empty()) {
    app.inform("No FILE_ID.DIZ or DESC.SDI to describe from");
  } else {
    app.inform(std::to_string(done.size()) + " file(s) described from FILE_ID.DIZ");
  }
}

}  // namespace manager
