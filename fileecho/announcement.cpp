/*
 * Builds announcement lines and adds them to the end of a text file in the program directory. The
 * plain append reads the file's tail first to see whether its last line was ended. The repair path
 * searches that same tail for the line and falls through to the plain append when it is not there.
 */
#include "fileecho/announcement.h"

#include "database/db_files.h"
#include "database/journal_file.h"
#include "database/utilpak.h"
#include "fileecho/toss_journal.h"
#include "platform/fs/file.h"
#include "platform/fs/path.h"
#include "platform/fs/run_time_error.h"
#include "platform/fs/text_file.h"

namespace fileecho {
namespace {

namespace fs = platform::fs;
namespace db = database;

// Enough for the lines of a whole batch of the toss.
constexpr std::size_t kTail = (kMaxTossBatch + 1) * (fs::kMaxTextLine + 2);

std::string path_of(std::string_view program_dir) { return db::db_path(program_dir, kAnnouncementFile); }

// The last bytes of the file; empty when it is missing or empty.
std::string tail_of(const std::string& path) {
  platform::Result<fs::File> f = fs::File::open(path, fs::OpenMode::read_only);
  if (!f.ok()) return {};
  const platform::Result<std::uint64_t> size = f.value().size();
  if (!size.ok()) platform::run_time_error("reading", path, size.status());
  // A file no longer than kTail is read from 0; a longer one gives just its last kTail bytes, so
  // the first line there may be partial.
  const std::uint64_t from = size.value() > kTail ? size.value() - kTail : 0;
  std::string bytes(static_cast<std::size_t>(size.value() - from), '\0');
  std::size_t got = 0;
  const platform::Status s = f.value().read_at(from, bytes.data(), bytes.size(), &got);
  if (!s.ok()) platform::run_time_error("reading", path, s);
  bytes.resize(got);
  return bytes;
}

}  // namespace

std::string announcement_line(std::string_view echo, std::string_view name, std::int64_t size,
                              const std::vector<std::string>& description) {
  std::string line = db::PADR(echo, 12) + " " + db::PADR(name, 12) + " " + db::PADL(std::to_string(size), 10);
  for (const std::string& d : description) line += " " + db::TRIMR(d);
  // The cut can fall just behind a blank, so the trim comes after it.
  if (line.size() > fs::kMaxTextLine) line.resize(fs::kMaxTextLine);
  return db::TRIMR(line);
}

void append_announcements(std::string_view program_dir, const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  const std::string path = path_of(program_dir);
  const std::string tail = tail_of(path);
  const platform::Result<std::string> host = fs::resolve(path);
  if (!host.ok()) platform::run_time_error("opening", path, host.status());
  // A tail of "ABC" makes the write begin with "\r\n", so that the new line does not run on from
  // it; an empty file gets no blank line.
  std::string bytes = !tail.empty() && !tail.ends_with("\r\n") ? "\r\n" : "";
  for (const std::string& l : lines) bytes += l + "\r\n";
  // Added to at its end, never through a link, and made when it is not there.
  const bool made = !db::file_present(path);
  platform::Result<fs::File> opened = fs::File::open_appending(host.value());
  if (!opened.ok()) platform::run_time_error("opening", path, opened.status());
  fs::File out = std::move(opened).value();
  platform::Status s = out.append(bytes.data(), bytes.size());
  // The first failure is the one reported: close runs in any case, but its status counts only when
  // append and sync went well.
  if (s.ok()) s = out.sync();
  const platform::Status closed = out.close();
  if (s.ok()) s = closed;
  if (!s.ok()) platform::run_time_error("writing", path, s);
  if (made) db::sync_directory_of(host.value(), path);
}

void add_missing_announcement(std::string_view program_dir, const std::string& line) {
  // The added "\n" lets the file's very first line match, and asking for "\r\n" behind the line
  // keeps a torn copy from counting as present.
  const std::string tail = "\n" + tail_of(path_of(program_dir));
  if (tail.find("\n" + line + "\r\n") != std::string::npos) return;
  append_announcements(program_dir, {line});
}

}  // namespace fileecho
