#include "fileecho/kill_area_file.h"

#include "database/file_removal.h"
#include "database/journal_file.h"

namespace fileecho {

bool kill_area_file(bbslists::Session& s, std::int32_t record, const std::string& host_path, std::string& error_text) {
  // The removal is synced before the record goes (remove_leftover).
  if (!database::remove_leftover(host_path, error_text)) return false;
  database::remove_file_record(s.program_dir, s.db, record);
  return true;
}

}  // namespace fileecho
