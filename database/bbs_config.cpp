/*
 * Tries the QuickBBS file first and the RemoteAccess file second, and fills one BbsConfig from
 * fixed offsets in whichever record opens. A file that will not open only moves the search on,
 * while one that opens but cannot be read whole goes to the run-time error report.
 */
#include "database/bbs_config.h"

#include <vector>

#include "platform/fs/file.h"
#include "platform/fs/run_time_error.h"
#include "storage/coding.h"

namespace database {
namespace {

namespace c = storage::coding;

// Each text offset points at the length byte, so a capacity of 66 at 822 takes bytes 822 to 888.
constexpr int kQbbsPort = 3, kQbbsMsgPath = 822, kQbbsMsgPathCap = 66;
constexpr int kRaPort = 2;
constexpr int kQbbsSystemName = 1479, kQbbsSystemNameCap = 40, kQbbsGraphics = 1547;
constexpr int kRaMsgPath = 995, kRaMsgPathCap = 60, kRaSystemName = 1258, kRaSystemNameCap = 30, kRaMonoMode = 1473;

// Reads the first record of the file; false when it does not open.
bool read_record(const std::string& path, std::size_t length, std::vector<std::uint8_t>& record, int& io_error) {
  platform::Result<platform::fs::File> f = platform::fs::File::open(path, platform::fs::OpenMode::read_only);
  if (!f.ok()) {
    io_error = f.status().dos_code();
    return false;
  }
  record.assign(length, 0);
  std::size_t got = 0;
  platform::fs::File file = std::move(f).value();
  platform::Status s = file.read_at(0, record.data(), length, &got);
  // A short read still has an ok status, so it is turned into a disk read error here; otherwise
  // the zeros from assign would pass as configuration.
  if (s.ok() && got < length) s = platform::Status::dos_error(0, platform::dos::kDiskReadError);
  if (!s.ok()) platform::run_time_error("reading", path, s);
  (void)file.close();
  return true;
}

}  // namespace

bool GETCONFIG(std::string_view sysdir, BbsConfig& out) {
  out = BbsConfig{};
  std::vector<std::uint8_t> r;
  const std::string dir(sysdir);
  if (read_record(dir + std::string(kQuickCfgFile), kQuickCfgLength, r, out.io_error)) {
    out.BBS = BbsPackage::QBBS;
    out.BBSSYSNAME = c::get_text(r.data() + kQbbsSystemName, kQbbsSystemNameCap);
    out.BBSGRAPHICS = r[kQbbsGraphics] != 0;
    out.MSGPATH = dir;
    out.message_path = c::get_text(r.data() + kQbbsMsgPath, kQbbsMsgPathCap);
    out.COMMPORT = r[kQbbsPort];
    return true;
  }
  // io_error keeps the code of the failed QuickBBS open even when this succeeds, so only the
  // return value tells success.
  if (read_record(dir + std::string(kConfigRaFile), kConfigRaLength, r, out.io_error)) {
    out.BBS = BbsPackage::RA;
    out.BBSSYSNAME = c::get_text(r.data() + kRaSystemName, kRaSystemNameCap);
    out.MSGPATH = c::get_text(r.data() + kRaMsgPath, kRaMsgPathCap);
    out.message_path = out.MSGPATH;
    out.COMMPORT = r[kRaPort];
    // The stored flag means monochrome, hence the reversed test.
    out.BBSGRAPHICS = r[kRaMonoMode] == 0;
    return true;
  }
  return false;
}

}  // namespace database
