#pragma once
// The board the targets that read into a database run on, built once per
// process by the board builder, and put back after every run, so that each
// run starts from the same files whatever the one before it changed.

#include <string>
#include <utility>
#include <vector>

#include "database/records.h"
#include "tests/support/board.h"

namespace fuzz {

// The names of the board's files, for the seeds' log lines.
inline const std::vector<std::string> kBoardFiles = {"GAME.ZIP", "TOOL.ARJ", "A.ZIP", "CW94CVRM.COM", "READ.ME",
                                                     "OLD.LZH",  "NEWUP.ZIP"};

// Areas A and B, the cross-reference X; GAME.ZIP in B, the others in A
// (OLD.LZH off-line), NEWUP.ZIP an upload; descriptions of one to three
// lines. The record files are closed.
void fill_board(testing_support::Board& b);

// Every record of KAVOFile.DAT, decoded; the record files are opened and
// closed around the read when they are closed.
std::vector<database::FILEDATATYPE> file_records(testing_support::Board& b);

// True when `after` differs from `before` in no field but the download
// count and (when `uploader`) the uploader.
bool same_but_counts(std::vector<database::FILEDATATYPE> before, const std::vector<database::FILEDATATYPE>& after,
                     bool uploader);

// The bytes of the program directory's files as they are now, written back
// by restore(); files made since are removed.
class BoardImage {
 public:
  explicit BoardImage(std::string dir);
  void restore() const;

 private:
  std::string dir_;
  std::vector<std::pair<std::string, std::string>> files_;
};

}  // namespace fuzz
