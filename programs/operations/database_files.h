#pragma once
// Which files in the program directory are the database's own: what the
// configuration check looks for, the status sums up and the backup copies.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace operations {

// The files every database has (the per-area and backup-disk files aside).
std::vector<std::string> required_database_files();

struct DatabaseFile {
  std::string name;       // as the copy names it: "KAVOFile.DAT", "Lists/AllFiles.Lst"
  std::string host_path;  // where it is
  std::int64_t size = 0;  // as the directory search saw it
};

// KAVO.Cfg and the other KAVO*.Cfg (the file echoes' KAVOTIC.Cfg), every
// record and index file (KAVO*.DAT, KAVO*.IDX, UpLFILE.IDX),
// the download bookmark and the list of damaged archives in the program
// directory, and the plain files of its Lists directory (the sysop's
// headers among them; not the web pages below it), in name order. Hidden
// files (copies in the making) are none of them.
std::vector<DatabaseFile> database_files(std::string_view program_dir);

// The bytes of the database's index files.
std::int64_t index_bytes(std::string_view program_dir);

}  // namespace operations
