/*
 * Fills an AreaTable with the record numbers of the areas a program may use, in the order of the
 * area index. LOADDIRLIST walks the index, can pass over keys outside the selection, and hands
 * each record it reads to take_area, which files it by path as a directory or a cross-reference
 * area. The helpers share t.INDEXKEY, which NEXTKEY sets to the current record number. Any
 * selection must be made through select before the load.
 */
#include "database/area_table.h"

#include "database/db_files.h"
#include "database/record_io.h"
#include "database/records.h"
#include "database/utilpak.h"
#include "platform/console/console.h"
#include "storage/index_file.h"
#include "storage/result.h"

namespace database {
namespace {

// Appends to a list; the table holds no more than its 201 entries.
bool append(std::int32_t& count, LGINTARRAY200& records, std::int32_t record) {
  // count is the index of the last entry, -1 when empty, so the first record goes to slot 0. With
  // 201 entries slot 200 is the last; a further record is refused and count stays as it was.
  if (count + 1 >= kMaxAreaEntries) return false;
  records[static_cast<std::size_t>(++count)] = record;
  return true;
}

bool selected(const AreaTable& t, const std::string& key) {
  std::string k = TRIMR(key);
  for (int i = 1; i <= t.THEPARAMAREACNT; ++i) {
    if (t.PARM[static_cast<std::size_t>(i)] == k) return true;
  }
  return false;
}

void take_area(AreaTable& t, const AREADATATYPE& area, const AreaLoad& how) {
  if (how.level_filter && area.LEVEL > how.caller_level) return;
  if (area.PATH != kXrefPath) {
    // The key is stored only if the record number was, which keeps both arrays in step at the same
    // index.
    if (append(t.DIRCOUNT, t.AREAARRAY, t.INDEXKEY)) {
      t.KEY2AREAARRAY[static_cast<std::size_t>(t.DIRCOUNT)] = area.AREAKEY;
      if (how.announce) platform::console::write_line(INT2ASTR(t.INDEXKEY) + "  " + area.AREAKEY);
    }
  } else if (how.fill_xref && append(t.XREFAREACOUNT, t.XREFAREAARRAY, t.INDEXKEY)) {
    t.KEY2XREFAREAARRAY[static_cast<std::size_t>(t.XREFAREACOUNT)] = area.AREAKEY;
  }
}

}  // namespace

bool AreaTable::select(std::string_view key) {
  if (THEPARAMAREACNT + 1 >= kMaxAreaEntries) return false;
  PARM[++THEPARAMAREACNT] = std::string(key);
  return true;
}

void LOADDIRLIST(AreaTable& t, storage::DATAFILE& area_file, std::string_view program_dir, const AreaLoad& how) {
  t.DIRCOUNT = t.XREFAREACOUNT = t.ALLAREACOUNT = t.INDEXKEY = -1;
  if (how.open_area_file) storage::OPENFILE(area_file, db_path(program_dir, kAreaDat), AREADATATYPE::kRecordLength, how.access);
  storage::INDEXFILE ix;
  open_index(ix, program_dir, kAreaIdx, IndexKind::areas, how.access);
  std::string key;
  AREADATATYPE area;
  for (storage::NEXTKEY(ix, t.INDEXKEY, key); storage::OK; storage::NEXTKEY(ix, t.INDEXKEY, key)) {
    if (how.use_selection && t.THEPARAMAREACNT > 0 && !selected(t, key)) continue;
    if (how.fill_all) append(t.ALLAREACOUNT, t.ALLAREAARRAY, t.INDEXKEY);
    get_record(area_file, t.INDEXKEY, area);
    take_area(t, area, how);
  }
  // A missing index was never opened: closing it is the fatal report, which
  // tells the sysop that KeyBuild must run.
  storage::CLOSEINDEX(ix);
  if (how.open_area_file) storage::CLOSEFILE(area_file);
}

}  // namespace database
