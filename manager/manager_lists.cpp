/*
 * Rebuilds the three area lists from the area table: LOADDIRLIST fills the table, fill copies its
 * parallel arrays into the download and reference lists, and merge joins those two into the full
 * list. Cursors are reset afterwards, as their limits depend on the new entry counts.
 */
#include "manager/manager_lists.h"

namespace manager {
namespace {

void fill(AreaPickList& list, const database::STR2ARRAY& keys, const database::LGINTARRAY200& records,
          std::int32_t last) {
  list.entries.clear();
  // last is an index, not a count: 2 copies three entries and -1 copies none.
  for (std::int32_t i = 0; i <= last; ++i) {
    list.entries.push_back({keys[static_cast<std::size_t>(i)], records[static_cast<std::size_t>(i)]});
  }
}

// Both lists are in key order and their keys are distinct, so merging them
// by key gives the order of the index.
void merge(AreaPickList& all, const AreaPickList& a, const AreaPickList& b) {
  all.entries.clear();
  std::size_t i = 0, j = 0;
  while ((i < a.entries.size() || j < b.entries.size()) && all.entries.size() < kAreaListEntries) {
    // The size tests come first so that neither list is read past its end. With a holding 01 and
    // 05 and b holding 03, the result is 01, 03, 05.
    const bool take_a = j == b.entries.size() || (i < a.entries.size() && a.entries[i].key < b.entries[j].key);
    all.entries.push_back(take_a ? a.entries[i++] : b.entries[j++]);
  }
}

}  // namespace

void LOADAREALISTS(ManagerState& state) {
  database::AreaTable& t = state.areas;
  t = database::AreaTable{};
  database::LOADDIRLIST(t, state.db.areas, state.program_dir, database::AreaLoad::every_area());
  fill(state.download_areas, t.KEY2AREAARRAY, t.AREAARRAY, t.DIRCOUNT);
  fill(state.reference_areas, t.KEY2XREFAREAARRAY, t.XREFAREAARRAY, t.XREFAREACOUNT);
  merge(state.all_areas, state.download_areas, state.reference_areas);
  state.all_areas.cursor.reset(static_cast<std::int32_t>(state.all_areas.entries.size()));
  state.download_areas.cursor.reset(static_cast<std::int32_t>(state.download_areas.entries.size()));
  PickCursor& ref = state.reference_areas.cursor;
  const std::int32_t index = ref.index, row = ref.row;
  ref.reset(static_cast<std::int32_t>(state.reference_areas.entries.size()));
  // The reference cursor keeps its place across a reload if it still fits; otherwise it stays
  // where reset put it.
  if (index <= ref.last && row < ref.page_size) {
    ref.index = index;
    ref.row = row;
  }
}

}  // namespace manager
