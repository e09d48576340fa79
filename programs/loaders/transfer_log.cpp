#include "programs/loaders/transfer_log.h"

#include <string>

#include "database/area_table.h"
#include "database/bbs_config.h"
#include "database/config.h"
#include "database/config_file.h"
#include "database/count_journal.h"
#include "database/db_files.h"
#include "database/db_lock.h"
#include "database/held_indexes.h"
#include "database/program_dir.h"
#include "database/record_files.h"
#include "database/record_io.h"
#include "database/utilpak.h"
#include "database/work_mark.h"
#include "platform/console/console.h"
#include "platform/fs/text_file.h"
#include "storage/index_file.h"
#include "storage/result.h"

namespace loaders {
namespace {

namespace db = database;
namespace fs = platform::fs;
using platform::console::write_line;

constexpr std::size_t kTextColumn = 17, kTextColumns = 80;  // columns 17 to 96
constexpr std::size_t kUploaderColumns = 30;

// The two files GETCONFIG looks for, as the refusal names them:
// "/srv/bbs/QuickCfg.DAT or Config.RA".
std::string bbs_config_names(const std::string& sysdir) {
  return db::shown_path(sysdir + std::string(db::kQuickCfgFile)) + " or " + std::string(db::kConfigRaFile);
}

class Loader {
 public:
  // indexes_ is built from the member dir_, since the parameter has been moved from by then; dir_
  // must therefore stay declared ahead of it.
  Loader(std::string dir, std::string sysdir, const db::AreaTable& areas)
      : dir_(std::move(dir)), sysdir_(std::move(sysdir)), areas_(areas), indexes_(dir_) {}

  int run(Log log) {
    records_.open_required(dir_, db::kFileRecords);
    // The start repairs only under an in-work mark, which a KeyBuild after
    // a stopped count clears; a count journal left then is carried out here.
    db::replay_count_journal(dir_, files_);
    const bool uploads = log == Log::uploads;
    fs::TextReader in;
    if (!in.open(sysdir_ + (uploads ? "UpLoads.Log" : "DnLoads.Log")).ok()) {
      write_line(uploads ? "Uploads.Log not Found" : "Dnloads.Log not Found");
      return 0;
    }
    std::string line, last;
    bool any = false;
    while (in.read_line(line)) {
      any = true;
      // The bookmark becomes the last line read, even if that line named no known file.
      last = line;
      take(line, uploads);
    }
    in.close();
    indexes_.close_all();
    if (uploads) {
      storage::FLUSHFILE(files_);
    } else {
      // The counts and the bookmark go in together, or not at all.
      db::CountJournal rest;
      rest.bookmark = any ? db::BookmarkChange::line : db::BookmarkChange::empty;
      rest.bookmark_line = last;
      tally_.commit(dir_, rest);
    }
    records_.close();
    return 0;
  }

 private:
  void take(const std::string& line, bool uploads) {
    const std::string_view t = line.size() >= kTextColumn ? std::string_view(line).substr(kTextColumn - 1, kTextColumns)
                                                          : std::string_view();
    const std::string path = db::nth_word(t, 0);
    const std::string base = db::base_name_of(path);  // a "/" parts directories too (boards on Linux, mapped drives)
    std::int32_t record = 0;
    // The dot closes the name: "FOO." finds FOO.ZIP but not FOOBAR.ZIP. A line too short for a
    // path, or naming a file in no area, is skipped without a message.
    if (path.empty() || !find(base + ".", record)) return;
    if (!uploads) {
      tally_.add_download(record);
      write_line("Put " + base + " +1");
      return;
    }
    db::FILEDATATYPE f;
    db::get_record(files_, record, f);
    // The name starts three characters after the path, counted from column 17. A path of 10
    // characters puts it at offset 13, which is column 30 of the line. If nothing follows, the
    // uploader is empty, and that still replaces the name in the record; with several lines for
    // one file the last one wins.
    const std::string uploader = path.size() + 3 < t.size() ? std::string(t.substr(path.size() + 3, kUploaderColumns)) : "";
    f.UPLOADEDBY = uploader;
    write_line("Put " + base + "  " + uploader);
    db::put_record(files_, record, f);
  }

  // The first download area, in table order, whose index holds a key that
  // begins with the whole probe, case and all.
  bool find(const std::string& probe, std::int32_t& record) {
    for (std::int32_t i = 0; i <= areas_.DIRCOUNT; ++i) {
      storage::INDEXFILE* ix =
          indexes_.get(db::area_index_name(areas_.KEY2AREAARRAY[static_cast<std::size_t>(i)]), db::IndexKind::area_files);
      if (ix == nullptr) continue;  // an area without its index file is passed over
      std::string key;
      if (db::first_key_with(*ix, probe, key, record)) return true;
    }
    return false;
  }

  std::string dir_, sysdir_;
  const db::AreaTable& areas_;
  db::HeldIndexes indexes_;
  db::RecordFiles records_;
  // Refers into records_, and tally_ is built on it, so these three members must keep their order.
  storage::DATAFILE& files_ = records_.files;
  db::CountTally tally_{files_};
};

}  // namespace

int run_loader(Log log) {
  storage::OK = true;
  storage::TASTATUS = 0;
  const bool uploads = log == Log::uploads;
  const std::string dir = db::find_program_dir(db::ProgramDirRule::current_or_environment);
  if (uploads) write_line("KAVO Dir=" + db::shown_program_dir(dir));
  if (!db::FEXISTS(db::db_path(dir, db::kConfigFile))) {
    write_line("KAVO.CFG not found: " + db::shown_config_path(dir));
    return db::kConfigurationExit;
  }
  db::QCONFIG cfg;
  if (!db::GETTHEFILESCFG(dir, cfg)) return db::kConfigurationExit;
  if (uploads) write_line("Hold On");
  const std::string sysdir = cfg.DIRREC.BBSDIR + "\\";
  write_line("Sysdir=" + sysdir);
  db::BbsConfig bbs;
  if (!db::GETCONFIG(sysdir, bbs)) {
    write_line(" Unable to load BBS Config " + bbs_config_names(sysdir) + ", IO Error=" + db::INT2ASTR(bbs.io_error));
    return db::kConfigurationExit;
  }
  db::DatabaseLock lock;
  if (!lock.take(dir, uploads ? "UPLDNAME" : "DLCOUNTR")) return db::kDatabaseBusyExit;
  db::begin_database_work(dir, uploads ? "UPLDNAME" : "DLCOUNTR");
  db::AreaTable areas;
  storage::DATAFILE area_file;  // the loaders' variant opens KAVOArea.DAT itself
  db::LOADDIRLIST(areas, area_file, dir, db::AreaLoad::loaders());
  const int code = Loader(dir, sysdir, areas).run(log);
  db::clear_work_mark(dir);
  return code;
}

}  // namespace loaders
