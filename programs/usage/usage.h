#pragma once
// --help and --version, answered by every program before anything else: no
// configuration is looked for, no file is opened or made, nothing changes.
// Only a first parameter that is exactly "--help" or "--version" is taken;
// any other parameter, in any place, is the program's own (the doors' and
// KAVOBAT's parameters, as each program reads them). And the usage error of
// a command line a program refuses.

#include <string>
#include <string_view>

namespace usage {

enum class Program { KAVO, KAVOBAT, KeyBuild, DbAudit, UPLDNAME, DLCOUNTR, DOORSRCH, DORISRCH, KAVOSRCH };

// The exit code of a refused command line, the usual one: nothing was done.
inline constexpr int kUsageExit = 2;

// True when argv[1] is exactly "--help" or "--version"; the caller then
// ends with exit code 0. --help writes the synopsis of the program's manual
// page, one line per form of its command line, and then one line per option
// of the page's OPTIONS, in its order (a test holds the two together);
// --version the program's name and the project's version, which the build
// sets once for every program.
bool answered(Program program, int argc, char** argv);

// The usage error: "<program>: <mistake>" and the synopsis, on standard
// error. Returns kUsageExit.
int refuse(Program program, std::string_view mistake);

// For a program that takes no parameters: true, with the usage error naming
// the first parameter written, when there is one (the caller then ends with
// kUsageExit).
bool refused_any_parameter(Program program, int argc, char** argv);

}  // namespace usage
