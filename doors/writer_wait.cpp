/*
 * Times one wait from the call with `first` set; later calls return true until the bound, giving
 * the notice once.
 */
#include "doors/writer_wait.h"

namespace doors {

bool WriterWait::next(bool first, const std::function<void(std::string_view)>& say) {
  const std::int64_t now = clock_.tick_ms();
  if (first) {
    since_ = now;
    told_ = false;
  }
  if (now - since_ >= kWaitMostMs) {
    say(kWaitGivenUp);
    return false;
  }
  if (!told_ && now - since_ >= kWaitNoticeMs) {
    say(kWaitNotice);
    told_ = true;
  }
  return true;
}

}  // namespace doors
