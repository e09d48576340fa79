/*
 * Runs a fixed series of checks on the board's setup and gathers the results as a list of
 * findings, then turns that list into printable lines and a verdict. One Checker does a single
 * pass: run() reads the configuration record, and the checks after it append to a shared list in
 * the order they run, so that order is the order of the report. A fault is recorded and the pass
 * goes on, except where a later check depends on what was found missing. The area check relies on
 * a flag that the database file check sets earlier. The free functions at the end work on the
 * finished list alone.
 */
#include "programs/operations/config_check.h"

#include <cstdint>
#include <optional>

#include "bbslists/download_count.h"
#include "bbslists/html_text.h"
#include "bbslists/list_paths.h"
#include "bbslists/new_uploads.h"
#include "database/area_table.h"
#include "database/bbs_config.h"
#include "database/config_file.h"
#include "database/db_files.h"
#include "database/journal_file.h"
#include "database/program_dir.h"
#include "database/record_files.h"
#include "database/record_io.h"
#include "platform/fs/dir_search.h"
#include "platform/fs/fs_ops.h"
#include "platform/fs/path.h"
#include "platform/fs/text_file.h"
#include "platform/sys/host_access.h"
#include "programs/operations/database_files.h"

namespace operations {
namespace {

namespace db = database;
namespace fs = platform::fs;

// The highest access level a board's callers can have.
constexpr std::int32_t kHighestLevel = 65535;

// The first word of a configured command line ("unzip -o" is "unzip").
std::string program_word(const std::string& command) {
  // Leading spaces are skipped, and a command of nothing but spaces gives "". For "  unzip -o",
  // start is 2, the next space is at 7, and the 5 characters between them are "unzip". Without a
  // second space the count is huge and substr stops at the end of the string.
  const std::size_t start = command.find_first_not_of(' ');
  if (start == std::string::npos) return "";
  return command.substr(start, command.find(' ', start) - start);
}

// Made for one run: run() moves the findings out, so a second call would not start from a clean
// state.
class Checker {
 public:
  // Keeps its own copy of the directory, so the caller's view need not outlive the constructor.
  explicit Checker(std::string_view program_dir) : dir_(program_dir) {}

  // The configuration is read first because the version, the upload and BBS directories and the
  // archiver commands all come from cfg_. database_files() must stay ahead of areas(), which reads
  // the have_areas_ it sets.
  std::vector<Finding> run() {
    db::read_config(db::db_path(dir_, db::kConfigFile), cfg_);
    program_directory();
    database_files();
    directory("Lists directory", db::db_path(dir_, bbslists::kListsDir), true);
    upload_directory();
    bbs();
    areas();
    archivers();
    free_space();
    // found_ is a member, so a plain return would copy the list; the move hands it over.
    return std::move(found_);
  }

 private:
  // Sound results are recorded as well as faults, since the verdict counts both.
  void add(bool sound, std::string what, std::string said) {
    found_.push_back({sound, std::move(what), std::move(said)});
  }

  void program_directory() {
    // Only an exact match is current: a configuration with a higher version number is reported
    // just like one with a lower number.
    const bool current = cfg_.version() == db::QCONFIG::kCurrentVersion;
    add(current, "KAVO.Cfg", current ? "current" : "made by another version: run KeyBuild");
    const std::string shown = db::shown_program_dir(dir_);
    if (!platform::directory_writable(shown)) add(false, "Program directory " + shown, "not writable");
    else add(true, "Program directory " + shown, "present, writable");
  }

  void database_files() {
    int missing = 0;
    // Each missing file gets a finding of its own, while a full set gets a single line. Two
    // missing files therefore add two failed checks and no sound one.
    for (const std::string& name : required_database_files()) {
      if (db::file_present(db::db_path(dir_, name))) continue;
      add(false, "Database file " + name, "missing: run KAVO to make a database, or KeyBuild for an index");
      ++missing;
    }
    if (missing == 0) add(true, "Database files", "present");
    // Kept apart from the count of missing files: the areas can still be checked when, say, only
    // the date index is gone.
    have_areas_ = db::file_present(db::db_path(dir_, db::kAreaDat)) &&
                  db::file_present(db::db_path(dir_, db::kAreaIdx));
  }

  // Present, listable, and writable when the system writes there. Returns
  // whether the directory is there.
  bool directory(const std::string& what, const std::string& text, bool writable) {
    const std::string shown = what + " " + db::shown_path(text);
    // The directory text is resolved to a host path for the write test, while the read test takes
    // the text as configured.
    platform::Result<std::string> host = fs::resolve_directory(text);
    if (!host.ok() || !fs::directory_readable(text)) {
      add(false, shown, "not found or not readable");
      return false;
    }
    if (writable && !platform::directory_writable(host.value())) {
      add(false, shown, "not writable");
      // True although the finding is a fault: the directory is there, so the caller can go on to
      // look inside it.
      return true;
    }
    add(true, shown, writable ? "present, writable" : "present");
    return true;
  }

