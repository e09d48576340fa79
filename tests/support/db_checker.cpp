/*
 * Cross-checks the record files of a database against its indexes and returns one line per
 * violation. run() loads the records, lets them add the index items they call for to `expected`,
 * and only then reads the real indexes and compares both ways. That order matters: an index not
 * yet entered in `expected` is not compared, and find_stray_area_indexes() would take it for a
 * leftover. Description records are settled through a shared owner table, and problems are
 * collected without stopping the run.
 */
#include "tests/support/db_checker.h"

#include <filesystem>
#include <map>
#include <set>
#include <utility>

#include "database/db_files.h"
#include "database/records.h"
#include "database/utilpak.h"
#include "platform/fs/dir_search.h"
#include "platform/fs/path.h"
#include "tests/support/storage_support.h"
#include "tests/support/temp_dir.h"

namespace testing_support {
namespace {

namespace db = database;
using Item = std::pair<std::string, std::int32_t>;  // key, data reference

struct Checker {
  std::string dir;
  std::vector<std::string> out;
  // An entry with an empty set still counts: the index must exist and hold no keys.
  std::map<std::string, std::set<Item>> expected;  // index file name -> items

  void fail(const std::string& file, std::int32_t record, const std::string& what) {
    out.push_back(file + ": record " + std::to_string(record) + ": " + what);
  }

  std::string host(std::string_view name) const {
    platform::Result<std::string> r = platform::fs::resolve(db::db_path(dir, name));
    return r.ok() ? r.value() : std::string();
  }

  bool exists(std::string_view name) const { return !host(name).empty() && std::filesystem::exists(host(name)); }

  // The records of a record file with a flag for those on its free chain.
  template <class Record>
  std::vector<std::pair<Record, bool>> load(std::string_view name) {
    // Record 0, the header, is kept too, so that a position in the vector is the record number;
    // callers start their loops at 1. A missing file gives an empty vector, on which those loops
    // do nothing.
    std::vector<std::pair<Record, bool>> recs;
    if (!exists(name)) {
      fail(std::string(name), 0, "file missing");
      return recs;
    }
    std::string bytes = read_file(host(name));
    std::vector<std::string> errors;
    std::vector<std::int32_t> chain = free_chain_of(host(name), Record::kRecordLength, &errors);
    for (const std::string& e : errors) fail(std::string(name), 0, e);
    std::set<std::int32_t> free(chain.begin(), chain.end());
    const std::size_t n = bytes.size() / Record::kRecordLength;
    for (std::size_t r = 0; r < n; ++r) {
      Record rec;
      db::decode(reinterpret_cast<const std::uint8_t*>(bytes.data()) + r * Record::kRecordLength, rec);
      recs.emplace_back(rec, free.count(static_cast<std::int32_t>(r)) > 0);
    }
    return recs;
  }

  void expect(const std::string& index, std::string key, std::int32_t ref, int key_length) {
    // Cut to what the index can hold: a 14-character name for a 12-character index keeps its first
    // 12. The set takes the same pair twice without complaint, as when a file lists one area in
    // two places.
    if (key.size() > static_cast<std::size_t>(key_length)) key.resize(static_cast<std::size_t>(key_length));
    expected[index].insert({key, ref});
  }

  void expect_areas(const std::vector<std::pair<db::AREADATATYPE, bool>>& areas) {
    expected[std::string(db::kAreaIdx)];
    for (std::size_t r = 1; r < areas.size(); ++r) {
      const auto& [a, is_free] = areas[r];
      if (is_free || a.AREAKEY == "\x7F") continue;
      expect(std::string(db::kAreaIdx), a.AREAKEY, static_cast<std::int32_t>(r), 2);
      // An area without files still needs its index.
      expected[db::area_index_name(a.AREAKEY)];
    }
  }

  void expect_file_keys(const db::FILEDATATYPE& f, std::int32_t r) {
    // An empty first area sends the name to the upload index, with no date key and no
    // not-backed-up key; the further areas below are keyed either way.
    const std::string& home = f.AREAKEY[0];
    if (home.empty()) {
      expect(std::string(db::kUploadIdx), f.FILENAM, r, 12);
    } else {
      expect(db::area_index_name(home), f.FILENAM, r, 12);
      expect(std::string(db::kDateIdx), db::date_key(f.DATEKEY), r, 5);
      if (f.BACKUPDISK == -1) expect(std::string(db::kNotBackedIdx), f.FILENAM, r, 12);
    }
    for (std::size_t k = 1; k < f.AREAKEY.size(); ++k) {
      if (!f.AREAKEY[k].empty()) expect(db::area_index_name(f.AREAKEY[k]), f.FILENAM, r, 12);
    }
  }

