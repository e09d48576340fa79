#pragma once
// The description a tossed file gets, cut as descriptions are (seven lines
// of 50): the TIC's Ldesc lines in order, else its Desc; the archive's
// FILE_ID.DIZ (or DESC.SDI) when the configuration prefers it and the
// archive has one, or when the TIC gives none; else the stand-in of a file
// nobody described.

#include <memory>
#include <string>
#include <vector>

#include "fileecho/tic_config.h"
#include "fileecho/tic_file.h"

namespace platform::archive {
class MemberQueue;
}

namespace fileecho {

// Reads the description member of archives, one at a time, in the bounded
// child the describing of KAVOBAT -Z uses. A damaged archive, or one past a
// bound, has none.
class DizReader {
 public:
  DizReader();
  ~DizReader();
  DizReader(const DizReader&) = delete;
  DizReader& operator=(const DizReader&) = delete;
  // The member's description lines; none when it has none.
  std::vector<std::string> lines(const std::string& host_path);

 private:
  std::unique_ptr<platform::archive::MemberQueue> queue_;  // made at the first archive
};

std::vector<std::string> tic_description(const Tic& tic, DescriptionFrom prefer, DizReader& diz,
                                         const std::string& archive_host_path);

}  // namespace fileecho