  void upload_directory() {
    const std::string& up = cfg_.DIRREC.UPLOADDIR;
    if (up.empty()) {
      add(false, "Upload directory", "not configured (Config / Directories)");
      return;
    }
    // A directory that is there is also compared with the program directory, so an "ok" line for
    // it can be followed by a "WRONG" one.
    if (directory("Upload directory", up, true) && db::is_program_dir(dir_, up)) {
      add(false, "Upload directory " + db::shown_path(up), std::string(db::kUploadDirIsProgramDir));
    }
  }

  // The BBS directory holds the BBS's configuration, its transfer logs and
  // the drop files the doors read, and the transfer files KAVOBAT removes.
  void bbs() {
    // Stops as soon as there is nothing further to look at: without the directory neither the
    // configuration nor the logs are examined.
    const std::string& sys = cfg_.DIRREC.BBSDIR;
    if (!directory("BBS directory (logs, drop files)", sys, true)) return;
    // Both lengths are tested before GETCONFIG reads either file. The || stops at the first short
    // file, so at most one of the two is reported in a run.
    if (!bbs_config_whole(sys, db::kQuickCfgFile, db::kQuickCfgLength) ||
        !bbs_config_whole(sys, db::kConfigRaFile, db::kConfigRaLength)) {
      return;
    }
    db::BbsConfig bbs;
    const bool known = db::GETCONFIG(sys + "\\", bbs);
    add(known, "BBS configuration",
        known ? (bbs.BBS == db::BbsPackage::QBBS ? "QuickCfg.DAT" : "Config.RA") + std::string(" read")
              : "neither QuickCfg.DAT nor Config.RA is there");
    bbs_log(sys, bbslists::kUploadLogFile);
    bbs_log(sys, bbslists::kDownloadLogFile);
  }

  // A BBS configuration shorter than its record would end the reading of
  // it with the run-time error report: here it is a finding.
  bool bbs_config_whole(const std::string& sys, std::string_view name, int length) {
    fs::DirEntry e;
    // A file that is not there counts as whole, because its absence is left to GETCONFIG's answer.
    // A file longer than the record passes too; one a single byte shorter does not.
    if (!fs::find_file(bbslists::in_directory(sys, name), 0, e).ok() || e.size >= length) return true;
    add(false, "BBS configuration " + std::string(name), "shorter than its record of " + std::to_string(length) +
                                                              " bytes");
    return false;
  }

  // A log the BBS has not written yet is no fault; one that cannot be read is.
  void bbs_log(const std::string& sys, std::string_view name) {
    const std::string path = bbslists::in_directory(sys, name);
    const std::string what = "BBS log " + std::string(name);
    // Existence is asked first, so that an absent log and an unreadable one give different
    // findings.
    if (!fs::file_exists(path)) {
      add(true, what, "none yet");
      return;
    }
    // Opening the log is the whole test; none of its lines are read here.
    fs::TextReader r;
    const bool readable = r.open(path).ok();
    if (readable) r.close();
    add(readable, what, readable ? "readable" : "cannot be read");
  }

  void areas() {
    if (!have_areas_) {
      add(false, "Areas", "not checked: KAVOArea.DAT or KAVOArea.IDX is missing");
      return;
    }
    db::RecordFiles rf;
    // Set before open_required, which does the opening, so that the area files are opened for
    // reading only.
    rf.access = storage::Access::read_only;
    rf.open_required(dir_, db::kAreaRecords);
    db::AreaTable table;
    db::LOADDIRLIST(table, rf.areas, dir_, db::AreaLoad::every_area_reading());
    db::AREADATATYPE a;
    // ALLAREACOUNT is used as the last index, not as a number of areas: 0 means one area, and with
    // -1 the loop does not run.
    for (std::int32_t i = 0; i <= table.ALLAREACOUNT; ++i) {
      db::get_record(rf.areas, table.ALLAREAARRAY[static_cast<std::size_t>(i)], a);
      area(a);
    }
    // DIRCOUNT follows the same convention, so a negative value means no download area, even if
    // reference areas were listed above.
    if (table.DIRCOUNT < 0) add(false, "Areas", "no download area configured (Config / File Areas)");
    rf.close();
  }

