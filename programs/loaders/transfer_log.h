#pragma once
// The transfer-log loaders UPLDNAME and DLCOUNTR: every line of the BBS's
// UpLoads.Log or DnLoads.Log, on every run, into the records of the files
// they name in the download areas (never the uploads).

namespace loaders {

enum class Log { uploads, downloads };

// The whole program; returns the exit code.
int run_loader(Log log);

}  // namespace loaders
