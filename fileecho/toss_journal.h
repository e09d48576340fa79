#pragma once
// The toss of a batch of TICs survives a kill at any step and a power cut:
// before the first step the batch writes KAVOTOSS.JNL in the program
// directory (made current on disk with its directory), one entry for each
// file it tosses, and then
//
//   1. puts each file's copy in place in its area's directory (hidden
//      copies, made current on disk together, renamed to their names, the
//      directories synced: placed_copies.h),
//   2. adds each file's record with its description and keys (the keys
//      into the indexes the run holds open, written back at its end: a
//      stop before leaves the in-work mark, and the next start rebuilds
//      every index from the records before it looks at the journal),
//   3. makes the records and the announcement lines current on disk,
//   4. deletes each file from the inbound, and its TIC, and makes the
//      inbound's directory current on disk,
//   5. removes the journal (its removal made current).
//
// finish_interrupted_toss puts right whatever step a kill stopped: a file
// whose record is in its area is tossed (its inbound file and TIC go, and
// its announcement line is added when the announcement does not end with
// it), any other is undone (its copy and hidden copy go: the toss made
// sure the name was free), and its TIC stays for the next run.

#include <string>
#include <string_view>
#include <vector>

#include "bbslists/session.h"

namespace fileecho {

inline constexpr std::string_view kTossJournalFile = "KAVOTOSS.JNL";
// The files of one batch, at most: one journal and one sync of each kind
// serve them all.
inline constexpr std::size_t kMaxTossBatch = 256;

struct TossEntry {
  std::string tic;           // host paths: the TIC in the inbound,
  std::string source;        // the file in the inbound,
  std::string target;        // the file in its area
  std::string area_key;
  std::string announcement;  // its line in the announcement
};

// The hidden copy a toss into `target` makes beside it: ".kavo-toss-" and
// the target's name in lower case, in the target's directory.
std::string hidden_toss_copy(const std::string& target);

void write_toss_journal(std::string_view program_dir, const std::vector<TossEntry>& entries);
void clear_toss_journal(std::string_view program_dir);

// Whether the file of the entry has its record in its area.
bool tossed(bbslists::Session& s, const TossEntry& e);

// The inbound file and the TIC of a tossed entry removed (each a leftover
// that may be gone already), their directory left for the caller to sync;
// false with `error_text` for one that would not go.
bool remove_tossed(const TossEntry& e, std::string& error_text);

// Finishes or undoes the batch a kill stopped, when the journal is there;
// one text for each leftover that would not go. The journal goes.
// REQUIRES: the record files are open and the writers' lock is held.
std::vector<std::string> finish_interrupted_toss(bbslists::Session& s);

}  // namespace fileecho
