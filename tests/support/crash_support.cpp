/*
 * Lets a test stop a program at a chosen system call and start again from an unchanged tree.
 * Snapshot keeps a second copy beside the tree, and restore() replaces the whole tree with it;
 * run_stopped() wraps the program in strace and hands it to run_program(); names_in_use() reads
 * the record files as a run left them.
 */
#include "tests/support/crash_support.h"

#include <cstdint>
#include <filesystem>

#include "database/db_files.h"
#include "database/record_files.h"
#include "database/record_io.h"
#include "database/records.h"
#include "storage/data_file.h"

namespace testing_support {

namespace stdfs = std::filesystem;

Snapshot::Snapshot(const std::string& root) : root_(root), copy_(root + ".orig") {
  // A copy left by a test that died is removed first, since copying onto existing files would
  // throw.
  stdfs::remove_all(copy_);
  stdfs::copy(root_, copy_, stdfs::copy_options::recursive | stdfs::copy_options::copy_symlinks);
}

Snapshot::~Snapshot() { stdfs::remove_all(copy_); }

void Snapshot::restore() const {
  // Without this, files the last run created would outlive the restore.
  stdfs::remove_all(root_);
  stdfs::copy(copy_, root_, stdfs::copy_options::recursive | stdfs::copy_options::copy_symlinks);
}

ProgramRun run_stopped(const std::string& exe, const std::string& dir, const std::vector<std::string>& args,
                       const std::string& inject, const std::string& syscalls, Tracing tracing) {
  // run_program() does no PATH search, so env is what finds strace.
  std::vector<std::string> argv = {"strace", "-qq", "-o", "/dev/null", "-e", "trace=" + syscalls,
                                   "-e", "inject=" + syscalls + ":" + inject};
  if (tracing == Tracing::every_thread) argv.emplace_back("-f");
  argv.push_back(exe);
  argv.insert(argv.end(), args.begin(), args.end());
  // LeakSanitizer cannot work under ptrace: in the sanitizer build it would
  // fail every run at its end.
  return run_program("/usr/bin/env", dir, {{"ASAN_OPTIONS", "detect_leaks=0"}}, argv);
}

std::multiset<std::string> names_in_use(const std::string& dir) {
  std::multiset<std::string> names;
  database::RecordFiles rf;
  if (rf.open(dir, database::kFileRecords) != nullptr) return names;
  database::FILEDATATYPE f;
  for (std::int32_t r = 1; r < storage::FILELEN(rf.files); ++r) {
    database::get_record(rf.files, r, f);
    if (f.ONLINE == 'Y' || f.ONLINE == 'N') names.insert(f.FILENAM);
  }
  rf.close();
  return names;
}

}  // namespace testing_support
