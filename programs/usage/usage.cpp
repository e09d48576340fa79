/*
 * Answers --help and --version for all the programs from one table of names and synopses. A caller
 * passes its own enumerator, which picks the table entry, and ends at once when answered() returns
 * true.
 */
#include "programs/usage/usage.h"

#include <string>
#include <string_view>

#include "platform/console/console.h"

namespace usage {

namespace {

struct Entry {
  std::string_view name;
  std::string_view synopsis;
};

// In the order of the enumeration. The second form of each is the same for
// all: the two options answered here.
constexpr Entry kPrograms[] = {
    {"KAVO", "KAVO\n"},
    {"KAVOBAT",
     "KAVOBAT [-F] [-O] [-Z] [-I key|*] [-L level] [-D prefix] [-R] [-W level] [-S name [key ...]]\n"},
    {"KeyBuild", "KeyBuild\n"},
    {"DbAudit", "DbAudit\n"},
    {"UPLDNAME", "UPLDNAME\n"},
    {"DLCOUNTR", "DLCOUNTR\n"},
    {"DOORSRCH", "DOORSRCH [M] S|N [key ...]\n"},
    {"DORISRCH", "DORISRCH [M] S|N [key ...] [drop-file]\n"},
    {"KAVOSRCH", "KAVOSRCH\n"},
};

// The enumerator's value is the index, with no check, so a new program needs its row at the same
// position.
const Entry& entry(Program program) { return kPrograms[static_cast<int>(program)]; }

}  // namespace

bool answered(Program program, int argc, char** argv) {
  if (argc < 2) return false;
  const std::string_view first = argv[1];
  const Entry& e = entry(program);
  if (first == "--help") {
    // The synopsis brings its own line end, hence write and not write_line.
    platform::console::write(e.synopsis);
    platform::console::write_line(std::string(e.name) + " --help|--version");
    return true;
  }
  if (first == "--version") {
    platform::console::write_line(std::string(e.name) + " (KAVO) " + KAVO_VERSION);
    return true;
  }
  return false;
}

}  // namespace usage
