#pragma once
// The operations the selectors' file commands end in (move, rename, kill,
// backup and the rest), behind one interface. A selector enables only the
// commands whose operation the manager has: a command without one stays
// greyed.

#include <string_view>

#include "manager/commands.h"
#include "manager/file_picks.h"
#include "manager/list_mode.h"
#include "manager/manager_state.h"

namespace manager {

class ManagerServices;

// One file command, after the selector's own steps (its questions and the
// area picker of the move and reference commands).
struct FileCommand {
  Command command;
  ListMode mode;          // the selector's list
  FilePicks& list;        // the list the selector shows
  const AreaEntry* picked = nullptr;  // the area chosen for 211, 223, 224
};

// What an operation answers: whether it reports success. What it changed
// is shown by the next redraw, which draws every window from its state.
struct OperationAnswer {
  bool done = false;
};

class FileOperations {
 public:
  virtual ~FileOperations() = default;
  // The file commands whose operation is built.
  virtual CommandSet available() const = 0;
  // Runs the operation on the current file.
  virtual OperationAnswer run(ManagerServices& app, const FileCommand& c) = 0;
};

}  // namespace manager
