// libFuzzer target: the readers of FILES.BBS, XferUp.Dat and UpLoads.Log
// lines, and SPLITDESC, on lines of any bytes. Each result must keep the
// limits its callers rely on.
//
// Input: byte 0 gives the length of a file name taken from the end of the
// input (for the log-line match); the rest, cut to 255 bytes, is the line.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bbslists/list_lines.h"
#include "bbslists/split_desc.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t name_length = std::min<std::size_t>(data[0] % 13, rest.size());
  const std::string_view name = rest.substr(rest.size() - name_length);
  const std::string_view line = rest.substr(0, std::min<std::size_t>(rest.size() - name_length, 255));

  bbslists::ListLine entry = bbslists::read_list_line(line);
  check(entry.name.size() <= 12 && (entry.name.empty() || entry.name.back() != ' '));
  check(entry.description.size() <= 250);
  if (bbslists::names_plain_file(entry.name)) {
    check(entry.name.find_first_of("*?\\/:") == std::string::npos && entry.name.find("..") == std::string::npos);
  }

  bbslists::XferUpLine xfer = bbslists::read_xfer_up_line(line);
  check(xfer.name.size() <= 12 && xfer.uploader.size() <= 80);
  check(bbslists::upload_log_uploader(line).size() <= 60);
  if (bbslists::log_line_names_file(line, name)) check(line.find(name) != std::string_view::npos);

  bbslists::PieceTable pieces;
  const int n = bbslists::SPLITDESC(entry.description, pieces);
  check(n >= 1 && n <= bbslists::kMaxPieces);
  std::string joined;
  for (int i = 1; i <= n; ++i) {
    check(pieces.piece[static_cast<std::size_t>(i)].size() <= bbslists::kPieceLength);
    joined += pieces.piece[static_cast<std::size_t>(i)];
  }
  check(entry.description.compare(0, joined.size(), joined) == 0);  // the pieces are the text, in order
  return 0;
}
