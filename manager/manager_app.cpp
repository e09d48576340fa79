/*
 * Turns menu commands into work on the file database and owns its open, sync and close cycle.
 * `start` tries to open the database. Later commands reach `handle_event`, which passes what the
 * base class leaves to `dispatch`, and from there to a list job, an import, a dialog or a window.
 * Long jobs follow one pattern: raise the working notice, run list code through a session, sync
 * `commit_`, lower the notice, then report. The database state lives in `state_`, and its
 * `database_open` flag decides whether closing, reopening and importing do anything.
 */
#include "manager/manager_app.h"

#include "bbslists/area_lists.h"
#include "bbslists/import_files_bbs.h"
#include "bbslists/new_uploads.h"
#include "bbslists/summary_lists.h"
#include "bbslists/upload_list.h"
#include "database/config_file.h"
#include "database/db_files.h"
#include "database/program_dir.h"
#include "database/record_io.h"
#include "database/utilpak.h"
#include "database/work_mark.h"
#include "manager/area_config_dialog.h"
#include "manager/backup_ops.h"
#include "manager/area_file_selector.h"
#include "manager/area_picker.h"
#include "manager/backup_disk_viewer.h"
#include "manager/file_operations.h"
#include "manager/file_search_dialog.h"
#include "manager/job_summary.h"
#include "manager/not_backed_selector.h"
#include "manager/upload_selector.h"
#include "manager/commands.h"
#include "manager/config_dialogs.h"
#include "manager/manager_lists.h"
#include "manager/menus.h"
#include "manager/restore_file.h"
#include "platform/console/console.h"
#include "platform/fs/fs_ops.h"
#include "platform/shell/shell.h"
#include "platform/ui/message_box.h"
#include "platform/ui/static_text.h"
#include "storage/data_file.h"

