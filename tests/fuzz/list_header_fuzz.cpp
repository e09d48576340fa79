// libFuzzer target: a list's header file (Lists\AllFiles.Hdr, a special
// list's .Hdr) of any bytes, copied into the list as the list writers copy
// it. The list holds exactly the lines the text reader took, each ended
// with CR LF, none longer than 255 characters nor holding a line end or the
// end-of-file mark; read again it gives the same lines.

#include <cstdint>
#include <string>
#include <vector>

#include "bbslists/list_file.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::throw_on_errors();
  const std::string header = fuzz::scratch_dir() + "/SPECIAL.Hdr";
  const std::string list_path = fuzz::scratch_dir() + "/SPECIAL.LST";
  fuzz::put_file(header, std::string(reinterpret_cast<const char*>(data), size));
  {
    bbslists::ListFile list(list_path);
    bbslists::copy_lines_if_present(header, list);
    list.commit();
  }
  const std::vector<std::string> lines = fuzz::text_lines(header);
  std::string expected;
  for (const std::string& l : lines) {
    fuzz::check(l.size() <= 255, "a line longer than 255 characters");
    fuzz::check(l.find_first_of("\r\n\x1a") == std::string::npos, "a line end or Ctrl-Z inside a line");
    expected += l + "\r\n";
  }
  fuzz::check(fuzz::get_file(list_path) == expected, "the list is not the header's lines");
  fuzz::check(fuzz::text_lines(list_path) == lines, "the list reads back to other lines");
  return 0;
}
