#include "platform/shell/program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace platform::shell {

namespace {

// Reads the child's output until it ends or a bound is reached; true when
// one was (`timed_out` when it was the time).
bool read_output(int fd, const ProgramLimits& limits, std::string& out, bool& timed_out) {
  const auto start = std::chrono::steady_clock::now();
  char buf[4096];
  for (;;) {
    int wait_ms = -1;
    if (limits.timeout_ms > 0) {
      const auto spent =
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
      if (spent >= limits.timeout_ms) return timed_out = true;
      wait_ms = static_cast<int>(limits.timeout_ms - spent);
    }
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, wait_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return timed_out = true;
    const ssize_t got = read(fd, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    out.append(buf, static_cast<std::size_t>(got));
    if (limits.max_output > 0 && out.size() > limits.max_output) return true;
  }
}

}  // namespace

ProgramOutput run_program(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                          const ProgramLimits& limits) {
  ProgramOutput result;
  if (argv.empty()) return result;
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return result;
  const pid_t pid = fork();
  if (pid < 0) {
    close(out[0]);
    close(out[1]);
    return result;
  }
  if (pid == 0) {
    // It ends with whoever runs it: a reader killed at its time bound takes
    // its program along.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int null_fd = open("/dev/null", O_RDWR);
    if (null_fd >= 0) {
      dup2(null_fd, STDIN_FILENO);
      dup2(null_fd, STDERR_FILENO);
    }
    dup2(out[1], STDOUT_FILENO);
    close_range(3, ~0U, 0);  // none of the caller's files (its lock among them)
    for (const std::string& e : environment) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(out[1]);
  result.cut_short = read_output(out[0], limits, result.out, result.timed_out);
  if (result.cut_short) kill(pid, SIGKILL);
  close(out[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  result.started = result.exit_status != 127;
  return result;
}

}  // namespace platform::shell
