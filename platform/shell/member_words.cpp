/*
 * Turns a directory's entries into one string of quoted words for a packer's command line. One
 * refused name empties the whole string, so callers must look at listed and refused before using
 * words.
 */
#include "platform/shell/member_words.h"

#include <dirent.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/shell/quote.h"

namespace platform::shell {
namespace {

bool passes_safely(std::string_view name) {
  if (name.empty() || name.front() == '.') return false;
  for (const char c : name) {
    // Unsigned, so that bytes from 0x80 up do not compare as negative and pass for control
    // characters.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) return false;
  }
  return name.find_first_of("*?[]\\") == std::string_view::npos;
}

bool list_names(const std::string& host_dir, std::vector<std::string>& names) {
  DIR* d = opendir(host_dir.c_str());
  if (d == nullptr) return false;
  while (const dirent* e = readdir(d)) {
    const std::string_view name = e->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  closedir(d);
  return true;
}

}  // namespace

MemberWords member_words(const std::string& host_dir) {
  MemberWords out;
  std::vector<std::string> names;
  if (!list_names(host_dir, names)) return out;
  // Set before the names are checked: an empty directory gives listed true with no words.
  out.listed = true;
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    if (!passes_safely(name)) {
      out.refused = name;
      out.words.clear();
      return out;
    }
    out.words += (out.words.empty() ? "" : " ") + quote_word("./" + name);
  }
  return out;
}

}  // namespace platform::shell
