// DLCOUNTR: the downloads of the BBS's DnLoads.Log counted into the records.

#include "programs/loaders/transfer_log.h"

int main() { return loaders::run_loader(loaders::Log::downloads); }
