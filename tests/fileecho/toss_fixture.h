#pragma once
// A board with file echoes: two download areas, an inbound and a bad
// directory beside the program directory, KAVOTIC.Cfg with one uplink,
// and helpers that put a file and its TIC into the inbound as a mailer
// leaves them.

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "database/description_chain.h"
#include "database/record_files.h"
#include "database/record_io.h"
#include "tests/support/board.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace testing_support {

inline std::string crc_hex(const std::string& bytes) {
  const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()),
                          static_cast<uInt>(bytes.size()));
  char text[9];
  std::snprintf(text, sizeof text, "%08lX", crc);
  return text;
}

class EchoBoard {
 public:
  EchoBoard() {
    board.add_area("ND");
    board.add_area("DU");
    std::filesystem::create_directories(inbound());
    std::filesystem::create_directories(bad_dir());
    config({});
  }

  std::string root() const { return std::filesystem::path(board.dir()).parent_path(); }
  std::string inbound() const { return root() + "/INBOUND"; }
  std::string bad_dir() const { return root() + "/BADTIC"; }

  // KAVOTIC.Cfg: the fixture's lines, then `more`.
  void config(const std::vector<std::string>& more) {
    std::string text = "; made by the test\r\nAddress 2:250/1\r\nInbound " + inbound() +
                       "\r\nLink 2:250/0 Secret NODEDIFF DOSUTIL\r\nEcho NODEDIFF ND Replaces\r\nEcho DOSUTIL DU\r\n";
    for (const std::string& l : more) text += l + "\r\n";
    write_file(board.path("KAVOTIC.Cfg"), text);
  }

  // The file in the inbound, and its TIC naming it with its true size and
  // CRC unless `extra` gives them; returns the TIC's text.
  std::string arrive(const std::string& tic, const std::string& echo, const std::string& file,
                     const std::string& bytes, const std::string& extra = "Desc A file\r\n") {
    write_file(inbound() + "/" + file, bytes);
    return tic_only(tic, echo, file, bytes, extra);
  }

  std::string tic_only(const std::string& tic, const std::string& echo, const std::string& file,
                       const std::string& bytes, const std::string& extra = "Desc A file\r\n") {
    std::string text = "Area " + echo + "\r\nFile " + file + "\r\n";
    if (extra.find("Size ") == std::string::npos) text += "Size " + std::to_string(bytes.size()) + "\r\n";
    if (extra.find("Crc ") == std::string::npos) text += "Crc " + crc_hex(bytes) + "\r\n";
    if (extra.find("From ") == std::string::npos) text += "From 2:250/0\r\n";
    if (extra.find("Pw ") == std::string::npos) text += "Pw secret\r\n";
    text += "Origin 2:250/0\r\nPath 2:250/0 1700000000\r\nSeenby 2:250/0\r\n" + extra;
    write_file(inbound() + "/" + tic, text);
    return text;
  }

  ProgramRun toss(const std::vector<std::string>& args = {"-T"}) {
    board.close();
    return run_program(KAVOBAT_EXE, board.dir(), {}, args);
  }

  // Each file record in use: "NAME AREA [uploader] |line|line", sorted.
  std::vector<std::string> files() {
    std::vector<std::string> out;
    database::RecordFiles rf;
    if (rf.open(board.dir()) != nullptr) return {"record files do not open"};
    database::FILEDATATYPE f;
    for (std::int32_t r = 1; r < storage::FILELEN(rf.files); ++r) {
      database::get_record(rf.files, r, f);
      if (f.ONLINE != 'Y' && f.ONLINE != 'N') continue;
      std::string line = f.FILENAM + " " + f.AREAKEY[0] + " [" + f.UPLOADEDBY + "]";
      for (const std::string& d : database::description_texts(rf.descs, f.DESCRECNUM)) line += " |" + d;
      out.push_back(line);
    }
    rf.close();
    std::sort(out.begin(), out.end());
    return out;
  }

  std::vector<std::string> names_in(const std::string& dir) const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  Board board;
};

}  // namespace testing_support
