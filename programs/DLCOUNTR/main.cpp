// DLCOUNTR: the downloads of the BBS's DnLoads.Log counted into the records.

#include "programs/loaders/transfer_log.h"
#include "programs/operations/batch_log.h"
#include "programs/usage/usage.h"

int main(int argc, char** argv) {
  if (usage::answered(usage::Program::DLCOUNTR, argc, argv)) return 0;
  if (usage::refused_any_parameter(usage::Program::DLCOUNTR, argc, argv)) return usage::kUsageExit;
  operations::begin_batch_log("DLCOUNTR", database::ProgramDirRule::current_or_environment, {});
  return operations::end_batch_log(loaders::run_loader(loaders::Log::downloads));
}
