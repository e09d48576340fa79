#pragma once
// One small member of an archive read in memory (a FILE_ID.DIZ), never
// unpacked to disk and never run. The archive comes from a caller, so what
// reading it may cost is bounded whatever it holds:
//
//   - the member itself: one over `ReadBounds::member` is refused unread
//     when its header says so, and cut off when it does not;
//   - the bytes unpacked to reach it (`walked`): every byte a decompressor
//     produces on the way counts, the member's own included;
//   - wall time (`time_ms`), looked at while the archive's bytes are read
//     and unpacked;
//   - memory (`memory`): held by MemberQueue (member_queue.h), which does
//     the reading in a child process whose resident memory is watched and
//     whose address space is bounded; a reader that must hold a whole table
//     (a 7z header listing millions of files) gets no more.
// Past `walked`, `time_ms` or `memory` the archive counts as damaged, with
// the bound it passed named.
//
// Only the formats a board's archives use are read: zip, lha/lzh, 7z, rar
// (4 and 5), cab and tar, the last also compressed with gzip, bzip2, xz or
// lzma, and only with a decompressor built into the library: a compression
// libarchive would hand to an outside program (lzop, lz4, zstd, compress,
// and any of the four where the library lacks it) is not enabled, so such a
// file is no archive here and nothing is run. ARJ, which libarchive does not
// read, goes through `arj v` and `arj p` run by argument vector within the
// same time; an `arj p` that fails (a member whose CRC does not match) gives
// a damaged archive, never the garbled text it printed.
//
// Only a member at the top level counts.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::archive {

enum class Found {
  member,     // `bytes` holds it
  none,       // the archive holds none of the names at its top level
  too_large,  // one does, over the bound
  damaged,    // the archive could not be read (or is no archive): see Damage
};

enum class Damage {
  none,        // not damaged
  unreadable,  // no archive of a format read here, or one its reader refused
  walked,      // more than ReadBounds::walked bytes unpacked
  time,        // longer than ReadBounds::time_ms
  memory,      // more memory than ReadBounds::memory, or a reader that ended
               // without an answer (as one past its address space may)
  not_read,    // no process could be made to read it: it was not looked at
};

struct ReadBounds {
  std::size_t member = 64 * 1024;
  std::uint64_t walked = 32ull << 20;
  int time_ms = 2000;
  std::size_t memory = 64u << 20;
};

struct MemberText {
  Found found = Found::none;
  std::string bytes;
  std::string name;  // as the archive spells it
  Damage damage = Damage::none;
};

// The bound passed, for a console line: "over 32 MB unpacked", "over 2 s",
// "over 64 MB of memory"; "damaged" for an archive that could not be read,
// "not read" for one nobody could read.
std::string damage_text(Damage d, const ReadBounds& bounds);

// The first of `names` (compared without regard to case; the earlier name
// wins where the archive holds two) at the top level of the archive at the
// host path, read in this process: every bound but `memory` holds.
MemberText read_top_level_member(const std::string& host_path, const std::vector<std::string>& names,
                                 const ReadBounds& bounds);

}  // namespace platform::archive
