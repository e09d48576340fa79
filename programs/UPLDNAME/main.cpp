// UPLDNAME: the uploaders named in the BBS's UpLoads.Log into the records.

#include "programs/loaders/transfer_log.h"

int main() { return loaders::run_loader(loaders::Log::uploads); }
