/*
 * Reads and writes text through a buffer in each object, at file offsets the object counts itself.
 * For reading, read_line takes bytes through next_byte and peek_byte, and fill loads the next
 * chunk once the buffer is used up. For writing, text gathers in the buffer until it is written at
 * offset_, which moves on only after the write succeeded.
 */
#include "platform/fs/text_file.h"

#include <cassert>
#include <exception>

#include "platform/fs/run_time_error.h"

namespace platform::fs {
namespace {

constexpr std::size_t kReadChunk = 64 * 1024;
constexpr int kCtrlZ = 0x1A;
constexpr int kEnd = -1;

}  // namespace

Status TextReader::open(std::string_view path_text) {
  Result<File> f = File::open(path_text, OpenMode::read_only);
  if (!f.ok()) return f.status();
  file_ = std::move(f).value();
  name_ = path_text;
  offset_ = 0;
  buf_.clear();
  pos_ = 0;
  eof_ = false;
  return Status();
}

bool TextReader::fill() {
  if (eof_) return false;
  buf_.resize(kReadChunk);
  std::size_t got = 0;
  Status s = file_.read_at(offset_, buf_.data(), buf_.size(), &got);
  if (!s.ok()) run_time_error("reading", name_, s);
  buf_.resize(got);
  pos_ = 0;
  offset_ += got;
  if (got == 0) eof_ = true;
  return got > 0;
}

int TextReader::peek_byte() {
  if (pos_ >= buf_.size() && !fill()) return kEnd;
  int c = static_cast<unsigned char>(buf_[pos_]);
  // Bytes behind a Ctrl-Z are dropped with the buffer, and eof_ keeps fill from reading more, so
  // later calls report the end too.
  if (c == kCtrlZ) {
    eof_ = true;
    buf_.clear();
    pos_ = 0;
    return kEnd;
  }
  return c;
}

int TextReader::next_byte() {
  int c = peek_byte();
  if (c != kEnd) ++pos_;
  return c;
}

bool TextReader::at_eof() { return peek_byte() == kEnd; }

// A blank line gives true with an empty text, and a last line without a line end still counts:
// "A", CR LF, CR LF, "B" gives "A", "" and "B", then false.
bool TextReader::read_line(std::string& line) {
  assert(file_.is_open());
  line.clear();
  int c = next_byte();
  if (c == kEnd) return false;
  for (; c != kEnd; c = next_byte()) {
    if (c == '\n') break;
    if (c == '\r') {
      // peek_byte may load the next chunk here, so a CR LF pair split between two chunks still
      // ends one line, not two.
      if (peek_byte() == '\n') next_byte();
      break;
    }
    if (line.size() < kMaxTextLine) line.push_back(static_cast<char>(c));
  }
  return true;
}

void TextReader::close() {
  if (!file_.is_open()) return;
  Status s = file_.close();
  if (!s.ok()) run_time_error("closing", name_, s);
}

TextWriter::~TextWriter() noexcept(false) {
  // A writer left open by an early return still delivers its lines; while an
  // error unwinds the stack the file is only let go.
  if (file_.is_open() && std::uncaught_exceptions() == 0) close();
}

void TextWriter::opened(File f, std::string_view name, std::uint64_t offset) {
  file_ = std::move(f);
  name_ = name;
  offset_ = offset;
  // No room is set aside: the buffer grows to a chunk as lines come (and a
  // flush leaves its room for the next one), while a file written in blocks
  // made elsewhere (write_unreported) never needs one.
  buf_.clear();
}

Status TextWriter::create(std::string_view path_text) {
  Result<File> f = File::create(path_text);
  if (!f.ok()) return f.status();
  opened(std::move(f).value(), path_text, 0);
  return Status();
}

Status TextWriter::create_at(const std::string& host_path) {
  Result<File> f = File::create_at(host_path);
  if (!f.ok()) return f.status();
  opened(std::move(f).value(), host_path, 0);
  return Status();
}

Status TextWriter::append(std::string_view path_text) {
  Result<File> f = File::open(path_text, OpenMode::read_write);
  if (!f.ok()) return f.status();
  Result<std::uint64_t> size = f.value().size();
  if (!size.ok()) return size.status();
  // Writing starts at the old size: with 1000 bytes there, a first flush of 10 goes to offset 1000
  // and leaves offset_ at 1010.
  opened(std::move(f).value(), path_text, size.value());
  return Status();
}

void TextWriter::flush() {
  if (buf_.empty()) return;
  Status s = file_.write_at(offset_, buf_.data(), buf_.size());
  if (!s.ok()) run_time_error("writing", name_, s);
  offset_ += buf_.size();
  buf_.clear();
}

Status TextWriter::write_unreported(std::string_view text) {
  // Waiting lines go first, to keep the order of the calls. If this write fails, the buffer and
  // offset_ stay as they were and text is not tried.
  if (!buf_.empty()) {
    Status s = file_.write_at(offset_, buf_.data(), buf_.size());
    if (!s.ok()) return s;
    offset_ += buf_.size();
    buf_.clear();
  }
  if (text.empty()) return Status();
  if (Status s = file_.write_at(offset_, text.data(), text.size()); !s.ok()) return s;
  offset_ += text.size();
  return Status();
}

Status TextWriter::sync_unreported() {
  // The empty text makes this write just the waiting lines, so that the sync covers them.
  if (Status s = write_unreported({}); !s.ok()) return s;
  return file_.sync();
}

void TextWriter::close() {
  assert(is_open());
  flush();
  Status s = file_.close();
  if (!s.ok()) run_time_error("closing", name_, s);
}

}  // namespace platform::fs
