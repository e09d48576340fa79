#include "database/index_rebuild.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "database/aside_indexes.h"
#include "database/db_files.h"
#include "database/held_indexes.h"
#include "database/record_io.h"
#include "database/record_scan.h"
#include "database/records.h"
#include "database/utilpak.h"
#include "platform/console/console.h"
#include "platform/fs/dir_search.h"
#include "platform/fs/file.h"
#include "storage/fatal_report.h"
#include "storage/index_file.h"
#include "storage/kit_constants.h"
#include "storage/page_cache.h"
#include "storage/result.h"

namespace database {
namespace {

constexpr int kGroups = 99;

class Rebuild {
 public:
  Rebuild(std::string_view program_dir, storage::DATAFILE& file_records, storage::DATAFILE& area_records,
          Uploads upload_rule, Progress progress, JobProgress* told)
      : dir(program_dir),
        files(file_records),
        areas(area_records),
        uploads_(upload_rule),
        progress_(progress),
        told_(told) {}

  void run() {
    remove_leftovers();
    directory_keys();
    file_keys();
    disk_keys();
    aside.put_in_place(written);
    write_line("Key construction complete");
  }

 private:
  std::string_view dir;
  storage::DATAFILE& files;
  storage::DATAFILE& areas;
  Uploads uploads_;
  Progress progress_;
  JobProgress* told_;
  std::array<bool, kGroups + 1> group_done{};  // 1..99
  // Every index is made aside and put in place at the end (aside_indexes.h).
  AsideIndexes aside{dir};
  // Host paths of the record files written in place (uploads dropped,
  // catalogues made or corrected), synced before the first index is put in place.
  std::vector<std::string> written;

  void write_line(std::string_view line) const {
    if (progress_ == Progress::console) platform::console::write_line(line);
  }

  void make_empty(std::string_view name, IndexKind kind) { aside.make_empty(name, kind); }

  void wrote(const storage::DATAFILE& f) {
    const std::string& host = f.F.host_path();
    if (std::find(written.begin(), written.end(), host) == written.end()) written.push_back(host);
  }

  // A rebuild that stops on a fatal report of its own leaves the indexes
  // in use as they are (one written where it is, written back whole), and
  // no temporary file.
  [[noreturn]] void fail(std::uint16_t code, const std::string& name) {
    area_indexes.close_all();
    aside.discard();
    storage::fatal_error(code, name, 0);
  }

  // Whatever a rebuild stopped part way left at the temporary name of an
  // index it could make: the fixed ones, the index of every area record's
  // key, and the index of every group an area names or whose catalogue is
  // there. (A rebuild changes no area record and removes no catalogue, and
  // every writer that could starts with a rebuild when one was stopped.)
  void remove_leftovers() {
    std::vector<std::string> names = {std::string(kAreaIdx), std::string(kUploadIdx), std::string(kDateIdx),
                                      std::string(kNotBackedIdx)};
    std::array<bool, kGroups + 1> named{};
    AREADATATYPE a;
    for (std::int32_t r = 1; r < storage::FILELEN(areas); ++r) {
      get_record(areas, r, a);
      if (!a.AREAKEY.empty()) names.push_back(area_index_name(a.AREAKEY));
      if (a.BKGRP >= 1 && a.BKGRP <= kGroups) named[a.BKGRP] = true;
    }
    for (int g = 1; g <= kGroups; ++g) {
      if (named[static_cast<std::size_t>(g)] || catalogue_state(g) != Catalogue::missing) {
        names.push_back(backup_index_name(g));
      }
    }
    aside.remove_leftovers(names);
  }

  enum class Catalogue { missing, cut_short, usable };

  // A catalogue shorter than its header (a run killed as it made the file),
  // or one whose header never reached the disk (a power cut as it was made:
  // its length kept, its bytes zeros, a record length of 0, which no
  // catalogue has), holds no disk, and opening it would stop every later
  // rebuild.
  Catalogue catalogue_state(int g) {
    const std::string path = db_path(dir, backup_data_name(g));
    platform::fs::DirEntry e;
    if (!platform::fs::find_file(path, 0, e).ok()) return Catalogue::missing;
    if (e.size < storage::FILEHEADERSIZE) return Catalogue::cut_short;
    return header_never_written(path) ? Catalogue::cut_short : Catalogue::usable;
  }

  static bool header_never_written(const std::string& path) {
    platform::Result<platform::fs::File> f = platform::fs::File::open(path, platform::fs::OpenMode::read_only);
    if (!f.ok()) return false;  // opening it later reports why
    std::array<std::uint8_t, storage::FILEHEADERSIZE> header{};
    std::size_t got = 0;
    const bool read = f.value().read_at(0, header.data(), header.size(), &got).ok() && got == header.size();
    return read && std::all_of(header.begin(), header.end(), [](std::uint8_t b) { return b == 0; });
  }

