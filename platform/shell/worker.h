#pragma once
// A child process that serves requests in turn under bounds: for work on
// outside input that could cost without limit (a library reading a caller's
// archive), done where no cost can reach the program itself.
//
// The child is forked (no exec: it runs `serve`, the caller's own code) the
// first time a request is sent, and serves requests in the order sent; the
// parent reads the answers in that order, so it may send several before
// reading the first. For each request, counting from what the child has
// when the request begins, the child
//   - may hold at most `memory` bytes more of resident memory: a timer
//     signal looks every few milliseconds, and past it the child ends;
//   - may map at most `address_space` bytes more (RLIMIT_AS, set afresh for
//     each request): an allocation past it fails, so a reservation far
//     beyond what could ever be filled is refused at once, while one that
//     is filled only as it is used (a decompressor's dictionary) is had;
//   - is killed by the parent when the request takes longer than `time_ms`
//     of wall time, counted from when the child could begin it (the later
//     of its sending and the parent's taking of the answer before it).
// A child killed, or one that ends (a crash, an allocation past the bound
// the code did not survive), answers its request with `timed_out` or
// `ended`; a new child is forked for the requests it had not answered.
//
// The child dies with its parent (PR_SET_PDEATHSIG), holds no descriptor of
// the parent's but its own socket and standard error, reads and writes
// nothing else (standard input and output are /dev/null), ignores the
// terminal's interrupt and quit keys, has SIGALRM for its watch (serve
// must leave it alone, and see EINTR where a system call is not
// restarted) and ends with _exit, so that it never
// flushes the parent's buffered output or runs its exit handlers. It is
// forked from the calling thread: make it where no other thread holds a
// lock `serve` needs (the programs' threads live only inside the list
// writers).

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

namespace platform::shell {

// Runs in the child: one request in, its answer out.
using Serve = std::function<std::string(std::string_view request)>;

struct WorkerLimits {
  std::size_t memory = 0;         // resident bytes a request may add; 0: no bound
  std::size_t address_space = 0;  // bytes of address space a request may add; 0: no bound
  int time_ms = 0;                // wall time of one request; 0: no bound
};

enum class Outcome {
  answered,   // `bytes` holds the answer
  timed_out,  // killed at the time bound
  ended,      // the child ended without answering
  no_child,   // no child could be made (the system's processes or memory
              // ran out): the request was not served
};

struct Reply {
  Outcome outcome = Outcome::ended;
  std::string bytes;
};

class Worker {
 public:
  // Requests sent and not yet received, at most.
  static constexpr std::size_t kMaxWaiting = 16;
  // No answer is longer.
  static constexpr std::size_t kMaxMessage = 1 << 20;
  // No request is longer: all those waiting fit the socket's buffer, so
  // sending never waits for a child that is itself waiting to answer.
  static constexpr std::size_t kMaxRequest = 8192;

  Worker(Serve serve, WorkerLimits limits);
  ~Worker();  // a child still running is killed and waited for
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  // Sends a request (forking the child when there is none).
  // REQUIRES: waiting() < kMaxWaiting, request.size() <= kMaxRequest.
  void send(std::string request);
  // The reply to the oldest request not yet received; waits for it at most
  // until its time bound. REQUIRES: waiting() > 0.
  Reply receive();
  std::size_t waiting() const { return waiting_.size(); }

 private:
  using Clock = std::chrono::steady_clock;
  struct Waiting {
    std::string request;
    Clock::time_point sent;
  };

  bool start_child();         // false when no child could be made
  void end_child();           // killed and waited for
  bool send_to_child(const std::string& request);
  Reply first_reply();        // REQUIRES: a child is running
  enum class Input { some, none, lost };
  Input receive_some();
  Reply lost_reply(Outcome outcome);
  bool answer_in_buffer(std::string& answer);
  Clock::time_point deadline() const;

  Serve serve_;
  WorkerLimits limits_;
  int pid_ = -1;
  int socket_ = -1;
  std::deque<Waiting> waiting_;
  std::string in_;  // bytes received and not yet taken as answers
  Clock::time_point last_answer_{};
};

}  // namespace platform::shell
