#pragma once
// A refused TIC put aside, so that no later run tries it again until the
// sysop says so: renamed in its place to NAME.BAD (malformed), NAME.SEC
// (link, password or echo not allowed) or NAME.NTU (not to us); with a bad
// directory configured, moved there under that name, its file with it
// (when the TIC names one that is there). A name already taken where it
// would go leaves the TIC as it is, and says so.

#include <string>
#include <vector>

#include "fileecho/tic_rules.h"

namespace fileecho {

// The extension a refusal gives: "BAD", "SEC" or "NTU".
std::string refusal_extension(Refusal r);

// `tic` and `file` are host paths (`file` empty when there is none to
// move); `bad_dir` a host directory, empty for a rename in place. False,
// with `error_text`, when the TIC could not be put aside; true with
// `error_text` when its file would not go with it.
bool refuse_tic(const std::string& tic, const std::string& file, Refusal r, const std::string& bad_dir,
                std::string& error_text);

// Every NAME.BAD, NAME.SEC and NAME.NTU of the directory renamed back to
// NAME.TIC (a name taken passed over), for a run that tries them again.
// Returns how many.
int restore_refused(const std::string& dir);

}  // namespace fileecho
