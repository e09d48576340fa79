#pragma once
// The names a packer is given to put into an archive. They come from an
// archive a caller uploaded, so none may ever become an option ("-T",
// "--unzip-command=..."), a list file ("@list", "!list"), an absolute path
// or a pattern the packer expands itself: each is passed as "./" + name,
// quoted as one shell word, and a name that even so could be read as more
// than a name is refused. Packers store "./NAME" as NAME.

#include <string>

namespace platform::shell {

struct MemberWords {
  std::string words;    // the shell words, in byte order of the names, joined by blanks
  std::string refused;  // the first name that cannot be passed safely; empty when none
  bool listed = false;  // false: the directory could not be read
};

// The entries at the top of the directory `host_dir` ("." and ".." left
// out); the packer finds what lies below a directory itself. Refused: a
// name starting with "." (hidden here; one packer loops forever on it), and
// a name holding a control character or one of * ? [ ] \ (patterns and DOS
// separators to packers that read names themselves).
MemberWords member_words(const std::string& host_dir);

}  // namespace platform::shell
