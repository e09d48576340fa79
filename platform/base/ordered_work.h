#pragma once
// Jobs run on a few threads of their own while the giver goes on, each
// waited for by number: the giver keeps every step whose order matters (a
// file created, renamed, reported) and hands out the work between them
// (making a page and writing it into a file the giver made).
//
// A job must not end the process or touch the storage layer's globals; what
// it throws is thrown again to whoever waits for it. The process may end
// (a fatal report of the giver) while jobs run: they must hold nothing that
// needs finishing, and use nothing that the end of the process destroys.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

class OrderedWork {
 public:
  // Up to `threads` threads, started as they are needed: two with the first
  // job, then one more each time the giver must wait while jobs wait that
  // no thread has begun. `threads` 0 (or no thread to be had): each job
  // runs on the giver's thread as it is given.
  explicit OrderedWork(unsigned threads);
  ~OrderedWork();  // the jobs under way finish; those not begun are dropped
  OrderedWork(const OrderedWork&) = delete;
  OrderedWork& operator=(const OrderedWork&) = delete;

  // Gives the next job; its number is the count of the jobs given before it.
  std::size_t give(std::function<void()> job);
  // Waits until job `n` (already given) is done; what it threw, it throws.
  void wait_for(std::size_t n);

  // The threads worth having here for work of `jobs` jobs: one a
  // processor, at most `most`, none for a single job.
  static unsigned threads_for(std::size_t jobs, unsigned most);

 private:
  bool start_thread();  // false when the system gives no more
  void work();
  void run(std::size_t n, std::function<void()>& job);

  struct Given {
    std::size_t number;
    std::function<void()> job;
  };
  unsigned wanted_;
  std::vector<std::thread> threads_;  // the giver's: only it starts them
  std::mutex mutex_;
  std::condition_variable given_;     // a job to take, or the end
  std::condition_variable finished_;  // a job done
  std::deque<Given> waiting_;
  std::vector<bool> done_;
  std::vector<std::exception_ptr> thrown_;  // by job number, when any threw
  bool ending_ = false;
};

}  // namespace platform
