#pragma once
// The memory bounds of one request a worker's child serves, counted from
// what the child has when the request begins:
//   - its resident memory may grow by `memory`: a timer signal looks every
//     kWatchMs, and past the bound the process ends (_exit with
//     kOverMemory);
//   - its address space may grow by `address_space` (the soft RLIMIT_AS;
//     the hard limit is kept, so that the next request can be given its
//     own): an allocation past it fails.
// For a child process alone, which has no other thread: the watch takes
// SIGALRM and its timer, and holds what its handler reads in two atomics of
// the process.

#include <cstddef>
#include <cstdint>

namespace platform::shell {

class RequestMemory {
 public:
  static constexpr int kWatchMs = 5;
  static constexpr int kOverMemory = 5;  // the exit code past the bound

  // 0: no bound of that kind.
  RequestMemory(std::size_t memory, std::size_t address_space) : memory_(memory), address_space_(address_space) {}
  ~RequestMemory();
  RequestMemory(const RequestMemory&) = delete;
  RequestMemory& operator=(const RequestMemory&) = delete;

  // Sets the bounds from what the process has now; false when it cannot.
  bool begin();
  // Stops the watch.
  void end();

 private:
  bool open();
  bool bound_address_space(std::uint64_t size_pages);

  std::size_t memory_;
  std::size_t address_space_;
  int statm_ = -1;
  std::uint64_t page_ = 4096;
  std::uint64_t hard_ = 0;
  bool hard_infinite_ = true;
  std::uint64_t mapped_ = 0;  // pages mapped when the address space bound was set
};

}  // namespace platform::shell
