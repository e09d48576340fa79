#include "tests/support/run_program.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "tests/support/temp_dir.h"

namespace testing_support {
namespace {

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> out;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      out.push_back(line);
      line.clear();
    } else {
      line.push_back(c);
    }
  }
  if (!line.empty()) out.push_back(line);
  return out;
}

}  // namespace

std::vector<std::string> ProgramRun::lines() const { return split_lines(out); }

std::string ProgramRun::line(int i) const {
  std::vector<std::string> all = lines();
  int n = static_cast<int>(all.size());
  int at = i < 0 ? n + i : i;
  return at >= 0 && at < n ? all[static_cast<std::size_t>(at)] : std::string();
}

std::vector<std::string> file_lines(const std::string& path) { return split_lines(read_file(path)); }

ProgramRun run_program(const std::string& executable, const std::string& cwd,
                       const std::map<std::string, std::string>& env, const std::vector<std::string>& args,
                       const std::string& input) {
  TempDir capture;
  const std::string out_path = capture / "out", err_path = capture / "err", in_path = capture / "in";
  write_file(in_path, input);
  // Everything the child needs is made before the fork: a test may run
  // programs from two threads, and a child of a threaded process that takes
  // a lock (malloc's, in setenv or a vector) another thread held at the fork
  // waits for ever. After the fork only opens, dup2, chdir, alarm and exec.
  std::vector<std::string> env_text;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    if (env.count(entry.substr(0, entry.find('='))) == 0) env_text.push_back(entry);
  }
  for (const auto& [k, v] : env) {
    if (!v.empty()) env_text.push_back(k + "=" + v);  // an empty value takes the variable away
  }
  std::vector<char*> envp;
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(executable.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    int in = open(in_path.c_str(), O_RDONLY);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    alarm(120);  // a program that hangs is killed, and the test sees exit code -1
    execve(executable.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ProgramRun run;
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = read_file(out_path);
  run.err = read_file(err_path);
  return run;
}

}  // namespace testing_support