namespace manager {
namespace {

namespace ui = platform::ui;
using ui::MessageKind;
using ui::Rect;

constexpr std::string_view kTransferGuard =
    "Don`t use this function while File Transfers are in process, Do you want to CONTINUE ??";
constexpr std::string_view kImportAllQuestion =
    "This function Imports the Files.BBS files into the DataBase normally only used in initial setup, CONTINUE ??";
constexpr std::string_view kImportOneQuestion =
    "This function Imports One Files.BBS file into the DataBase , CONTINUE ??";
constexpr std::string_view kNotConfigured = " Config System and Upload Directories First";

std::string shell_failure(platform::shell::ShellStart r) {
  using platform::shell::ShellStart;
  // `RUNSHELL` handles `ran` and `no_process` before it comes here, so the default text covers
  // whatever other start failures remain.
  switch (r) {
    case ShellStart::file_not_found: return "File not Found error";
    case ShellStart::path_not_found: return "Path not Found error";
    case ShellStart::not_enough_memory: return "Not enough Memory error";
    default: return "Inadquate Storage Space or a Disk or EMS error";
  }
}

}  // namespace

std::vector<std::string> shell_environment(std::vector<std::string> env, std::string_view banner) {
  for (std::string& s : env) {
    // `rfind` with position 0 tests only the start of the string. "PROMPT=$P$G" becomes "PROMPT=",
    // the banner and " $_ $G", while "MYPROMPT=x" is left alone.
    if (s.rfind("PROMPT=", 0) == 0) s = "PROMPT=" + std::string(banner) + " $_ $G";
  }
  return env;
}

// `state` and `clock` are held by reference and must outlive the application. No database file is
// opened here; that waits for `start`.
TManagerApp::TManagerApp(platform::term::Screen& screen, ManagerState& state, platform::Clock& clock)
    : Application(screen), state_(state), clock_(clock), commit_(clock) {
  set_menu_bar(manager_menus());
  set_status_line(manager_status_items());
}

// The desktop does not own the notice, so it has to be taken off before `working_` is destroyed
// with the other members, which happens ahead of the base class.
TManagerApp::~TManagerApp() { HIDEWORKING(); }

void TManagerApp::start() {
  // Both command sets go off first. The database commands come back below only if `OPENDATABASE`
  // succeeded; otherwise they wait for the directories dialog.
  disable_commands(file_commands());
  disable_commands(database_commands());
  state_.backup_disk_number = "00-00000";
  state_.highest_level = "50";
  OPENDATABASE();
  if (state_.database_open) enable_commands(database_commands());
}

// The order matters: pending commits are synced while the files are open, and the mark is cleared
// last. A stop before that point leaves the mark, so the next opening runs the repair. A second
// call returns at once.
void TManagerApp::shut_down() {
  if (!state_.database_open) return;
  commit_.sync_all();
  state_.db.close();
  state_.database_open = false;
  database::clear_work_mark(state_.program_dir);
}

void TManagerApp::begin_database_work() {
  // The mark must be tested before it is set at the end, or this run's own mark would look like an
  // unclean stop. The record files are already open, because the repair works through `state_.db`.
  if (database::work_mark_present(state_.program_dir)) {
    SHOWWORKING();
    database::repair_unclean_stop(state_.program_dir, state_.db, database::Progress::quiet);
    HIDEWORKING();
  }
  // These steps run whether or not a mark was found. A problem is shown to the sysop but does not
  // stop the opening.
  for (const std::string& problem : database::finish_interrupted_operations(state_.program_dir, state_.db)) {
    error(problem);
  }
  std::string problem;
  if (!finish_interrupted_restore(state_.program_dir, state_.db.files, problem)) error(problem);
  remove_backup_leftovers(state_.program_dir);
  database::set_work_mark(state_.program_dir, "KAVO");
}

// Every session is built with the same `commit_`, which is why the jobs can call
// `commit_.sync_all()` once their list code is done.
bbslists::Session TManagerApp::session() {
  bbslists::Session s{state_.program_dir, state_.config, state_.db, state_.areas, commit_};
  s.caller = bbslists::Caller::manager;
  return s;
}

void TManagerApp::error(std::string_view text) { ui::message_box(*this, text, MessageKind::error, ui::kOkButton); }

void TManagerApp::inform(std::string_view text) {
  ui::message_box(*this, text, MessageKind::information, ui::kOkButton);
}

bool TManagerApp::ask_warning(std::string_view question) {
  // Only Yes gives true; any other command that ends the box counts as a refusal.
  return ui::message_box(*this, question, MessageKind::warning, ui::kYesButton | ui::kNoButton) == ui::commands::kYes;
}

bool TManagerApp::ask_information(std::string_view question) {
  return ui::message_box(*this, question, MessageKind::information, ui::kYesButton | ui::kNoButton) ==
         ui::commands::kYes;
}

void TManagerApp::flush_record_files() {
  storage::FLUSHFILE(state_.db.files);
  storage::FLUSHFILE(state_.db.descs);
}

CommandSet TManagerApp::available_file_commands() const {
  return operations_ != nullptr ? operations_->available() : CommandSet{};
}

void TManagerApp::browsing_window_opened() {
  disable_commands(application_commands());
  disable_commands(locator_commands());
}

void TManagerApp::browsing_window_closed() {
  enable_commands(application_commands());
  enable_commands(locator_commands());
}

void TManagerApp::redraw_desktop() { show(); }

void TManagerApp::open_window(std::unique_ptr<ui::Window> w) { desktop().insert(std::move(w)); }

void TManagerApp::open_upload_selector() {
  if (state_.uploads.entries.empty()) {
    inform("Upload Directory is Empty");
    return;
  }
  open_window(std::make_unique<TUploadSelector>(*this));
}

void TManagerApp::open_download_selector() {
  if (state_.download_areas.entries.empty()) {
    error(" First Assign Areas in Configuration");
    return;
  }
  open_window(std::make_unique<TAreaFileSelector>(*this));
}

void TManagerApp::open_not_backed_selector() {
  SHOWWORKING();
  // The result goes into the shared `state_.files`, replacing what that list is used for until
  // now. The notice comes down before any box or window opens.
  LOADNOTBACKED(state_, state_.files);
  HIDEWORKING();
  if (state_.files.entries.empty()) {
    error("There are no files in Not Backed Condition");
    return;
  }
  open_window(std::make_unique<TNotBackedSelector>(*this));
}

bool TManagerApp::confirm(std::string_view question) {
  return ui::message_box(*this, question, MessageKind::confirmation, ui::kYesButton | ui::kNoButton) ==
         ui::commands::kYes;
}

bool TManagerApp::CHECKDIR(std::string_view path) {
  if (platform::fs::directory_readable(path)) return true;
  error("Directory " + std::string(path) + " not found");
  return false;
}

// May be called repeatedly, as `SAVECONFIG` does after each configuration change. An open database
// is kept and only the lists are loaded again. Each early return leaves `database_open` and the
// lists as they were, so a bad directory entered later does not close a database already open.
void TManagerApp::OPENDATABASE() {
  const database::ADIRREC& d = state_.config.DIRREC;
  if (d.UPLOADDIR.empty() || !CHECKDIR(d.UPLOADDIR)) return;
  // Its files would be taken for uploads: refused like a missing directory,
  // until the sysop names another.
  if (database::is_program_dir(state_.program_dir, d.UPLOADDIR)) {
    error(std::string(database::kUploadDirIsProgramDir));
    return;
  }
  if (d.BBSDIR.empty() || !CHECKDIR(d.BBSDIR)) return;
  // Recovery and the work mark belong to the first opening only. `begin_database_work` needs the
  // files open, so it comes last.
  if (!state_.database_open) {
    state_.db.open_required(state_.program_dir);
    state_.database_open = true;
    begin_database_work();
  }
  LOADAREALISTS(state_);
  // Without a Files.BBS in the upload directory the upload list in `state_` is not touched.
  if (database::FEXISTS(d.UPLOADDIR + "\\Files.BBS")) {
    bbslists::Session s = session();
    bbslists::LOADUPLOADLIST(s, state_.uploads);
    state_.uploads.reloaded();
  }
}

void TManagerApp::SAVECONFIG() {
  // The configuration is written before the directories are checked, so it is kept even when
  // `OPENDATABASE` then refuses one of them.
  database::replace_config(state_.program_dir, state_.config);
  OPENDATABASE();
}

// Commits are synced before the close. `database_open` and the work mark stay set throughout, so
// this does not run the recovery steps again.
void TManagerApp::REOPENDATAFILES() {
  if (!state_.database_open) return;
  commit_.sync_all();
  state_.db.close();
  state_.db.open_required(state_.program_dir);
}

void TManagerApp::SHOWWORKING() {
  // Calls are not counted: a second one changes nothing, and a single `HIDEWORKING` removes the
  // notice.
  if (working_) return;
  working_ = std::make_unique<ui::Dialog>(Rect(30, 10, 49, 15), "");
  working_->flags.close = false;
  working_->insert(std::make_unique<ui::StaticText>(Rect(2, 2, 17, 3), "*** WORKING ***"));
  auto line = std::make_unique<ui::StaticText>(Rect(1, 3, 18, 4), "");
  // The plain pointer is taken before the move, since the dialog owns the text from the next line
  // on. It is valid only while `working_` exists.
  working_line_ = line.get();
  working_->insert(std::move(line));
  desktop().insert_unowned(*working_);
  working_->draw_view();
}

void TManagerApp::HIDEWORKING() {
  if (!working_) return;
  // Removed from the desktop first, then destroyed, so the desktop is not left with a pointer to a
  // dead dialog.
  desktop().remove(*working_);
  working_line_ = nullptr;
  working_.reset();
}

void TManagerApp::show_working_progress(std::string_view text) {
  // Progress told while no notice is up is dropped, so a job can report without knowing whether
  // one shows.
  if (!working_) return;
  working_line_->text = "\x03" + std::string(text);
  working_->draw_view();
}

WorkingProgress TManagerApp::working_progress() {
  // The callback captures `this`, so the returned object must not outlive the application.
  return WorkingProgress(clock_, [this](std::string_view text) { show_working_progress(text); });
}

bbslists::Session TManagerApp::session_told(WorkingProgress& told) {
  bbslists::Session s = session();
  // The session keeps the address of `told`. Callers declare `told` before the session, so it is
  // destroyed after it.
  s.progress = &told;
  return s;
}

// True means that the interpreter ran, not that the command succeeded; for that the caller looks
// at `last_exit_status`. The screen is suspended around the run and resumed before any error box
// is drawn.
bool TManagerApp::RUNSHELL(char mode, std::string_view tail, const std::string& working_dir) {
  std::vector<std::string> env = platform::shell::current_environment();
  if (mode == 'P') env = shell_environment(std::move(env), kShellBanner);
  suspend();
  // Linux shells do not read PROMPT: the banner says it instead.
  if (mode == 'P') platform::console::write_line(kShellBanner);
  platform::shell::ShellPlace place{working_dir, "", ""};
  if (!child_output_.empty()) place = {working_dir, "/dev/null", child_output_};
  const platform::shell::ShellRun run = platform::shell::run_interpreter(tail, env, place);
  resume();
  // Stored before the start result is examined, so a failed start also replaces the status of the
  // previous run.
  last_exit_status_ = run.exit_status;
  const platform::shell::ShellStart r = run.start;
  if (r == platform::shell::ShellStart::ran) return true;
  error(r == platform::shell::ShellStart::no_process ? std::string("Shell Swap Failure")
                                                      : "Shell Swap Failed due to " + shell_failure(r));
  return false;
}

bool TManagerApp::transfer_guard() { return confirm(kTransferGuard); }

bool TManagerApp::database_ready() {
  if (state_.database_open) return true;
  error(kNotConfigured);
  return false;
}

void TManagerApp::load_new_uploads() {
  WorkingProgress told = working_progress();
  bbslists::Session s = session_told(told);
  // The notes are kept until the upload list has been reloaded, so the sysop reads them with the
  // list already current.
  const std::vector<std::string> notes = bbslists::LOADNEWUPLOADS(s);
  bbslists::READXFERUP(s, bbslists::XferUpDisposal::recreate_empty);
  bbslists::LOADUPLOADLIST(s, state_.uploads);
  state_.uploads.reloaded();
  // Lets the upload Files.BBS update skip this load when it has been done before.
  state_.uploads_loaded = true;
  for (const std::string& note : notes) inform(note);
}

void TManagerApp::about() {
  const std::string text = "\x03KAVO Ver 4.1\n\x03" "BBS File Database Manager\n\x03" +
                           database::shown_program_dir(state_.program_dir);
  ui::message_box(*this, text, MessageKind::information, ui::kOkButton);
}

void TManagerApp::write_lists(ui::Command c) {
  if (c != cm::kDownloadFilesBbsUpdate && !CHECKDIR(database::db_path(state_.program_dir, kListsDir))) return;
  // Asked before the notice and before `JobSummary` starts its clock, so the time reported leaves
  // out the sysop's thinking. Declining writes nothing.
  if (c == cm::kWriteAllFiles && !highest_level_prompt(*this, state_.highest_level)) return;
  SHOWWORKING();
  const JobSummary job(clock_, state_.db.files);
  WorkingProgress told = working_progress();
  bbslists::Session s = session_told(told);
  switch (c) {
    case cm::kReferenceAreaLists: bbslists::WRITEREFLISTS(s); break;
    case cm::kWriteAllFiles: bbslists::WRITEALLFILES(s, state_.highest_level); break;
    case cm::kBackupDiskFileList: bbslists::WRITEBACKUPLIST(s); break;
    case cm::kDownloadFilesBbsUpdate: bbslists::write_download_lists(s); break;
    default: break;
  }
  commit_.sync_all();
  // The cursor is reset with the present number of areas: 12 download areas give `reset(12)`.
  state_.download_areas.cursor.reset(static_cast<std::int32_t>(state_.download_areas.entries.size()));
  HIDEWORKING();
  inform(job.written(c == cm::kDownloadFilesBbsUpdate ? "Files.BBS lists" : "Lists"));
}

void TManagerApp::import_all() {
  if (!database_ready() || !confirm(kImportAllQuestion)) return;
  SHOWWORKING();
  const JobSummary job(clock_, state_.db.files);
  WorkingProgress told = working_progress();
  bbslists::Session s = session_told(told);
  bbslists::IMPORTFILESBBS(s, "*");
  commit_.sync_all();
  HIDEWORKING();
  // The summary is built before the files are reopened, because `JobSummary` needs them open for
  // the whole job. The area count is that of all download areas in the list.
  inform(job.imported(static_cast<int>(state_.download_areas.entries.size())));
  REOPENDATAFILES();
}

void TManagerApp::import_one() {
  if (!database_ready() || !confirm(kImportOneQuestion)) return;
  TAreaPicker picker(state_, AreaPick::import);
  // With no area chosen nothing is imported, yet the record files are still reopened below.
  if (const std::optional<AreaEntry> chosen = picker.pick(*this)) {
    SHOWWORKING();
    const JobSummary job(clock_, state_.db.files);
    database::AREADATATYPE area;
    // The picker's entry carries a record number, so the full area record is read here and handed
    // to the import along with its key.
    database::get_record(state_.db.areas, chosen->record, area);
    WorkingProgress told = working_progress();
    bbslists::Session s = session_told(told);
    bbslists::IMPORTFILESBBS(s, area.AREAKEY, &area);
    commit_.sync_all();
    HIDEWORKING();
    inform(job.imported(1));
  }
  REOPENDATAFILES();
}

// True means that the command was recognised, even when the sysop answered No or the work failed;
// `handle_event` then clears the event.
bool TManagerApp::dispatch(ui::Command c) {
  switch (c) {
    case cm::kReferenceAreaLists:
    case cm::kWriteAllFiles:
    case cm::kBackupDiskFileList:
    case cm::kDownloadFilesBbsUpdate:
      write_lists(c);
      return true;
    case cm::kBackupDrive:
      backup_drive_dialog(*this, state_.config);
      state_.backup_root = normalise_backup_drive(state_.config);
      SAVECONFIG();
      return true;
    case cm::kAbout: about(); return true;
    case cm::kLoadNewUploads:
      if (!transfer_guard()) return true;
      SHOWWORKING();
      {
        // Created after the guard question and read after the load, so it measures only the load
        // and the display of its notes.
        const JobSummary job(clock_, state_.db.files);
        load_new_uploads();
        HIDEWORKING();
        inform(job.loaded());
      }
      open_upload_selector();
      return true;
    case cm::kUploadFileList: open_upload_selector(); return true;
    case cm::kDownloadFileLists: open_download_selector(); return true;
    case cm::kNotBackedList: open_not_backed_selector(); return true;
    case cm::kBackupDiskContents: show_backup_disk_contents(*this); return true;
    case cm::kFileAreas: configure_areas(*this); return true;
    case cm::kFilenameSearch: open_locator(*this, 'F'); return true;
    case cm::kKeywordSearch: open_locator(*this, 'K'); return true;
    case cm::kDirectories:
      directories_dialog(*this, state_.config);
      // Normalised before `SAVECONFIG`, so that the saved file and the directory checks both see
      // the corrected form.
      normalise_directories(state_.config);
      SAVECONFIG();
      // This may be the first successful opening of the run, when `start` found no usable
      // directories and left these commands off.
      if (state_.database_open) enable_commands(database_commands());
      return true;
    case cm::kCompressionMethods:
      compression_dialog(*this, state_.config);
      normalise_compression(state_.config);
      SAVECONFIG();
      return true;
    case cm::kOtherExternals:
      externals_dialog(*this, state_.config);
      SAVECONFIG();
      return true;
    case cm::kDropToDos: RUNSHELL('P', ""); return true;
    case cm::kImportAllFilesBbs: import_all(); return true;
    case cm::kImportOneFilesBbs: import_one(); return true;
    case cm::kUploadFilesBbsUpdate: {
      if (!transfer_guard()) return true;
      // The list is written from loaded uploads, so the load is done first unless an earlier
      // command has already done it.
      if (!state_.uploads_loaded) load_new_uploads();
      SHOWWORKING();
      bbslists::Session s = session();
      bbslists::WRITEFILESBBS(s, bbslists::ListKind::uploads);
      commit_.sync_all();
      HIDEWORKING();
      return true;
    }
    default: return false;
  }
}

void TManagerApp::handle_event(Event& e) {
  Application::handle_event(e);
  // The base class goes first and may change the event, so its kind is tested only afterwards.
  // Unknown commands stay uncleared.
  if (e.what == ui::What::command && dispatch(e.command)) e.clear();
}

}  // namespace manager
