/*
 * Writes the lists that gather many areas, or the backup disks, into one text file. Both area
 * lists go through one SummaryWriter: area() writes a block for a loaded file list and adds to a
 * running total, and end() prints that total, so it comes last. The backup list instead reads
 * catalogue files and looks up their slots among the file records. Lines collect in a ListFile,
 * and only its commit() replaces the old list; a return before that leaves the old one standing.
 */
#include "bbslists/summary_lists.h"

#include <string>

#include "bbslists/list_entries.h"
#include "bbslists/list_file.h"
#include "bbslists/list_paths.h"
#include "database/db_files.h"
#include "database/record_io.h"
#include "database/utilpak.h"
#include "platform/console/console.h"
#include "platform/fs/dir_search.h"
#include "storage/data_file.h"

namespace bbslists {
namespace {

namespace db = database;

// Single bytes of the DOS character set, not UTF-8, so a run's length in bytes is also its width
// in columns.
const char kDoubleLine = '\xCD', kRightJoint = '\xB5', kSingleLine = '\xC4', kTopLeft = '\xDA', kTopRight = '\xBF';
constexpr std::size_t kHeadingWidth = 66;

enum class OfflineHeading { boxed, plain };
enum class ListEnd { batch, manager };

// Writes the areas one after another and keeps the totals and the last
// heading's rule (the manager's list end repeats it).
class SummaryWriter {
 public:
  SummaryWriter(Session& s, ListFile& out, OfflineHeading offline) : s_(s), out_(out), offline_(offline) {}

  void area(const FileList& list) {
    if (s_.caller == Caller::batch) platform::console::write_line(list.area.DESCR);
    const std::string& d = list.area.DESCR;
    // The rule shrinks as the description grows, so the joints line up: 20 characters leave a rule
    // of 46. The test comes before the subtraction because the sizes are unsigned, and a
    // description over 66 would otherwise wrap to a huge length.
    rule_ = std::string(kHeadingWidth > d.size() ? kHeadingWidth - d.size() : 0, kDoubleLine);
    out_.line("");
    out_.line("");
    out_.line(db::PADR(list.area.AREAKEY, 4) + d + "  " + rule_ + kRightJoint);
    out_.line("");
    int online = 0, offline = 0;
    for_each_listed(s_, list, [&](const ListedFile& f) {
      // The count is raised only after the entry is written, so it is still 0 at the first offline
      // file and the heading comes once, directly above it.
      if (f.ONLINE() == 'N' && offline == 0) offline_heading(d);
      WRITELISTENTRY(f, out_);
      (f.ONLINE() == 'Y' ? online : offline) += 1;
    });
    total_ += online + offline;
    out_.line("");
    out_.line("   OnLine Files:" + db::INT2ASTR(online));
    out_.line("   OffLine Files:" + db::INT2ASTR(offline));
  }

  void end(ListEnd form) {
    out_.line("");
    if (form == ListEnd::batch) {
      out_.line("    " + std::string(30, kSingleLine));
      out_.line("");
      out_.line("      Total Files all Areas :" + db::INT2ASTR(total_));
    } else {
      out_.line(rule_);  // the last heading's run of double lines; empty when no area was written
      out_.line("");
      out_.line("  BBS Total Files:" + db::INT2ASTR(total_));
    }
  }

 private:
  void offline_heading(const std::string& d) {
    out_.line("");
    const std::string text = "The following " + d + " files are offline  ";
    if (offline_ == OfflineHeading::boxed) {
      const std::string rule(9, kSingleLine);
      out_.line(std::string(1, kTopLeft) + rule + "  " + text + rule + kTopRight + " ");
    } else {
      out_.line(text);
    }
    out_.line("");
  }

