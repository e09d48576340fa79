#pragma once
// A search that waits for a writer's change window to close: the caller is
// told once the wait grows long, and the wait has an end.

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/clock/clock_object.h"

namespace doors {

// What a caller is told while a search waits for a writer, and when it gives
// up waiting; how long it waits before it says so, and at most.
inline constexpr std::string_view kWaitNotice = "Please wait, the file base is being updated";
inline constexpr std::string_view kWaitGivenUp = "Sorry, the file base is busy: please try again later";
inline constexpr std::int64_t kWaitNoticeMs = 1000;
inline constexpr std::int64_t kWaitMostMs = 30000;

// The waits of a search for a writer, on a clock: the notice once it has
// waited kWaitNoticeMs, the end at kWaitMostMs. The searches' outputs share it.
class WriterWait {
 public:
  explicit WriterWait(platform::Clock& clock) : clock_(clock) {}
  // REQUIRES of `say`: it writes one line to the caller.
  bool next(bool first, const std::function<void(std::string_view)>& say);

 private:
  platform::Clock& clock_;
  std::int64_t since_ = 0;
  bool told_ = false;
};

}  // namespace doors
