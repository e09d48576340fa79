/*
 * Answers --help and --version and reports refused command lines, all from one constant table of
 * names, synopses and options. entry picks a program's row, write_help prints it in full, and
 * refuse prints just its synopsis under the mistake, on standard error. Nothing here ends the
 * program: the return values tell the caller to do so. A program without parameters has to call
 * answered before refused_any_parameter, which would reject --help as an unknown option.
 */
#include "programs/usage/usage.h"

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/console/console.h"

namespace usage {

namespace {

// Both views point at text owned elsewhere, here string literals, which live as long as the
// program.
struct Option {
  std::string_view name;  // as the manual page's tag shows it
  std::string_view text;
};

// The initializer_list does not own its options; their array lives as long as the object it first
// initialised. The rows of the static table are therefore fine to refer to, but a list copied out
// of a local Entry would outlive its array.
struct Entry {
  std::string_view name;
  std::string_view synopsis;  // the first form; the second is the same for all
  std::initializer_list<Option> options;
};

// Options that several rows share are named once here, so that their wording is the same in each
// program's help.
constexpr Option kHelp{"--help", "write this and end"};
constexpr Option kVersion{"--version", "write the version and end"};
constexpr Option kMono{"M or m", "first: a monochrome screen, no colours to the caller"};
constexpr Option kSearch{"S", "the search menu: by file name, by a word of the descriptions"};
constexpr Option kNewFiles{"N", "the new-files menu"};
constexpr Option kKey{"key", "only the download areas with these keys"};
// For the DOORSRCH and DORISRCH rows; KAVOSRCH spells out its own -UTF8 with a different text.
constexpr Option kUtf8{"-UTF8", "the caller's terminal shows UTF-8: nothing is asked"};

// In the order of the enumeration.
const Entry kPrograms[] = {
    {"KAVO", "KAVO", {kHelp, kVersion}},
    {"KAVOBAT",
     "KAVOBAT [-F] [-O] [-Z] [-I key|*] [-L level] [-D prefix] [-R] [-W level [dir]] [-T|-TR] [-TA list] "
     "[-B dir] [-S name [key ...]]",
     {{"-F", "load uploads, count XferDn.Dat, write every Files.BBS"},
      {"-O", "the same, counting DnLoads.Log after LastDn.Log"},
      {"-Z", "describe files from the FILE_ID.DIZ of their archives"},
      {"-I key|*", "import the FILES.BBS of that download area, or of all"},
      {"-L level", "write Lists/AllFiles.Lst of the areas up to that level"},
      {"-D prefix", "write Lists/<c><key>.DIR per area, c the prefix's first letter"},
      {"-R", "write the lists of every reference area"},
      {"-W level [dir]", "write the web lists of the areas up to that level (into dir)"},
      {"-T", "toss the file echoes from the inbound (KAVOTIC.Cfg)"},
      {"-TR", "the same, trying the refused TICs again first"},
      {"-TA list", "add the echoes of a FILEBONE.NA-style list to KAVOTIC.Cfg"},
      {"-B dir", "back the database up into dir, with a manifest"},
      {"-S name key...", "write the special list of those areas (comes last)"},
      {"-C", "alone: check the configuration, one line per check"},
      {"-Q", "alone: the status: lock holder, last work, uploads, size"},
      kHelp,
      kVersion}},
    {"KeyBuild", "KeyBuild", {kHelp, kVersion}},
    {"DbAudit", "DbAudit", {kHelp, kVersion}},
    {"UPLDNAME", "UPLDNAME", {kHelp, kVersion}},
    {"DLCOUNTR", "DLCOUNTR", {kHelp, kVersion}},
    {"DOORSRCH", "DOORSRCH [-UTF8] [M] S|N [key ...]", {kMono, kSearch, kNewFiles, kKey, kUtf8, kHelp, kVersion}},
    {"DORISRCH",
     "DORISRCH [-UTF8] [M] S|N [key ...] [drop-file]",
     {kMono, kSearch, kNewFiles, kKey, {"drop-file", "the drop file to read the caller from"}, kUtf8, kHelp,
      kVersion}},
    {"KAVOSRCH", "KAVOSRCH [-UTF8]", {{"-UTF8", "UTF-8 whatever the locale, into a pipe too"}, kHelp, kVersion}},
};

// Counts the indent of two: a name of up to 14 characters, such as "-W level [dir]", still leaves
// the two spaces before its text.
constexpr std::size_t kNameColumns = 18;  // the option lines' texts start after this

// The enumerator's value is the row number, with no range check: KeyBuild is 2 and takes the third
// row. A program added to the enumeration needs its row at the same place in the table, or the
// rows after it answer for the wrong programs.
const Entry& entry(Program program) { return kPrograms[static_cast<int>(program)]; }

// Shared by write_help and refuse, so that both show the same second form.
std::string second_form(const Entry& e) { return std::string(e.name) + " --help|--version"; }

void write_help(const Entry& e) {
  platform::console::write_line(e.synopsis);
  platform::console::write_line(second_form(e));
  for (const Option& o : e.options) {
    std::string line = "  " + std::string(o.name);
    // "  -F" has 4 characters and gets 14 spaces, so its text starts after column 18. A longer
    // name gets two spaces and pushes its text to the right. The comparison has to come first,
    // since the unsigned subtraction would wrap round for a line of more than 18 characters.
    line.append(line.size() + 2 > kNameColumns ? 2 : kNameColumns - line.size(), ' ');
    platform::console::write_line(line + std::string(o.text));
  }
}

}  // namespace

bool answered(Program program, int argc, char** argv) {
  // With argc at 1, argv[1] is a null pointer, from which no string_view may be made.
  if (argc < 2) return false;
  const std::string_view first = argv[1];
  const Entry& e = entry(program);
  if (first == "--help") {
    write_help(e);
    return true;
  }
  if (first == "--version") {
    platform::console::write_line(std::string(e.name) + " (KAVO) " + KAVO_VERSION);
    return true;
  }
  return false;
}

int refuse(Program program, std::string_view mistake) {
  const Entry& e = entry(program);
  // What was already written to the console goes out before the error lines, so the two keep their
  // order on a shared screen.
  platform::console::flush();
  platform::console::write_error_line(std::string(e.name) + ": " + std::string(mistake));
  platform::console::write_error_line("Usage: " + std::string(e.synopsis));
  // Seven spaces, the width of "Usage: ", put the second form right under the first.
  platform::console::write_error_line("       " + second_form(e));
  return kUsageExit;
}

bool refused_any_parameter(Program program, int argc, char** argv) {
  if (argc < 2) return false;
  const std::string_view first = argv[1];
  // For KeyBuild, "-x" gives "KeyBuild: unknown option -x" and "abc" gives "KeyBuild: takes no
  // parameters: abc".
  const std::string what = first.starts_with('-') ? "unknown option " : "takes no parameters: ";
  // The exit code that refuse returns is dropped here; true is the caller's sign to end with
  // kUsageExit.
  refuse(program, what + std::string(first));
  return true;
}

}  // namespace usage
