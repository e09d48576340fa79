#include "platform/base/ordered_work.h"

#include <algorithm>
#include <system_error>

namespace platform {

namespace {
// Two to begin with: one making a job while the giver takes the last one's
// result, one for the job after.
constexpr unsigned kFirstThreads = 2;
}  // namespace

OrderedWork::OrderedWork(unsigned threads) : wanted_(threads) {}

OrderedWork::~OrderedWork() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
    waiting_.clear();
  }
  given_.notify_all();
  for (std::thread& t : threads_) t.join();
}

unsigned OrderedWork::threads_for(std::size_t jobs, unsigned most) {
  if (jobs < 2) return 0;
  const unsigned here = std::max(1u, std::thread::hardware_concurrency());
  return static_cast<unsigned>(std::min<std::size_t>({here, most, jobs}));
}

bool OrderedWork::start_thread() {
  try {
    threads_.emplace_back([this] { work(); });
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

std::size_t OrderedWork::give(std::function<void()> job) {
  std::unique_lock<std::mutex> lock(mutex_);
  const std::size_t n = done_.size();
  done_.push_back(false);
  // Started with the first job, so that work that gives none costs none.
  while (threads_.size() < std::min(wanted_, kFirstThreads) && start_thread()) {
  }
  if (threads_.empty()) {
    lock.unlock();
    run(n, job);
    return n;
  }
  waiting_.push_back({n, std::move(job)});
  lock.unlock();
  given_.notify_one();
  return n;
}

void OrderedWork::wait_for(std::size_t n) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The giver waits while jobs wait that no thread has begun: the threads
  // are behind it, and one more is started. (Only then: where the giver is
  // the slower, more threads would only sleep, and waking them costs it.)
  if (!done_[n] && !waiting_.empty() && threads_.size() < wanted_) start_thread();
  finished_.wait(lock, [&] { return done_[n]; });
  if (n < thrown_.size() && thrown_[n]) std::rethrow_exception(thrown_[n]);
}

void OrderedWork::work() {
  for (;;) {
    std::unique_lock<std::mutex> lock(mutex_);
    given_.wait(lock, [&] { return ending_ || !waiting_.empty(); });
    if (ending_) return;
    Given g = std::move(waiting_.front());
    waiting_.pop_front();
    lock.unlock();
    run(g.number, g.job);
  }
}

void OrderedWork::run(std::size_t n, std::function<void()>& job) {
  std::exception_ptr thrown;
  try {
    job();
  } catch (...) {
    thrown = std::current_exception();
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (thrown) {
      if (thrown_.size() <= n) thrown_.resize(n + 1);
      thrown_[n] = thrown;
    }
    done_[n] = true;
  }
  finished_.notify_all();
}

}  // namespace platform
