#pragma once
// RECOMPRESS and CONVERTFILE: the current archive packed anew in another
// configured format from its working copy. The original stays until its
// successor is known good: packed under a hidden name beside it, unpacked
// again into a scratch directory and compared with the working copy.

#include <string_view>

#include "manager/list_mode.h"

namespace manager {

class ManagerServices;

// The "Convert Compression" dialog, then the conversion.
void RECOMPRESS(ManagerServices& app, ListMode kind);
// True when the file was converted and the database follows it.
bool CONVERTFILE(ManagerServices& app, ListMode kind);

}  // namespace manager
