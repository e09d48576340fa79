#pragma once
// The template part of file_list.h.

#include <array>
#include <vector>

#include "database/records.h"
#include "storage/data_file.h"

namespace bbslists {

namespace detail {

// The bytes of file record r: in the run's cache, or read into `scratch`
// (a record outside the file is the fatal report, as GETREC makes it).
inline const std::uint8_t* file_record(Session& s, std::int32_t r,
                                       std::array<std::uint8_t, database::FILEDATATYPE::kRecordLength>& scratch) {
  if (s.cache != nullptr) {
    if (const std::uint8_t* p = s.cache->file(r)) return p;
  }
  storage::GETREC(s.db.files, r, scratch.data());
  return scratch.data();
}

// The records of an area lie all over the files: the records a few files
// ahead are asked for early, so that their bytes are at hand when their
// turn comes (a file record four ahead, the first line of the one two ahead,
// whose record was asked for two steps before).
// `Records` gives file(r) and desc(d), each the record's bytes or nullptr
// (a ListCache, or the web lists' mapped records).
template <class Records>
void prefetch(const Records& cache, const std::vector<std::int32_t>& records, std::size_t i) {
  if (i + 4 < records.size()) {
    if (const std::uint8_t* p = cache.file(records[i + 4])) __builtin_prefetch(p);
  }
  if (i + 2 < records.size()) {
    if (const std::uint8_t* p = cache.file(records[i + 2])) {
      if (const std::uint8_t* d = cache.desc(database::FileRecordView{p}.DESCRECNUM())) __builtin_prefetch(d);
    }
  }
}

}  // namespace detail

template <class Line>
void ListedFile::each_description_line(Line line) const {
  const bool cached = s_.cache != nullptr;
  const std::int32_t records = cached ? s_.cache->desc_records() : storage::FILELEN(s_.db.descs);
  std::array<std::uint8_t, database::DESCDATATYPE::kRecordLength> scratch;
  std::int32_t steps = 0;
  for (std::int32_t d = f_.DESCRECNUM(); d > 0 && d < records && steps < records; ++steps) {
    const std::uint8_t* p = cached ? s_.cache->desc(d) : nullptr;
    if (p == nullptr) {
      storage::GETREC(s_.db.descs, d, scratch.data());
      p = scratch.data();
    }
    const database::DescRecordView v{p};
    line(v.DESCR(), steps == 0);
    d = v.NEXTDESCRECNUM();
  }
  if (steps == 0) line(std::string_view(), true);
}

template <class Each>
void for_each_listed(Session& s, const FileList& list, Each each) {
  if (s.cache != nullptr && !s.cache->filled) s.cache->fill(s.db);
  std::array<std::uint8_t, database::FILEDATATYPE::kRecordLength> scratch;
  // The on-line files are written as they come; the off-line ones are
  // looked at again for the second group.
  std::vector<std::int32_t> offline;
  const std::size_t n = list.records.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (s.cache != nullptr) detail::prefetch(*s.cache, list.records, i);
    const std::int32_t r = list.records[i];
    const std::uint8_t* p = detail::file_record(s, r, scratch);
    const char online = database::FileRecordView{p}.ONLINE();
    if (online == 'Y') each(ListedFile(s, p));
    else if (online == 'N') offline.push_back(r);
  }
  for (std::int32_t r : offline) each(ListedFile(s, detail::file_record(s, r, scratch)));
}

}  // namespace bbslists
