#include "platform/shell/worker.h"

#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdint>

#include "platform/shell/message_frames.h"
#include "platform/shell/request_memory.h"

namespace platform::shell {
namespace {

// Exit codes of a child that could not go on (the parent sees only that it
// ended; they tell a person reading a trace which).
constexpr int kNoBound = 3;
constexpr int kServeThrew = 4;

void set_signal(int sig, void (*handler)(int)) {
  struct sigaction act {};
  act.sa_handler = handler;
  sigemptyset(&act.sa_mask);
  ::sigaction(sig, &act, nullptr);
}

// The parent's handlers are the parent's business: the child takes the
// defaults (its own children reaped by waitpid, a lost socket an error),
// and leaves the terminal's keys to the parent, which decides whether to go
// on (and takes the child with it when it ends).
void reset_signals() {
  for (int sig : {SIGTERM, SIGHUP, SIGCHLD, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGWINCH}) set_signal(sig, SIG_DFL);
  for (int sig : {SIGINT, SIGQUIT, SIGTSTP}) set_signal(sig, SIG_IGN);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

// Standard input and output on /dev/null, standard error kept, every other
// descriptor but `keep` closed (a lock's descriptor among them: the parent
// keeps its lock).
void close_inherited(int keep) {
  const int null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null_fd >= 0) {
    ::dup2(null_fd, STDIN_FILENO);
    ::dup2(null_fd, STDOUT_FILENO);
    if (null_fd > STDERR_FILENO && null_fd != keep) ::close(null_fd);
  }
  const auto k = static_cast<unsigned>(keep);
  if (k > 3) ::close_range(3, k - 1, 0);
  ::close_range(k + 1, ~0U, 0);
}

[[noreturn]] void child_main(int fd, pid_t parent, const Serve& serve, const WorkerLimits& limits) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(0);  // the parent ended before the line above
  // A parent without standard input (a daemon's) may have been given the
  // socket as descriptor 0, which /dev/null is about to take.
  if (fd <= STDERR_FILENO) fd = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  if (fd < 0) ::_exit(0);
  reset_signals();
  close_inherited(fd);
  // Memory given back at once would be asked for again by the next request:
  // the buffers a request needs (up to a few MB) come from the heap and stay
  // there (what stays counts in the address space each bound starts from).
  ::mallopt(M_MMAP_THRESHOLD, 4 << 20);
  ::mallopt(M_TRIM_THRESHOLD, 64 << 20);
  MessageReader requests(fd, Worker::kMaxRequest);
  RequestMemory bound(limits.memory, limits.address_space);
  for (std::string request; requests.next(request);) {
    if (!bound.begin()) ::_exit(kNoBound);
    std::string answer;
    try {
      answer = serve(request);
    } catch (...) {
      ::_exit(kServeThrew);
    }
    bound.end();
    if (answer.size() > Worker::kMaxMessage || !send_all(fd, framed(answer))) ::_exit(0);
  }
  ::_exit(0);  // the parent is done
}

}  // namespace

Worker::Worker(Serve serve, WorkerLimits limits) : serve_(std::move(serve)), limits_(limits) {}

Worker::~Worker() { end_child(); }

void Worker::send(std::string request) {
  assert(waiting_.size() < kMaxWaiting);
  assert(request.size() <= kMaxRequest);
  waiting_.push_back({std::move(request), Clock::now()});
  // A child that is gone is found by receive(), which then gives the
  // requests it had not answered to a new one.
  if (pid_ > 0) {
    (void)send_to_child(waiting_.back().request);
  } else {
    (void)start_child();
  }
}

Reply Worker::receive() {
  assert(!waiting_.empty());
  if (pid_ <= 0 && !start_child()) return lost_reply(Outcome::no_child);
  return first_reply();
}

bool Worker::start_child() {
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(ends[0]);
    ::close(ends[1]);
    return false;
  }
  if (pid == 0) {
    ::close(ends[0]);
    child_main(ends[1], parent, serve_, limits_);
  }
  ::close(ends[1]);
  pid_ = pid;
  socket_ = ends[0];
  in_.clear();
  last_answer_ = Clock::now();  // the first request waiting begins now
  for (const Waiting& w : waiting_) {
    if (!send_to_child(w.request)) break;
  }
  return true;
}

void Worker::end_child() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  ::close(socket_);
  pid_ = -1;
  socket_ = -1;
  in_.clear();
}

bool Worker::send_to_child(const std::string& request) { return send_all(socket_, framed(request)); }

Worker::Clock::time_point Worker::deadline() const {
  return std::max(waiting_.front().sent, last_answer_) + std::chrono::milliseconds(limits_.time_ms);
}

Reply Worker::first_reply() {
  for (;;) {
    std::string answer;
    if (answer_in_buffer(answer)) {
      waiting_.pop_front();
      last_answer_ = Clock::now();
      return {Outcome::answered, std::move(answer)};
    }
    const Input got = receive_some();
    if (got == Input::some) continue;
    if (got == Input::lost) {
      end_child();
      return lost_reply(Outcome::ended);
    }
    // Nothing yet: waited for, within the time bound.
    int wait_ms = -1;
    if (limits_.time_ms > 0) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline() - Clock::now()).count();
      if (left <= 0) {
        end_child();
        return lost_reply(Outcome::timed_out);
      }
      wait_ms = static_cast<int>(left);
    }
    pollfd p{socket_, POLLIN, 0};
    (void)::poll(&p, 1, wait_ms);  // whatever it says, the socket is looked at again
  }
}

// What the child sent and no answer took yet, without waiting for more.
Worker::Input Worker::receive_some() {
  char buf[65536];
  const ssize_t got = ::recv(socket_, buf, sizeof buf, MSG_DONTWAIT);
  if (got < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? Input::none : Input::lost;
  if (got == 0) return Input::lost;
  in_.append(buf, static_cast<std::size_t>(got));
  // The first answer not yet taken is not whole: its length must be one an
  // answer can have.
  return in_.size() >= 4 && framed_length(in_) > kMaxMessage ? Input::lost : Input::some;
}

bool Worker::answer_in_buffer(std::string& answer) { return take_message(in_, answer); }

Reply Worker::lost_reply(Outcome outcome) {
  waiting_.pop_front();
  last_answer_ = Clock::now();
  return {outcome, {}};
}

}  // namespace platform::shell
