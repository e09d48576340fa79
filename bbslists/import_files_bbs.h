#pragma once
// IMPORTFILESBBS: the board's existing FILES.BBS lists taken into the
// database, area by area. For each area: the list is Lists\Files<key>.BBS
// of the program directory when that exists, else Files.BBS of the area
// directory. Pass one enters each listed file that is on disk with its
// description; pass two enters the files on disk the list does not name,
// with "Description Not Available"; the lines naming files not on disk go,
// unchanged, to the offline list (Lists\OffLn<key>.BBS beside a Lists list,
// else OffLine.BBS in the area directory). Files already on file under
// their base name are left alone. The data files are committed at the end.

#include <string_view>

#include "bbslists/locate_file.h"
#include "bbslists/session.h"
#include "database/records.h"

namespace bbslists {

// One import run over many areas (KAVOBAT -I * calls IMPORTFILESBBS area by
// area): while it lives the session holds its indexes with their pages and
// keeps the names on file in memory, so each index is read once and written
// once, when the run ends. A kill before then leaves the indexes stale, as
// any held index; the in-work mark has the next start rebuild them. Nested
// in another run, it leaves the outer one in charge.
class ImportRun {
 public:
  explicit ImportRun(Session& s);
  ~ImportRun();
  ImportRun(const ImportRun&) = delete;
  ImportRun& operator=(const ImportRun&) = delete;

 private:
  Session& s_;
  HoldIndexes hold_;
  NamesOnFile names_;
  NamesOnFile* outer_;
};

// Scope "*": every download area of the table, in table order. Any other
// scope: only `chosen`, the area picked in the manager's selector.
void IMPORTFILESBBS(Session& s, std::string_view scope, const database::AREADATATYPE* chosen = nullptr);

}  // namespace bbslists
