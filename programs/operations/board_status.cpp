/*
 * Builds a report on the board, line by line, from the directory lock, the run log and the record
 * files, which it opens for reading only. The order in run() matters: writer() finds the lock's
 * holder, which last_work() needs to word a run that has no end. database() comes last and breaks
 * off at the first missing file. The lines gather in one vector that run() moves out, so a Status
 * serves for a single call.
 */
#include "programs/operations/board_status.h"

#include <cstdint>
#include <map>
#include <set>

#include "bbslists/html_text.h"
#include "bbslists/list_paths.h"
#include "database/area_table.h"
#include "database/config_file.h"
#include "database/db_files.h"
#include "database/db_lock.h"
#include "database/journal_file.h"
#include "database/program_dir.h"
#include "database/record_files.h"
#include "database/record_scan.h"
#include "database/utilpak.h"
#include "database/work_mark.h"
#include "platform/fs/dir_search.h"
#include "platform/fs/directory_lock.h"
#include "platform/fs/path.h"
#include "programs/operations/database_files.h"
#include "programs/operations/run_log.h"

namespace operations {
namespace {

namespace db = database;
namespace fs = platform::fs;

using bbslists::grouped_digits;

// files counts the records that have an area, and offline and on_disks are parts of it that may
// overlap. Records without an area count under uploads alone. upload_names is a set, so it can be
// smaller than uploads when two records share a name.
struct Counts {
  std::int64_t files = 0, offline = 0, on_disks = 0, uploads = 0;
  std::set<std::string> upload_names;
};

class Status {
 public:
  explicit Status(std::string_view program_dir) : dir_(program_dir) {}

  std::vector<std::string> run() {
    lines_.push_back("Program directory " + db::shown_program_dir(dir_));
    writer();
    last_work();
    database();
    return std::move(lines_);
  }

 private:
  void writer() {
    const platform::Result<long> pid = fs::directory_lock_holder(dir_);
    // 0 stands for no holder and also for a look-up that failed; both are reported as no writer.
    holder_ = pid.ok() ? pid.value() : 0;
    if (holder_ > 0) {
      // Cuts off the 16 characters of "The database is " by count, without comparing them, so
      // holder_line has to begin with just these words. A change to its wording must be followed
      // here.
      lines_.push_back("Writer: " + db::holder_line(dir_, holder_).substr(std::string("The database is ").size()));
    } else {
      lines_.push_back("Writer: none; the database is free");
      // Looked for only when nobody holds the lock: while a writer is at work, a mark does not
      // show that a run broke off.
      if (db::work_mark_present(dir_)) {
        lines_.push_back("KAVO.RUN: a run did not end; the next writer repairs the database first");
      }
    }
  }

  // The last line of each kind of work in the log, in the order of kinds;
  // a program's start with no end after it, unless it is at work now.
  void last_work() {
    std::map<std::string, LogLine> last;
    for (const std::string& line : read_log_lines(dir_)) {
      LogLine l = parse_log_line(line);
      if (!l.kind.empty()) last[l.kind] = std::move(l);
    }
    if (last.empty()) lines_.push_back("Last work: none in " + std::string(kRunLogFile));
    for (const auto& [kind, l] : last) {
      if (ends_with(kind, " started")) continue;
      lines_.push_back("Last " + kind + ": " + l.when + " " + l.said);
    }
    for (const auto& [kind, l] : last) {
      if (!ends_with(kind, " started")) continue;
      // "KAVOBAT started" gives "KAVOBAT", whose end is then looked up under "KAVOBAT ended".
      const std::string program = kind.substr(0, kind.size() - std::string(" started").size());
      const auto ended = last.find(program + " ended");
      // An equal time counts as ended, or a run that starts and ends within the same logged time
      // would be reported as broken off. The comparison needs times that sort in the order they
      // passed.
      if (ended != last.end() && ended->second.when >= l.when) continue;
      // holder_ is not compared with this program, so with any writer present the line leaves both
      // possibilities open.
      lines_.push_back("Last " + program + " run: started " + l.when +
                       (holder_ > 0 ? ", at work or did not end" : ", did not end"));
    }
  }

