#pragma once
// The count journal. Adding a download is the one change of the database
// that a rerun cannot simply make again: counted twice, a download stays
// counted twice. So a counting run first works out every count it will
// leave (as absolute values), the bookmark it will leave and whether its
// transfer file goes, and commits all of that to the journal KAVOCNT.JNL in
// the program directory. Only then does it write the records, then the
// bookmark or the removal of the transfer file, and then it removes the
// journal. A run stopped before the journal is whole has changed nothing;
// one stopped after it is completed by the repair after an unclean stop,
// which carries the journal out again (writing the same values twice is
// harmless) and so never counts the transfer file a second time.
//
// Each step is on disk before the next: the journal's rename (its directory
// synced) before the first count, the counts, the bookmark and the transfer
// file's removal before the journal goes, and its removal too.
//
// KAVOCNT.JNL (written as KAVOCNT.$JN, made current on disk, then renamed):
//
//   offset size field     meaning
//   0      8    MAGIC     "KAVOCNT1"
//   8      4    LENGTH    longint: bytes of the body that follows
//   12     4    CHECKSUM  longint: FNV-1a of the body
//   16     -    body:
//          1    FLAGS     bit 0: remove XferDn.Dat; bit 1: replace LastDn.Log;
//                         bit 2: LastDn.Log gets the line below (else it is left empty)
//          1    LINELEN   length of the bookmark line
//          -    LINE      the bookmark line, without its line end
//          4    COUNT     longint: the counts that follow
//          COUNT x 19:
//          4    RECORD    longint: the file record in KAVOFile.DAT
//          2    NUMOFDL   word: its new download count
//          13   FILENAM   string[12]: its name, checked before the count is put
//
// A journal that fails any check (a short file, a wrong length, checksum or
// record count) was never committed: it is removed and nothing is applied.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "database/records.h"
#include "storage/data_file.h"

namespace database {

inline constexpr std::string_view kCountJournalFile = "KAVOCNT.JNL";
inline constexpr std::string_view kCountJournalTemp = "KAVOCNT.$JN";
inline constexpr std::string_view kXferDnFile = "XferDn.Dat";
inline constexpr std::string_view kBookmarkFile = "LastDn.Log";
inline constexpr std::uint16_t kMaxDownloads = 65535;

struct NewCount {
  std::int32_t record = 0;
  std::string name;  // FILENAM of the record when the count was worked out
  std::uint16_t downloads = 0;
  bool operator==(const NewCount&) const = default;
};

enum class BookmarkChange : std::uint8_t { keep, empty, line };

struct CountJournal {
  std::vector<NewCount> counts;  // at most one per record
  BookmarkChange bookmark = BookmarkChange::keep;
  std::string bookmark_line;  // for BookmarkChange::line; at most 255 characters
  bool remove_transfer_file = false;
  bool operator==(const CountJournal&) const = default;
};

// The counts of one run, gathered and then committed. Each download raises
// its record's count by one from what the record held when first counted,
// stopping at 65535.
class CountTally {
 public:
  explicit CountTally(storage::DATAFILE& files) : files_(files) {}
  // REQUIRES: `record` is a file record in use.
  void add_download(std::int32_t record);
  // The whole change of the run, in its safe order: the journal of the
  // counts with the bookmark and transfer-file steps of `rest` (only when
  // there are counts to write), the records, made current on disk, the
  // bookmark or the transfer file's removal, and the journal's removal.
  // I/O failures are the run-time error report (the storage layer's fatal
  // report for the record file); a transfer file that cannot be deleted is
  // left, as it always was.
  // REQUIRES: no other writer changed the counted records since they were counted.
  void commit(std::string_view program_dir, CountJournal rest);

 private:
  storage::DATAFILE& files_;
  std::vector<NewCount> counts_;
  std::vector<FILEDATATYPE> records_;  // as read, beside counts_: no second read to write them
  std::vector<std::size_t> slot_;      // record -> 1 + its index in counts_, 0 when not yet counted
};

// The journal's bytes, and the journal those bytes hold (false for any that
// fails a check).
std::string encode_count_journal(const CountJournal& j);
bool decode_count_journal(std::string_view bytes, CountJournal& j);

// The repair's part: carries out a journal left by a stopped run, if there
// is one, and removes a torn one or a temporary copy left behind.
// REQUIRES: KAVOFile.DAT is open in `files`.
void replay_count_journal(std::string_view program_dir, storage::DATAFILE& files);

}  // namespace database
