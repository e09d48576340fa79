#include "platform/fs/fault_injection.h"

#include <array>
#include <atomic>
#include <mutex>

namespace platform::fs {
namespace {

struct Fault {
  int err = 0;
  int skip = 0;
  int times = 0;
};

// The file services are called from several threads at once (the web
// lists' pages are written side by side): the one check of every call is
// an atomic, and an armed fault is counted under a lock.
std::atomic<bool> g_any_armed{false};
std::mutex g_lock;
std::array<Fault, static_cast<int>(FaultOp::count_)> g_faults;

}  // namespace

int take_fault(FaultOp op) {
  if (!g_any_armed.load(std::memory_order_relaxed)) return 0;
  std::lock_guard<std::mutex> lock(g_lock);
  Fault& f = g_faults[static_cast<int>(op)];
  if (f.times == 0) return 0;
  if (f.skip > 0) {
    --f.skip;
    return 0;
  }
  --f.times;
  return f.err;
}

void arm_fault(FaultOp op, int err, int skip, int times) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_faults[static_cast<int>(op)] = Fault{err, skip, times};
  g_any_armed.store(true);
}

void clear_faults() {
  std::lock_guard<std::mutex> lock(g_lock);
  g_faults = {};
  g_any_armed.store(false);
}

}  // namespace platform::fs
