/*
 * Gives the fuzz targets their common ground: reports that throw, scratch files, inputs cut into
 * parts, and a check that aborts. A target installs the handlers first, so that a report unwinds
 * to its own catch instead of ending the process. It then cuts its input and writes the parts with
 * put_file, which also drops the held directory listings, so that the next lookup sees the new
 * files.
 */
#include "tests/fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>

#include "platform/fs/file.h"
#include "platform/fs/fs_ops.h"
#include "platform/fs/path.h"
#include "platform/fs/run_time_error.h"
#include "platform/fs/text_file.h"
#include "storage/fatal_report.h"
#include "tests/support/temp_dir.h"

namespace fuzz {
namespace {

[[noreturn]] void throw_fatal(const storage::FatalError&) { throw Fatal{}; }
[[noreturn]] void throw_run_time_error(const platform::RunTimeError&) { throw RunTimeError{}; }

}  // namespace

void throw_on_errors() {
  // The initialiser of the static runs on the first call only, so a target may call this at the
  // start of each run.
  static const bool installed = [] {
    storage::set_fatal_handler(throw_fatal);
    platform::set_run_time_error_handler(throw_run_time_error);
    return true;
  }();
  (void)installed;
}

const std::string& scratch_dir() {
  static const testing_support::TempDir dir;
  return dir.path();
}

void put_file(const std::string& path, std::string_view bytes) {
  platform::Result<platform::fs::File> f = platform::fs::File::create_at(path);
  check(f.ok(), "scratch file not made");
  platform::fs::File file = std::move(f).value();
  check(file.write_at(0, bytes.data(), bytes.size()).ok() && file.close().ok(), "scratch file not written");
  // Each run changes the directory within one clock tick.
  platform::fs::forget_directory_listings();
}

std::string get_file(const std::string& path) { return testing_support::read_file(path); }

void remove_file(const std::string& path) {
  (void)platform::fs::remove_file(path);
  platform::fs::forget_directory_listings();
}

std::vector<std::string_view> parts(const std::uint8_t* data, std::size_t size, std::size_t count) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> out;
  // Stops one short of count, so the last part keeps further separators: with count 2, A, B and C
  // joined by the separator give A and B-separator-C. The views point into data and live no longer
  // than it does.
  while (out.size() + 1 < count) {
    const std::size_t at = rest.find(kPartSeparator);
    if (at == std::string_view::npos) break;
    out.push_back(rest.substr(0, at));
    rest.remove_prefix(at + kPartSeparator.size());
  }
  out.push_back(rest);
  out.resize(count);
  return out;
}

std::string join_parts(const std::vector<std::string>& parts) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += kPartSeparator;
    out += parts[i];
  }
  return out;
}

std::vector<std::string> text_lines(const std::string& path) {
  std::vector<std::string> lines;
  platform::fs::TextReader in;
  // A file that cannot be opened gives the same result as an empty one.
  if (!in.open(path).ok()) return lines;
  std::string line;
  while (in.read_line(line)) lines.push_back(line);
  in.close();
  return lines;
}

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

}  // namespace fuzz
