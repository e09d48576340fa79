// DbAudit: reconciles the database with the files on disk. No parameters.

#include "maintenance/dbaudit.h"
#include "platform/clock/clock_object.h"
#include "programs/operations/batch_log.h"
#include "programs/usage/usage.h"

int main(int argc, char** argv) {
  if (usage::answered(usage::Program::DbAudit, argc, argv)) return 0;
  if (usage::refused_any_parameter(usage::Program::DbAudit, argc, argv)) return usage::kUsageExit;
  platform::HostClock clock;
  operations::begin_batch_log("DbAudit", database::ProgramDirRule::current_directory, {});
  return operations::end_batch_log(maintenance::run_dbaudit(clock));
}
