#pragma once
// The rows of the web lists' area pages, made from the board's record files
// as mapped bytes. A page's rows are made in pieces, which may be made side
// by side on several threads: a piece only reads the board and writes itself.

#include <cstdint>
#include <string>
#include <vector>

#include "database/dateunit.h"
#include "database/records.h"
#include "platform/fs/read_map.h"
#include "storage/data_file.h"

namespace bbslists::web {

// A record file's records as bytes, mapped in one piece: the pages go
// through every file record and description line of the board, which the
// file's own pages give far sooner than a read per record.
class RecordImage {
 public:
  RecordImage(storage::DATAFILE& f, int length);
  std::int32_t records() const { return records_; }  // FILELEN, the header included
  // The bytes of record r (the header too, read as a record); a number
  // outside the file goes to the storage layer, whose fatal report names it
  // as a list writer's read would. Not for a piece's thread.
  const std::uint8_t* at(std::int32_t r);
  // The same, or nullptr for a number outside the file (no report).
  const std::uint8_t* peek(std::int32_t r) const {
    if (r < 0 || r >= records_) return nullptr;
    return map_.bytes().data() + static_cast<std::size_t>(r) * length_;
  }

 private:
  storage::DATAFILE& file_;
  std::size_t length_;
  std::int32_t records_ = 0;
  platform::fs::ReadMap map_;  // the header included: record r at r * length
  std::vector<std::uint8_t> scratch_;
};

struct Board {
  RecordImage files;
  RecordImage descs;
  std::string name;
  // For the prefetch of the text lists: a record's bytes, or nullptr.
  const std::uint8_t* file(std::int32_t r) const { return r >= 1 ? files.peek(r) : nullptr; }
  const std::uint8_t* desc(std::int32_t d) const { return d >= 1 ? descs.peek(d) : nullptr; }
};

// What the pages need of every file in use ("Y" or "N") before its row is
// written: whether it is on line, its date and size, from one pass over the
// file records (the index page's totals and newest files come from these).
class FileFacts {
 public:
  explicit FileFacts(Board& b);
  bool has(std::int32_t r) const { return r >= 1 && r < records_; }
  // REQUIRES: has(r).
  char online(std::int32_t r) const { return online_[static_cast<std::size_t>(r)]; }
  database::PDATE date(std::int32_t r) const { return date_[static_cast<std::size_t>(r)]; }
  std::int64_t bytes(std::int32_t r) const { return bytes_[static_cast<std::size_t>(r)]; }

 private:
  std::int32_t records_;
  std::vector<char> online_;  // 0 for a record not in use
  std::vector<database::PDATE> date_;
  std::vector<std::int64_t> bytes_;
};

// A file of the newest: its date, its page, its record.
struct NewFile {
  database::PDATE date;
  std::size_t page;
  std::int32_t record;
};

// What a page's rows add up to: the bytes of their files, and those of the
// last kNewestDays before `today` (their page left to the page's writer).
struct RowTotals {
  std::int64_t bytes = 0;
  std::vector<NewFile> newest;
};

// Appends the rows of records [begin, end) of `records` to `out`.
// REQUIRES: every record of `records` is one `facts` has, or record 0 (the
// header, read as a file as the text lists read it).
void append_rows(const Board& b, const FileFacts& facts, const std::vector<std::int32_t>& records, std::size_t begin,
                 std::size_t end, database::PDATE today, std::string& out, RowTotals& totals);

// As YYYY-MM-DD, which reads the same everywhere.
void append_date(std::string& out, database::PDATE date);

// Calls `line` with each line of the description chain at `first`, within
// the bounds a walk on disk keeps (a link out of the file, or a chain
// longer than the file, ends it).
template <typename Line>
void for_each_description_line(const Board& b, std::int32_t first, Line line) {
  const std::int32_t records = b.descs.records();
  std::int32_t steps = 0;
  for (std::int32_t d = first; d > 0 && d < records && steps < records; ++steps) {
    const database::DescRecordView view{b.descs.peek(d)};
    line(view.DESCR());
    d = view.NEXTDESCRECNUM();
  }
}

// The first line of the description chain at `first`, or nothing.
std::string_view first_description_line(const Board& b, std::int32_t first);

}  // namespace bbslists::web
