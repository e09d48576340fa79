/*
 * Gives tests scratch directories, file helpers and scoped overrides of process-wide state. The
 * guards save the old error handler, environment value or working directory on construction and
 * put it back on destruction, so nested guards must end in reverse order. A test can take a
 * tree_files snapshot before and after a run and pass both to changed_files.
 */
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/fs/path.h"

namespace testing_support {

namespace stdfs = std::filesystem;

TempDir::TempDir() {
  std::string tmpl = (stdfs::temp_directory_path() / "kavo-test-XXXXXX").string();
  // mkdtemp replaces the six X characters in place, so it needs the string's own writable buffer.
  char* made = mkdtemp(tmpl.data());
  if (made == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = made;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Read-only entries made by a test must not stop the clean-up.
  for (auto it = stdfs::recursive_directory_iterator(path_, ec); it != stdfs::recursive_directory_iterator();
       it.increment(ec)) {
    // Access is added before the iterator advances, because advancing is what opens a
    // subdirectory.
    stdfs::permissions(it->path(), stdfs::perms::owner_all, stdfs::perm_options::add, ec);
  }
  stdfs::remove_all(path_, ec);
  platform::fs::forget_directory_listings();
}

std::string TempDir::operator/(std::string_view relative) const { return path_ + "/" + std::string(relative); }

void write_file(const std::string& path, std::string_view bytes) {
  stdfs::create_directories(stdfs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream ss;
  // An empty file sets failbit on ss, but the result is still an empty string.
  ss << in.rdbuf();
  return ss.str();
}

TreeFiles tree_files(const std::string& root) {
  TreeFiles files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
    files[e.path().string()] = e.is_regular_file() ? read_file(e.path().string()) : "(directory)";
  }
  return files;
}

std::vector<std::string> changed_files(const TreeFiles& before, const TreeFiles& after) {
  std::vector<std::string> paths;
  for (const auto& [path, bytes] : after) {
    auto was = before.find(path);
    if (was == before.end() || was->second != bytes) paths.push_back(path);
  }
  // The first loop finds new and changed paths, this one removed paths. Before {a:1, b:2} and
  // after {b:3, c:4} give b, c, a.
  for (const auto& [path, bytes] : before) {
    if (!after.contains(path)) paths.push_back(path);
  }
  return paths;
}

void set_mtime(const std::string& path, int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  // tm counts years from 1900 and months from 0: March 2024 becomes 124 and 2.
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // A negative value lets mktime work out whether daylight saving time applies on that date.
  tm.tm_isdst = -1;
  utimbuf times{};
  times.actime = times.modtime = std::mktime(&tm);
  if (utime(path.c_str(), &times) != 0) throw std::runtime_error("utime failed on " + path);
}

namespace {
void throw_run_time_error(const platform::RunTimeError& e) { throw RunTimeErrorThrown{e}; }
}  // namespace

CatchRunTimeErrors::CatchRunTimeErrors() : old_(platform::set_run_time_error_handler(&throw_run_time_error)) {}
CatchRunTimeErrors::~CatchRunTimeErrors() { platform::set_run_time_error_handler(old_); }

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
  if (const char* v = std::getenv(name)) {
    // Tells a variable that was set but empty from one that was unset, which the destructor must
    // remove.
    had_ = true;
    old_ = v;
  }
  setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
  if (had_) setenv(name_.c_str(), old_.c_str(), 1);
  else unsetenv(name_.c_str());
}

ScopedCwd::ScopedCwd(const std::string& dir) : old_(stdfs::current_path().string()) {
  stdfs::current_path(dir);
}
ScopedCwd::~ScopedCwd() {
  std::error_code ec;
  // The error_code overload keeps a failed return from throwing out of the destructor.
  stdfs::current_path(old_, ec);
}

}  // namespace testing_support