  // Records marked "X" but not freed keep their chains; only their ownership counts.
  void claim_chain(const db::FILEDATATYPE& f, std::int32_t r, const std::vector<std::pair<db::DESCDATATYPE, bool>>& descs,
                   std::vector<std::int32_t>& owner) {
    std::int32_t d = f.DESCRECNUM;
    // Ends quietly at a link out of range, and the step limit ends a looped chain. An owner
    // already set is kept, so a shared record stays with the first file that reached it.
    for (std::size_t steps = 0; d > 0 && static_cast<std::size_t>(d) < descs.size() && steps <= descs.size(); ++steps) {
      if (owner[static_cast<std::size_t>(d)] == 0) owner[static_cast<std::size_t>(d)] = r;
      d = descs[static_cast<std::size_t>(d)].first.NEXTDESCRECNUM;
    }
  }

  // Stricter than claim_chain(): a free record or a wrong back link is reported and the walk goes
  // on, while a link out of range or a record already claimed ends it.
  void check_chain(const db::FILEDATATYPE& f, std::int32_t r, const std::vector<std::pair<db::DESCDATATYPE, bool>>& descs,
                   std::vector<std::int32_t>& owner) {
    std::int32_t d = f.DESCRECNUM;
    if (d == -1) fail(std::string(db::kFileDat), r, "no description line");
    for (std::size_t steps = 0; d != -1; ++steps) {
      // Must come before descs is indexed, since the link is whatever the file holds.
      if (d < 1 || static_cast<std::size_t>(d) >= descs.size()) {
        return fail(std::string(db::kFileDat), r, "description link " + std::to_string(d) + " outside KAVODesc.DAT");
      }
      if (steps > descs.size()) return fail(std::string(db::kFileDat), r, "description chain loops");
      const auto& [line, is_free] = descs[static_cast<std::size_t>(d)];
      if (is_free) fail(std::string(db::kDescDat), d, "free but in the chain of file record " + std::to_string(r));
      if (line.FILEINFORECNUM != r) {
        fail(std::string(db::kDescDat), d,
             "points back at " + std::to_string(line.FILEINFORECNUM) + ", not at file record " + std::to_string(r));
      }
      if (owner[static_cast<std::size_t>(d)] != 0) {
        return fail(std::string(db::kDescDat), d, "in the chains of two files");
      }
      owner[static_cast<std::size_t>(d)] = r;
      d = line.NEXTDESCRECNUM;
    }
  }

  // Looks from the file to the disk; check_slots() looks the other way, so an entry present on one
  // side only is caught whichever side lacks it.
  void check_backup(const db::FILEDATATYPE& f, std::int32_t r) {
    if (f.BACKUPDISK < 0) return;
    std::string name = db::backup_data_name(f.BACKUPGROUP);
    auto disks = load<db::BACKUPDISKTYPE>(name);
    if (f.BACKUPDISK >= static_cast<std::int16_t>(disks.size())) {
      return fail(std::string(db::kFileDat), r, "backed up on disk " + std::to_string(f.BACKUPDISK) + " of " + name + ", which has no such record");
    }
    const auto& slots = disks[static_cast<std::size_t>(f.BACKUPDISK)].first.FILERECNUM;
    if (std::find(slots.begin(), slots.end(), r) == slots.end()) {
      fail(std::string(db::kFileDat), r, "not listed on disk " + std::to_string(f.BACKUPDISK) + " of " + name);
    }
  }

  void expect_catalogues(const std::vector<std::pair<db::FILEDATATYPE, bool>>& files) {
    for (int g = 1; g <= 99; ++g) {
      std::string name = db::backup_data_name(g);
      // A missing catalogue is no fault in itself: if a file record refers to it, check_backup()
      // has already reported it through load().
      if (!exists(name)) continue;
      auto disks = load<db::BACKUPDISKTYPE>(name);
      std::string index = db::backup_index_name(g);
      expected[index];
      for (std::size_t j = 1; j < disks.size(); ++j) {
        // The free space is itself the key, so disks with equal space give equal keys, told apart
        // by record number.
        if (!disks[j].second) expect(index, disks[j].first.SPACEFREE, static_cast<std::int32_t>(j), 7);  // free ones have none
        if (!disks[j].second) check_slots(files, disks[j].first, g, static_cast<std::int32_t>(j), name);
      }
    }
  }

