#include "fileecho/refuse_tic.h"

#include "bbslists/list_paths.h"
#include "database/journal_file.h"
#include "platform/fs/dir_search.h"
#include "platform/fs/fs_ops.h"

namespace fileecho {
namespace {

namespace fs = platform::fs;

// The host path with its extension changed (or added) to `ext`.
std::string with_extension(const std::string& path, std::string_view ext) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  const std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot) : path;
  return stem + "." + std::string(ext);
}

std::string in_dir(const std::string& dir, const std::string& host_path) {
  return dir + "/" + database::base_name(host_path);
}

}  // namespace

std::string refusal_extension(Refusal r) {
  switch (r) {
    case Refusal::insecure: return "SEC";
    case Refusal::not_to_us: return "NTU";
    default: return "BAD";
  }
}

bool refuse_tic(const std::string& tic, const std::string& file, Refusal r, const std::string& bad_dir,
                std::string& error_text) {
  const std::string renamed = with_extension(tic, refusal_extension(r));
  const std::string to = bad_dir.empty() ? renamed : in_dir(bad_dir, renamed);
  // The TIC first: a kill between the two leaves its file, which the TIC in
  // the bad directory still names, where a retry looks for it too.
  if (!fs::rename_file(tic, to).ok()) {
    error_text = database::base_name(tic) + " stays: " + database::base_name(to) + " cannot be made";
    return false;
  }
  if (!bad_dir.empty() && !file.empty() && !fs::rename_file(file, in_dir(bad_dir, file)).ok()) {
    error_text = database::base_name(file) + " stays in the inbound";
  }
  return true;
}

int restore_refused(const std::string& dir) {
  int restored = 0;
  for (const char* ext : {"BAD", "SEC", "NTU"}) {
    std::vector<std::string> found;
    fs::DirSearch search;
    for (platform::Status st = search.find_first(bbslists::in_directory(dir, std::string("*.") + ext), 0); st.ok();
         st = search.find_next()) {
      found.push_back(search.entry().host_path);
    }
    for (const std::string& p : found) {
      if (fs::rename_file(p, with_extension(p, "TIC")).ok()) ++restored;
    }
  }
  return restored;
}

}  // namespace fileecho
