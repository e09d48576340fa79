#include "bbslists/new_uploads.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "bbslists/add_new_file.h"
#include "bbslists/describe_from_diz.h"
#include "bbslists/description_text.h"
#include "bbslists/files_bbs_reader.h"
#include "bbslists/list_lines.h"
#include "bbslists/list_paths.h"
#include "bbslists/locate_file.h"
#include "database/db_files.h"
#include "database/key_edits.h"
#include "database/program_dir.h"
#include "database/record_io.h"
#include "database/utilpak.h"
#include "platform/console/console.h"
#include "platform/fs/dir_search.h"
#include "platform/fs/file.h"
#include "platform/fs/fs_ops.h"
#include "platform/fs/text_file.h"
#include "storage/index_file.h"

namespace bbslists {
namespace {

namespace db = database;
namespace fs = platform::fs;

constexpr std::size_t kUploaderField = 35;

std::string uploader_field(std::string_view uploader) { return std::string(uploader.substr(0, kUploaderField)); }

void set_uploader(Session& s, std::int32_t record, std::string_view uploader) {
  db::FILEDATATYPE f;
  db::get_record(s.db.files, record, f);
  f.UPLOADEDBY = uploader_field(uploader);
  db::put_record(s.db.files, record, f);
}

// The uploader of the first UpLoads.Log line that names `name` as a whole
// file name, cut to its field; nothing when the log does not open or no
// line names it.
std::optional<std::string> uploader_in_log(const Session& s, std::string_view name) {
  std::string upper_name(name);
  db::UPCASESTRING(upper_name);
  fs::TextReader log;
  if (!log.open(in_directory(s.config.DIRREC.BBSDIR, kUploadLogFile)).ok()) return std::nullopt;
  std::optional<std::string> found;
  std::string line, upper_line;
  while (!found && log.read_line(line)) {
    upper_line = line;
    db::UPCASESTRING(upper_line);  // the whole line: UPCASECOPY would keep only 80 characters
    if (log_line_names_file(upper_line, upper_name)) found = uploader_field(upload_log_uploader(line));
  }
  log.close();
  return found;
}

// XferUp.Dat counts only when it names something: the manager leaves an
// empty one behind after each use, which must not stop every later upload
// from getting its uploader from the log.
bool xfer_up_names_files(const Session& s) {
  fs::TextReader in;
  if (!in.open(db::db_path(s.program_dir, kXferUpFile)).ok()) return false;
  std::string line;
  bool named = false;
  while (!named && in.read_line(line)) named = !read_xfer_up_line(line).name.empty();
  in.close();
  return named;
}

struct UploadRun {
  Session& s;
  storage::INDEXFILE& index;
  bool look_up_uploaders;

  std::vector<std::string> links;  // the notes on links passed over, each once
  std::int64_t seen = 0;            // files looked at, for the session's progress

  // A link in the upload directory is a caller's way to offer a file from
  // elsewhere on the machine: it is never entered.
  bool passed_over(const fs::DirEntry& found) {
    if (!found.link) return false;
    std::string note = found.name + std::string(kLinkNotEntered);
    if (std::find(links.begin(), links.end(), note) == links.end()) {
      if (s.caller == Caller::batch) platform::console::write_line(note);
      links.push_back(std::move(note));
    }
    return true;
  }

  // The uploader is looked up before the record is written, so that the
  // record is whole from its first write on: the log's first, else the
  // one the list names under the entry.
  void add(const fs::DirEntry& found, const std::vector<std::string>& lines, const std::string& listed_uploader) {
    db::tell_progress(s.progress, "files", ++seen);
    if (passed_over(found)) return;
    NewFileTarget target{NewFileKind::upload, nullptr, &index};
    if (look_up_uploaders || !listed_uploader.empty()) {
      target.uploader = [this, &listed_uploader](const std::string& name) {
        std::string by = look_up_uploaders ? uploader_in_log(s, name).value_or("") : std::string();
        return by.empty() ? uploader_field(listed_uploader) : by;
      };
    }
    ADDNEWFILE(s, target, found, lines);
  }

  void described() {
    ListReader in;
    if (!in.open(in_directory(s.config.DIRREC.UPLOADDIR, kFilesBbs))) return;
    ListEntry entry;
    fs::DirEntry found;
    while (in.next(entry)) {
      if (find_listed_file(s.config.DIRREC.UPLOADDIR, entry.name, found)) {
        add(found, description_pieces(entry.texts), entry.uploader);
      }
    }
    in.close();
  }

  void undescribed() {
    fs::DirSearch search;
    for (platform::Status st = search.find_first(in_directory(s.config.DIRREC.UPLOADDIR, "*.*"), 0); st.ok();
         st = search.find_next()) {
      add(search.entry(), description_pieces({std::string(kNotProvided)}), {});
    }
  }
};

}  // namespace

std::vector<std::string> LOADNEWUPLOADS(Session& s) {
  if (db::is_program_dir(s.program_dir, s.config.DIRREC.UPLOADDIR)) {
    if (s.caller == Caller::batch) platform::console::write_line(db::kUploadDirIsProgramDir);
    return {std::string(db::kUploadDirIsProgramDir)};
  }
  const bool xfer_up = xfer_up_names_files(s);
  std::vector<std::string> notes;
  {
    HoldIndexes hold(s);
    UploadRun run{s, s.held->required(db::kUploadIdx, db::IndexKind::uploads), !xfer_up, {}};
    run.described();
    run.undescribed();
    s.commit.write_held();  // while the uploads' index is open
    notes = std::move(run.links);
  }
  s.commit.sync_all();
  return notes;
}

void READXFERUP(Session& s, XferUpDisposal disposal) {
  const std::string path = db::db_path(s.program_dir, kXferUpFile);
  fs::TextReader in;
  if (!in.open(path).ok()) return;
  std::string line;
  while (in.read_line(line)) {
    XferUpLine entry = read_xfer_up_line(line);
    Located at;
    if (!entry.name.empty() && LOCATEFILE(s, LocateScope::everywhere, entry.name, at)) set_uploader(s, at.record, entry.uploader);
  }
  in.close();
  // A failure to delete or to make the file again is no reason to stop.
  (void)fs::remove_file(path);
  if (disposal == XferUpDisposal::recreate_empty) {
    platform::Result<fs::File> made = fs::File::create(path);
    if (made.ok()) (void)std::move(made).value().close();
  }
  s.commit.flush(s.db.files);
  s.commit.sync_all();
}

}  // namespace bbslists
