/*
 * Fills the temporary directory with the current file's contents, by a configured unpacking
 * command, by 7-Zip for an .EXE or by a plain copy, and runs the configured checker and lister
 * there. The directory is emptied and made again before each filling. The manager state records
 * the path and identity of the file last unpacked or copied, which lets mode 'M' skip the work.
 * run_checkers fills nothing itself, so MAKEWORKINGCOPY has to succeed first.
 */
#include "manager/working_copy.h"

#include <cstdlib>

#include "bbslists/file_copy.h"
#include "database/db_files.h"
#include "database/utilpak.h"
#include "manager/manager_services.h"
#include "platform/console/console.h"
#include "platform/fs/path.h"
#include "platform/fs/run_time_error.h"
#include "platform/fs/tree.h"
#include "platform/shell/quote.h"

namespace manager {

namespace fs = platform::fs;

namespace {

// Cuts at the first dot and keeps it: "A.TAR.GZ" gives ".TAR.GZ", and a name without a dot gives
// an empty text.
std::string extension_of(const std::string& name) {
  const std::size_t dot = name.find('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

// The command's tail with the current path quoted as one shell word.
std::string tail_for(const std::string& command, const std::string& path) {
  // The command goes in unquoted so that its switches stay separate words.
  return "/c " + command + " " + platform::shell::quote_path(path);
}

}  // namespace

std::string temp_dir_text(const std::string& program_dir) { return database::db_path(program_dir, "temp"); }

int compression_row(const database::QCONFIG& cfg, const std::string& extension) {
  for (int i = 0; i < database::QCONFIG::kCompressRows; ++i) {
    const std::string ext = database::TRIMR(cfg.COMPRESS[static_cast<std::size_t>(i)].EXTENSION);
    // The configured text has no dot, so one is put before it. Without the test for empty, a blank
    // row would become "." and match a name that ends in a dot.
    if (!ext.empty() && "." + ext == extension) return i;
  }
  return -1;
}

bool CHECKEXTENSION(ManagerServices& app) {
  const std::string ext = extension_of(database::TRIMR(app.state().current.file.FILENAM));
  // .EXE passes without a configured row because MAKEWORKINGCOPY has its own offer for it.
  if (ext == ".EXE" || compression_row(app.state().config, ext) >= 0) return true;
  return app.confirm("Input File Extension not in Config, Continue ??");
}

namespace {

// Empties the temporary directory by removing and making it again; false
// (with its message shown) when that could not be done.
bool fresh_temp_dir(ManagerServices& app, std::string& host_dir) {
  ManagerState& state = app.state();
  const std::string text = temp_dir_text(state.program_dir);
  // Only a real directory of the user's own is ever emptied: a link would
  // take the clean-up elsewhere.
  const platform::Result<std::string> dir = fs::own_real_directory(text);
  if (!dir.ok()) return false;
  host_dir = dir.value();
  // Forgotten before the removal starts, since even a partial one spoils the contents that mode
  // 'M' would reuse.
  state.working_copy.clear();
  std::string failed;
  // A failed removal ends the program with status 1. Any other incomplete outcome returns false
  // with host_dir emptied, so the caller is left no path to work in.
  switch (fs::remove_tree(host_dir, [&] { return app.key_waiting(); }, failed)) {
    case fs::TreeRemoval::removed: break;
    case fs::TreeRemoval::failed:
      app.suspend();
      platform::console::write_line("Fatal Error deleting Subdirectory " + failed + ". aborting.");
      std::exit(1);
    default:
      app.error("Temp Dir not cleared, Process Halted");
      host_dir.clear();
      return false;
  }
  const platform::Status made = fs::make_private_dir(text);
  if (!made.ok()) platform::run_time_error("make directory", text, made);
  return true;
}

}  // namespace

bool MAKEWORKINGCOPY(ManagerServices& app, char mode) {
  ManagerState& state = app.state();
  const CurrentFile& current = state.current;
  if (current.file.ONLINE != 'Y') {
    app.error("File is not on line");
    return false;
  }
  // Taken before the unpacking: if the file changes meanwhile, the record keeps the earlier
  // identity and a later 'M' call can see the difference.
  const fs::FileIdentity identity = fs::file_identity(current.path);
  if (mode == 'M' && state.working_copy.path == current.path && state.working_copy.identity == identity) return true;
  const std::string name = database::TRIMR(current.file.FILENAM);
  const std::string ext = extension_of(name);
  std::string temp;
  bool ran = false;
  // When this test fails, temp stays empty and ran stays false, so control falls through to the
  // copy branch, whose test of temp reports the failure.
  if (fs::own_real_directory(temp_dir_text(state.program_dir)).ok()) {
    if (!fresh_temp_dir(app, temp)) return false;
    const int row = compression_row(state.config, ext);
    if (row >= 0) {
      const database::COMPRESSREC& r = state.config.COMPRESS[static_cast<std::size_t>(row)];
      if (!app.RUNSHELL('N', tail_for(mode == 'M' ? r.EXTRACTCMD : r.EXTRA, current.path), temp)) return false;
      ran = true;
    } else if (ext == ".EXE" && app.confirm("File is .Exe, Attempt Extracion ??")) {
      // The caller's program is never run: 7-Zip reads the archive inside a
      // self-extractor without running it.
      if (!app.RUNSHELL('N', tail_for("7z x -y", current.path), temp)) return false;
      ran = true;
    }
  }
  if (ran) {
    // Links, devices and fifos an archive made are removed before anything
    // runs there: a packer following a link would take outside files along.
    fs::remove_special_entries(temp);
    // A zero exit status is not enough, as the directory must also hold something. Special entries
    // are gone by now, so an archive of nothing but links counts as a failure.
    if (app.last_exit_status() != 0 || !fs::has_entries(temp)) {
      app.error("Error file didn`t uncompress ");
      return false;
    }
  } else {
    // Reached for an extension with no row and for an .EXE the user declined to unpack:
    // "README.TXT" with no .TXT row is copied whole under its own name.
    const platform::Result<std::string> target = fs::join(temp_dir_text(state.program_dir), name);
    if (temp.empty() || !target.ok() ||
        !bbslists::copy_file(current.path, target.value(), bbslists::kManagerCopyBlock)) {
      app.error("Copy to Temp Dir Failed");
      return false;
    }
  }
  state.working_copy = {current.path, identity};
  return true;
}

// Does nothing, silently, when the temporary directory is not usable. A checker that RUNSHELL
// could not run stops the lister too, while one that ends with a non-zero status is reported and
// the lister still runs.
void run_checkers(ManagerServices& app, bool checker, bool lister) {
  ManagerState& state = app.state();
  const platform::Result<std::string> temp = fs::own_real_directory(temp_dir_text(state.program_dir));
  if (!temp.ok()) return;
  if (checker) {
    if (!app.RUNSHELL('N', "/c " + state.config.EXTREC.VIRUSCHKCMD, temp.value())) return;
    if (app.last_exit_status() != 0) {
      app.error("Virus Check ended with ERRORLEVEL " + std::to_string(app.last_exit_status()));
    }
  }
  if (lister) app.RUNSHELL('N', "/c " + state.config.EXTREC.LISTCMD, temp.value());
}

}  // namespace manager
