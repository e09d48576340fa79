#pragma once
// Injected failures of the file services, for tests of disk-full, missing-file
// and read-error handling. Production code only ever asks take_fault(); a test
// arms a fault with ScopedFault. Each check is one branch on a global.

namespace platform::fs {

enum class FaultOp { open, create, read, write, sync, close, rename, remove, make_dir, count_ };

// Returns the errno to fail with when a fault for `op` is due, else 0.
int take_fault(FaultOp op);

// Arms `op` to fail with `err` after `skip` successful calls, `times` times.
void arm_fault(FaultOp op, int err, int skip = 0, int times = 1);
void clear_faults();

class ScopedFault {
 public:
  ScopedFault(FaultOp op, int err, int skip = 0, int times = 1) { arm_fault(op, err, skip, times); }
  ~ScopedFault() { clear_faults(); }
  ScopedFault(const ScopedFault&) = delete;
  ScopedFault& operator=(const ScopedFault&) = delete;
};

}  // namespace platform::fs