  void start_group(int g) {
    group_done[static_cast<std::size_t>(g)] = true;
    std::string nn = backup_group_text(g);
    make_empty(backup_index_name(g), IndexKind::backup_disks);
    if (catalogue_state(g) == Catalogue::usable) {
      write_line("Created KAVOBk" + nn + ".IDX file");
      return;
    }
    write_line("Created empty KAVOBk" + nn + ".DAT & .IDX files");
    storage::DATAFILE cat;
    storage::MAKEFILE(cat, db_path(dir, backup_data_name(g)), BACKUPDISKTYPE::kRecordLength);
    // A catalogue that cannot be made is reported here, naming it, rather
    // than as a file not open when its disks are keyed.
    if (!storage::OK) fail(storage::kFileNotOpen, cat.NAME);
    wrote(cat);
    storage::CLOSEFILE(cat);
  }

  void directory_keys() {
    write_line("Make Directory Keys");
    group_done.fill(false);
    storage::INDEXFILE area_index;
    aside.make(area_index, kAreaIdx, IndexKind::areas);
    std::vector<bool> is_free = free_records(areas);
    AREADATATYPE a;
    for (std::int32_t r = 1; r < storage::FILELEN(areas); ++r) {
      tell_progress(told_, "area records", r - 1, storage::FILELEN(areas) - 1);
      get_record(areas, r, a);
      if (is_free[static_cast<std::size_t>(r)] || a.AREAKEY == kDeletedAreaKey) continue;
      make_empty(area_index_name(a.AREAKEY), IndexKind::area_files);
      std::string key = area_key(a);
      storage::ADDKEY(area_index, r, key);
      // Groups outside 1..99 name no catalogue.
      if (a.PATH != kXrefPath && a.BKGRP >= 1 && a.BKGRP <= kGroups && !group_done[a.BKGRP]) start_group(a.BKGRP);
    }
    storage::CLOSEINDEX(area_index);
  }

  // Each area index stays open from its first key to the end of the phase;
  // memory stays bounded by the number of areas. An index the directory
  // phase did not make (a key naming no area, whose file is still there)
  // is written where it is (held_indexes.h).
  HeldIndexes area_indexes{dir};

  storage::INDEXFILE& area_index(std::string_view area) {
    const std::string name = area_index_name(area);
    if (storage::INDEXFILE* ix = aside.held(name, IndexKind::area_files)) return *ix;
    storage::INDEXFILE* ix = area_indexes.get(name, IndexKind::area_files);
    if (ix == nullptr) missing_area_index(db_path(dir, name));
    return *ix;
  }

  void add_to_area(std::string_view area, std::string key, std::int32_t r) {
    storage::ADDKEY(area_index(area), r, key);
  }

  // A key for an index that does not open is the fatal report (103, file
  // not open) naming that index; the indexes in use stay as they were.
  [[noreturn]] void missing_area_index(const std::string& name) { fail(storage::kFileNotOpen, name); }

  // The three global indexes of the file phase, open for the whole phase.
  storage::INDEXFILE uploads, dates, not_backed;

  void close_file_phase_indexes() {
    aside.close_held();
    area_indexes.close_all();
    storage::CLOSEINDEX(uploads);
    storage::CLOSEINDEX(dates);
    storage::CLOSEINDEX(not_backed);
  }

  void file_keys() {
    write_line("Make File Keys");
    // Every index of the phase is new and empty: with its pages held in
    // memory each is written once, page by page in order, when it closes,
    // instead of being written and read again as ten buffers take turns
    // among two hundred indexes. The pages get the numbers they get with
    // ten buffers, so the files are the same. A kill before the close
    // leaves temporary files empty or short, which no reader opens: the
    // in-work mark stays and the next run builds them again.
    storage::page_cache::HoldPages hold;
    aside.make(uploads, kUploadIdx, IndexKind::uploads);
    aside.make(dates, kDateIdx, IndexKind::dates);
    aside.make(not_backed, kNotBackedIdx, IndexKind::not_backed);
    FILEDATATYPE f;
    const std::int32_t records = storage::FILELEN(files);
    RecordScan<FILEDATATYPE> scan(files);
    for (std::int32_t i = 1; i < records; ++i) {
      tell_progress(told_, "file records", i - 1, records - 1);
      if (i % 100 == 0) write_line(INT2ASTR(i) + " File records processed");
      scan.get(i, f);
      if (f.ONLINE != 'Y' && f.ONLINE != 'N') continue;
      if (f.AREAKEY[0].empty()) {
        upload_keys(f, i);
        continue;
      }
      add_to_area(f.AREAKEY[0], file_key(f), i);
      if (f.BACKUPDISK == -1) {
        std::string k = file_key(f);
        storage::ADDKEY(not_backed, i, k);
      }
      std::string d = date_key(f.DATEKEY);
      storage::ADDKEY(dates, i, d);
      for (std::size_t slot = 1; slot < f.AREAKEY.size(); ++slot) {
        if (!f.AREAKEY[slot].empty()) add_to_area(f.AREAKEY[slot], file_key(f), i);
      }
    }
    close_file_phase_indexes();
  }

