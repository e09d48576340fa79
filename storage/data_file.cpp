/*
 * Stores fixed-length records in a file and reuses freed ones through a chain of links that starts
 * in record 0. Making or opening a file fills the header fields and NUMREC in DATAFILE, and the
 * other calls work from these in-memory values. ADDREC, TAKERECS and DELETEREC write the header
 * themselves when they change the chain; close and flush write it only if a field differs from its
 * STORED copy. A file that cannot be made or opened is reported through OK, while a failed
 * transfer in ADDREC, GETREC and the like ends the program through fatal_error. Header and link
 * work shares one scratch buffer, so its content lasts only until the next such step.
 */
#include "storage/data_file.h"

#include <array>
#include <cstring>

#include "storage/change_window.h"
#include "storage/coding.h"
#include "storage/fatal_report.h"
#include "storage/io_counters.h"
#include "storage/kit_constants.h"
#include "storage/result.h"

namespace storage {
namespace {

using platform::Status;
using platform::fs::File;

constexpr std::int32_t kManagerChainLimit = 200000;
// No ITEMSIZE may exceed this, because write_header, check_free and DELETEREC fill or read
// ITEMSIZE bytes of the scratch buffer.
constexpr std::size_t kScratchSize = 1610;

// Serves header reads and writes and free-chain links for every file.
std::array<std::uint8_t, kScratchSize> g_scratch;

// The two-argument fatal_error takes its code from TASTATUS, so the code must be stored before the
// call.
[[noreturn]] void fail(const DATAFILE& f, std::uint16_t code, std::int32_t record) {
  TASTATUS = code;
  fatal_error(f.NAME, record);
}

[[noreturn]] void fail_io(const DATAFILE& f, const Status& s, std::int32_t record) {
  fail(f, static_cast<std::uint16_t>(s.dos_code()), record);
}

void check_data_length(std::string_view name, int r) {
  if (r > MAXDATARECSIZE || r < MINDATARECSIZE) {
    TASTATUS = r > MAXDATARECSIZE ? RECTOOLARGE : RECTOOSMALL;
    fatal_error(name, 0);
  }
}

// Widens r before multiplying, as the product can pass 32 bits: record 50,000,000 of 93 bytes
// starts at byte 4,650,000,000. A negative r would turn into a huge offset, so callers check the
// range first.
std::uint64_t offset_of(const DATAFILE& f, std::int32_t r) {
  return static_cast<std::uint64_t>(r) * f.ITEMSIZE;
}

void before_write(const DATAFILE& f) { change_window::before_write({f.aside, f.read_only}); }

void write_header(DATAFILE& f) {
  before_write(f);
  std::uint8_t* p = g_scratch.data();
  // Clears the whole record first, so that bytes 14 up to ITEMSIZE are zero in the file and
  // nothing left in the scratch buffer by earlier work gets written.
  std::memset(p, 0, f.ITEMSIZE);
  coding::put_i32(p + 0, f.FIRSTFREE);
  coding::put_i32(p + 4, f.NUMBERFREE);
  coding::put_i32(p + 8, f.INT1);
  coding::put_u16(p + 12, f.ITEMSIZE);
  Status s = f.F.write_at(0, p, f.ITEMSIZE);
  if (!s.ok()) fail_io(f, s, 0);
  ++io_counters().record_writes;
  // The stored copies change only after the write has succeeded; write_header_if_changed compares
  // against them.
  f.STOREDFIRSTFREE = f.FIRSTFREE;
  f.STOREDNUMBERFREE = f.NUMBERFREE;
  f.STOREDINT1 = f.INT1;
}

}  // namespace

void detail::write_header_if_changed(DATAFILE& f) {
  if (f.FIRSTFREE != f.STOREDFIRSTFREE || f.NUMBERFREE != f.STOREDNUMBERFREE || f.INT1 != f.STOREDINT1) {
    write_header(f);
  }
}

namespace {

void read_header(DATAFILE& f) {
  std::uint8_t* p = g_scratch.data();
  std::size_t got = 0;
  // Reads just the fixed header part, since the record length is not known until ITEMSIZE has been
  // decoded from it. An empty or shorter file ends the program here.
  Status s = f.F.read_at(0, p, FILEHEADERSIZE, &got);
  if (!s.ok()) fail_io(f, s, 0);
  if (got < static_cast<std::size_t>(FILEHEADERSIZE)) fail(f, kReadFailed, 0);
  ++io_counters().record_reads;
  f.FIRSTFREE = coding::get_i32(p + 0);
  f.NUMBERFREE = coding::get_i32(p + 4);
  f.INT1 = coding::get_i32(p + 8);
  f.ITEMSIZE = coding::get_u16(p + 12);
  f.STOREDFIRSTFREE = f.FIRSTFREE;
  f.STOREDNUMBERFREE = f.NUMBERFREE;
  f.STOREDINT1 = f.INT1;
}

void write_record(DATAFILE& f, std::int32_t r, const void* buffer) {
  if (r < 0 || r > f.NUMREC) fail(f, kWriteFailed, r);
  before_write(f);
  Status s = f.F.write_at(offset_of(f, r), buffer, f.ITEMSIZE);
  if (!s.ok()) fail_io(f, s, r);
  ++io_counters().record_writes;
  // Writing at NUMREC extends the file: with NUMREC 10, record 10 is accepted and NUMREC becomes
  // 11. For ADDREC this never applies, because take_record_number has already counted the new
  // record.
  if (r == f.NUMREC) ++f.NUMREC;
}

}  // namespace

namespace detail {

int make_record_file(DATAFILE& f, std::string_view name, int record_length) {
  f.NAME = name;
  // Must be set before before_write, which passes the flag on. The caller sets `aside` beforehand,
  // as it also decides how the file is created.
  f.read_only = false;
  before_write(f);  // the creation empties a file readers may have open
  // A file made aside, under a temporary name, is made anew and never
  // through a link someone put at that name.
  platform::Result<File> made = f.aside ? File::create_new(name) : File::create(name);
  if (!made.ok()) return made.status().dos_code();
  f.F = std::move(made).value();
  f.FIRSTFREE = -1;
  f.NUMBERFREE = 0;
  f.INT1 = 0;
  f.ITEMSIZE = static_cast<std::uint16_t>(record_length);
  // The header counts as a record, so an empty file has NUMREC 1 and its first data record gets
  // number 1.
  f.NUMREC = 1;
  write_header(f);
  return 0;
}

bool open_record_file(DATAFILE& f, std::string_view name, Access access) {
  f.NAME = name;
  f.read_only = access == Access::read_only;
  platform::Result<File> opened =
      File::open(name, f.read_only ? platform::fs::OpenMode::read_only : platform::fs::OpenMode::read_write);
  if (!opened.ok()) {
    OK = false;
    TASTATUS = static_cast<std::uint16_t>(opened.status().dos_code());
    return false;
  }
  f.F = std::move(opened).value();
  read_header(f);
  platform::Result<std::uint64_t> size = f.F.size();
  if (!size.ok()) fail_io(f, size.status(), 0);
  // Needs the ITEMSIZE that read_header has just filled in. The division drops an incomplete last
  // record: 1000 bytes at 93 per record give 10, and a zero length gives 0 instead of a division
  // by zero.
  f.NUMREC = f.ITEMSIZE == 0 ? 0 : static_cast<std::int32_t>(size.value() / f.ITEMSIZE);
  OK = true;
  return true;
}

// Changes only the fields in memory; the caller has to write the header when the number came from
// the chain. With FIRSTFREE 7 and a link to 3 in record 7, it returns 7 and leaves FIRSTFREE 3. An
// empty chain yields the old NUMREC and raises NUMREC by one.
std::int32_t take_record_number(DATAFILE& f) {
  // In the manager program a first free number above the limit counts as an empty chain, and
  // next_record_number applies the same test.
  if (is_manager_program() && f.FIRSTFREE > kManagerChainLimit) f.FIRSTFREE = -1;
  if (f.FIRSTFREE == -1) return f.NUMREC++;
  std::int32_t r = f.FIRSTFREE;
  // A link read from disk is checked before use: the header is no free record.
  if (r < 1 || r >= f.NUMREC) fail(f, kReadFailed, r);
  std::size_t got = 0;
  Status s = f.F.read_at(offset_of(f, r), g_scratch.data(), 4, &got);
  if (!s.ok()) fail_io(f, s, r);
  if (got < 4) fail(f, kReadFailed, r);
  ++io_counters().record_reads;
  f.FIRSTFREE = coding::get_i32(g_scratch.data());
  --f.NUMBERFREE;
  return r;
}

}  // namespace detail

void MAKEFILE(DATAFILE& f, std::string_view name, int record_length) {
  const change_window::Operation op;
  check_data_length(name, record_length);
  OK = detail::make_record_file(f, name, record_length) == 0;
  // The DOS code from make_record_file is dropped: callers learn of the failure from OK alone.
  if (!OK) TASTATUS = 0;
}

void OPENFILE(DATAFILE& f, std::string_view name, int record_length, Access access) {
  check_data_length(name, record_length);
  if (!detail::open_record_file(f, name, access)) return;
  if (f.ITEMSIZE != record_length) fail(f, RECSIZEMISMATCH, 0);
}

void CLOSEFILE(DATAFILE& f) {
  if (!f.F.is_open()) fail(f, kFileNotOpen, 0);
  // The header needs the open file, so it goes out before the close.
  if (!f.read_only) detail::write_header_if_changed(f);
  Status s = f.F.close();
  if (!s.ok()) fail_io(f, s, 0);
  change_window::after_settling();
}

void FLUSHFILE(DATAFILE& f) {
  if (!f.F.is_open()) fail(f, kFileNotOpen, 0);
  if (f.read_only) return;
  // Comes before the sync, so that the sync covers the header too.
  detail::write_header_if_changed(f);
  Status s = f.F.sync();
  if (!s.ok()) fail_io(f, s, 0);
  change_window::after_settling();
}

// A record taken from the free chain must look free (bytes 14 on zero): a
// damaged chain could otherwise hand out a live record to be overwritten.
void check_free(DATAFILE& f, std::int32_t r) {
  std::size_t got = 0;
  Status s = f.F.read_at(offset_of(f, r), g_scratch.data(), f.ITEMSIZE, &got);
  if (!s.ok()) fail_io(f, s, r);
  ++io_counters().record_reads;
  const std::uint8_t* p = g_scratch.data();
  // A short read counts as not free and ends the program as well.
  bool zero = got == f.ITEMSIZE;
  for (std::size_t i = FILEHEADERSIZE; zero && i < f.ITEMSIZE; ++i) zero = p[i] == 0;
  if (!zero) fail(f, kReadFailed, r);
}

// The header follows every change of the free chain at once, in the order
// that leaves at worst one record off the chain when the program is killed
// between two writes: taking writes the header before the record, freeing
// the freed record before the header. A chain then never names a live record.
void ADDREC(DATAFILE& f, std::int32_t& r, const void* buffer) {
  const change_window::Operation op;
  if (!f.F.is_open()) fail(f, kFileNotOpen, 0);
  // Tells the two sources apart afterwards: a number from the chain is below the old NUMREC, an
  // appended one equals it.
  const std::int32_t appended = f.NUMREC;
  r = detail::take_record_number(f);
  if (r != appended) {
    check_free(f, r);
    write_header(f);
  }
  write_record(f, r, buffer);
}

// With NUMREC 10 and a chain of 4 then 2, a count of 4 gives 4, 2, 10, 11 and leaves NUMREC at 12.
// A count of zero or less gives an empty list.
std::vector<std::int32_t> TAKERECS(DATAFILE& f, std::int32_t count) {
  const change_window::Operation op;
  if (!f.F.is_open()) fail(f, kFileNotOpen, 0);
  std::vector<std::int32_t> numbers;
  bool from_chain = false;
  for (std::int32_t i = 0; i < count; ++i) {
    const std::int32_t appended = f.NUMREC;
    const std::int32_t r = detail::take_record_number(f);
    if (r != appended) {
      check_free(f, r);
      from_chain = true;
    }
    numbers.push_back(r);
  }
  if (from_chain) write_header(f);
  return numbers;
}

void PUTRECS(DATAFILE& f, const std::vector<std::int32_t>& numbers, const void* buffer) {
  const change_window::Operation op;
  if (!f.F.is_open()) fail(f, kFileNotOpen, 0);
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  for (std::size_t i = 0; i < numbers.size();) {
    // Consecutive numbers are joined into one write: 4, 2, 10, 11, 12 take three writes of 1, 1
    // and 3 records. Record i of the buffer belongs to numbers[i], so each run is contiguous there
    // too.
    std::size_t run = 1;
    while (i + run < numbers.size() && numbers[i + run] == numbers[i] + static_cast<std::int32_t>(run)) ++run;
    const std::int32_t r = numbers[i];
    // TAKERECS has already counted these records in NUMREC, so a run may end at NUMREC - 1 but
    // never extends the file.
    if (r < 1 || r + static_cast<std::int32_t>(run) > f.NUMREC) fail(f, kWriteFailed, r);
    before_write(f);
    const Status s = f.F.write_at(offset_of(f, r), bytes + i * f.ITEMSIZE, run * f.ITEMSIZE);
    if (!s.ok()) fail_io(f, s, r);
    io_counters().record_writes += run;
    i += run;
  }
}

void DELETEREC(DATAFILE& f, std::int32_t r) {
  const change_window::Operation op;
  if (!f.F.is_open()) fail(f, kFileNotOpen, r);
  if (r < 1 || r >= f.NUMREC) fail(f, kWriteFailed, r);
  std::uint8_t* p = g_scratch.data();
  std::memset(p, 0, f.ITEMSIZE);
  // The freed record links to the former head: freeing 5 while FIRSTFREE is 9 stores 9 in record 5
  // and makes 5 the new head. write_header reuses the same buffer, so the record must be written
  // first.
  coding::put_i32(p, f.FIRSTFREE);
  write_record(f, r, p);
  f.FIRSTFREE = r;
  ++f.NUMBERFREE;
  write_header(f);
}

void GETREC(DATAFILE& f, std::int32_t r, void* buffer) {
  if (!f.F.is_open()) fail(f, kFileNotOpen, r);
  if (r < 0 || r >= f.NUMREC) fail(f, kReadFailed, r);
  std::size_t got = 0;
  Status s = f.F.read_at(offset_of(f, r), buffer, f.ITEMSIZE, &got);
  if (!s.ok()) fail_io(f, s, r);
  if (got < f.ITEMSIZE) fail(f, kReadFailed, r);
  ++io_counters().record_reads;
}

void read_records(DATAFILE& f, std::int32_t first, std::int32_t count, void* buffer) {
  if (!f.F.is_open()) fail(f, kFileNotOpen, first);
  if (count <= 0) return;
  // Subtracting avoids an overflow of first + count. With NUMREC 10 and count 4, the last accepted
  // start is 6, and a count above NUMREC fails for every start.
  if (first < 0 || first > f.NUMREC - count) fail(f, kReadFailed, first);
  const std::size_t bytes = static_cast<std::size_t>(count) * f.ITEMSIZE;
  std::size_t got = 0;
  Status s = f.F.read_at(offset_of(f, first), buffer, bytes, &got);
  if (!s.ok()) fail_io(f, s, first);
  // Names the first record not wholly read: starting at 6 with 50-byte records, 120 bytes cover
  // two, so record 8 is reported.
  if (got < bytes) fail(f, kReadFailed, first + static_cast<std::int32_t>(got / f.ITEMSIZE));
  io_counters().record_reads += static_cast<std::uint64_t>(count);
}

platform::fs::ReadMap map_records(DATAFILE& f, platform::fs::MapPages pages) {
  if (!f.F.is_open()) fail(f, kFileNotOpen, 0);
  const std::size_t bytes = static_cast<std::size_t>(f.NUMREC) * f.ITEMSIZE;
  platform::Result<platform::fs::ReadMap> m = f.F.map_read(bytes, pages);
  if (!m.ok()) fail_io(f, m.status(), 0);
  // NUMREC may be older than the file's present length, so the mapped size is checked before the
  // caller relies on it.
  if (m.value().bytes().size() < bytes) {
    fail(f, kReadFailed, static_cast<std::int32_t>(m.value().bytes().size() / f.ITEMSIZE));
  }
  io_counters().record_reads += static_cast<std::uint64_t>(f.NUMREC);
  return std::move(m).value();
}

void PUTREC(DATAFILE& f, std::int32_t r, const void* buffer) {
  const change_window::Operation op;
  if (!f.F.is_open()) fail(f, kFileNotOpen, r);
  write_record(f, r, buffer);
}

void refresh_length(DATAFILE& f) {
  if (!f.F.is_open() || f.ITEMSIZE == 0) return;
  platform::Result<std::uint64_t> size = f.F.size();
  if (!size.ok()) fail_io(f, size.status(), 0);
  // Only NUMREC is renewed; FIRSTFREE, NUMBERFREE and the stored copies keep their values.
  f.NUMREC = static_cast<std::int32_t>(size.value() / f.ITEMSIZE);
}

std::int32_t next_record_number(const DATAFILE& f) {
  const bool chain = f.FIRSTFREE != -1 && !(is_manager_program() && f.FIRSTFREE > kManagerChainLimit);
  return chain ? f.FIRSTFREE : f.NUMREC;
}

std::int32_t record_number_after(DATAFILE& f, std::int32_t r) {
  // An r at or past the end is an append, so the next number follows it. Otherwise r is taken to
  // be a chain record that still holds its link, so this must be asked before r is overwritten.
  if (r >= f.NUMREC) return r + 1;
  std::uint8_t link[4];
  std::size_t got = 0;
  if (r < 1 || !f.F.read_at(offset_of(f, r), link, sizeof link, &got).ok() || got < sizeof link) return f.NUMREC;
  ++io_counters().record_reads;
  const std::int32_t next = coding::get_i32(link);
  const bool chain = next != -1 && !(is_manager_program() && next > kManagerChainLimit);
  // A link that is -1 or out of range means the next record would be appended, and since r came
  // from the chain, that is at the unchanged NUMREC.
  return chain && next > 0 && next < f.NUMREC ? next : f.NUMREC;
}

std::int32_t FILELEN(const DATAFILE& f) { return f.NUMREC; }
std::int32_t USEDRECS(const DATAFILE& f) { return f.NUMREC - f.NUMBERFREE - 1; }

}  // namespace storage
