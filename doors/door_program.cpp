#include "doors/door_program.h"

#include <cctype>

#include "database/startup.h"
#include "doors/door_menus.h"
#include "platform/console/console.h"
#include "platform/fs/fs_ops.h"

namespace doors {

namespace db = database;

namespace {

struct CommandLine {
  bool mono = false;
  char kind = 0;  // SRCHKIND, upper case; 0 when there is none
  std::vector<std::string> area_keys;
};

CommandLine read_command_line(const std::vector<std::string>& args) {
  CommandLine c;
  std::size_t at = 0;
  if (args[0] == "m" || args[0] == "M") {
    c.mono = true;
    at = 1;
  }
  if (at < args.size()) {
    if (!args[at].empty()) c.kind = static_cast<char>(std::toupper(static_cast<unsigned char>(args[at][0])));
    for (std::size_t i = at + 1; i < args.size(); ++i) c.area_keys.push_back(args[i].substr(0, 2));
  }
  return c;
}

void read_drop_files(Door& door, DropFile drop, bool mono) {
  platform::Result<std::string> cwd = platform::fs::current_dir();
  door.set_sysdir(cwd.ok() ? cwd.value() : std::string("."));
  if (drop == DropFile::dorinfo) {
    door.READDORINFO();
    if (mono) door.v.BBSGRAPHICS = false;
    door.OPENPORT(door.v.BBS == BbsKind::NONE ? 0 : door.v.THEPORT);
    return;
  }
  door.READBBSCONFIG();
  if (mono) door.v.BBSGRAPHICS = false;
  if (door.v.BBS == BbsKind::NONE) {
    door.OPENPORT(0);
    return;
  }
  door.READEXITINFO();
  door.OPENPORT(door.v.LOCAL ? 0 : door.v.THEPORT);
}

}  // namespace

int run_door(DropFile drop, const std::vector<std::string>& args, DoorPlatform p) {
  Door door(p.clock, p.screen, p.opener);
  door.DOORINIT();
  if (args.empty()) {
    platform::console::write_line("");
    platform::console::write_line("");
    platform::console::write_line("Parameters Required see Docs");
    return 0;
  }
  const CommandLine cmd = read_command_line(args);
  db::ProgramState state;
  db::StartUp how;
  how.read_only = true;
  for (const std::string& key : cmd.area_keys) state.areas.select(key);
  if (!db::start_console_program(how, state)) return 0;
  read_drop_files(door, drop, cmd.mono);
  // Run locally by a board with no console (a telnet node, a scheduled
  // run), the door has nobody to serve: a caller waiting on the line would
  // get minutes of silence.
  if (door.v.LOCAL && !p.screen.has_keyboard() && !platform::console::input_is_terminal()) {
    platform::console::write_error_line("no caller line and no local console");
    db::end_console_program(how, state);
    return 0;
  }
  db::LOADDIRLIST(state.areas, state.db.areas, state.program_dir, db::AreaLoad::doors(door.v.USERLEVEL));
  door.SHOWSTATUS();
  DoorSearchOutput out(door);
  Searches searches(out, state.db, state.areas, state.program_dir);
  if (cmd.kind == 'N') {
    NEWFILESMENU(door, searches,
                 drop == DropFile::dorinfo ? NewFilesMenu::without_last_call : NewFilesMenu::with_last_call);
  } else if (cmd.kind == 'S') {
    SEARCHMENU(door, searches);
  }
  door.CLOSEPORT();
  db::end_console_program(how, state);
  return 0;
}

}  // namespace doors