  // One line per area: its directory (download areas), its file index and
  // its level, each fault named.
  void area(const db::AREADATATYPE& a) {
    // An area whose path is kXrefPath has no directory or file index to look for, so only its
    // level is checked.
    const bool xref = a.PATH == db::kXrefPath;
    std::vector<std::string> wrong;
    if (!xref) area_directory(a, wrong);
    if (!xref && !db::file_present(db::db_path(dir_, db::area_index_name(a.AREAKEY)))) {
      wrong.push_back(db::area_index_name(a.AREAKEY) + " missing: run KeyBuild");
    }
    // Both ends are allowed: 0 and 65535 pass, -1 and 65536 are faults.
    if (a.LEVEL < 0 || a.LEVEL > kHighestLevel) wrong.push_back("level " + std::to_string(a.LEVEL) + " not 0 to 65535");
    std::string said;
    // Joins the faults into one line, such as "directory not writable; level 70000 not 0 to
    // 65535", so that an area stays one finding however many faults it has.
    for (const std::string& w : wrong) said += (said.empty() ? "" : "; ") + w;
    if (wrong.empty()) {
      said = (xref ? "reference area" : "directory present, writable; index present") + std::string("; level ") +
             std::to_string(a.LEVEL);
    }
    add(wrong.empty(), "Area " + a.AREAKEY + " (" + a.DESCR + ")" + (xref ? "" : " " + db::shown_path(a.PATH)), said);
  }

  // Adds at most one fault, the first that applies. The comparison with the program and upload
  // directories comes last, so it is reached only for a directory that can be read and written.
  void area_directory(const db::AREADATATYPE& a, std::vector<std::string>& wrong) {
    platform::Result<std::string> host = fs::resolve_directory(a.PATH);
    if (!host.ok() || !fs::directory_readable(a.PATH)) {
      wrong.push_back("directory not found or not readable");
    } else if (!platform::directory_writable(host.value())) {
      wrong.push_back("directory not writable");
    } else if (db::is_program_dir(dir_, a.PATH) || fs::same_place(cfg_.DIRREC.UPLOADDIR, a.PATH)) {
      wrong.push_back(std::string(db::kAreaDirIsProgramDir));
    }
  }

  void archivers() {
    for (const db::COMPRESSREC& row : cfg_.COMPRESS) {
      // A row without an extension is an empty slot in the table, not an archiver with a fault.
      if (row.EXTENSION.empty()) continue;
      program("Archiver " + row.EXTENSION + " extraction", row.EXTRACTCMD);
      program("Archiver " + row.EXTENSION + " compression", row.COMPRESSCMD);
    }
    program("Virus checker", cfg_.EXTREC.VIRUSCHKCMD);
  }

  // A command not configured is left alone: nothing will run it.
  void program(const std::string& what, const std::string& command) {
    const std::string word = program_word(command);
    // This also covers a command made up only of spaces, since program_word gives "" for it.
    if (word.empty()) return;
    // Only the program's name is looked up; its options are not checked and nothing is run.
    const std::optional<std::string> found = platform::find_program(word);
    add(found.has_value(), what + " " + word, found ? "found at " + *found : "not found on PATH");
  }

  // A rebuild makes every index aside before the old ones go, so the disk
  // must hold a second copy of them.
  void free_space() {
    const std::int64_t needed = index_bytes(dir_);
    platform::Result<std::int64_t> free = fs::free_space(dir_);
    if (!free.ok()) {
      add(false, "Free space", "cannot be read");
      return;
    }
    // Compared in bytes, shown in KB rounded down. With 5,242,880 bytes of indexes the need is
    // 6,291,456 bytes, or 6,144 KB; 6,291,455 bytes free is shown as 6,143 KB and fails.
    const bool room = free.value() >= needed + kSpareBytes;
    add(room, "Free space " + bbslists::grouped_digits(free.value() / 1024) + " KB",
        room ? "enough" : "less than the " + bbslists::grouped_digits((needed + kSpareBytes) / 1024) +
                              " KB a rebuild of the indexes needs");
  }

  // Room kept beyond the second copy of the indexes: 1 MB.
  static constexpr std::int64_t kSpareBytes = 1024 * 1024;

  std::string dir_;
  db::QCONFIG cfg_;
  // False until database_files() has seen both the area records and their index.
  bool have_areas_ = false;
  std::vector<Finding> found_;
};

}  // namespace

std::vector<Finding> check_configuration(std::string_view program_dir) { return Checker(program_dir).run(); }

// Both marks are padded to seven characters, so that the names after them line up.
std::string finding_line(const Finding& f) { return (f.sound ? "ok     " : "WRONG  ") + f.what + ": " + f.said; }

// An empty list counts as sound.
bool all_sound(const std::vector<Finding>& findings) {
  for (const Finding& f : findings) {
    if (!f.sound) return false;
  }
  return true;
}

// The total is the number of findings, so it varies with the number of areas, archivers and
// missing files.
std::string verdict_line(const std::vector<Finding>& findings) {
  std::size_t wrong = 0;
  for (const Finding& f : findings) wrong += f.sound ? 0 : 1;
  const std::string n = std::to_string(findings.size());
  if (wrong == 0) return "Configuration sound: " + n + " checks";
  return "Configuration check: " + std::to_string(wrong) + " of " + n + " checks failed";
}

}  // namespace operations
