#pragma once
// Runs one of the system's executables as a user would: in a chosen
// directory, with chosen environment variables, standard input empty, and
// its standard output and error captured. Standard input is empty, or the
// bytes of `input`.

#include <map>
#include <string>
#include <vector>

namespace testing_support {

struct ProgramRun {
  int exit_code = -1;  // -1 when the program did not end normally
  std::string out;
  std::string err;
  std::vector<std::string> lines() const;  // standard output split at line ends
  // Line i of standard output (negative: from the end), "" when there is none.
  std::string line(int i) const;
};

ProgramRun run_program(const std::string& executable, const std::string& cwd,
                       const std::map<std::string, std::string>& env = {},
                       const std::vector<std::string>& args = {}, const std::string& input = "");

// Lines of a text file with CR LF or LF line ends.
std::vector<std::string> file_lines(const std::string& path);

}  // namespace testing_support
