/*
 * Runs a shell as a child process and waits for it, keeping a shell that could not start apart
 * from a command that failed. The parent makes a close-on-exec pipe, ignores the keyboard signals
 * and forks; the child sets its directory and files, then calls execve. A failure on that way
 * sends its errno through the pipe, while a successful execve closes the pipe with nothing
 * written. The parent therefore reads the pipe first and collects the exit status afterwards.
 */
#include "platform/shell/shell.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace platform::shell {
namespace {

constexpr std::string_view kCommandPrefix = "/c ";
constexpr const char* kPlainShell = "/bin/sh";

ShellStart from_errno(int e) {
  switch (e) {
    case ENOENT: return ShellStart::file_not_found;
    case ENOTDIR: return ShellStart::path_not_found;
    case ENOMEM:
    case E2BIG: return ShellStart::not_enough_memory;
    default: return ShellStart::storage_error;
  }
}

struct Argv {
  std::vector<std::string> words;
  // The pointers lead into words, so this object must outlive them and words must not change
  // meanwhile; execve needs the closing null.
  std::vector<char*> pointers() {
    std::vector<char*> p;
    for (std::string& w : words) p.push_back(w.data());
    p.push_back(nullptr);
    return p;
  }
};

Argv arguments_for(std::string_view tail) {
  if (tail.empty()) {
    const char* shell = std::getenv("SHELL");
    return {{shell && *shell ? shell : kPlainShell}};
  }
  // With "/c ls -l" the shell is given "ls -l"; a tail without exactly this prefix is passed on
  // whole.
  if (tail.substr(0, kCommandPrefix.size()) == kCommandPrefix) tail.remove_prefix(kCommandPrefix.size());
  return {{kPlainShell, "-c", std::string(tail)}};
}

// Ignores the interrupt and quit signals while it lives.
class QuietSignals {
 public:
  QuietSignals() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &old_int_);
    sigaction(SIGQUIT, &ignore, &old_quit_);
  }
  ~QuietSignals() {
    sigaction(SIGINT, &old_int_, nullptr);
    sigaction(SIGQUIT, &old_quit_, nullptr);
  }
  QuietSignals(const QuietSignals&) = delete;
  QuietSignals& operator=(const QuietSignals&) = delete;

 private:
  struct sigaction old_int_ {};
  struct sigaction old_quit_ {};
};

// In the child: its directory and its standard files; the errno that
// prevented one of them, else 0.
int place_child(const ShellPlace& place) {
  if (!place.working_dir.empty() && chdir(place.working_dir.c_str()) != 0) return errno;
  const auto redirect = [](const std::string& path, int flags, std::initializer_list<int> targets) {
    if (path.empty()) return 0;
    const int fd = open(path.c_str(), flags | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    for (int t : targets) dup2(fd, t);
    return 0;
  };
  if (const int e = redirect(place.input, O_RDONLY, {STDIN_FILENO})) return e;
  return redirect(place.output, O_WRONLY | O_CREAT | O_APPEND, {STDOUT_FILENO, STDERR_FILENO});
}

[[noreturn]] void exec_child(Argv& argv, std::vector<std::string> env, const ShellPlace& place, int report_fd) {
  // Ignored signals stay ignored across execve, so the setting inherited from the parent through
  // fork has to be undone here.
  signal(SIGINT, SIG_DFL);
  signal(SIGQUIT, SIG_DFL);
  if (const int e = place_child(place)) {
    (void)!write(report_fd, &e, sizeof e);
    _exit(127);
  }
  std::vector<char*> envp;
  for (std::string& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<char*> args = argv.pointers();
  execve(args[0], args.data(), envp.data());
  const int e = errno;
  (void)!write(report_fd, &e, sizeof e);
  _exit(127);
}

}  // namespace

ShellRun run_interpreter(std::string_view tail, const std::vector<std::string>& environment,
                         const ShellPlace& place) {
  Argv argv = arguments_for(tail);
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return {ShellStart::no_process, 0};
  QuietSignals quiet;
  const pid_t pid = fork();
  if (pid < 0) {
    close(report[0]);
    close(report[1]);
    return {ShellStart::no_process, 0};
  }
  if (pid == 0) {
    close(report[0]);
    exec_child(argv, environment, place, report[1]);
  }
  // While the parent held this end open, the read below could not see end of file after a
  // successful execve.
  close(report[1]);
  int exec_errno = 0;
  ssize_t got = 0;
  do {
    got = read(report[0], &exec_errno, sizeof exec_errno);
  } while (got < 0 && errno == EINTR);
  close(report[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A whole int means the child never became the shell. End of file gives 0 bytes and leads on to
  // the wait status, where exit 3 gives 3 and death by signal 9 gives 137.
  if (got == static_cast<ssize_t>(sizeof exec_errno)) return {from_errno(exec_errno), 0};
  const int exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 0;
  return {ShellStart::ran, exit_status};
}

std::vector<std::string> current_environment() {
  std::vector<std::string> out;
  for (char** e = environ; e && *e; ++e) out.emplace_back(*e);
  return out;
}

}  // namespace platform::shell
