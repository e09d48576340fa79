#include "database/config_file.h"

#include <array>

#include "database/db_files.h"
#include "platform/console/console.h"
#include "platform/fs/file.h"
#include "platform/fs/run_time_error.h"

namespace database {

void read_config(std::string_view path_text, QCONFIG& cfg) {
  platform::Result<platform::fs::File> f = platform::fs::File::open(path_text, platform::fs::OpenMode::read_only);
  if (!f.ok()) platform::run_time_error("opening", path_text, f.status());
  std::array<std::uint8_t, QCONFIG::RECLEN> buf{};
  std::size_t got = 0;
  platform::Status s = f.value().read_at(0, buf.data(), buf.size(), &got);
  if (!s.ok()) platform::run_time_error("reading", path_text, s);
  if (got < buf.size()) {
    platform::run_time_error("reading", path_text, platform::Status::dos_error(0, platform::dos::DISK_READ_ERROR));
  }
  decode(buf.data(), cfg);
}

void write_config(std::string_view path_text, const QCONFIG& cfg) {
  std::array<std::uint8_t, QCONFIG::RECLEN> buf{};
  encode(cfg, buf.data());
  platform::Result<platform::fs::File> f = platform::fs::File::create(path_text);
  if (!f.ok()) platform::run_time_error("creating", path_text, f.status());
  platform::fs::File file = std::move(f).value();
  platform::Status s = file.write_at(0, buf.data(), buf.size());
  if (!s.ok()) platform::run_time_error("writing", path_text, s);
  s = file.close();
  if (!s.ok()) platform::run_time_error("closing", path_text, s);
}

void write_outdated_message() {
  platform::console::write_line("");
  platform::console::write_line("KAVO Version 2.0 requires that the utility KeyBuild be run ");
  platform::console::write_line("to incorporate index changes. See KAVO.Doc");
}

bool GETTHEFILESCFG(std::string_view program_dir, QCONFIG& cfg) {
  read_config(db_path(program_dir, CONFIG_FILE), cfg);
  if (cfg.version() == QCONFIG::CURRENT_VERSION) return true;
  write_outdated_message();
  return false;
}

}  // namespace database
