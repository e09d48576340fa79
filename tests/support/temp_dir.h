#pragma once
// A fresh directory under the system's temporary directory, removed with
// everything in it when the test ends; plus small helpers to lay out files.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/run_time_error.h"

namespace testing_support {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // `path()/relative`
  std::string operator/(std::string_view relative) const;

 private:
  std::string path_;
};

// Writes `bytes` to the host file `path`, creating parent directories.
void write_file(const std::string& path, std::string_view bytes);
std::string read_file(const std::string& path);
// Every file and directory below `root`, a file with its bytes (a
// directory with "(directory)"); and the paths made, removed or changed
// between two such trees: what a run that must do nothing did.
using TreeFiles = std::map<std::string, std::string>;
TreeFiles tree_files(const std::string& root);
std::vector<std::string> changed_files(const TreeFiles& before, const TreeFiles& after);
// Sets the host file's modification time (local time).
void set_mtime(const std::string& path, int year, int month, int day, int hour, int minute, int second);

// Thrown in place of ending the program by the run-time error report.
struct RunTimeErrorThrown {
  platform::RunTimeError error;
};

// Makes the run-time error report throw RunTimeErrorThrown while it lives.
class CatchRunTimeErrors {
 public:
  CatchRunTimeErrors();
  ~CatchRunTimeErrors();
  CatchRunTimeErrors(const CatchRunTimeErrors&) = delete;
  CatchRunTimeErrors& operator=(const CatchRunTimeErrors&) = delete;

 private:
  platform::RunTimeErrorHandler old_;
};

// Sets an environment variable for the lifetime of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  bool had_ = false;
  std::string old_;
};

// Changes the current directory for the lifetime of the object.
class ScopedCwd {
 public:
  explicit ScopedCwd(const std::string& dir);
  ~ScopedCwd();
  ScopedCwd(const ScopedCwd&) = delete;
  ScopedCwd& operator=(const ScopedCwd&) = delete;

 private:
  std::string old_;
};

}  // namespace testing_support
