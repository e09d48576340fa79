#include "maintenance/keybuild.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "database/config.h"
#include "database/config_file.h"
#include "database/db_files.h"
#include "database/program_dir.h"
#include "database/record_io.h"
#include "database/records.h"
#include "database/utilpak.h"
#include "platform/console/console.h"
#include "platform/fs/path.h"
#include "storage/fatal_report.h"
#include "storage/index_file.h"
#include "storage/status.h"

namespace maintenance {
namespace {

namespace db = database;
using platform::console::write_line;

constexpr int GROUPS = 99;
const std::string DELETED_AREA = "\x7F";

struct KeyBuild {
  std::string dir;
  storage::DATAFILE files;
  storage::DATAFILE areas;
  std::array<bool, GROUPS + 1> group_done{};  // 1..99

  void open_record_file(storage::DATAFILE& f, std::string_view name, int record_length) {
    storage::OPENFILE(f, db::db_path(dir, name), record_length);
    // Without the records there is nothing to build from: stop before any
    // index is emptied.
    if (!storage::OK) storage::fatal_error(f.NAME, 0);
  }

  void make_empty(std::string_view name, db::IndexKind kind) {
    storage::INDEXFILE ix;
    db::make_index(ix, dir, name, kind);
    storage::CLOSEINDEX(ix);
  }

  void start_group(int g) {
    group_done[static_cast<std::size_t>(g)] = true;
    std::string nn = db::backup_group_text(g);
    make_empty(db::backup_index_name(g), db::IndexKind::backup_disks);
    if (db::FEXISTS(db::db_path(dir, db::backup_data_name(g)))) {
      write_line("Created KAVOBk" + nn + ".IDX file");
      return;
    }
    write_line("Created empty KAVOBk" + nn + ".DAT & .IDX files");
    storage::DATAFILE cat;
    storage::MAKEFILE(cat, db::db_path(dir, db::backup_data_name(g)), db::BACKUPDISKTYPE::RECLEN);
    // A catalogue that cannot be made is reported here, naming it, rather
    // than as a file not open when its disks are keyed.
    if (!storage::OK) {
      storage::TASTATUS = storage::FILE_NOT_OPEN;
      storage::fatal_error(cat.NAME, 0);
    }
    storage::CLOSEFILE(cat);
  }

  void directory_keys() {
    write_line("Make Directory Keys");
    group_done.fill(false);
    storage::INDEXFILE area_index;
    db::make_index(area_index, dir, db::AREA_IDX, db::IndexKind::areas);
    std::vector<bool> is_free = db::free_records(areas);
    db::AREADATATYPE a;
    for (std::int32_t r = 1; r < storage::FILELEN(areas); ++r) {
      db::get_record(areas, r, a);
      if (is_free[static_cast<std::size_t>(r)] || a.AREAKEY == DELETED_AREA) continue;
      make_empty(db::area_index_name(a.AREAKEY), db::IndexKind::area_files);
      std::string key = db::area_key(a);
      storage::ADDKEY(area_index, r, key);
      // Groups outside 1..99 name no catalogue.
      if (a.PATH != db::XREF_PATH && a.BKGRP >= 1 && a.BKGRP <= GROUPS && !group_done[a.BKGRP]) start_group(a.BKGRP);
    }
    storage::CLOSEINDEX(area_index);
  }

  // An area index stays open from its first key to the end of the phase:
  // opening and closing it around every key gives the same files at twice
  // the cost. Handles are kept per file on disk, not per key text: keys
  // that differ only in case name one file (KAVOFLa.IDX is KAVOFLA.IDX on
  // DOS), and two handles on one file would overwrite each other's pages.
  // Memory stays bounded by the number of areas.
  std::map<std::string, std::unique_ptr<storage::INDEXFILE>> area_indexes;  // by host path
  // The handle each key text met so far leads to, so that the disk is asked
  // once per key text rather than once per file record.
  std::map<std::string, storage::INDEXFILE*, std::less<>> handle_of_key;

  storage::INDEXFILE& area_index(std::string_view area) {
    auto known = handle_of_key.find(area);
    if (known != handle_of_key.end()) return *known->second;
    std::string name = db::db_path(dir, db::area_index_name(area));
    platform::Result<std::string> host = platform::fs::resolve(name);
    const std::string& file = host.ok() ? host.value() : name;
    auto it = area_indexes.find(file);
    if (it == area_indexes.end()) {
      auto ix = std::make_unique<storage::INDEXFILE>();
      db::open_index(*ix, dir, db::area_index_name(area), db::IndexKind::area_files);
      if (!storage::OK) missing_area_index(ix->DATAF.NAME);
      it = area_indexes.emplace(file, std::move(ix)).first;
    }
    handle_of_key.emplace(std::string(area), it->second.get());
    return *it->second;
  }

