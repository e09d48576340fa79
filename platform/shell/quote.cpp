/*
 * Closes and reopens the single quotes around each embedded quote, so it's becomes 'it'\''s' and
 * empty text becomes ''; a path is resolved before it is quoted.
 */
#include "platform/shell/quote.h"

#include "platform/fs/path.h"

namespace platform::shell {

std::string quote_word(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      out += "'\\''";  // close, an escaped quote, open again
    } else {
      out.push_back(c);
    }
  }
  out.push_back('\'');
  return out;
}

std::string quote_path(std::string_view path_text) {
  Result<std::string> host = fs::resolve(path_text);
  return quote_word(host.ok() ? host.value() : std::string(path_text));
}

}  // namespace platform::shell
