#include "manager/backup_ops.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <memory>

#include "database/dateunit.h"
#include "database/db_files.h"
#include "database/description_chain.h"
#include "database/key_edits.h"
#include "database/record_io.h"
#include "database/utilpak.h"
#include "manager/disk_files.h"
#include "manager/manager_services.h"
#include "manager/pane_lines.h"
#include "platform/fs/file.h"
#include "platform/fs/fs_ops.h"
#include "platform/fs/path.h"
#include "platform/fs/text_file.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/palette.h"
#include "platform/ui/static_text.h"
#include "platform/fs/tree.h"
#include "storage/data_file.h"
#include "storage/fatal_report.h"
#include "storage/index_file.h"
#include "storage/result.h"

namespace manager {

namespace db = database;
namespace ui = platform::ui;

namespace {

constexpr std::int64_t kFullBelow = 9216;  // this many free bytes or fewer: the disk is full
constexpr int kDiskSlots = db::BACKUPDISKTYPE::kSlots;

std::int64_t file_size(const db::FILEDATATYPE& f) { return db::ASTR2INT(db::TRIMR(f.SIZE)); }

std::string free_key(std::int64_t free_bytes, int file_count) {
  return free_bytes <= kFullBelow || file_count > 20 ? std::string("0000000") : db::free_space_key(free_bytes);
}

// The group's catalogue pair, each opened for one operation.
// A disk's catalogue record is on the disk before the file record that
// names the disk is written.
void close_synced(storage::DATAFILE& f) {
  storage::FLUSHFILE(f);
  storage::CLOSEFILE(f);
}

class Catalogue {
 public:
  Catalogue(ManagerServices& app, int group) : app_(app), group_(group) {}
  bool exists() const { return db::FEXISTS(data_path()) && db::FEXISTS(index_path()); }
  db::BACKUPDISKTYPE read(int disk) {
    storage::DATAFILE f;
    open(f);
    db::BACKUPDISKTYPE d;
    db::get_record(f, disk, d);
    storage::CLOSEFILE(f);
    return d;
  }
  void write(int disk, const db::BACKUPDISKTYPE& d) {
    storage::DATAFILE f;
    open(f);
    db::put_record(f, disk, d);
    close_synced(f);
  }
  int append(const db::BACKUPDISKTYPE& d) {
    storage::DATAFILE f;
    open(f);
    const int n = db::add_record(f, d);
    close_synced(f);
    return n;
  }
  // The number the next append takes (a released record first, as ADDREC
  // takes it), so that a disk is labelled before it is catalogued.
  int next_disk() {
    storage::DATAFILE f;
    open(f);
    const int n = f.FIRSTFREE != -1 ? f.FIRSTFREE : storage::FILELEN(f);
    storage::CLOSEFILE(f);
    return n;
  }
  // The key of disk `disk` changes from `old_key` to `new_key`; false when
  // the old one was not there.
  bool rekey(int disk, const std::string& old_key, const std::string& new_key) {
    const bool removed = old_key.empty() ||
                         (db::delete_one_key(dir(), db::backup_index_name(group_), db::IndexKind::backup_disks, old_key,
                                             disk) &&
                          storage::OK);
    db::add_one_key(dir(), db::backup_index_name(group_), db::IndexKind::backup_disks, new_key, disk);
    return removed;
  }
  // The first disk with at least `needed` free (as its key), passing over
  // disks that already hold a file of this name; -1 when none.
  int best_fit(const std::string& needed, const std::string& name, std::string& key) {
    storage::INDEXFILE ix;
    db::open_required_index(ix, dir(), db::backup_index_name(group_), db::IndexKind::backup_disks);
    std::int32_t ref = 0;
    key = needed;
    int found = -1;
    for (storage::SEARCHKEY(ix, ref, key); storage::OK; storage::NEXTKEY(ix, ref, key)) {
      if (!holds_name(ref, name)) {
        found = ref;
        break;
      }
    }
    storage::CLOSEINDEX(ix);
    return found;
  }

