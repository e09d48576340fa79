#pragma once
// A file put in place by way of a hidden copy, so that the target's name
// never shows a part of a file and never loses the file it had:
//
//   1. the copy is made under a hidden name in the target's directory (a
//      name starting with "." is seen by no directory search of the system
//      and by no BBS), after a check that the disk has room for it and
//      after whatever stood at that name (a link included) is unlinked;
//   2. committed: what was written is made current on disk;
//   3. compared: the copy has the size it must have;
//   4. renamed to the target's name; a file there already stays and the
//      placing fails, unless the caller asked for it to be replaced; the
//      target's directory is synced (durable_name);
//   5. on any failure of 1 to 4 the hidden copy goes, and the target is as
//      it was.
//
// A kill between two steps leaves the target as it was or complete, and at
// most the hidden copy beside it. The hidden name is made from the target
// alone (hidden_copy_path), so a caller whose journal names the target finds
// a leftover at its next start and removes it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/status.h"

namespace platform::fs {

enum class Placing {
  keep_existing,  // a file at the target's name stays; the placing fails
  replace,        // the old file goes in the same step (its spelling on disk is kept)
};

struct Placement {
  std::string hidden = {};            // host path of the hidden copy, in the target's directory
  std::string target = {};            // path text of the file put in place
  std::optional<std::uint64_t> size = {};  // the size the copy must have, when it is known
  std::uint64_t room = 0;             // free bytes the copy needs on the target's disk
  Placing placing = Placing::keep_existing;
  // After the rename, the directory is synced, so that the file keeps its
  // name through a power cut: a caller whose next step (a record that names
  // the file, a source removed) depends on it. A caller for whom the old
  // file or the new one is as good after a cut (a list) passes false.
  bool durable_name = true;
};

// The hidden copy of `target_host` for the operation `tag`: in the same
// directory, "." + "kavo-" + tag + "-" + the target's name
// (".kavo-move-GAME.ZIP").
std::string hidden_copy_path(std::string_view target_host, std::string_view tag);

// Makes the copy at the host path it is given (a new file there); false when
// it could not make it whole. It may leave a part of a file behind.
using MakeCopy = std::function<bool(const std::string& hidden)>;

// Steps 1 to 5. The status of the step that failed: a disk without the
// room is kDiskWriteError (ENOSPC), a copy that `make` could not make or of
// another size kDiskWriteError (EIO), a file at the target's name "access
// denied".
Status put_in_place(const Placement& p, const MakeCopy& make);

// Steps 2 and 3 (and 5) for a copy its caller made, when something must
// happen between the copy and the rename (a record written first).
Status commit_copy(const Placement& p);

// Step 4 (and 5) alone, the rename half: for a copy its maker wrote,
// closed and committed as it needed (a list written line by line).
Status rename_into_place(const Placement& p);

}  // namespace platform::fs
