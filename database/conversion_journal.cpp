#include "database/conversion_journal.h"

#include <optional>
#include <vector>

#include "database/db_files.h"
#include "database/journal_file.h"
#include "database/record_io.h"
#include "database/records.h"
#include "database/utilpak.h"
#include "platform/fs/fs_ops.h"
#include "platform/fs/run_time_error.h"
#include "platform/fs/tree.h"

namespace database {
namespace {

namespace fs = platform::fs;

constexpr std::string_view kTitle = "KAVO conversion";

std::string journal_path(std::string_view program_dir) { return db_path(program_dir, kConversionJournalFile); }

bool remove_work_dir(const std::string& new_path, std::string& error_text) {
  const platform::Result<std::string> dir = fs::own_real_directory(conversion_work_dir(new_path));
  if (!dir.ok()) return true;  // not there (a link there is not ours to follow)
  std::string failed;
  // Its removal synced in the area's directory before the journal goes,
  // else a power cut could bring back a copy no start would remove.
  if (fs::remove_tree(dir.value(), nullptr, failed) == fs::TreeRemoval::removed &&
      fs::sync_directory_holding(dir.value()).ok()) {
    return true;
  }
  error_text = dir.value() + " Delete failed";
  return false;
}

// False for a journal cut short.
bool read_journal(const std::string& path, ConversionJournal& j) {
  const std::optional<std::vector<std::string>> fields = read_line_journal(path, kTitle, 5);
  if (!fields) return false;
  const std::vector<std::string>& f = *fields;
  j = {ASTR2INT(f[0]), f[1], f[2], f[3], static_cast<std::uint16_t>(ASTR2INT(f[4]))};
  return !j.old_path.empty() && !j.new_path.empty();
}

// The record was written for the new archive: the conversion got past step 3.
bool record_converted(storage::DATAFILE& files, const ConversionJournal& j) {
  if (j.record < 1 || j.record >= storage::FILELEN(files)) return false;
  FILEDATATYPE f;
  get_record(files, j.record, f);
  if ((f.ONLINE != 'Y' && f.ONLINE != 'N') || UPCASECOPY(TRIMR(f.FILENAM)) != UPCASECOPY(base_name(j.new_path))) {
    return false;
  }
  return j.old_path != j.new_path || f.SIZE != j.old_size || f.DATEKEY != j.old_date;
}

}  // namespace

std::string conversion_work_dir(const std::string& new_path) {
  const std::size_t slash = new_path.find_last_of('/');
  return new_path.substr(0, slash + 1) + ".kavo-conv-" + base_name(new_path);
}

std::string packed_archive(const std::string& new_path) {
  return conversion_work_dir(new_path) + "/" + base_name(new_path);
}

void write_conversion_journal(std::string_view program_dir, const ConversionJournal& j) {
  write_line_journal(journal_path(program_dir), kTitle,
                     {INT2ASTR(j.record), j.old_path, j.new_path, j.old_size, INT2ASTR(j.old_date)});
}

void clear_conversion_journal(std::string_view program_dir) { erase_file(journal_path(program_dir)); }

bool finish_interrupted_conversion(std::string_view program_dir, storage::DATAFILE& files, std::string& error_text) {
  const std::string path = journal_path(program_dir);
  if (!file_present(path)) return true;
  ConversionJournal j;
  bool done = true;
  if (read_journal(path, j)) {
    // Each step is looked at afresh, so that a kill here is put right by
    // the next start in the same way.
    const std::string packed = packed_archive(j.new_path);
    if (record_converted(files, j)) {
      if (j.old_path != j.new_path) {
        done = remove_leftover(j.old_path, error_text);
      } else if (file_present(packed)) {
        platform::Status s = fs::replace_file(packed, j.new_path);
        if (s.ok()) s = fs::sync_directory_holding(j.new_path);
        if (!s.ok()) platform::run_time_error("renaming", packed, s);
      }
    } else if (j.old_path != j.new_path && !file_present(packed)) {
      // Renamed into place before the record was written. (While the
      // archive is still packed, a file at the new name is not ours: the
      // conversion made sure there was none.)
      done = remove_leftover(j.new_path, error_text);
    }
    done = remove_work_dir(j.new_path, error_text) && done;
  }
  clear_conversion_journal(program_dir);
  return done;
}

}  // namespace database