  void upload_keys(FILEDATATYPE& f, std::int32_t i) {
    if (uploads_ == Uploads::drop) {
      // The upload leaves the database; the next loading of uploads finds
      // its file again. It keeps no key anywhere, cross-references included.
      f.ONLINE = 'X';
      put_record(files, i, f);
      wrote(files);
      return;
    }
    std::string k = file_key(f);
    storage::ADDKEY(uploads, i, k);
    for (std::size_t slot = 1; slot < f.AREAKEY.size(); ++slot) {
      if (!f.AREAKEY[slot].empty()) add_to_area(f.AREAKEY[slot], file_key(f), i);
    }
  }

  void disk_keys() {
    write_line("Make Backup Disk Keys");
    for (int g = 1; g <= kGroups; ++g) {
      tell_progress(told_, "disk groups", g - 1, kGroups);
      if (!group_done[static_cast<std::size_t>(g)]) {
        Catalogue c = catalogue_state(g);
        if (c == Catalogue::cut_short) start_group(g);  // made anew, empty, with its line
        if (c == Catalogue::usable) {
          group_done[static_cast<std::size_t>(g)] = true;
          make_empty(backup_index_name(g), IndexKind::backup_disks);
        }
      }
      if (group_done[static_cast<std::size_t>(g)]) catalogue_keys(g);
    }
  }

  void catalogue_keys(int g) {
    write_line("Group " + INT2ASTR(g) + " Disks");
    storage::DATAFILE cat;
    storage::OPENFILE(cat, db_path(dir, backup_data_name(g)), BACKUPDISKTYPE::kRecordLength);
    storage::INDEXFILE ix;
    aside.open(ix, backup_index_name(g), IndexKind::backup_disks);
    const std::vector<bool> is_free = free_records(cat);
    BACKUPDISKTYPE disk;
    for (std::int32_t j = 1; j < storage::FILELEN(cat); ++j) {
      if (is_free[static_cast<std::size_t>(j)]) continue;  // a released disk has no key
      get_record(cat, j, disk);
      if (keep_files_on_disk(disk, g, j)) {
        put_record(cat, j, disk);
        wrote(cat);
      }
      storage::ADDKEY(ix, j, disk.SPACEFREE);
    }
    storage::CLOSEFILE(cat);
    storage::CLOSEINDEX(ix);
  }

  // A disk's slots keep only the files whose records say they are on it:
  // a backup killed after the disk took the file but before its record did,
  // or a removal killed between the record and the slot, leaves a slot that
  // names a file the disk does not hold for the database. The slot is
  // emptied and FILECOUNT counts what is left; true when the record changed.
  bool keep_files_on_disk(BACKUPDISKTYPE& disk, int g, std::int32_t j) {
    const BACKUPDISKTYPE before = disk;
    std::vector<std::int32_t> kept;
    for (std::int32_t& slot : disk.FILERECNUM) {
      if (slot < 0) continue;
      if (!on_disk(slot, g, j) || std::find(kept.begin(), kept.end(), slot) != kept.end()) {
        slot = -1;
      } else {
        kept.push_back(slot);
      }
    }
    disk.FILECOUNT = static_cast<std::uint8_t>(kept.size());
    return !(disk == before);
  }

  bool on_disk(std::int32_t r, int g, std::int32_t j) {
    if (r < 1 || r >= storage::FILELEN(files)) return false;
    FILEDATATYPE f;
    get_record(files, r, f);
    return (f.ONLINE == 'Y' || f.ONLINE == 'N') && f.BACKUPDISK == j && f.BACKUPGROUP == g;
  }

};

}  // namespace

void rebuild_indexes(std::string_view program_dir, storage::DATAFILE& files, storage::DATAFILE& areas,
                     Uploads uploads, Progress progress, JobProgress* told) {
  Rebuild(program_dir, files, areas, uploads, progress, told).run();
}

}  // namespace database
