#pragma once
// --help and --version, answered by every program before anything else: no
// configuration is looked for, no file is opened or made, nothing changes.
// Only a first parameter that is exactly "--help" or "--version" is taken;
// any other parameter, in any place, is the program's own (the doors' and
// KAVOBAT's parameters, shown or ignored as each program does).

namespace usage {

enum class Program { KAVO, KAVOBAT, KeyBuild, DbAudit, UPLDNAME, DLCOUNTR, DOORSRCH, DORISRCH, KAVOSRCH };

// True when argv[1] is exactly "--help" or "--version"; the caller then
// ends with exit code 0. --help writes the synopsis of the program's manual
// page, one line per form of its command line (a test holds the two
// together); --version the program's name and the project's version, which
// the build sets once for every program.
bool answered(Program program, int argc, char** argv);

}  // namespace usage
