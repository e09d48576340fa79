#include "platform/archive/arj_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string_view>

#include "platform/archive/top_level_name.h"
#include "platform/shell/program.h"

namespace platform::archive {
namespace {

// What the listing of a board's archive can take.
constexpr std::size_t kMaxListing = 4 << 20;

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

MemberText damaged(Damage d) { return {Found::damaged, {}, {}, d}; }

// The program's run as the archive's outcome: one cut short at the time
// left has passed the time bound; one that failed read a damaged archive.
bool ran_whole(const shell::ProgramOutput& out, MemberText& failure) {
  if (out.started && !out.cut_short && out.exit_status == 0) return true;
  failure = damaged(out.timed_out ? Damage::time : Damage::unreadable);
  return false;
}

const ArjMember* best_of(const std::vector<ArjMember>& members, const std::vector<std::string>& names) {
  int best_rank = static_cast<int>(names.size());
  const ArjMember* best = nullptr;
  for (const ArjMember& m : members) {
    const int rank = top_level_rank(m.path, names);
    if (rank >= 0 && rank < best_rank) {
      best_rank = rank;
      best = &m;
    }
  }
  return best;
}

// The member's bytes in the output of `arj p`: each member of that name,
// wherever it lies, is printed after "Extracting PATH ... to STDOUT  ", so
// the wanted one is found by its path; after it nothing may report a CRC
// error.
MemberText printed_member(const std::string& out, const ArjMember& m) {
  const std::string_view to_stdout = " to STDOUT  ";
  std::size_t at = out.find("Extracting " + m.path + " ");
  if (at != std::string::npos) at = out.find(to_stdout, at);
  if (at == std::string::npos) return damaged(Damage::unreadable);
  at += to_stdout.size();
  if (out.size() < at + m.size) return damaged(Damage::unreadable);
  if (out.find("CRC error", at + m.size) != std::string::npos) return damaged(Damage::unreadable);
  return {Found::member, out.substr(at, m.size), m.path};
}

}  // namespace

bool is_arj(const std::string& host_path) {
  // Opened as the archive's reader opens it: never through a link, never
  // waiting on a pipe or a device named like an upload.
  const int fd = ::open(host_path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  unsigned char head[2] = {0, 0};
  const bool read = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::pread(fd, head, 2, 0) == 2;
  ::close(fd);
  return read && head[0] == 0x60 && head[1] == 0xEA;
}

MemberText read_with_arj(const std::string& host_path, const std::vector<std::string>& names,
                         std::size_t max_member, ReadBudget& budget) {
  // The archive's name is a caller's: a relative one that starts with "-"
  // must reach arj as a name, never as a switch.
  const std::string archive = host_path.rfind('-', 0) == 0 ? "./" + host_path : host_path;
  MemberText failure;
  const shell::ProgramOutput listed =
      shell::run_program({"arj", "v", "-y", archive}, {}, {kMaxListing, budget.ms_left()});
  std::vector<ArjMember> members;
  if (!ran_whole(listed, failure)) return failure;
  if (!arj_listing(listed.out, members)) return damaged(Damage::unreadable);
  const ArjMember* best = best_of(members, names);
  if (!best) return {Found::none, {}, {}};
  if (best->size > max_member) return {Found::too_large, {}, best->path};
  if (!budget.spend(best->size)) return damaged(budget.over());
  // The name passed is the archive's spelling of one of `names` (arj tells
  // case apart here), so it is no option and no pattern.
  const shell::ProgramOutput printed =
      shell::run_program({"arj", "p", "-i", "-y", archive, best->path}, {}, {kMaxListing, budget.ms_left()});
  if (!ran_whole(printed, failure)) return failure;
  return printed_member(printed.out, *best);
}

}  // namespace platform::archive
