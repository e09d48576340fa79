#pragma once
// Record files: fixed-length records with a chain of free records.
//
// A file of record length R is a sequence of R-byte records; record n starts
// at byte n * R. Record 0 is the header:
//
//   offset size field       meaning
//   0      4    FIRSTFREE   longint: first free record, -1 when none
//   4      4    NUMBERFREE  longint: records in the free chain
//   8      4    INT1        longint: 0 in a data file, the root page in an index
//   12     2    ITEMSIZE    word: the record length R
//   14     R-14 -           zero bytes
//
// A freed record holds in its first four bytes the number of the next free
// record (-1 at the end of the chain) and zeros from byte 4 on. FIRSTFREE
// names the record freed last, so the chain is last-freed-first-used.
// NUMREC, the number of records with the header, is the file size / R.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/file.h"

namespace storage {

// How a record file is opened. A reader (the doors) opens read-only and
// writes nothing back, not even the header, so that it can never undo what
// a program updating the database at the same time has written.
enum class Access { read_write, read_only };

struct DATAFILE {
  platform::fs::File F;
  std::string NAME;             // as opened, for the fatal report
  std::int32_t FIRSTFREE = -1;  // header fields, written back at close and flush
  std::int32_t NUMBERFREE = 0;
  std::int32_t INT1 = 0;
  std::uint16_t ITEMSIZE = 0;
  std::int32_t NUMREC = 0;
  bool read_only = false;  // opened with Access::read_only: the header is never written
  // A file no reader opens (made under a temporary name): its writes need
  // no change window (change_window.h).
  bool aside = false;
  // The header fields as the file holds them (last read or written), so
  // that a close or flush writes the header only when it changed: a program
  // that only reads a file it opened for writing leaves it untouched.
  std::int32_t STOREDFIRSTFREE = -1, STOREDNUMBERFREE = 0, STOREDINT1 = 0;
};

// Creates the file (an existing one is emptied; one `aside` is made anew,
// never through a link) with an empty header.
// OK false, TASTATUS 0, when the file cannot be created.
// Fatal: R above 93 (1000) or below 14 (1001).
void MAKEFILE(DATAFILE& f, std::string_view name, int record_length);
// Opens an existing file. OK false with the I/O result in TASTATUS when it
// cannot be opened. Fatal: R out of range, an empty file (100), or R unequal
// to the stored ITEMSIZE (1003).
void OPENFILE(DATAFILE& f, std::string_view name, int record_length, Access access = Access::read_write);
// Write the header where it changed (never for a read-only file); CLOSEFILE
// closes, FLUSHFILE makes everything current on disk.
void CLOSEFILE(DATAFILE& f);
void FLUSHFILE(DATAFILE& f);

// REQUIRES for the buffers: at least ITEMSIZE bytes.
// Takes a record number (the free chain first, else the end) and writes there.
void ADDREC(DATAFILE& f, std::int32_t& r, const void* buffer);
// For a writer that adds several records at once (a file's description
// lines, a batch of new files): the numbers ADDREC would give them one by
// one, taken now (the header written once when any came from the chain),
// then the records written, each run at the end of the file in one write.
// Between the two the taken records are neither free nor written; a
// program stopped there leaves them to the repair of the next start.
std::vector<std::int32_t> TAKERECS(DATAFILE& f, std::int32_t count);
// REQUIRES: `numbers` from TAKERECS, not yet written; `buffer` holds their
// records back to back.
void PUTRECS(DATAFILE& f, const std::vector<std::int32_t>& numbers, const void* buffer);
// Puts record r at the head of the free chain. Freeing a free record breaks the chain.
void DELETEREC(DATAFILE& f, std::int32_t r);
// Fatal 100 when r is not a record of the file.
void GETREC(DATAFILE& f, std::int32_t r, void* buffer);
// Reads `count` records from record `first` on in one read, for a program
// that goes through a whole file. Fatal 100 when they are not all there.
void read_records(DATAFILE& f, std::int32_t first, std::int32_t count, void* buffer);
// Every record, header included, as they are on disk now, without reading
// them into memory: for a program that goes through a whole file many times
// while nothing writes it (see ReadMap). Fatal 100 when the file is shorter
// than its records.
platform::fs::ReadMap map_records(DATAFILE& f, platform::fs::MapPages pages = platform::fs::MapPages::as_touched);
// r equal to NUMREC extends the file; beyond that is fatal 101.
void PUTREC(DATAFILE& f, std::int32_t r, const void* buffer);

// The number the next ADDREC will take, without taking it.
std::int32_t next_record_number(const DATAFILE& f);
// The number the ADDREC after the one that takes `r` will take, if nothing
// else adds or frees a record in between: for a writer that names records
// before it writes them. Only a guess where the chain is damaged; the
// caller checks what ADDREC gave.
std::int32_t record_number_after(DATAFILE& f, std::int32_t r);

std::int32_t FILELEN(const DATAFILE& f);   // NUMREC, the header included
std::int32_t USEDRECS(const DATAFILE& f);  // NUMREC - NUMBERFREE - 1

// The number of records as the file holds them now, for a reader beside a
// writer that added records since the file was opened.
void refresh_length(DATAFILE& f);

namespace detail {
// Writes the header where its fields changed since they were last stored.
void write_header_if_changed(DATAFILE& f);
// Record files without the data-file limits on R, for index files.
// Returns 0, or the DOS code of the failure to create the file.
int make_record_file(DATAFILE& f, std::string_view name, int record_length);
// OK false when the file cannot be opened; fatal 100 when it is empty.
bool open_record_file(DATAFILE& f, std::string_view name, Access access = Access::read_write);
// The number for a new record, taken as ADDREC takes it, without writing it.
std::int32_t take_record_number(DATAFILE& f);
}  // namespace detail

}  // namespace storage
