#pragma once
// What the routines shared by the manager and KAVOBAT work on: the program
// directory, the configuration, the open record files, the area table, and
// the group commit that makes their writes durable. The program owns all of
// it and hands it in.

#include <cstdint>
#include <string>
#include <vector>

#include "database/area_table.h"
#include "database/config.h"
#include "database/group_commit.h"
#include "database/held_indexes.h"
#include "database/job_progress.h"
#include "database/record_files.h"
#include "database/records.h"
#include "platform/fs/read_map.h"
#include "storage/page_cache.h"

namespace bbslists {

class NamesOnFile;
class ListBatch;

// The record files kept for a run of list writers, which read the same
// records once per list: KAVOFile.DAT and KAVODesc.DAT seen whole, as the
// bytes they are on disk (mapped, not copied), which the writers format in
// place. The program clears it after every step that writes records, so
// that a list never shows a stale record.
struct ListCache {
  platform::fs::ReadMap files;  // KAVOFile.DAT, the header included: record r at r * 90
  platform::fs::ReadMap descs;  // KAVODesc.DAT likewise, record d at d * 59
  bool filled = false;
  void clear() {
    files = {};
    descs = {};
    filled = false;
  }
  void fill(database::RecordFiles& db);
  // The bytes of file record r, or of description line d; nullptr when it
  // is not a record of the file (the header neither).
  const std::uint8_t* file(std::int32_t r) const;
  const std::uint8_t* desc(std::int32_t d) const;
  // FILELEN of KAVODesc.DAT as it was read.
  std::int32_t desc_records() const;
};

// The program a routine runs in, where their forms differ.
enum class Caller { manager, batch };

struct Session {
  std::string program_dir;
  const database::QCONFIG& config;
  database::RecordFiles& db;            // all three record files open
  const database::AreaTable& areas;     // download areas in key order
  database::GroupCommit& commit;
  // Set while a long routine (an import, a load of uploads) holds its
  // indexes open; otherwise each index is opened around its one use.
  database::HeldIndexes* held = nullptr;
  Caller caller = Caller::batch;
  ListCache* cache = nullptr;  // set by a program that writes many lists in one run
  NamesOnFile* names = nullptr;  // set while an import keeps the names on file in memory
  ListBatch* batch = nullptr;    // set while a job writes many lists, to put them in place together
  database::JobProgress* progress = nullptr;  // told per area and file of a long job; none when null
};

// Holds the session's indexes open while it lives, and their pages in
// memory (the page cache grows instead of writing a page to read another),
// then writes them back.
class HoldIndexes {
 public:
  explicit HoldIndexes(Session& s) : s_(s), held_(s.program_dir), outer_(s.held) {
    if (outer_ == nullptr) s_.held = &held_;
  }
  ~HoldIndexes() {
    if (outer_ == nullptr) {
      held_.close_all();
      s_.held = nullptr;
    }
  }
  HoldIndexes(const HoldIndexes&) = delete;
  HoldIndexes& operator=(const HoldIndexes&) = delete;

 private:
  Session& s_;
  database::HeldIndexes held_;
  database::HeldIndexes* outer_;
  storage::page_cache::HoldPages pages_;  // ends after the indexes are written back
};

}  // namespace bbslists