  void add_to_area(std::string_view area, std::string key, std::int32_t r) {
    storage::ADDKEY(area_index(area), r, key);
  }

  // A key for an index that does not open is the fatal report (103, file
  // not open) naming that index. The indexes rebuilt so far are written
  // back first, so that they stay readable.
  [[noreturn]] void missing_area_index(const std::string& name) {
    close_file_phase_indexes();
    storage::TASTATUS = storage::FILE_NOT_OPEN;
    storage::fatal_error(name, 0);
  }

  // The three global indexes of the file phase, open for the whole phase.
  storage::INDEXFILE uploads, dates, not_backed;

  void close_file_phase_indexes() {
    for (auto& [file, ix] : area_indexes) storage::CLOSEINDEX(*ix);
    handle_of_key.clear();
    area_indexes.clear();
    storage::CLOSEINDEX(uploads);
    storage::CLOSEINDEX(dates);
    storage::CLOSEINDEX(not_backed);
  }

  void file_keys() {
    write_line("Make File Keys");
    db::make_index(uploads, dir, db::UPLOAD_IDX, db::IndexKind::uploads);
    db::make_index(dates, dir, db::DATE_IDX, db::IndexKind::dates);
    db::make_index(not_backed, dir, db::NOT_BACKED_IDX, db::IndexKind::not_backed);
    db::FILEDATATYPE f;
    for (std::int32_t i = 1; i < storage::FILELEN(files); ++i) {
      if (i % 100 == 0) write_line(db::INT2ASTR(i) + " File records processed");
      db::get_record(files, i, f);
      if (f.ONLINE != 'Y' && f.ONLINE != 'N') continue;
      if (f.AREAKEY[0].empty()) {
        // An upload leaves the database; the next loading of uploads finds
        // its file again. It keeps no key anywhere, cross-references included.
        f.ONLINE = 'X';
        db::put_record(files, i, f);
        continue;
      }
      add_to_area(f.AREAKEY[0], db::file_key(f), i);
      if (f.BACKUPDISK == -1) {
        std::string k = db::file_key(f);
        storage::ADDKEY(not_backed, i, k);
      }
      std::string d = db::date_key(f.DATEKEY);
      storage::ADDKEY(dates, i, d);
      for (std::size_t slot = 1; slot < f.AREAKEY.size(); ++slot) {
        if (!f.AREAKEY[slot].empty()) add_to_area(f.AREAKEY[slot], db::file_key(f), i);
      }
    }
    close_file_phase_indexes();
  }

  void disk_keys() {
    write_line("Make Backup Disk Keys");
    for (int g = 1; g <= GROUPS; ++g) {
      if (!group_done[static_cast<std::size_t>(g)] && db::FEXISTS(db::db_path(dir, db::backup_data_name(g)))) {
        group_done[static_cast<std::size_t>(g)] = true;
        make_empty(db::backup_index_name(g), db::IndexKind::backup_disks);
      }
      if (group_done[static_cast<std::size_t>(g)]) catalogue_keys(g);
    }
  }

  void catalogue_keys(int g) {
    write_line("Group " + db::INT2ASTR(g) + " Disks");
    storage::DATAFILE cat;
    storage::OPENFILE(cat, db::db_path(dir, db::backup_data_name(g)), db::BACKUPDISKTYPE::RECLEN);
    storage::INDEXFILE ix;
    db::open_index(ix, dir, db::backup_index_name(g), db::IndexKind::backup_disks);
    db::BACKUPDISKTYPE disk;
    for (std::int32_t j = 1; j < storage::FILELEN(cat); ++j) {
      db::get_record(cat, j, disk);
      storage::ADDKEY(ix, j, disk.SPACEFREE);
    }
    storage::CLOSEFILE(cat);
    storage::CLOSEINDEX(ix);
  }

  int run() {
    storage::OK = true;
    storage::TASTATUS = 0;
    if (!db::FEXISTS(db::CONFIG_FILE)) return 0;
    dir = db::find_program_dir(db::ProgramDirRule::current_directory);
    // The version byte is set before any index is touched, so it is current
    // even if a later step fails.
    db::set_config_version(db::db_path(dir, db::CONFIG_FILE), db::QCONFIG::CURRENT_VERSION);
    open_record_file(files, db::FILE_DAT, db::FILEDATATYPE::RECLEN);
    open_record_file(areas, db::AREA_DAT, db::AREADATATYPE::RECLEN);
    directory_keys();
    file_keys();
    disk_keys();
    write_line("Key construction complete");
    storage::CLOSEFILE(files);
    storage::CLOSEFILE(areas);
    return 0;
  }
};

}  // namespace

int run_keybuild() { return KeyBuild().run(); }

}  // namespace maintenance
