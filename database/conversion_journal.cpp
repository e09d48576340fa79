#include "database/conversion_journal.h"

#include <vector>

#include "database/db_files.h"
#include "database/record_io.h"
#include "database/records.h"
#include "database/utilpak.h"
#include "platform/fs/file.h"
#include "platform/fs/fs_ops.h"
#include "platform/fs/run_time_error.h"
#include "platform/fs/text_file.h"
#include "platform/fs/tree.h"

namespace database {
namespace {

namespace fs = platform::fs;

constexpr std::string_view kFirstLine = "KAVO conversion";
constexpr std::string_view kLastLine = "END";
constexpr std::size_t kLines = 7;

std::string journal_path(std::string_view program_dir) { return db_path(program_dir, kConversionJournalFile); }

std::string base_name(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// Hidden names included, which the DOS-style search does not see.
bool present(const std::string& path) { return fs::File::open(path, fs::OpenMode::read_only).ok(); }

// A leftover that will not go is said, not fatal: else every start would
// stop on it.
bool remove_if_present(const std::string& path, std::string& error_text) {
  if (!present(path) || fs::remove_file(path).ok()) return true;
  error_text = path + " Delete failed";
  return false;
}

bool remove_work_dir(const std::string& new_path, std::string& error_text) {
  const platform::Result<std::string> dir = fs::own_real_directory(conversion_work_dir(new_path));
  if (!dir.ok()) return true;  // not there (a link there is not ours to follow)
  std::string failed;
  if (fs::remove_tree(dir.value(), nullptr, failed) == fs::TreeRemoval::removed) return true;
  error_text = dir.value() + " Delete failed";
  return false;
}

// False for a journal cut short: its last line is written last.
bool read_journal(const std::string& path, ConversionJournal& j) {
  fs::TextReader in;
  const platform::Status s = in.open(path);
  if (!s.ok()) platform::run_time_error("reading", path, s);
  std::vector<std::string> lines;
  for (std::string line; lines.size() <= kLines && in.read_line(line);) lines.push_back(line);
  in.close();
  if (lines.size() != kLines || lines[0] != kFirstLine || lines[6] != kLastLine) return false;
  j = {ASTR2INT(lines[1]), lines[2], lines[3], lines[4], static_cast<std::uint16_t>(ASTR2INT(lines[5]))};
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
  const std::string path = journal_path(program_dir);
  const std::string text = std::string(kFirstLine) + "\r\n" + INT2ASTR(j.record) + "\r\n" + j.old_path + "\r\n" +
                           j.new_path + "\r\n" + j.old_size + "\r\n" + INT2ASTR(j.old_date) + "\r\n" +
                           std::string(kLastLine) + "\r\n";
  platform::Result<fs::File> made = fs::File::create(path);
  if (!made.ok()) platform::run_time_error("creating", path, made.status());
  fs::File f = std::move(made).value();
  platform::Status s = f.write_at(0, text.data(), text.size());
  if (s.ok()) s = f.sync();
  if (s.ok()) s = f.close();
  if (!s.ok()) platform::run_time_error("writing", path, s);
}

void clear_conversion_journal(std::string_view program_dir) {
  const std::string path = journal_path(program_dir);
  const platform::Status s = fs::remove_file(path);
  if (!s.ok()) platform::run_time_error("erasing", path, s);
}

bool finish_interrupted_conversion(std::string_view program_dir, storage::DATAFILE& files, std::string& error_text) {
  const std::string path = journal_path(program_dir);
  if (!present(path)) return true;
  ConversionJournal j;
  bool done = true;
  if (read_journal(path, j)) {
    // Each step is looked at afresh, so that a kill here is put right by
    // the next start in the same way.
    const std::string packed = packed_archive(j.new_path);
    if (record_converted(files, j)) {
      if (j.old_path != j.new_path) {
        done = remove_if_present(j.old_path, error_text);
      } else if (present(packed)) {
        const platform::Status s = fs::replace_file(packed, j.new_path);
        if (!s.ok()) platform::run_time_error("renaming", packed, s);
      }
    } else if (j.old_path != j.new_path && !present(packed)) {
      // Renamed into place before the record was written. (While the
      // archive is still packed, a file at the new name is not ours: the
      // conversion made sure there was none.)
      done = remove_if_present(j.new_path, error_text);
    }
    done = remove_work_dir(j.new_path, error_text) && done;
  }
  clear_conversion_journal(program_dir);
  return done;
}

}  // namespace database
