#pragma once
// The lines of the outside files this folder reads: FILES.BBS lists,
// XferUp.Dat, and the BBS's UpLoads.Log. Each reader takes one line as the
// text reader gave it (at most 255 characters, no line end).

#include <string>
#include <string_view>

namespace bbslists {

// A FILES.BBS line: the name in columns 1 to 12 without trailing blanks (an
// empty name marks a line that is no entry: a continuation, a blank line),
// the description from column 14 on, at most 250 characters, unchanged.
struct ListLine {
  std::string name;
  std::string description;
};
ListLine read_list_line(std::string_view line);

// True when a name read from a list or log can name a file of one
// directory: not empty, no wildcard, nothing that leads elsewhere ("\", "/",
// ":" or ".."). Any other name names no file there.
bool names_plain_file(std::string_view name);

// An XferUp.Dat line: the file name in columns 1 to 12 and the uploader in
// columns 15 to 94, both without trailing blanks.
struct XferUpLine {
  std::string name;
  std::string uploader;
};
XferUpLine read_xfer_up_line(std::string_view line);

// The uploader an UpLoads.Log line names: the text after its first " - ",
// or from column 3 on when it holds none; at most 60 characters, as written.
std::string upload_log_uploader(std::string_view line);

// True when the upper-cased `name` occurs in the upper-cased log line as a
// whole file name: after the line's start, a blank, "\", "/" or ":", and
// before the line's end, a control character or a character no DOS file
// name holds. So "(A.ZIP)" and "DATA.ZIP" do not name A.ZIP.
bool log_line_names_file(std::string_view upper_line, std::string_view upper_name);

}  // namespace bbslists
