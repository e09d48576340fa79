#include "doors/door_program.h"

#include <cctype>

#include "database/startup.h"
#include "database/utilpak.h"
#include "doors/door_fatal.h"
#include "doors/door_menus.h"
#include "platform/console/console.h"
#include "platform/fs/fs_ops.h"

namespace doors {

namespace db = database;

namespace {

struct CommandLine {
  bool utf8 = false;  // -UTF8: the BBS knows the caller's terminal shows UTF-8
  bool mono = false;
  char kind = 0;  // SRCHKIND, upper case; 0 when there is none
  std::vector<std::string> area_keys;
  std::string drop_file;  // a drop file named on the command line
  bool given = false;     // a parameter beside the options
};

// An area key is one or two characters; a parameter with a path's marks
// names the drop file instead (DORISRCH N /bbs/node1/door32.sys).
bool names_a_file(const std::string& arg) { return arg.find_first_of("/\\.") != std::string::npos; }

// The door's options, wherever the BBS's set-up puts them; what remains
// is the command line of old.
std::vector<std::string> without_options(const std::vector<std::string>& args, CommandLine& c) {
  std::vector<std::string> rest;
  for (const std::string& a : args) {
    if (db::UPCASECOPY(a) == "-UTF8") c.utf8 = true;
    else rest.push_back(a);
  }
  return rest;
}

CommandLine read_command_line(const std::vector<std::string>& all_args) {
  CommandLine c;
  const std::vector<std::string> args = without_options(all_args, c);
  c.given = !args.empty();
  if (!c.given) return c;
  std::size_t at = 0;
  if (args[0] == "m" || args[0] == "M") {
    c.mono = true;
    at = 1;
  }
  if (at < args.size()) {
    if (!args[at].empty()) c.kind = static_cast<char>(std::toupper(static_cast<unsigned char>(args[at][0])));
    for (std::size_t i = at + 1; i < args.size(); ++i) {
      if (names_a_file(args[i])) c.drop_file = args[i];
      else c.area_keys.push_back(args[i].substr(0, 2));
    }
  }
  return c;
}

std::string upper_base(const std::string& path) {
  return db::UPCASECOPY(path.substr(path.find_last_of("/\\") + 1));
}

// The plain drop file: the one named on the command line, else
// DORINFO1.DEF, DOOR32.SYS or DOOR.SYS in the BBS directory, in that order.
void read_plain_drop_file(Door& door, const std::string& named) {
  std::string path = named;
  if (path.empty()) {
    for (const char* name : {"DORINFO1.DEF", "DOOR32.SYS", "DOOR.SYS"}) {
      if (platform::fs::file_exists(door.v.SYSDIR + name)) {
        path = door.v.SYSDIR + name;
        break;
      }
    }
  }
  const std::string base = path.empty() ? std::string() : upper_base(path);
  if (base == "DOOR32.SYS") {
    door.READDOOR32(path);
  } else if (base == "DOOR.SYS") {
    door.READDOORSYS(path);
  } else {
    door.READDORINFO();
  }
}

// False when the door must end at once: the socket it was handed is gone.
bool read_drop_files(Door& door, DropFile drop, bool mono, const std::string& named) {
  platform::Result<std::string> cwd = platform::fs::current_dir();
  door.set_sysdir(cwd.ok() ? cwd.value() : std::string("."));
  if (drop == DropFile::dorinfo) {
    read_plain_drop_file(door, named);
    if (mono) door.v.BBSGRAPHICS = false;
    if (door.v.LINE == LineKind::telnet) {
      if (door.OPENTELNET()) return true;
      platform::console::write_error_line("socket " + std::to_string(door.v.SOCKET) +
                                          " named by the drop file is not open");
      return false;
    }
    door.OPENPORT(door.v.BBS == BbsKind::NONE ? 0 : door.v.THEPORT);
    return true;
  }
  door.READBBSCONFIG();
  if (mono) door.v.BBSGRAPHICS = false;
  if (door.v.BBS == BbsKind::NONE) {
    door.OPENPORT(0);
    return true;
  }
  door.READEXITINFO();
  door.OPENPORT(door.v.LOCAL ? 0 : door.v.THEPORT);
  return true;
}

int serve(Door& door, DropFile drop, const std::vector<std::string>& args) {
  door.DOORINIT();
  const CommandLine cmd = read_command_line(args);
  if (!cmd.given) {
    platform::console::write_line("");
    platform::console::write_line("");
    platform::console::write_line("Parameters Required see Docs");
    return 0;
  }
  db::ProgramState state;
  db::StartUp how;
  how.read_only = true;
  for (const std::string& key : cmd.area_keys) state.areas.select(key);
  if (!db::start_console_program(how, state)) return 0;
  if (!read_drop_files(door, drop, cmd.mono, cmd.drop_file)) {
    db::end_console_program(how, state);
    return 0;
  }
  // Run locally by a board with no console (a telnet node, a scheduled
  // run), the door has nobody to serve: a caller waiting on the line would
  // get minutes of silence.
  if (door.v.LOCAL && !door.screen().has_keyboard() && !platform::console::input_is_terminal()) {
    platform::console::write_error_line("no caller line and no local console");
    db::end_console_program(how, state);
    return 0;
  }
  door.choose_charset(cmd.utf8);
  DoorSearchOutput out(door);
  if (!load_areas(out, state.areas, state.db, state.program_dir, db::AreaLoad::doors(door.v.USERLEVEL))) {
    door.CLOSEPORT();
    db::end_console_program(how, state);
    return 0;
  }
  door.SHOWSTATUS();
  Searches searches(out, state.db, state.areas, state.program_dir);
  if (cmd.kind == 'N') {
    NEWFILESMENU(door, searches,
                 drop == DropFile::dorinfo && !door.v.LAST_CALL_KNOWN ? NewFilesMenu::without_last_call
                                                                      : NewFilesMenu::with_last_call);
  } else if (cmd.kind == 'S') {
    SEARCHMENU(door, searches);
  }
  door.CLOSEPORT();
  db::end_console_program(how, state);
  return 0;
}

}  // namespace

int run_door(DropFile drop, const std::vector<std::string>& args, DoorPlatform p) {
  Door door(p.clock, p.screen, p.opener);
  const FatalReportInDoor fatal_report(door);
  try {
    return serve(door, drop, args);
  } catch (const FatalReportMade&) {
    // Reported already: the door ends now, its line given back.
    door.CLOSEPORT();
    return kFatalExit;
  }
}

}  // namespace doors
