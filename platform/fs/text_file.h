#pragma once
// DOS text files. Lines end in CR LF when written; reading accepts CR LF, LF
// or a lone CR, cuts lines at 255 characters (skipping the rest of a longer
// line) and stops at a Ctrl-Z, the DOS end-of-file mark. Bytes pass unchanged
// (code page 437). A failure to open is returned to the caller, who may
// expect the file to be missing; a failure while reading, writing or closing
// goes to the run-time error report.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/status.h"
#include "platform/fs/file.h"

namespace platform::fs {

inline constexpr std::size_t kMaxTextLine = 255;

class TextReader {
 public:
  Status open(std::string_view path_text);
  // The next line, without its line end; false at end of file.
  // REQUIRES: open() succeeded.
  bool read_line(std::string& line);
  bool at_eof();
  void close();

 private:
  bool fill();  // false at end of file
  int next_byte();
  int peek_byte();

  File file_;
  std::string name_;
  std::uint64_t offset_ = 0;
  std::string buf_;
  std::size_t pos_ = 0;
  bool eof_ = false;
};

class TextWriter {
 public:
  TextWriter() = default;
  ~TextWriter() noexcept(false);
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  // Creates (or empties) the file.
  Status create(std::string_view path_text);
  // A new file at exactly this host path, never through a link (File::create_at).
  Status create_at(const std::string& host_path);
  // Opens an existing file to add lines at its end.
  Status append(std::string_view path_text);
  // Inline, as a list writer calls them for every piece of every line.
  void write(std::string_view text) {
    buf_.append(text);
    if (buf_.size() >= kWriteChunk) flush();
  }
  void write_line(std::string_view text) {
    buf_.append(text);
    buf_.append("\r\n", 2);
    if (buf_.size() >= kWriteChunk) flush();
  }
  // For a file made on another thread than the one that reports: writes
  // what is waiting and then `text` as it is, and returns a failure rather
  // than reporting it. One thread at a time, handed over by a lock.
  Status write_unreported(std::string_view text);
  // Writes what is waiting and makes the file's data current on disk
  // (before it is renamed into place); a failure is returned, as by
  // write_unreported, so that any thread may call it.
  Status sync_unreported();
  // The name a failure is reported under (the file's own by default).
  void report_as(std::string_view name) { name_ = name; }
  void flush();
  // REQUIRES: the file is open.
  void close();
  bool is_open() const { return file_.is_open(); }

 private:
  // Big enough that a list of megabytes costs few calls (each call's fixed
  // cost is most of the time of small ones), small enough to stay in cache.
  static constexpr std::size_t kWriteChunk = 256 * 1024;
  void opened(File f, std::string_view name, std::uint64_t offset);
  File file_;
  std::string name_;
  std::uint64_t offset_ = 0;
  std::string buf_;
};

}  // namespace platform::fs
