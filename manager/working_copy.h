#pragma once
// The working copy: the current file's contents unpacked (or copied) into
// the program directory's "temp" directory for the virus checker, the
// directory manager and a conversion. Archivers run there through the
// command interpreter, with every path in their command lines quoted.

#include <string>

#include "database/config.h"

namespace manager {

class ManagerServices;

// The temporary directory's path text: program directory + "\temp".
std::string temp_dir_text(const std::string& program_dir);

// The first configured row whose extension is `extension` (".ZIP"); -1 when
// none. A blank row names no method.
int compression_row(const database::QCONFIG& cfg, const std::string& extension);

// True when the current file's extension is ".EXE" or a configured one, or
// the sysop goes on without one.
bool CHECKEXTENSION(ManagerServices& app);

// Mode 'M' unpacks with EXTRACTCMD and reuses a working copy of the same
// file; mode 'A' unpacks with EXTRA, always afresh. True when the temporary
// directory holds the current file's contents.
bool MAKEWORKINGCOPY(ManagerServices& app, char mode);

// The virus checker and the directory manager, as asked, in the temporary
// directory; a checker's non-zero status is shown.
void run_checkers(ManagerServices& app, bool checker, bool lister);

}  // namespace manager
