/*
 * Keeps a text log of bounded size and reads it back. append_log_line builds one stamped line,
 * then either adds it to the open file or, when the bound would be passed, has remake write a new
 * file from the old tail and that line. read_log_lines splits the file into lines again, and
 * parse_log_line cuts one by the layout that append_log_line gave it. A failure to write ends as
 * one message on standard error, while a failure to read gives an empty list, so callers get no
 * status from either.
 */
#include "programs/operations/run_log.h"

#include <cstdint>

#include "database/db_files.h"
#include "platform/console/console.h"
#include "platform/fs/file.h"
#include "platform/fs/fs_ops.h"
#include "platform/fs/path.h"
#include "platform/fs/put_in_place.h"

namespace operations {
namespace {

namespace fs = platform::fs;

// Keeps the last two decimal digits, zero padded: 7 gives "07", 123 gives "23". n must not be
// negative, since each digit is added to '0'.
std::string two(int n) { return std::string(1, static_cast<char>('0' + n / 10 % 10)) + static_cast<char>('0' + n % 10); }

// A text from outside (a file name in an error) stays on its one line.
std::string one_line(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and accented
    // letters would turn into '?' too.
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  }
  return out;
}

void say_failure(const platform::Status& s) {
  platform::console::write_error_line(std::string(kRunLogFile) + " could not be written: " + s.message());
}

// The log opened to add to (made when there is none), never through a
// link: each line is one write at its end, so that programs ending at the
// same moment never write over each other's lines.
platform::Result<fs::File> open_log(const std::string& path) {
  const platform::Result<std::string> host = fs::resolve(path);
  if (!host.ok()) return host.status();
  return fs::File::open_appending(host.value());
}

// The last whole lines of the log, at most kRunLogKept bytes of them.
std::string kept_tail(const fs::File& f, std::uint64_t size) {
  // A log of 70000 bytes is read from 70000 - 32768 = 37232 on; one of at most kRunLogKept bytes
  // is read whole.
  const std::uint64_t from = size > kRunLogKept ? size - kRunLogKept : 0;
  std::string tail(static_cast<std::size_t>(size - from), '\0');
  std::size_t got = 0;
  if (!f.read_at(from, tail.data(), tail.size(), &got).ok()) return "";
  // The read may give fewer bytes than asked for; the unused zero bytes must not get into the new
  // log.
  tail.resize(got);
  // The cut can fall inside a line, so everything through the first line end goes. With no line
  // end at all nothing is kept.
  if (from > 0) {
    const std::size_t end = tail.find('\n');
    tail.erase(0, end == std::string::npos ? tail.size() : end + 1);
  }
  return tail;
}

// The new content is complete in memory before anything is written, and old must stay open until
// then because the tail is read from it.
platform::Status remake(const std::string& path, const fs::File& old, std::uint64_t size, const std::string& line) {
  const std::string bytes = kept_tail(old, size) + line;
  fs::Placement p;
  p.hidden = fs::hidden_copy_path(old.host_path(), "log");
  p.target = path;
  p.size = bytes.size();
  p.placing = fs::Placing::replace;
  platform::Status s = fs::put_in_place(p, [&](const std::string& hidden) {
    platform::Result<fs::File> made = fs::File::create_at(hidden);
    if (!made.ok()) return false;
    fs::File copy = std::move(made).value();
    // The close counts as part of the write: a copy that fails to close is reported as failed,
    // like one that fails to write.
    return copy.write_at(0, bytes.data(), bytes.size()).ok() && copy.close().ok();
  });
  return s.ok() ? fs::sync_directory_holding(old.host_path()) : s;
}

}  // namespace

std::string timestamp_text(const platform::LocalDateTime& t) {
  return std::to_string(t.year) + "-" + two(t.month) + "-" + two(t.day) + " " + two(t.hour) + ":" + two(t.minute) +
         ":" + two(t.second);
}

void append_log_line(std::string_view program_dir, std::string_view text, const platform::LocalDateTime& when,
                     bool may_remake) {
  const std::string path = database::db_path(program_dir, kRunLogFile);
  const std::string line = timestamp_text(when) + " " + one_line(text) + "\r\n";
  platform::Result<fs::File> opened = open_log(path);
  if (!opened.ok()) return say_failure(opened.status());
  fs::File f = std::move(opened).value();
  const platform::Result<std::uint64_t> size = f.size();
  platform::Status s = size.status();
  // With 65500 bytes in the log, a line of 36 makes exactly 65536 and is still added; one of 37
  // leads to a remake. Without may_remake the line is added whatever the size.
  if (s.ok() && may_remake && size.value() + line.size() > kRunLogBound) {
    s = remake(path, f, size.value(), line);
  } else if (s.ok()) {
    s = f.append(line.data(), line.size());
  }
  // The file is closed on the failing paths too, and an earlier error is the one reported, not the
  // close's.
  const platform::Status closed = f.close();
  if (s.ok()) s = closed;
  if (!s.ok()) say_failure(s);
}

std::vector<std::string> read_log_lines(std::string_view program_dir) {
  std::vector<std::string> lines;
  platform::Result<fs::File> opened = fs::File::open(database::db_path(program_dir, kRunLogFile),
                                                     fs::OpenMode::read_only);
  if (!opened.ok()) return lines;
  const platform::Result<std::uint64_t> size = opened.value().size();
  if (!size.ok()) return lines;
  // Callers that may not remake can push the log past kRunLogBound, so the reader allows twice
  // that before it leaves out the oldest lines.
  const std::uint64_t most = 2 * kRunLogBound;
  const std::uint64_t from = size.value() > most ? size.value() - most : 0;
  std::string bytes(static_cast<std::size_t>(size.value() - from), '\0');
  std::size_t got = 0;
  if (!opened.value().read_at(from, bytes.data(), bytes.size(), &got).ok()) return lines;
  bytes.resize(got);
  std::size_t start = 0;
  // Reading from the middle probably starts inside a line, so the first piece is skipped up to its
  // line end.
  if (from > 0) start = bytes.find('\n') == std::string::npos ? bytes.size() : bytes.find('\n') + 1;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    // A last line without a line end is still returned; start then passes the end of bytes and the
    // loop stops.
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

LogLine parse_log_line(const std::string& line) {
  LogLine l;
  constexpr std::size_t kStamp = 19;  // "2027-01-04 03:00:01"
  // Needs the stamp, a space and at least one more character. Only the space at index 19 is
  // checked, not the digits of the stamp.
  if (line.size() < kStamp + 2 || line[kStamp] != ' ') return l;
  // The first ": " after the stamp divides the line, and later ones stay in said. In "2027-01-04
  // 03:00:04 KAVOBAT -F: Loaded" it is at index 30, so kind is the 30 - 19 - 1 = 10 characters
  // "KAVOBAT -F" and said starts at 32.
  const std::size_t colon = line.find(": ", kStamp + 1);
  if (colon == std::string::npos) return l;
  l.when = line.substr(0, kStamp);
  l.kind = line.substr(kStamp + 1, colon - kStamp - 1);
  l.said = line.substr(colon + 2);
  return l;
}

}  // namespace operations
