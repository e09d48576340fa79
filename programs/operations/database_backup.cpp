/*
 * Copies the database into another directory and describes the copies in a manifest. Backup::run
 * drives it: copy() writes each file under a hidden name and leaves a Copied entry, put() renames
 * the entries into place, and write_manifest() lists them last. The entries carry the paths, sizes
 * and checksums from one stage to the next. A failed file operation ends in the run-time error
 * report through check(), so a stage is reached only when those before it succeeded.
 * backup_refusal is to be asked before backup_database, which does not repeat its tests.
 */
#include "programs/operations/database_backup.h"

#include <zlib.h>

#include <vector>

#include "bbslists/html_text.h"
#include "bbslists/list_paths.h"
#include "database/db_files.h"
#include "database/journal_file.h"
#include "database/program_dir.h"
#include "platform/fs/file.h"
#include "platform/fs/fs_ops.h"
#include "platform/fs/path.h"
#include "platform/fs/put_in_place.h"
#include "platform/fs/run_time_error.h"
#include "programs/operations/database_files.h"
#include "programs/operations/run_log.h"

namespace operations {
namespace {

namespace fs = platform::fs;

// Large enough that a file of gigabytes costs few calls.
constexpr std::size_t kCopyBlock = 1 << 20;

// Filled by copy(), then read by put() and write_manifest(). The size and CRC-32 are those of the
// bytes actually read, not of the earlier directory search.
struct Copied {
  std::string name;
  std::string hidden;  // host path of the copy until it is renamed
  std::string target;  // host path of its place
  std::int64_t size = 0;
  std::uint32_t crc = 0;
};

// Callers use the opened file or the path straight after this call, so they rely on the error
// report not returning.
void check(const platform::Status& s, std::string_view operation, const std::string& file) {
  if (!s.ok()) platform::run_time_error(operation, file, s);
}

std::string host_dir(std::string_view text) {
  platform::Result<std::string> host = fs::resolve_directory(text);
  check(host.status(), "opening", std::string(text));
  return host.value();
}

// The directory made when it is missing, and its entry made durable.
void make_directory(const std::string& host) {
  // A second backup into the same directory ends here, with nothing made or synced.
  if (fs::directory_readable(host)) return;
  check(fs::make_dir(host), "making", host);
  // The new entry is stored in the directory above, so that is the one to sync.
  check(fs::sync_directory_holding(host), "writing", host);
}

class Backup {
 public:
  // The target is resolved once; all paths built from it later are host paths joined with "/".
  Backup(std::string_view program_dir, std::string_view target, ProgressLine& progress)
      : program_dir_(program_dir), progress_(progress), target_(host_dir(target)) {}

  BackupDone run(const platform::LocalDateTime& when) {
    const std::vector<DatabaseFile> files = database_files(program_dir_);
    // The sum serves only the "of ... KB" in the progress line.
    for (const DatabaseFile& f : files) total_ += f.size;
    make_directory(target_);
    // Names from the Lists directory carry its prefix, so their copies need this directory before
    // copy() runs.
    make_directory(target_ + "/" + std::string(bbslists::kListsDir));
    const std::string manifest = target_ + "/" + std::string(kManifestFile);
    if (database::file_present(manifest)) database::erase_file(manifest);
    for (const DatabaseFile& f : files) copy(f);
    // Must come before the renames: a rename that reached the disk ahead of its data could replace
    // a good older copy with an incomplete one.
    check(fs::sync_file_system(target_), "writing", target_);
    for (const Copied& c : copies_) put(c);
    // The renames took place in two directories, so both are synced before the manifest vouches
    // for the files.
    check(fs::sync_directory(target_), "writing", target_);
    check(fs::sync_directory(target_ + "/" + std::string(bbslists::kListsDir)), "writing", target_);
    write_manifest(manifest, when);
    return {static_cast<std::int64_t>(copies_.size()), done_};
  }

