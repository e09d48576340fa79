// UPLDNAME: the uploaders named in the BBS's UpLoads.Log into the records.

#include "programs/loaders/transfer_log.h"
#include "programs/operations/batch_log.h"
#include "programs/usage/usage.h"

int main(int argc, char** argv) {
  if (usage::answered(usage::Program::UPLDNAME, argc, argv)) return 0;
  if (usage::refused_any_parameter(usage::Program::UPLDNAME, argc, argv)) return usage::kUsageExit;
  operations::begin_batch_log("UPLDNAME", database::ProgramDirRule::current_or_environment, {});
  return operations::end_batch_log(loaders::run_loader(loaders::Log::uploads));
}
