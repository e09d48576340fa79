#include "platform/shell/request_memory.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

namespace platform::shell {
namespace {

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

// What the watch reads in its signal handler, set before each request.
std::atomic<int> watched_statm{-1};
std::atomic<std::uint64_t> resident_limit{0};  // pages; 0: no watch
static_assert(std::atomic<std::uint64_t>::is_always_lock_free);

void watch_resident(int) {
  const std::uint64_t limit = resident_limit.load(std::memory_order_relaxed);
  std::uint64_t size = 0, resident = 0;
  if (limit != 0 && statm_pages(watched_statm.load(std::memory_order_relaxed), size, resident) && resident > limit) {
    ::_exit(RequestMemory::kOverMemory);
  }
}

}  // namespace

RequestMemory::~RequestMemory() {
  end();
  if (statm_ >= 0) ::close(statm_);
}

bool RequestMemory::begin() {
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

void RequestMemory::end() {
  if (memory_ == 0 || statm_ < 0) return;
  const itimerval off{};
  ::setitimer(ITIMER_REAL, &off, nullptr);
  resident_limit.store(0, std::memory_order_relaxed);
}

bool RequestMemory::open() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) != 0) return false;
  hard_infinite_ = limit.rlim_max == RLIM_INFINITY;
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

bool RequestMemory::bound_address_space(std::uint64_t size_pages) {
  if (size_pages == mapped_) return true;  // the bound set last is still this one
  const std::uint64_t wanted = size_pages * page_ + address_space_;
  rlimit limit{};
  limit.rlim_cur = hard_infinite_ ? wanted : std::min(wanted, hard_);
  limit.rlim_max = hard_infinite_ ? RLIM_INFINITY : hard_;
  if (::setrlimit(RLIMIT_AS, &limit) != 0) return false;
  mapped_ = size_pages;
  return true;
}

}  // namespace platform::shell
