// KeyBuild: rebuilds every index from the record files. No parameters.

#include "maintenance/keybuild.h"
#include "programs/operations/batch_log.h"
#include "programs/usage/usage.h"

int main(int argc, char** argv) {
  if (usage::answered(usage::Program::KeyBuild, argc, argv)) return 0;
  if (usage::refused_any_parameter(usage::Program::KeyBuild, argc, argv)) return usage::kUsageExit;
  operations::begin_batch_log("KeyBuild", database::ProgramDirRule::current_directory, {});
  return operations::end_batch_log(maintenance::run_keybuild());
}
