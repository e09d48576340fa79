// kavo-newboard: makes an empty database for a demo or test board, as the
// manager's first run will: KAVO.Cfg, the record files, the area records and
// every index, empty but for the areas.
//
//   kavo-newboard PROGRAM_DIR BBS_DIR UPLOAD_DIR AREA...
//   AREA  = KEY|PATH|DESCRIPTION|LEVEL|GROUP    a download area
//         | KEY|XREF|DESCRIPTION|LEVEL          a cross-reference area

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "database/db_files.h"
#include "database/key_edits.h"
#include "database/new_database.h"
#include "database/record_files.h"
#include "database/record_io.h"
#include "database/utilpak.h"
#include "storage/index_file.h"

namespace {

namespace db = database;

// Starts with one empty field and opens another at each separator, so empty fields are kept:
// "A||B" gives three, and an empty string gives one. add_area relies on this when it counts
// fields.
std::vector<std::string> split(std::string_view s, char sep) {
  std::vector<std::string> out(1);
  for (char c : s) {
    if (c == sep) out.emplace_back();
    else out.back().push_back(c);
  }
  return out;
}

// The two directories come from the command line; the rest is fixed here, and fields not set keep
// the values a new QCONFIG has.
db::QCONFIG demo_config(const std::string& bbs, const std::string& upload) {
  db::QCONFIG c;
  c.DIRREC.BBSDIR = bbs;
  c.DIRREC.UPLOADDIR = upload;
  c.COMPRESS[0] = {"ZIP", "unzip -o -q", "zip -r -q", "7z x -y"};
  c.COMPRESS[1] = {"ARJ", "arj x -y", "arj a -r -y", ""};
  c.COMPRESS[2] = {"LZH", "lha xq", "", ""};
  c.set_backup_drive("A");
  c.set_version(db::QCONFIG::kCurrentVersion);
  return c;
}

bool add_area(const std::string& dir, db::RecordFiles& files, storage::INDEXFILE& areas, const std::string& arg) {
  std::vector<std::string> f = split(arg, '|');
  // XREF counts as a cross-reference only with four fields; with five it is taken as an ordinary
  // path. The count is checked before anything is written, so a refused argument leaves no record
  // behind.
  bool xref = f.size() == 4 && f[1] == "XREF";
  if (!xref && f.size() != 5) return false;
  db::AREADATATYPE a;
  a.AREAKEY = f[0];
  a.PATH = xref ? db::kXrefPath : f[1];
  a.DESCR = f[2];
  a.LEVEL = db::ASTR2INT(f[3]);
  a.BKGRP = xref ? 0 : static_cast<std::uint8_t>(db::ASTR2INT(f[4]));
  // The record goes in first because the index entry needs its number. The area then gets an index
  // of its own, named after its key.
  std::int32_t r = db::add_record(files.areas, a);
  std::string key = a.AREAKEY;
  storage::ADDKEY(areas, r, key);
  db::make_empty_index(dir, db::area_index_name(a.AREAKEY), db::IndexKind::area_files);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: kavo-newboard PROGRAM_DIR BBS_DIR UPLOAD_DIR AREA...\n");
    return 2;
  }
  const std::string dir = argv[1];
  // This must come before the opens below, which use the files made here. An empty result means
  // success; otherwise it names what could not be made.
  if (std::string failed = db::create_database(dir, demo_config(argv[2], argv[3]), db::ExistingFiles::replace);
      !failed.empty()) {
    std::fprintf(stderr, "kavo-newboard: cannot make %s\n", failed.c_str());
    return 1;
  }
  db::RecordFiles files;
  if (files.open(dir) != nullptr) return 1;
  storage::INDEXFILE areas;
  db::open_index(areas, dir, db::kAreaIdx, db::IndexKind::areas);
  // Without area arguments the loop does not run and the board has no areas. Otherwise they are
  // added in command-line order through the one open index.
  for (int i = 4; i < argc; ++i) {
    if (!add_area(dir, files, areas, argv[i])) {
      std::fprintf(stderr, "kavo-newboard: bad area \"%s\"\n", argv[i]);
      return 2;
    }
  }
  storage::CLOSEINDEX(areas);
  files.close();
  return 0;
}
