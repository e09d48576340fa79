#pragma once
// Paths and words put into a command line for /bin/sh. A DOS 8.3 name may
// hold $ & ' ( ) and the backquote, all of which the shell would act on.

#include <string>
#include <string_view>

namespace platform::shell {

// The text as one shell word, taken literally.
std::string quote_word(std::string_view text);
// A DOS or Linux path text resolved to the host path of the file (drive
// letters, case), quoted as one word. A path that does not resolve is
// quoted as written.
std::string quote_path(std::string_view path_text);

}  // namespace platform::shell