 private:
  std::string dir() const { return app_.state().program_dir; }
  std::string data_path() const { return db::db_path(dir(), db::backup_data_name(group_)); }
  std::string index_path() const { return db::db_path(dir(), db::backup_index_name(group_)); }
  void open(storage::DATAFILE& f) {
    storage::OPENFILE(f, data_path(), db::BACKUPDISKTYPE::kRecordLength);
    if (!storage::OK) storage::fatal_error(storage::kFileNotOpen, data_path(), 0);
  }
  // Another record's backup of the same name: copying onto it would lose it.
  bool holds_name(int disk, const std::string& name) {
    const db::BACKUPDISKTYPE d = read(disk);
    for (std::int32_t r : d.FILERECNUM) {
      if (r < 0) continue;
      db::FILEDATATYPE f;
      db::get_record(app_.state().db.files, r, f);
      if (f.FILENAM == name) return true;
    }
    return false;
  }
  ManagerServices& app_;
  int group_;
};

std::string source_host(const std::string& path_text) {
  const platform::Result<std::string> host = platform::fs::resolve(path_text);
  return host.ok() ? host.value() : path_text;
}

// The backup's temporary files in the program directory.
constexpr std::string_view kReadBackFile = "kavo-read-back.tmp";  // a copy read back from the floppy
constexpr std::string_view kDiskListFile = "kavo-files-lst.tmp";  // FILES.LST on its way to the floppy

// One of the manager's temporary files in the program directory gone, its
// removal synced, so that no power cut brings it back. What stood at its
// name (a leftover, a link someone put there) goes before the file is made,
// since mtools writes to the name as it finds it. A temporary that will
// not go harms nothing: the next one replaces it.
void remove_temporary(const std::string& path) {
  const platform::Result<std::string> host = platform::fs::resolve(path);
  if (host.ok() && platform::fs::remove_at(host.value()).ok()) {
    (void)platform::fs::sync_directory_holding(host.value());
  }
}

// The floppy's copy of `name` read back and compared with `source`.
bool backup_copy_matches(ManagerServices& app, const std::string& name, const std::string& source) {
  const std::string back = db::db_path(app.state().program_dir, kReadBackFile);
  remove_temporary(back);
  const bool same = app.backup_drive().copy_from(app.backup_letter(), name, back) &&
                    platform::fs::same_contents(source_host(source), back);
  remove_temporary(back);
  return same;
}

// A copy to the floppy, read back and compared; a bad copy is taken off.
bool copy_to_floppy(ManagerServices& app, const std::string& source, const std::string& name) {
  platform::floppy::BackupDrive& drive = app.backup_drive();
  const char letter = app.backup_letter();
  if (!drive.copy_to(letter, source_host(source), name, false)) return false;
  const bool same = backup_copy_matches(app, name, source);
  if (!same) drive.remove(letter, name);
  return same;
}

void save_current(ManagerServices& app) {
  ManagerState& state = app.state();
  db::put_record(state.db.files, state.current.record, state.current.file);
  storage::FLUSHFILE(state.db.files);
}

ui::Dialog& add_gray_texts(ui::Dialog& d, const std::string& group_file, const std::string& insert) {
  d.set_palette(ui::dialog_palette_in(ui::WindowColour::gray));
  d.insert(std::make_unique<ui::StaticText>(ui::Rect(2, 2, 25, 3), "Backup Group/FileName"));
  d.insert(std::make_unique<ui::StaticText>(ui::Rect(25, 2, 45, 3), group_file));
  d.insert(std::make_unique<ui::StaticText>(ui::Rect(4, 6, 55, 7), insert));
  d.insert(std::make_unique<ui::StaticText>(ui::Rect(4, 8, 55, 9), "Select OK when ready"));
  d.insert(std::make_unique<ui::Button>(ui::Rect(5, 13, 17, 15), "~O~k", ui::commands::kOk, true));
  d.insert(std::make_unique<ui::Button>(ui::Rect(30, 13, 42, 15), "~C~ancel", ui::commands::kCancel));
  return d;
}

std::string insert_disk_text(ManagerServices& app, int group, int disk) {
  return "Insert Backup Disk Number KV_" + disk_name(group, disk) + " in Drive " + std::string(1, app.backup_letter()) +
         ":";
}

}  // namespace

int best_fit_disk(ManagerServices& app, int group, std::int64_t needed, const std::string& name, std::string& key) {
  return Catalogue(app, group).best_fit(db::free_space_key(needed), name, key);
}

std::string disk_name(int group, int disk) {
  return group_digits(group) + "-" + db::PADLZERO(std::to_string(disk), 5);
}

std::string place_disk_question(ManagerServices& app, int group, int disk) {
  return "Place Backup Disk" + disk_name(group, disk) + " in Drive " + std::string(1, app.backup_letter()) + ": ";
}

bool CHECKDISKLABEL(ManagerServices& app, const std::string& gg, const std::string& serial) {
  const std::string label = app.backup_drive().read_label(app.backup_letter()).substr(0, 11);
  if (label == "KV_" + gg + "-" + serial) return true;
  std::string g = gg.size() > 1 && gg[0] == '0' ? gg.substr(1) : gg;
  std::string n = serial.substr(std::min(serial.find_first_not_of('0'), serial.size() - 1));
  const std::string old = "DISK_" + g + "-" + n;
  // The rest blank: DISK_3-123 is not disk 12.
  return !label.empty() && label.compare(0, old.size(), old) == 0 &&
         label.find_first_not_of(' ', old.size()) == std::string::npos;
}

namespace {

// FILES.LST of the disk as the catalogue record `d` lists it.
bool write_disk_list(ManagerServices& app, const std::string& serial, const std::string& gg, const db::BACKUPDISKTYPE& d) {
  ManagerState& state = app.state();
  platform::floppy::BackupDrive& drive = app.backup_drive();
  const char letter = app.backup_letter();
  if (drive.has_file(letter, "FILES.BBS")) drive.remove(letter, "FILES.BBS");
  std::string text = "BackUp Disk KV_" + gg + "-" + serial + " File List\r\n\r\n";
  for (std::int32_t r : d.FILERECNUM) {
    if (r < 0) continue;
    db::FILEDATATYPE f;
    db::get_record(state.db.files, r, f);
    bool first = true;
    for (const std::string& line : db::description_texts(state.db.descs, f.DESCRECNUM)) {
      text += (first ? db::PADR(f.FILENAM, 14) : std::string(14, ' ')) + line + "\r\n";
      first = false;
    }
  }
  const std::string host = db::db_path(state.program_dir, kDiskListFile);
  bool written = false;
  {
    platform::Result<platform::fs::File> f = platform::fs::File::create_new(host);
    if (f.ok()) {
      platform::fs::File out = std::move(f).value();
      written = out.write_at(0, text.data(), text.size()).ok() && out.close().ok();
    }
  }
  // FILES.LST in upper case, as DOS wrote it.
  written = written && drive.copy_to(letter, source_host(host), "FILES.LST", true);
  remove_temporary(host);
  if (!written) app.error("Error writing Files.Lst on " + state.backup_root);
  return written;
}

}  // namespace

bool WRITEDISKLIST(ManagerServices& app, const std::string& serial, const std::string& gg) {
  return write_disk_list(app, serial, gg, Catalogue(app, std::stoi(gg)).read(std::stoi(serial)));
}

namespace {

// A disk whose label says it belongs to a group is no blank disk, whatever
// its root holds.
bool carries_backup_label(const std::string& label) {
  if (label.rfind("DISK_", 0) == 0) return true;
  return label.size() >= 11 && label.rfind("KV_", 0) == 0 && label[5] == '-' &&
         std::isdigit(static_cast<unsigned char>(label[3]));
}

bool to_blank_disk(ManagerServices& app, Catalogue& cat, int group, std::int64_t free_at_start) {
  ManagerState& state = app.state();
  platform::floppy::BackupDrive& drive = app.backup_drive();
  const char letter = app.backup_letter();
  db::FILEDATATYPE& f = state.current.file;
  if (!drive.is_blank(letter) || carries_backup_label(drive.read_label(letter))) {
    app.error("A Blank Disk is Required ");
    return false;
  }
  if (file_size(f) + 3072 >= free_at_start) {
    app.error("A Disk larger than the file is Required ");
    return false;
  }
  if (!drive.write_label(letter, "KV_NEW")) {
    app.error("Error Labeling Disk, Process Halted ");
    return false;
  }
  app.SHOWWORKING();
  const std::string name = db::TRIMR(f.FILENAM);
  if (!copy_to_floppy(app, state.current.path, name)) {
    app.HIDEWORKING();
    app.error("Copy to Floppy Failed, Process Halted");
    return false;
  }
  db::BACKUPDISKTYPE d;
  d.FILERECNUM.fill(-1);
  d.FILERECNUM[0] = state.current.record;
  d.FILECOUNT = 1;
  d.SPACEFREE = free_key(drive.free_bytes(letter), d.FILECOUNT);
  // The disk is catalogued only once it holds the verified copy, its list
  // and its own label (a disk catalogued but left KV_NEW would fail every
  // check); the file record names it last. A kill before that leaves the
  // database as it was, and between the two the index rebuild (KeyBuild,
  // the crash repair) takes the slot off the disk again.
  const int n = cat.next_disk();
  const std::string serial = db::PADLZERO(std::to_string(n), 5);
  write_disk_list(app, serial, group_digits(group), d);
  if (!drive.write_label(letter, "KV_" + group_digits(group) + "-" + serial)) {
    drive.remove(letter, name);
    if (drive.has_file(letter, "FILES.LST")) drive.remove(letter, "FILES.LST");
    app.HIDEWORKING();
    app.error("Error Labeling Disk, Process Halted ");
    return false;
  }
  // Only this program changes the catalogue while it holds the database.
  [[maybe_unused]] const int added = cat.append(d);
  assert(added == n);
  f.BACKUPDISK = static_cast<std::int16_t>(n);
  f.BACKUPGROUP = static_cast<std::uint8_t>(group);
  save_current(app);
  cat.rekey(n, "", d.SPACEFREE);
  db::delete_one_key(state.program_dir, db::kNotBackedIdx, db::IndexKind::not_backed, f.FILENAM, state.current.record);
  app.HIDEWORKING();
  app.inform("Label Disk KV_" + group_digits(group) + "-" + serial);
  return true;
}

bool to_catalogued_disk(ManagerServices& app, Catalogue& cat, int group, int disk, const std::string& old_key,
                        std::int64_t free_at_start) {
  ManagerState& state = app.state();
  platform::floppy::BackupDrive& drive = app.backup_drive();
  const char letter = app.backup_letter();
  db::FILEDATATYPE& f = state.current.file;
  const std::string gg = group_digits(group), serial = db::PADLZERO(std::to_string(disk), 5);
  if (!CHECKDISKLABEL(app, gg, serial)) {
    app.error("Wrong Disk, Process Halted,  Disk number KV_" + gg + "-" + serial + " was required");
    return false;
  }
  db::BACKUPDISKTYPE d = cat.read(disk);
  const auto free_slot = std::find(d.FILERECNUM.begin(), d.FILERECNUM.end(), -1);
  if (file_size(f) >= free_at_start || free_slot == d.FILERECNUM.end()) {
    // The catalogue promised more than the disk has: a disk without a free
    // slot, too, is made full.
    d.SPACEFREE = free_slot == d.FILERECNUM.end() ? std::string("0000000") : free_key(free_at_start, d.FILECOUNT);
    cat.write(disk, d);
    if (!cat.rekey(disk, old_key, d.SPACEFREE)) app.error("Delete didn`t take");
    app.error("Sorry, KAVO choose a disk with inadaquate space, try again");
    return false;
  }
  app.SHOWWORKING();
  const std::string name = db::TRIMR(f.FILENAM);
  if (!copy_to_floppy(app, state.current.path, name)) {
    app.HIDEWORKING();
    app.error(f.FILENAM + " Copy to " + state.backup_root + " Floppy Failed, Process Halted");
    return false;
  }
  *free_slot = state.current.record;
  ++d.FILECOUNT;
  d.SPACEFREE = free_key(drive.free_bytes(letter), d.FILECOUNT);
  // The disk's list first, then its slot, then the file record (as on a
  // blank disk).
  write_disk_list(app, serial, gg, d);
  cat.write(disk, d);
  f.BACKUPDISK = static_cast<std::int16_t>(disk);
  f.BACKUPGROUP = static_cast<std::uint8_t>(group);
  save_current(app);
  cat.rekey(disk, old_key, d.SPACEFREE);
  db::delete_one_key(state.program_dir, db::kNotBackedIdx, db::IndexKind::not_backed, f.FILENAM, state.current.record);
  app.HIDEWORKING();
  return true;
}

}  // namespace

bool COPYTOBACKUPDISK(ManagerServices& app, int disk, const std::string& old_key) {
  const int group = app.state().current.area.BKGRP;
  Catalogue cat(app, group);
  const std::int64_t free_at_start = app.backup_drive().free_bytes(app.backup_letter());
  return disk < 0 ? to_blank_disk(app, cat, group, free_at_start)
                  : to_catalogued_disk(app, cat, group, disk, old_key, free_at_start);
}

bool BACKUPFILE(ManagerServices& app) {
  ManagerState& state = app.state();
  const db::FILEDATATYPE& f = state.current.file;
  const int group = state.current.area.BKGRP;
  const std::string gg = group_digits(group);
  Catalogue cat(app, group);
  // Never made here: disk numbers from 1 again would pass the labels of the
  // old disks.
  if (!cat.exists()) {
    app.error("Backup Catalogue KAVOBk" + gg + " not found, run KeyBuild");
    return false;
  }
  storage::INDEXFILE nb;
  db::open_required_index(nb, state.program_dir, db::kNotBackedIdx, db::IndexKind::not_backed);
  std::int32_t ref = 0;
  std::string key = f.FILENAM;
  storage::FINDKEY(nb, ref, key);
  const bool waiting = storage::OK;
  storage::CLOSEINDEX(nb);
  if (!waiting && f.BACKUPDISK != -2) {
    app.error("File has already been backed up");
    return false;
  }
  std::string old_key;
  const int disk = best_fit_disk(app, group, file_size(f) + 4608, f.FILENAM, old_key);
  if (disk < 0) old_key = "BLANK";
  ui::Dialog d(ui::Rect(10, 3, 75, 19), "Backup to Floppy");
  add_gray_texts(d, gg + "/" + f.FILENAM,
                 disk >= 0 ? insert_disk_text(app, group, disk)
                           : "Insert a Blank floppy in drive " + std::string(1, app.backup_letter()) + ": for Backup");
  if (app.exec_view(d) != ui::commands::kOk) return false;
  return COPYTOBACKUPDISK(app, disk, old_key);
}

bool REMOVEBACKUPCOPY(ManagerServices& app) {
  ManagerState& state = app.state();
  platform::floppy::BackupDrive& drive = app.backup_drive();
  const char letter = app.backup_letter();
  db::FILEDATATYPE& f = state.current.file;
  const int group = f.BACKUPGROUP, disk = f.BACKUPDISK;
  const std::string gg = group_digits(group), serial = db::PADLZERO(std::to_string(disk), 5);
  if (!CHECKDISKLABEL(app, gg, serial)) {
    app.error("Wrong Disk, Delete Halted,  Disk number KV_" + gg + "-" + serial + " was required");
    return false;
  }
  const std::string name = db::TRIMR(f.FILENAM);
  // The right disk without the file goes on: else the file could never be
  // killed.
  if (!drive.remove(letter, name) && drive.has_file(letter, name)) {
    app.error("Floppy Delete Failed, Delete Halted,  Disk number KV_" + gg + "-" + serial + " was required");
    return false;
  }
  Catalogue cat(app, group);
  db::BACKUPDISKTYPE d = cat.read(disk);
  const std::string old_key = d.SPACEFREE;
  bool held = false;
  for (std::int32_t& slot : d.FILERECNUM) {
    if (slot == state.current.record) {
      slot = -1;
      held = true;
    }
  }
  if (held && d.FILECOUNT > 0) --d.FILECOUNT;
  d.SPACEFREE = free_key(drive.free_bytes(letter), d.FILECOUNT);
  // The file record leaves the disk before the disk's slot lets it go: a
  // slot that names a file not on its disk is what the index rebuild
  // repairs, a file its disk does not list is not.
  write_disk_list(app, serial, gg, d);
  f.BACKUPDISK = -1;
  f.BACKUPGROUP = state.current.area.BKGRP;
  save_current(app);
  cat.write(disk, d);
  cat.rekey(disk, old_key, d.SPACEFREE);
  db::add_one_key(state.program_dir, db::kNotBackedIdx, db::IndexKind::not_backed, f.FILENAM, state.current.record);
  return true;
}

bool DELETEBACKUP(ManagerServices& app) {
  const db::FILEDATATYPE& f = app.state().current.file;
  if (f.BACKUPDISK < 0) {
    app.error("File is not backed up");
    return false;
  }
  // Its backup is an off-line file's only copy.
  if (f.ONLINE != 'Y') {
    app.error("File is OffLine, Put it Back Online First");
    return false;
  }
  ui::Dialog d(ui::Rect(10, 3, 75, 19), "Delete Backup from Floppy");
  add_gray_texts(d, group_digits(f.BACKUPGROUP) + "/" + f.FILENAM, insert_disk_text(app, f.BACKUPGROUP, f.BACKUPDISK));
  if (app.exec_view(d) != ui::commands::kOk) return false;
  return REMOVEBACKUPCOPY(app);
}

void TAKEOFFLINE(ManagerServices& app) {
  ManagerState& state = app.state();
  db::FILEDATATYPE& f = state.current.file;
  if (f.BACKUPDISK < 0) {
    app.error("First Backup this file");
    return;
  }
  if (f.ONLINE != 'Y') {
    app.error("File Already OffLine");
    return;
  }
  // The online copy goes only once its backup is seen to be the same file.
  if (!app.confirm(place_disk_question(app, f.BACKUPGROUP, f.BACKUPDISK))) return;
  const std::string gg = group_digits(f.BACKUPGROUP), serial = db::PADLZERO(std::to_string(f.BACKUPDISK), 5);
  if (!CHECKDISKLABEL(app, gg, serial)) {
    app.error("Wrong Disk, OffLine Halted,  Disk number KV_" + gg + "-" + serial + " was required");
    return;
  }
  if (!backup_copy_matches(app, db::TRIMR(f.FILENAM), state.current.path)) {
    app.error("Backup copy differs, OffLine Halted");
    return;
  }
  std::string error_text;
  if (!DELETEDISKFILE(state.current.path, error_text)) {
    app.error(error_text);
    return;
  }
  f.ONLINE = 'N';
  save_current(app);
  state.working_copy.clear();
}

bool MARKBACKUPNR(ManagerServices& app) {
  db::FILEDATATYPE& f = app.state().current.file;
  if (f.BACKUPDISK != -1) {
    app.error(" First Delete Backup Copy ");
    return false;
  }
  f.BACKUPDISK = -2;
  save_current(app);
  // The not-backed index holds files waiting for a disk (-1); KeyBuild
  // rebuilds it so, and the backup accepts a -2 file without its key.
  db::delete_one_key(app.state().program_dir, db::kNotBackedIdx, db::IndexKind::not_backed, f.FILENAM,
                     app.state().current.record);
  return true;
}

void remove_backup_leftovers(std::string_view program_dir) {
  for (std::string_view name : {kReadBackFile, kDiskListFile}) remove_temporary(db::db_path(program_dir, name));
}

}  // namespace manager
