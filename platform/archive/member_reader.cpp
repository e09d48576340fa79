#include "platform/archive/member_reader.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <optional>
#include <sstream>

#include "platform/shell/program.h"

namespace platform::archive {
namespace {

// More members than any board's archive holds is a hostile one.
constexpr int kMaxMembers = 20000;
// What the ARJ listing of such an archive can take, and how long.
constexpr std::size_t kMaxListing = 4 << 20;
constexpr int kArjTimeoutMs = 10000;

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The index in `names` of the member's name, or -1; only names at the top
// level ("FILE_ID.DIZ" or "./FILE_ID.DIZ") count.
int wanted(std::string path, const std::vector<std::string>& names) {
  if (path.rfind("./", 0) == 0) path.erase(0, 2);
  if (path.find_first_of("/\\") != std::string::npos) return -1;
  const std::string name = upper(path);
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (name == upper(names[i])) return static_cast<int>(i);
  }
  return -1;
}

bool is_arj(const std::string& host_path) {
  std::FILE* f = std::fopen(host_path.c_str(), "rb");
  if (!f) return false;
  unsigned char head[2] = {0, 0};
  const bool read = std::fread(head, 1, 2, f) == 2;
  std::fclose(f);
  return read && head[0] == 0x60 && head[1] == 0xEA;
}

// One member's data, or nullopt past the bound.
std::optional<std::string> read_data(struct ::archive* a, std::size_t max_bytes) {
  std::string bytes;
  char buf[8192];
  for (;;) {
    const la_ssize_t got = archive_read_data(a, buf, sizeof buf);
    if (got < 0) return std::nullopt;
    if (got == 0) return bytes;
    bytes.append(buf, static_cast<std::size_t>(got));
    if (bytes.size() > max_bytes) return std::nullopt;
  }
}

MemberText read_with_libarchive(const std::string& host_path, const std::vector<std::string>& names,
                                std::size_t max_bytes) {
  std::unique_ptr<struct ::archive, int (*)(struct ::archive*)> a(archive_read_new(), archive_read_free);
  archive_read_support_filter_all(a.get());
  archive_read_support_format_all(a.get());
  MemberText best;
  int best_rank = static_cast<int>(names.size());
  if (archive_read_open_filename(a.get(), host_path.c_str(), 16384) != ARCHIVE_OK) return {Found::damaged, {}, {}};
  struct archive_entry* entry = nullptr;
  int members = 0;
  for (;;) {
    const int r = archive_read_next_header(a.get(), &entry);
    if (r == ARCHIVE_EOF) break;
    if (r < ARCHIVE_WARN || ++members > kMaxMembers) return {Found::damaged, {}, {}};
    const char* path = archive_entry_pathname(entry);
    const int rank = path && archive_entry_filetype(entry) == AE_IFREG ? wanted(path, names) : -1;
    if (rank < 0 || rank >= best_rank) continue;
    if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > static_cast<la_int64_t>(max_bytes)) {
      best = {Found::too_large, {}, path};
      best_rank = rank;
      continue;
    }
    std::optional<std::string> bytes = read_data(a.get(), max_bytes);
    best = bytes ? MemberText{Found::member, std::move(*bytes), path} : MemberText{Found::too_large, {}, path};
    best_rank = rank;
  }
  return best;
}

// ARJ: `arj v` lists every member with its path ("001) SUB/FILE_ID.DIZ"),
// then a line whose third word is its original size.
struct ArjMember {
  std::string path;
  std::size_t size = 0;
};

bool arj_listing(const std::string& text, std::vector<ArjMember>& members) {
  std::istringstream in(text);
  std::string line;
  bool awaiting_size = false;
  while (std::getline(in, line)) {
    if (line.size() > 5 && std::isdigit(static_cast<unsigned char>(line[0])) && line.compare(3, 2, ") ") == 0) {
      members.push_back({line.substr(5), 0});
      while (!members.back().path.empty() && members.back().path.back() == ' ') members.back().path.pop_back();
      awaiting_size = true;
      continue;
    }
    if (!awaiting_size) continue;
    std::istringstream words(line);
    std::string rev, host, size;
    if (words >> rev >> host >> size && std::all_of(size.begin(), size.end(), ::isdigit) && size.size() < 12) {
      members.back().size = static_cast<std::size_t>(std::stoull(size));
      awaiting_size = false;
    }
  }
  return !awaiting_size;
}

MemberText read_with_arj(const std::string& host_path, const std::vector<std::string>& names, std::size_t max_bytes) {
  // The archive's name is a caller's: a relative one that starts with "-"
  // must reach arj as a name, never as a switch.
  const std::string archive = host_path.rfind('-', 0) == 0 ? "./" + host_path : host_path;
  const shell::ProgramLimits limits{kMaxListing, kArjTimeoutMs};
  const shell::ProgramOutput listed = shell::run_program({"arj", "v", "-y", archive}, {}, limits);
  std::vector<ArjMember> members;
  if (!listed.started || listed.cut_short || listed.exit_status != 0 || !arj_listing(listed.out, members)) {
    return {Found::damaged, {}, {}};
  }
  int best_rank = static_cast<int>(names.size());
  const ArjMember* best = nullptr;
  for (const ArjMember& m : members) {
    const int rank = wanted(m.path, names);
    if (rank >= 0 && rank < best_rank) {
      best_rank = rank;
      best = &m;
    }
  }
  if (!best) return {Found::none, {}, {}};
  if (best->size > max_bytes) return {Found::too_large, {}, best->path};
  // `arj p` prints every member of that name wherever it lies, each after
  // "Extracting PATH ... to STDOUT  ": the wanted one is found by its path.
  // The name passed is the archive's spelling of one of `names` (arj tells
  // case apart here), so it is no option and no pattern.
  const shell::ProgramOutput printed =
      shell::run_program({"arj", "p", "-i", "-y", archive, best->path}, {}, {kMaxListing, kArjTimeoutMs});
  if (!printed.started || printed.cut_short) return {Found::damaged, {}, {}};
  const std::string marker = "Extracting " + best->path + " ";
  std::size_t at = printed.out.find(marker);
  if (at != std::string::npos) at = printed.out.find(" to STDOUT  ", at);
  if (at == std::string::npos) return {Found::damaged, {}, {}};
  at += std::string_view(" to STDOUT  ").size();
  if (printed.out.size() < at + best->size) return {Found::damaged, {}, {}};
  return {Found::member, printed.out.substr(at, best->size), best->path};
}

}  // namespace

MemberText read_top_level_member(const std::string& host_path, const std::vector<std::string>& names,
                                 std::size_t max_bytes) {
  if (is_arj(host_path)) return read_with_arj(host_path, names, max_bytes);
  return read_with_libarchive(host_path, names, max_bytes);
}

}  // namespace platform::archive
