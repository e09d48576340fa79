#pragma once
// GETCONFIG: which BBS package the board runs, from its own configuration in
// the BBS system directory: QuickBBS (QuickCfg.DAT, 2084-byte records) or
// RemoteAccess (Config.RA, 3186-byte records). Each file is read as one
// whole record; only the fields below are taken from it.
//
//   QuickCfg.DAT  offset    3  COMMPORT       word (its low byte)
//                 offset  822  MSGPATH        string[66]
//                 offset 1479  SYSTEMNAME     string[40]
//                 offset 1547  GRAPHICSAVAIL  boolean
//   Config.RA     offset    2  COMMPORT       byte
//                 offset  995  MSGBASEPATH    string[60]
//                 offset 1258  SYSTEMNAME     string[30]
//                 offset 1473  MONOMODE       boolean

#include <cstdint>
#include <string>
#include <string_view>

namespace database {

enum class BbsPackage { RA = 0, QBBS = 1, NONE = 2 };

struct BbsConfig {
  BbsPackage BBS = BbsPackage::NONE;
  std::string BBSSYSNAME;
  std::string MSGPATH;  // the loaders' log directory; QuickBBS: the system directory itself
  std::string message_path;  // the message path the configuration holds (the doors' MSGPATH)
  std::uint8_t COMMPORT = 0;  // the serial port the BBS answers on, 1..4
  bool BBSGRAPHICS = false;
  int io_error = 0;  // the DOS code of the last open that failed
};

inline constexpr std::string_view kQuickCfgFile = "QuickCfg.DAT";
inline constexpr std::string_view kConfigRaFile = "Config.RA";
inline constexpr int kQuickCfgLength = 2084;
inline constexpr int kConfigRaLength = 3186;

// `sysdir` is BBSDIR followed by "\". QuickBBS is taken when both files are
// there. False when neither opens (`io_error` tells why). A file shorter
// than its record is the run-time error report.
bool GETCONFIG(std::string_view sysdir, BbsConfig& out);

}  // namespace database