  static bool ends_with(const std::string& s, const std::string& tail) {
    // The size test must come first: for "ended" and " started" the subtraction 5 - 8 would wrap
    // round to a huge position, and compare would throw.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
  }

  void database() {
    // Checked before open_required, so that a missing file becomes a line of the report. Only the
    // first one is named, and no counts follow.
    for (const std::string& name : required_database_files()) {
      if (!db::file_present(db::db_path(dir_, name))) {
        lines_.push_back("Database: " + name + " is missing");
        return;
      }
    }
    db::RecordFiles rf;
    // Has to be set before the files are opened, as the opening goes by it.
    rf.access = storage::Access::read_only;
    rf.open_required(dir_, db::kAllRecords);
    const Counts c = count(rf.files);
    db::AreaTable areas;
    db::LOADDIRLIST(areas, rf.areas, dir_, db::AreaLoad::every_area_reading());
    rf.close();
    lines_.push_back("Uploads: " + grouped_digits(c.uploads) + " loaded, waiting for an area; " +
                     grouped_digits(not_loaded(c.upload_names)) + " in the upload directory not yet loaded");
    // Both counts are last indexes, hence the + 1: a DIRCOUNT of 11 means 12 areas.
    lines_.push_back("Database: " + grouped_digits(c.files) + " files in " + std::to_string(areas.DIRCOUNT + 1) +
                     " areas (and " + std::to_string(areas.XREFAREACOUNT + 1) + " reference areas), " +
                     grouped_digits(c.offline) + " off line, " + grouped_digits(c.on_disks) + " on backup disks");
    std::int64_t bytes = 0;
    const std::vector<DatabaseFile> files = database_files(dir_);
    for (const DatabaseFile& f : files) bytes += f.size;
    // The division drops the remainder: 2047 bytes show as 1 KB, 1023 as 0.
    lines_.push_back("Database files: " + std::to_string(files.size()) + ", " + grouped_digits(bytes / 1024) +
                     " KB");
  }

  static Counts count(storage::DATAFILE& files) {
    Counts c;
    db::RecordScan<db::FILEDATATYPE> scan(files);
    db::FILEDATATYPE f;
    // Record 0 is no file record, yet FILELEN counts it: with a length of 4, records 1, 2 and 3
    // are read.
    for (std::int32_t r = 1; r < storage::FILELEN(files); ++r) {
      scan.get(r, f);
      if (f.ONLINE != 'Y' && f.ONLINE != 'N') continue;  // a free record
      if (f.AREAKEY[0].empty()) {
        ++c.uploads;
        c.upload_names.insert(f.FILENAM);
        continue;
      }
      ++c.files;
      c.offline += f.ONLINE == 'N' ? 1 : 0;
      // -1 means no backup disk; any other number, 0 included, counts as one.
      c.on_disks += f.BACKUPDISK != -1 ? 1 : 0;
    }
    return c;
  }

  // Files in the upload directory that no upload record names yet (the
  // lists the system writes there aside).
  std::int64_t not_loaded(const std::set<std::string>& loaded) {
    db::QCONFIG cfg;
    db::read_config(db::db_path(dir_, db::kConfigFile), cfg);
    platform::Result<std::string> pattern = fs::join(cfg.DIRREC.UPLOADDIR, "*.*");
    if (!pattern.ok()) return 0;
    const std::string lists[] = {db::UPCASECOPY(bbslists::kFilesBbs), "FILES.BAK"};
    std::int64_t n = 0;
    fs::DirSearch search;
    for (platform::Status s = search.find_first(pattern.value(), 0); s.ok(); s = search.find_next()) {
      const std::string& name = search.entry().name;
      // The comparison heeds case. The list names are in upper case and the loaded names are as
      // the records hold them, so it counts on the search giving names in the same form.
      if (name != lists[0] && name != lists[1] && !loaded.contains(name)) ++n;
    }
    return n;
  }

  std::string dir_;
  long holder_ = 0;
  std::vector<std::string> lines_;
};

}  // namespace

std::vector<std::string> board_status(std::string_view program_dir) { return Status(program_dir).run(); }

}  // namespace operations