  Session& s_;
  ListFile& out_;
  OfflineHeading offline_;
  std::string rule_;
  std::int32_t total_ = 0;
};

}  // namespace

void WRITEALLFILES(Session& s, std::string_view level) {
  const std::int32_t highest = db::ASTR2INT(level);
  const bool batch = s.caller == Caller::batch;
  ListFile out(lists_path(s.program_dir, "AllFiles.Lst"));
  if (batch) copy_lines_if_present(lists_path(s.program_dir, "AllFiles.Hdr"), out);
  SummaryWriter writer(s, out, batch ? OfflineHeading::boxed : OfflineHeading::plain);
  FileList list;
  // DIRCOUNT is the highest index, not the number of areas: with 4, areas 0 to 4 are visited and
  // progress is told out of 5.
  for (std::int32_t i = 0; i <= s.areas.DIRCOUNT; ++i) {
    db::tell_progress(s.progress, "areas", i, s.areas.DIRCOUNT + 1);
    LOADAREAFILES(s, AreaKind::download, i, list);
    // The level is known only once the area is loaded, so this test follows the load. A skipped
    // area adds nothing to the grand total.
    if (list.records.empty() || list.area.LEVEL > highest) continue;
    writer.area(list);
  }
  writer.end(batch ? ListEnd::batch : ListEnd::manager);
  out.commit();
}

void WRITESPECIALLIST(Session& s, std::string_view name, const SpecialAreaList& special) {
  std::string list_name(name);
  if (list_name.find('.') == std::string::npos) list_name += ".LST";
  // The header shares the list's name up to its first dot: "GAMES" gives GAMES.LST and GAMES.Hdr.
  // A dot is certain to be found here, since a name without one has just been given an extension.
  const std::string header = list_name.substr(0, list_name.find('.') + 1) + "Hdr";
  ListFile out(lists_path(s.program_dir, list_name));
  copy_lines_if_present(lists_path(s.program_dir, header), out);
  SummaryWriter writer(s, out, OfflineHeading::plain);
  FileList list;
  const auto areas = static_cast<std::int64_t>(special.records.size());
  for (std::size_t i = 0; i < special.records.size(); ++i) {
    db::tell_progress(s.progress, "areas", static_cast<std::int64_t>(i), areas);
    LOADAREAFILES(s, AreaKind::special, static_cast<std::int32_t>(i), list, &special);
    if (!list.records.empty()) writer.area(list);
  }
  // The batch ending is used whichever program calls, unlike in WRITEALLFILES.
  writer.end(ListEnd::batch);
  out.commit();
}

namespace {

// One floppy of a catalogue: its files, used and free room.
void write_disk(Session& s, ListFile& out, std::int32_t disk, const db::BACKUPDISKTYPE& record, int& files) {
  out.line(" Disk " + db::INT2ASTR(disk));
  std::int64_t used = 0;
  int n = 0;
  db::FILEDATATYPE f;
  for (std::int32_t slot : record.FILERECNUM) {
    // Slots holding -1 are empty; they are passed over before counting, so the printed numbers
    // have no gaps.
    if (slot == -1) continue;
    db::get_record(s.db.files, slot, f);
    used += db::ASTR2INT(f.SIZE);
    ++n;
    // One blank fewer from 10 on keeps the names in the same column up to 99.
    out.line("    " + db::INT2ASTR(n) + std::string(n < 10 ? 6 : 5, ' ') + f.FILENAM);
    ++files;
  }
  out.line("");
  // K is 1000 bytes here and the division drops the rest: 1999 bytes show as 1K.
  out.line("       " + std::to_string(used / 1000) + "K  File Space Used");
  out.line("       " + db::INT2ASTR(db::ASTR2INT(record.SPACEFREE) / 1000) + "K  Approx File Space Available");
  out.line("");
  out.line("");
}

}  // namespace

void WRITEBACKUPLIST(Session& s) {
  ListFile out(lists_path(s.program_dir, "BakUpDsk.Lst"));
  int disks = 0, files = 0;
  platform::fs::DirSearch search;
  for (platform::Status st = search.find_first(db::db_path(s.program_dir, "KAVOBk*.DAT"), 0); st.ok();
       st = search.find_next()) {
    const std::string& name = search.entry().name;
    // The two characters after the six of "KAVOBk" are the group: KAVOBk03.DAT gives "03".
    out.line("Group " + name.substr(6, 2) + " Disks " + std::string(30, kSingleLine));
    out.line("");
    storage::DATAFILE cat;
    storage::OPENFILE(cat, db::db_path(s.program_dir, name), db::BACKUPDISKTYPE::kRecordLength);
    db::BACKUPDISKTYPE record;
    // Record 0 is not a disk, so a FILELEN of 4 means disks 1 to 3. The disk number starts again
    // in each catalogue, while `disks` runs on through all of them.
    for (std::int32_t i = 1; i < storage::FILELEN(cat); ++i, ++disks) {
      db::get_record(cat, i, record);
      write_disk(s, out, i, record, files);
    }
    storage::CLOSEFILE(cat);
  }
  out.line("");
  out.line(" *** " + db::INT2ASTR(disks) + " BackUp Disks, containing " + db::INT2ASTR(files) + " Files ***");
  out.line("");
  out.line("");
  out.commit();
}

}  // namespace bbslists
