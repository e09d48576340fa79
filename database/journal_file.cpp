/*
 * Writes, reads back and erases small text files so that their contents and names outlast a power
 * cut. A line journal is built whole in memory, then goes through the synced write, which syncs
 * the data before the directory that names it. Reading splits the text at CR LF and accepts it
 * only when title, line count and end line all match. Failures go to run_time_error, except in
 * file_present and remove_leftover, which return them.
 */
#include "database/journal_file.h"

#include "platform/fs/file.h"
#include "platform/fs/fs_ops.h"
#include "platform/fs/path.h"
#include "platform/fs/run_time_error.h"

namespace database {
namespace {

namespace fs = platform::fs;

constexpr std::string_view kLastLine = "END";

std::string read_whole(const std::string& path) {
  platform::Result<fs::File> opened = fs::File::open(path, fs::OpenMode::read_only);
  if (!opened.ok()) platform::run_time_error("reading", path, opened.status());
  const fs::File f = std::move(opened).value();
  const platform::Result<std::uint64_t> size = f.size();
  if (!size.ok()) platform::run_time_error("reading", path, size.status());
  std::string text(static_cast<std::size_t>(size.value()), '\0');
  std::size_t got = 0;
  const platform::Status s = f.read_at(0, text.data(), text.size(), &got);
  if (!s.ok()) platform::run_time_error("reading", path, s);
  // A read may return fewer bytes than the size asked for; the cut keeps the zero filler out of
  // the text.
  text.resize(got);
  return text;
}

// The lines ended by CR LF; a last line without its end is no line.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  // Two CR LF in a row give an empty line, so an empty field keeps its place among the others.
  for (std::size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", from)) {
    lines.push_back(text.substr(from, end - from));
    from = end + 2;
  }
  return lines;
}

}  // namespace

std::string write_synced_data(const std::string& path, std::string_view bytes) {
  platform::Result<fs::File> made = fs::File::create_new(path);
  if (!made.ok()) platform::run_time_error("creating", path, made.status());
  fs::File f = std::move(made).value();
  std::string host = f.host_path();
  // Each step runs only if the one before succeeded, so s holds the first failure.
  platform::Status s = f.write_at(0, bytes.data(), bytes.size());
  if (s.ok()) s = f.sync();
  if (s.ok()) s = f.close();
  if (!s.ok()) platform::run_time_error("writing", path, s);
  return host;
}

void write_synced_file(const std::string& path, std::string_view bytes) {
  sync_directory_of(write_synced_data(path, bytes), path);
}

void sync_directory_of(const std::string& host_path, const std::string& path) {
  const platform::Status s = fs::sync_directory_holding(host_path);
  if (!s.ok()) platform::run_time_error("writing", path, s);
}

void erase_file(const std::string& path) {
  // Resolved before the removal, because the directory sync still needs the path once the file is
  // gone.
  const platform::Result<std::string> host = fs::resolve(path);
  platform::Status s = host.ok() ? fs::remove_file(path) : host.status();
  if (s.ok()) s = fs::sync_directory_holding(host.value());
  if (!s.ok()) platform::run_time_error("erasing", path, s);
}

void write_line_journal(const std::string& path, std::string_view title, const std::vector<std::string>& fields) {
  std::string text = std::string(title) + "\r\n";
  for (const std::string& field : fields) text += field + "\r\n";
  text += std::string(kLastLine) + "\r\n";
  write_synced_file(path, text);
}

std::optional<std::vector<std::string>> read_line_journal(const std::string& path, std::string_view title,
                                                          std::size_t count) {
  std::vector<std::string> lines = lines_of(read_whole(path));
  // With count 3 a whole journal has 5 lines; one cut at "EN" yields 4 and is refused. A field
  // holding CR LF would add a line and be refused too.
  if (lines.size() != count + 2 || lines.front() != title || lines.back() != kLastLine) return std::nullopt;
  return std::vector<std::string>(lines.begin() + 1, lines.end() - 1);
}

bool file_present(const std::string& path) { return fs::File::open(path, fs::OpenMode::read_only).ok(); }

bool remove_leftover(const std::string& path, std::string& error_text) {
  // Synced: the journal that named it goes next.
  if (!file_present(path) || (fs::remove_file(path).ok() && fs::sync_directory_holding(path).ok())) return true;
  error_text = path + " Delete failed";
  return false;
}

// Without a slash, npos + 1 wraps to 0 and the whole path is returned.
std::string base_name(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

}  // namespace database
