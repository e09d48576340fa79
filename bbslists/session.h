#pragma once
// What the routines shared by the manager and KAVOBAT work on: the program
// directory, the configuration, the open record files, the area table, and
// the group commit that makes their writes durable. The program owns all of
// it and hands it in.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "database/area_table.h"
#include "database/config.h"
#include "database/group_commit.h"
#include "database/held_indexes.h"
#include "database/record_files.h"
#include "database/records.h"
#include "storage/page_cache.h"

namespace bbslists {

class NamesOnFile;

// File records and description lines kept for a run of list writers, which
// read the same records once per list. The program clears it after every
// step that writes records, so that a list never shows a stale record.
struct ListCache {
  std::unordered_map<std::int32_t, database::FILEDATATYPE> files;
  std::unordered_map<std::int32_t, std::vector<std::string>> descriptions;  // by first description record
  bool filled = false;  // every file in use, read in one pass over the record files
  void clear() {
    files.clear();
    descriptions.clear();
    filled = false;
  }
  // Reads KAVOFile.DAT and KAVODesc.DAT whole and keeps every file in use
  // ("Y" or "N") with its description lines, walked as description_texts
  // walks a chain on disk.
  void fill(database::RecordFiles& db);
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
