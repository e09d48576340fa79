/*
 * Words the closing line of a job from two readings taken at construction, the used record count
 * and the clock, so the object must be made before the job adds its first record.
 */
#include "manager/job_summary.h"

#include "bbslists/html_text.h"

namespace manager {

JobSummary::JobSummary(platform::Clock& clock, const storage::DATAFILE& files)
    : clock_(clock), files_(files), records_before_(storage::USEDRECS(files)), began_ms_(clock.tick_ms()) {}

std::int32_t JobSummary::added() const { return storage::USEDRECS(files_) - records_before_; }

std::string JobSummary::took() const {
  // Adding 50 rounds to the nearest tenth: 1250 ms gives 13 tenths, shown as "1.3 s".
  const std::int64_t tenths = (clock_.tick_ms() - began_ms_ + 50) / 100;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " s";
}

std::string JobSummary::imported(int areas) const {
  return "Imported " + bbslists::grouped_digits(added()) + " files from " + std::to_string(areas) +
         (areas == 1 ? " area, " : " areas, ") + took();
}

std::string JobSummary::loaded() const { return "Loaded " + bbslists::grouped_digits(added()) + " new uploads, " + took(); }

std::string JobSummary::written(std::string_view what) const { return std::string(what) + " written, " + took(); }

}  // namespace manager
