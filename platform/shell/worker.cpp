#include "platform/shell/worker.h"

#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/time.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cerrno>
#include <cstdint>

namespace platform::shell {
namespace {

// Exit codes of a child that could not go on (the parent sees only that it
// ended; they tell a person reading a trace which).
constexpr int kNoBound = 3;
constexpr int kServeThrew = 4;
constexpr int kOverMemory = 5;

// A message is its length (4 bytes, least significant first) and its bytes.
std::string framed(std::string_view bytes) {
  std::string out(4, '\0');
  const auto n = static_cast<std::uint32_t>(bytes.size());
  for (int i = 0; i < 4; ++i) out[static_cast<std::size_t>(i)] = static_cast<char>((n >> (8 * i)) & 0xFF);
  out.append(bytes);
  return out;
}

std::uint32_t length_of(std::string_view head) {
  std::uint32_t n = 0;
  for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(head[static_cast<std::size_t>(i)]);
  return n;
}

bool send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// Takes the first whole message off the front of `buf`; false while none
// is whole.
bool take_message(std::string& buf, std::string& out) {
  if (buf.size() < 4) return false;
  const std::uint32_t n = length_of(buf);
  if (buf.size() < 4 + static_cast<std::size_t>(n)) return false;
  out.assign(buf, 4, n);
  buf.erase(0, 4 + static_cast<std::size_t>(n));
  return true;
}

// The child's requests, read as they come (several at once when the
// parent sent them ahead).
class Inbox {
 public:
  explicit Inbox(int fd) : fd_(fd) {}
  // False when the parent is done (or sent what no request is).
  bool next(std::string& request) {
    while (!take_message(buf_, request)) {
      if (buf_.size() >= 4 && length_of(buf_) > Worker::kMaxRequest) return false;
      char chunk[16384];
      const ssize_t got = ::read(fd_, chunk, sizeof chunk);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      buf_.append(chunk, static_cast<std::size_t>(got));
    }
    return true;
  }

 private:
  int fd_;
  std::string buf_;
};

// /proc/self/statm: "size resident shared ...", in pages. It is made afresh
// for each read from its start, and read by pread alone, so that a signal
// handler may read it.
bool statm_pages(int fd, std::uint64_t& size, std::uint64_t& resident) {
  char buf[128];
  const ssize_t got = ::pread(fd, buf, sizeof buf - 1, 0);
  std::uint64_t numbers[2] = {0, 0};
  ssize_t i = 0;
  for (std::uint64_t& n : numbers) {
    const ssize_t first = i;
    for (; i < got && buf[i] >= '0' && buf[i] <= '9'; ++i) n = n * 10 + static_cast<std::uint64_t>(buf[i] - '0');
    if (i == first || i >= got) return false;
    ++i;  // the blank
  }
  size = numbers[0];
  resident = numbers[1];
  return true;
}

// What the watch of resident memory reads in its signal handler, set
// before each request (in the child alone, which has no other thread).
std::atomic<int> watched_statm{-1};
std::atomic<std::uint64_t> resident_limit{0};  // pages; 0: no watch
static_assert(std::atomic<std::uint64_t>::is_always_lock_free);

void watch_resident(int) {
  const std::uint64_t limit = resident_limit.load(std::memory_order_relaxed);
  std::uint64_t size = 0, resident = 0;
  if (limit != 0 && statm_pages(watched_statm.load(std::memory_order_relaxed), size, resident) && resident > limit) {
    ::_exit(kOverMemory);
  }
}

// The bounds of one request's memory: its resident memory may grow by
// `memory`, watched every kWatchMs by a timer signal, and its address space
// by `address_space` (the soft RLIMIT_AS; the hard limit is kept, so that
// the next request can be given its own). Both count from what the child
// has when the request begins.
class MemoryBound {
 public:
  static constexpr int kWatchMs = 5;

  MemoryBound(std::size_t memory, std::size_t address_space) : memory_(memory), address_space_(address_space) {}
  ~MemoryBound() {
    if (statm_ >= 0) ::close(statm_);
  }
  MemoryBound(const MemoryBound&) = delete;
  MemoryBound& operator=(const MemoryBound&) = delete;

  bool begin() {
    if (memory_ == 0 && address_space_ == 0) return true;
    if (statm_ < 0 && !open()) return false;
    std::uint64_t size = 0, resident = 0;
    if (!statm_pages(statm_, size, resident)) return false;
    if (address_space_ > 0 && !bound_address_space(size)) return false;
    if (memory_ == 0) return true;
    resident_limit.store(resident + memory_ / page_, std::memory_order_relaxed);
    const itimerval every{{0, kWatchMs * 1000}, {0, kWatchMs * 1000}};
    return ::setitimer(ITIMER_REAL, &every, nullptr) == 0;
  }

  void end() {
    if (memory_ == 0) return;
    const itimerval off{};
    ::setitimer(ITIMER_REAL, &off, nullptr);
    resident_limit.store(0, std::memory_order_relaxed);
  }

 private:
  bool open() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0) return false;
    hard_ = limit.rlim_max;
    page_ = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    statm_ = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (statm_ < 0) return false;
    watched_statm.store(statm_, std::memory_order_relaxed);
    struct sigaction act {};
    act.sa_handler = watch_resident;
    act.sa_flags = SA_RESTART;
    sigemptyset(&act.sa_mask);
    return ::sigaction(SIGALRM, &act, nullptr) == 0;
  }

  bool bound_address_space(std::uint64_t size_pages) {
    if (size_pages == mapped_) return true;  // the bound set last is still this one
    const std::uint64_t wanted = size_pages * page_ + address_space_;
    rlimit limit{};
    limit.rlim_cur = hard_ == RLIM_INFINITY ? wanted : std::min<std::uint64_t>(wanted, hard_);
    limit.rlim_max = hard_;
    if (::setrlimit(RLIMIT_AS, &limit) != 0) return false;
    mapped_ = size_pages;
    return true;
  }

  std::size_t memory_;
  std::size_t address_space_;
  int statm_ = -1;
  std::uint64_t page_ = 4096;
  rlim_t hard_ = RLIM_INFINITY;
  std::uint64_t mapped_ = 0;
};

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
  Inbox inbox(fd);
  MemoryBound bound(limits.memory, limits.address_space);
  for (std::string request; inbox.next(request);) {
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
  return in_.size() >= 4 && length_of(in_) > kMaxMessage ? Input::lost : Input::some;
}

bool Worker::answer_in_buffer(std::string& answer) { return take_message(in_, answer); }

Reply Worker::lost_reply(Outcome outcome) {
  waiting_.pop_front();
  last_answer_ = Clock::now();
  return {outcome, {}};
}

}  // namespace platform::shell
