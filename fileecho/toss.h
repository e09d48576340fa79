#pragma once
// The toss of file echoes (KAVOBAT -T): every TIC of the inbound, in name
// order, whose file has arrived whole goes into the area that carries its
// echo, with the description the TIC gives; a TIC the rules refuse
// (tic_rules.h) is put aside (refuse_tic.h); one whose file has not come
// yet, or is shorter than its Size, stays for a later run. Per TIC:
//
//   - the file is opened never through a link, as a regular file, and its
//     size and CRC-32 checked against the TIC; a mismatch is refused;
//   - where the echo honours Replaces, the files of the area matching each
//     name or mask are killed as the manager's kill does (a file with a
//     backup copy is kept, and said);
//   - a file of the same name in the area with the same size and CRC is a
//     duplicate: its inbound file and TIC go and nothing changes; a file of
//     the same base name anywhere else on the board is refused ("exists");
//   - otherwise it is tossed under the toss journal (toss_journal.h), with
//     the inbound file's stamp, the uploader of the configuration, and a
//     line of the announcement (announcement.h).
// One console line says what became of each TIC; the run ends with the
// counts. The caller holds the writers' lock and the in-work mark.

#include <functional>
#include <string>

#include "bbslists/session.h"
#include "fileecho/tic_config.h"

namespace fileecho {

struct TossCounts {
  int tossed = 0;
  int duplicates = 0;
  int refused = 0;
  int waiting = 0;
};

enum class TossMode {
  new_tics,      // the TICs of the inbound
  retry_refused  // first every refused TIC (inbound and bad directory) made a TIC again
};

using Say = std::function<void(const std::string&)>;

TossCounts toss_file_echoes(bbslists::Session& s, const TicConfig& config, TossMode mode, const Say& say);

// "Tossed 3 files, 1 duplicate, 2 refused, 1 waiting".
std::string counts_line(const TossCounts& c);

}  // namespace fileecho
