#include "platform/fs/fault_injection.h"

#include <array>

namespace platform::fs {
namespace {

struct Fault {
  int err = 0;
  int skip = 0;
  int times = 0;
};

bool g_any_armed = false;
std::array<Fault, static_cast<int>(FaultOp::count_)> g_faults;

}  // namespace

int take_fault(FaultOp op) {
  if (!g_any_armed) return 0;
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
  g_faults[static_cast<int>(op)] = Fault{err, skip, times};
  g_any_armed = true;
}

void clear_faults() {
  g_faults = {};
  g_any_armed = false;
}

}  // namespace platform::fs
