#pragma once
// FILES.BBS lists as old boards wrote them, read entry by entry. An entry is
// a line naming a file and the continuation lines under it:
//
//  - The name is columns 1 to 12 up to the first blank. When it is shorter
//    than 12 characters and the text after it starts before column 14 (a
//    single blank after the name, as some lists write), the description
//    starts at the first non-blank after the name; otherwise at column 14,
//    leading blanks included, as the system writes its own lists. At most
//    250 characters.
//  - A continuation line starts with a blank, or with "+" or "|" in column 1
//    or after leading blanks. Its text (without the leading blanks, the mark
//    and the blanks after it, and without trailing blanks) is a further
//    description text of the entry above; but a line "<Uploaded by: NAME>"
//    (the system's own lists write it under a file with an uploader, after
//    31 blanks) names the uploader and is no description text.
//  - A rule: a line of dashes, equals signs, the PC's single and double
//    horizontal lines and the like, after leading blanks (or a mark), drawn
//    under a file's title or between the parts of its description. It is
//    decoration and ends nothing: it stays among the entry's lines (so an
//    entry copied to the offline list takes it along), but it is no
//    description text. A description holds seven lines and the system
//    writes them all on one line, where a rule would only be dashes in the
//    middle of the text; so the lines under a rule take its place instead.
//    (A rule in column 1 has a name column, and is read as an entry.)
//  - Only a blank line, or the next entry, ends an entry. Continuation
//    lines and rules with no entry above them, and blank lines, are no
//    entries and are passed over.

#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/text_file.h"

namespace bbslists {

struct ListEntry {
  std::string name;
  std::vector<std::string> texts;  // the entry line's description, then each continuation's text
  std::string uploader;            // from an uploader line; empty when none
  std::vector<std::string> lines;  // the list's lines of the entry, as read, its rules included
};

// The kinds of line a list holds.
enum class ListLineKind { entry, continuation, uploader, rule, blank };

// What one line is, and its text: the name and the description of an entry
// line (`name` and `text`), the text of a continuation, the uploader's name.
struct ReadLine {
  ListLineKind kind = ListLineKind::blank;
  std::string name;
  std::string text;
};
ReadLine classify_list_line(std::string_view line);

class ListReader {
 public:
  // False when the list does not open.
  bool open(std::string_view path_text);
  // The next entry; false after the last.
  bool next(ListEntry& entry);
  void close() { in_.close(); }

 private:
  bool read(std::string& line);

  platform::fs::TextReader in_;
  std::string held_;       // a line read ahead: the entry line after the last entry
  bool holding_ = false;
};

}  // namespace bbslists