  // Each slot names a file record that says it is on this disk, once, and
  // FILECOUNT counts them.
  void check_slots(const std::vector<std::pair<db::FILEDATATYPE, bool>>& files, const db::BACKUPDISKTYPE& disk, int g,
                   std::int32_t j, const std::string& name) {
    // Holds distinct records, so a repeat does not raise the count: slots 5, 5, -1 with FILECOUNT
    // 2 give both "in two slots" and "FILECOUNT 2 for 1 files".
    std::set<std::int32_t> seen;
    for (std::int32_t r : disk.FILERECNUM) {
      if (r < 0) continue;
      const bool in_use = r > 0 && static_cast<std::size_t>(r) < files.size() && !files[static_cast<std::size_t>(r)].second;
      const db::FILEDATATYPE* f = in_use ? &files[static_cast<std::size_t>(r)].first : nullptr;
      if (f == nullptr || (f->ONLINE != 'Y' && f->ONLINE != 'N') || f->BACKUPDISK != j || f->BACKUPGROUP != g) {
        fail(name, j, "slot names file record " + std::to_string(r) + ", which is not on this disk");
      }
      if (!seen.insert(r).second) fail(name, j, "file record " + std::to_string(r) + " in two slots");
    }
    if (disk.FILECOUNT != seen.size()) {
      fail(name, j, "FILECOUNT " + std::to_string(disk.FILECOUNT) + " for " + std::to_string(seen.size()) + " files");
    }
  }

  // Must agree with the lengths passed to expect(). check_index_file() derives the page size from
  // it, so a wrong length here fails the whole index.
  static int key_length_of(const std::string& index) {
    if (index == db::kAreaIdx) return 2;
    if (index == db::kDateIdx) return 5;
    if (index.rfind("KAVOBk", 0) == 0) return 7;
    return 12;
  }

  void compare_indexes() {
    for (const auto& [index, want] : expected) {
      if (!exists(index)) {
        fail(index, 0, "index missing");
        continue;
      }
      // Dates and free space may repeat; names and area keys must be unique within their index.
      bool dups = index == db::kDateIdx || index.rfind("KAVOBk", 0) == 0;
      TreeReport tree = check_index_file(host(index), key_length_of(index), dups);
      for (const std::string& e : tree.errors) fail(index, 0, e);
      // Comparing key and reference together catches a right key that points to the wrong record:
      // it shows up once as missing and once as not called for. An exact repeat vanishes in this
      // set, but the tree check has already reported it as out of order.
      std::set<Item> have;
      for (const IndexItem& it : tree.items) have.insert({it.key, it.data_ref});
      for (const Item& it : want) {
        if (!have.count(it)) fail(index, it.second, "key \"" + it.first + "\" missing");
      }
      for (const Item& it : have) {
        if (!want.count(it)) fail(index, it.second, "key \"" + it.first + "\" not called for by any record");
      }
    }
  }

  void find_stray_area_indexes() {
    platform::fs::DirSearch s;
    for (platform::Status st = s.find_first(db::db_path(dir, "KAVOFL*.IDX"), 0); st.ok(); st = s.find_next()) {
      bool known = false;
      // The expected names are upper-cased to match the form in which the search gives them.
      for (const auto& [index, items] : expected) known = known || db::UPCASECOPY(index) == s.entry().name;
      if (!known) fail(s.entry().name, 0, "index of no area");
    }
  }

  void run() {
    auto areas = load<db::AREADATATYPE>(db::kAreaDat);
    auto files = load<db::FILEDATATYPE>(db::kFileDat);
    auto descs = load<db::DESCDATATYPE>(db::kDescDat);
    expect_areas(areas);
    for (std::string_view name : {db::kUploadIdx, db::kNotBackedIdx, db::kDateIdx}) expected[std::string(name)];
    // owner[d] is the file record whose chain holds description record d. 0 means none yet, which
    // works because file records start at 1.
    std::vector<std::int32_t> owner(descs.size(), 0);
    for (std::size_t r = 1; r < files.size(); ++r) {
      const auto& [f, is_free] = files[r];
      auto rr = static_cast<std::int32_t>(r);
      if (is_free) continue;
      if (f.ONLINE != 'Y' && f.ONLINE != 'N') {
        // Claimed so that its descriptions do not count as orphans below, though the record calls
        // for no keys.
        claim_chain(f, rr, descs, owner);
        continue;
      }
      expect_file_keys(f, rr);
      check_chain(f, rr, descs, owner);
      check_backup(f, rr);
    }
    for (std::size_t d = 1; d < descs.size(); ++d) {
      if (!descs[d].second && owner[d] == 0) fail(std::string(db::kDescDat), static_cast<std::int32_t>(d), "in no file's chain");
    }
    expect_catalogues(files);
    compare_indexes();
    find_stray_area_indexes();
  }
};

}  // namespace

std::vector<std::string> check_database(const std::string& program_dir) {
  Checker c{program_dir, {}, {}};
  c.run();
  return c.out;
}

}  // namespace testing_support
