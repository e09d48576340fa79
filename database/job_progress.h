#pragma once
// The progress of a long job (an import, a list writer, a rebuild of the
// keys), told as it goes to whoever shows it: a batch program's line on
// the terminal, the manager's working notice. The routines doing the work
// tell it per file or per area; the one showing it decides how often to
// draw, so a call costs a comparison or two.

#include <cstdint>
#include <string_view>

namespace database {

class JobProgress {
 public:
  virtual ~JobProgress() = default;
  // `done` of `total` `what` ("areas", "files") so far; `total` 0 when it
  // is not known. `what` names a unit, not a single thing: the same unit
  // told again replaces its count. The default tells nobody.
  virtual void advance(std::string_view what, std::int64_t done, std::int64_t total) {
    (void)what, (void)done, (void)total;
  }
};

// Tells `p` when there is one.
inline void tell_progress(JobProgress* p, std::string_view what, std::int64_t done, std::int64_t total = 0) {
  if (p != nullptr) p->advance(what, done, total);
}

}  // namespace database
