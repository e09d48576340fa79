#pragma once
// Download counting: XferDn.Dat (KAVOBAT -F) and the BBS's DnLoads.Log
// after the bookmark in LastDn.Log (-O). A count at 65535 stays there.
// Each run's counts are committed through the count journal, so that a run
// stopped on the way is either completed by the next start or not done.

#include "bbslists/session.h"
#include "database/count_journal.h"

namespace bbslists {

inline constexpr std::string_view kXferDnFile = database::kXferDnFile;
inline constexpr std::string_view kDownloadLogFile = "DnLoads.Log";
inline constexpr std::string_view kBookmarkFile = database::kBookmarkFile;

// Each line's file (first 80 characters, by base name, uploads first) gains
// one download; then XferDn.Dat is deleted. Neither happens without the
// other.
void READXFERDN(Session& s);

// Counts the DnLoads.Log lines after the bookmark into the first download
// area holding their base name ("Put <name> +1" for each) and keeps the
// last line as the new bookmark, counts and bookmark together. The bookmark is the whole last line
// counted: the log resumes after the first line equal to it; a bookmark of
// 15 characters or fewer, or one no whole line matches, is compared by the
// 15-character stamp. A bookmark found nowhere (a restarted log) or empty
// counts the whole log.
void COUNTDNLOADS(Session& s);

// The log line's path: column 17 up to the first " - " (empty without one).
std::string download_log_path(std::string_view line);

}  // namespace bbslists
