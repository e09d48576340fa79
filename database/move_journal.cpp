#include "database/move_journal.h"

#include <vector>

#include "database/db_files.h"
#include "database/record_io.h"
#include "database/records.h"
#include "database/utilpak.h"
#include "platform/fs/file.h"
#include "platform/fs/fs_ops.h"
#include "platform/fs/run_time_error.h"

namespace database {
namespace {

namespace fs = platform::fs;

constexpr std::string_view kFirstLine = "KAVO move";
constexpr std::string_view kLastLine = "END";

std::string journal_path(std::string_view program_dir) { return db_path(program_dir, kMoveJournalFile); }

std::string base_name(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Hidden names included, which the DOS-style search does not see.
bool present(const std::string& path) { return fs::File::open(path, fs::OpenMode::read_only).ok(); }

// A copy that will not go is said, not fatal: else every start would stop
// on it.
bool remove_if_present(const std::string& path, std::string& error_text) {
  if (!present(path) || fs::remove_file(path).ok()) return true;
  error_text = path + " Delete failed";
  return false;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", from)) {
    lines.push_back(text.substr(from, end - from));
    from = end + 2;
  }
  return lines;
}

// False for a journal cut short: its last line is written last.
bool read_journal(const std::string& path, MoveJournal& j) {
  platform::Result<fs::File> opened = fs::File::open(path, fs::OpenMode::read_only);
  if (!opened.ok()) platform::run_time_error("reading", path, opened.status());
  const fs::File f = std::move(opened).value();
  const platform::Result<std::uint64_t> size = f.size();
  if (!size.ok()) platform::run_time_error("reading", path, size.status());
  std::string text(static_cast<std::size_t>(size.value()), '\0');
  std::size_t got = 0;
  const platform::Status s = f.read_at(0, text.data(), text.size(), &got);
  if (!s.ok()) platform::run_time_error("reading", path, s);
  text.resize(got);
  const std::vector<std::string> lines = lines_of(text);
  if (lines.size() != 6 || lines[0] != kFirstLine || lines[5] != kLastLine) return false;
  j = {ASTR2INT(lines[1]), lines[2], lines[3], lines[4]};
  return !j.source.empty() && !j.target.empty();
}

// The record names the file in its new area: the move got past step 3.
bool record_moved(storage::DATAFILE& files, const MoveJournal& j) {
  if (j.record < 1 || j.record >= storage::FILELEN(files)) return false;
  FILEDATATYPE f;
  get_record(files, j.record, f);
  return (f.ONLINE == 'Y' || f.ONLINE == 'N') && f.AREAKEY[0] == j.area_key &&
         TRIMR(f.FILENAM) == base_name(j.target);
}

}  // namespace

std::string hidden_move_copy(const std::string& target) {
  const std::size_t slash = target.find_last_of('/');
  const std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  return dir + ".kavo-move-" + base_name(target);
}

void write_move_journal(std::string_view program_dir, const MoveJournal& j) {
  const std::string path = journal_path(program_dir);
  const std::string text = std::string(kFirstLine) + "\r\n" + INT2ASTR(j.record) + "\r\n" + j.area_key + "\r\n" +
                           j.source + "\r\n" + j.target + "\r\n" + std::string(kLastLine) + "\r\n";
  platform::Result<fs::File> made = fs::File::create(path);
  if (!made.ok()) platform::run_time_error("creating", path, made.status());
  fs::File f = std::move(made).value();
  platform::Status s = f.write_at(0, text.data(), text.size());
  if (s.ok()) s = f.sync();
  if (s.ok()) s = f.close();
  if (!s.ok()) platform::run_time_error("writing", path, s);
}

void clear_move_journal(std::string_view program_dir) {
  const std::string path = journal_path(program_dir);
  const platform::Status s = fs::remove_file(path);
  if (!s.ok()) platform::run_time_error("erasing", path, s);
}

bool finish_interrupted_move(std::string_view program_dir, storage::DATAFILE& files, std::string& error_text) {
  const std::string path = journal_path(program_dir);
  if (!present(path)) return true;
  MoveJournal j;
  bool done = true;
  if (read_journal(path, j)) {
    // Each step is looked at afresh, so that a kill here is put right by
    // the next start in the same way.
    if (record_moved(files, j)) {
      done = remove_if_present(j.source, error_text);
    } else {
      done = remove_if_present(j.target, error_text);  // the move made sure it was not there before
    }
    done = remove_if_present(hidden_move_copy(j.target), error_text) && done;
  }
  clear_move_journal(program_dir);
  return done;
}

}  // namespace database
