#pragma once
// KAVOBAT -B DIR: one consistent copy of the database in DIR, taken while
// the program holds the writer lock (so no other writer changes anything
// meanwhile): KAVO.Cfg, every record and index file, the download bookmark,
// the list of damaged archives and the Lists directory's files
// (database_files.h), and the manifest KAVOBACK.LST naming each with its
// size and CRC-32.
//
// In this order, so that a kill or a power cut at any moment leaves either
// the whole new backup with its manifest or a directory without a manifest,
// never a manifest that names files it does not describe:
//   1. an old manifest in DIR is removed, its removal synced;
//   2. each file is copied to a hidden name beside its place in DIR (never
//      through a link) and its CRC-32 taken as it is read;
//   3. the file system holding DIR is synced once: every copy is on disk;
//   4. each copy is renamed into place, over an older backup's file;
//   5. the directories are synced, then the manifest is written aside,
//      synced, renamed into place and its directory synced.
//
// Restoring: with the manager and the batch programs stopped, copy the
// files of DIR back into the program directory (Lists/ into Lists), then
// run KeyBuild.

#include <cstdint>
#include <string>
#include <string_view>

#include "programs/operations/progress_line.h"

namespace operations {

inline constexpr std::string_view kManifestFile = "KAVOBACK.LST";

struct BackupDone {
  std::int64_t files = 0;
  std::int64_t bytes = 0;
};

// Why DIR cannot take the backup ("" when it can): it is the program
// directory, or its Lists directory.
std::string backup_refusal(std::string_view program_dir, std::string_view target);

// REQUIRES: backup_refusal is "", the database lock is held, and every
// record and index file the program wrote is flushed. A file that cannot
// be read or written is the run-time error report.
BackupDone backup_database(std::string_view program_dir, std::string_view target, ProgressLine& progress,
                           const platform::LocalDateTime& when);

// The manifest's line of one file: "<crc32 as 8 hex digits> <size> <name>".
std::string manifest_line(std::uint32_t crc, std::int64_t size, std::string_view name);

}  // namespace operations