 private:
  void copy(const DatabaseFile& f) {
    Copied c{f.name, "", target_ + "/" + f.name, 0, 0};
    c.hidden = fs::hidden_copy_path(c.target, "backup");
    platform::Result<fs::File> opened = fs::File::open(f.host_path, fs::OpenMode::read_only);
    check(opened.status(), "opening", f.host_path);
    const fs::File in = std::move(opened).value();
    platform::Result<fs::File> made = fs::File::create_at(c.hidden);
    check(made.status(), "creating", c.hidden);
    fs::File out = std::move(made).value();
    // zlib gives the starting value of a CRC-32 when called with a null buffer.
    c.crc = static_cast<std::uint32_t>(::crc32(0L, Z_NULL, 0));
    std::uint64_t at = 0;
    // got starts at a full block to enter the loop, and a short read ends it. A file of 2,500,000
    // bytes is read as 1,048,576, 1,048,576 and 402,848; one of exactly a block needs a second
    // read that gives 0. An empty file takes one read and keeps the starting CRC.
    for (std::size_t got = kCopyBlock; got == kCopyBlock; at += got) {
      check(in.read_at(at, buffer_.data(), kCopyBlock, &got), "reading", f.host_path);
      c.crc = static_cast<std::uint32_t>(::crc32(c.crc, buffer_.data(), static_cast<uInt>(got)));
      check(out.write_at(at, buffer_.data(), got), "writing", c.hidden);
      done_ += static_cast<std::int64_t>(got);
      if (progress_.due()) show();
    }
    // Closing is checked too, because a write error can first show up here.
    check(out.close(), "writing", c.hidden);
    c.size = static_cast<std::int64_t>(at);
    copies_.push_back(std::move(c));
  }

  void show() {
    // Counts finished files only, as the one being copied is not in copies_ yet, while the KB
    // include what has been read of it.
    progress_.draw("Backing up: " + std::to_string(copies_.size()) + " files, " +
                   bbslists::grouped_digits(done_ / 1024) + " of " + bbslists::grouped_digits(total_ / 1024) +
                   " KB");
  }

  void put(const Copied& c) {
    fs::Placement p;
    p.hidden = c.hidden;
    p.target = c.target;
    p.size = static_cast<std::uint64_t>(c.size);
    p.placing = fs::Placing::replace;
    check(fs::rename_into_place(p), "renaming", c.target);
  }

  void write_manifest(const std::string& manifest, const platform::LocalDateTime& when) {
    std::string text = "KAVO database backup " + timestamp_text(when) + " of " +
                       database::shown_program_dir(program_dir_) + "\r\n";
    for (const Copied& c : copies_) text += manifest_line(c.crc, c.size, c.name) + "\r\n";
    fs::Placement p;
    p.hidden = fs::hidden_copy_path(manifest, "backup");
    p.target = manifest;
    p.placing = fs::Placing::replace;
    // The text is on disk before the rename gives it the manifest's name.
    database::write_synced_data(p.hidden, text);
    check(fs::rename_into_place(p), "renaming", manifest);
    database::sync_directory_of(manifest, manifest);
  }

  std::string program_dir_;
  ProgressLine& progress_;
  std::string target_;
  std::vector<Copied> copies_;
  // One block, allocated once and used again for every file.
  std::vector<unsigned char> buffer_ = std::vector<unsigned char>(kCopyBlock);
  std::int64_t total_ = 0;
  std::int64_t done_ = 0;
};

}  // namespace

std::string backup_refusal(std::string_view program_dir, std::string_view target) {
  // Tested first, so that the comparisons below are given a real path.
  if (target.empty()) return "-B needs a directory";
  if (database::is_program_dir(program_dir, target)) return "the backup cannot go into the program directory";
  if (fs::same_place(database::db_path(program_dir, bbslists::kListsDir), target)) {
    return "the backup cannot go into the Lists directory";
  }
  return "";
}

BackupDone backup_database(std::string_view program_dir, std::string_view target, ProgressLine& progress,
                           const platform::LocalDateTime& when) {
  return Backup(program_dir, target, progress).run(when);
}

std::string manifest_line(std::uint32_t crc, std::int64_t size, std::string_view name) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex(8, '0');
  // Fills the digits from the right, four bits at a time, and leaves leading zeros: 0x1a2b becomes
  // "00001a2b".
  for (int i = 7; i >= 0; --i, crc >>= 4) hex[static_cast<std::size_t>(i)] = kHex[crc & 0xF];
  return hex + " " + std::to_string(size) + " " + std::string(name);
}

}  // namespace operations
