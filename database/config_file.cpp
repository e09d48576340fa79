/*
 * Moves the one KAVO.Cfg record between disk and QCONFIG, with the byte layout left to encode and
 * decode. The helpers end the program on failure, so their callers carry on without checking a
 * status. Programs start through GETTHEFILESCFG, which reads the record and then judges its
 * version.
 */
#include "database/config_file.h"

#include <array>

#include "database/db_files.h"
#include "platform/console/console.h"
#include "platform/fs/file.h"
#include "platform/fs/fs_ops.h"
#include "platform/fs/run_time_error.h"

namespace database {

namespace {

using Record = std::array<std::uint8_t, QCONFIG::kRecordLength>;

platform::fs::File open_config(std::string_view path_text, platform::fs::OpenMode mode) {
  platform::Result<platform::fs::File> f = platform::fs::File::open(path_text, mode);
  if (!f.ok()) platform::run_time_error("opening", path_text, f.status());
  return std::move(f).value();
}

void read_record(const platform::fs::File& f, std::string_view path_text, Record& buf) {
  std::size_t got = 0;
  platform::Status s = f.read_at(0, buf.data(), buf.size(), &got);
  if (!s.ok()) platform::run_time_error("reading", path_text, s);
  // Reaching the end of the file early is not a failed status, so the byte count has to be checked
  // separately.
  if (got < buf.size()) {
    platform::run_time_error("reading", path_text, platform::Status::dos_error(0, platform::dos::kDiskReadError));
  }
}

void write_record(platform::fs::File& f, std::string_view path_text, const Record& buf) {
  platform::Status s = f.write_at(0, buf.data(), buf.size());
  if (!s.ok()) platform::run_time_error("writing", path_text, s);
  // Close is checked too, so replace_config never renames a file whose close failed.
  s = f.close();
  if (!s.ok()) platform::run_time_error("closing", path_text, s);
}

}  // namespace

void read_config(std::string_view path_text, QCONFIG& cfg) {
  platform::fs::File f = open_config(path_text, platform::fs::OpenMode::read_only);
  Record buf{};
  read_record(f, path_text, buf);
  decode(buf.data(), cfg);
}

void set_config_version(std::string_view path_text, std::uint8_t version) {
  platform::fs::File f = open_config(path_text, platform::fs::OpenMode::read_write);
  Record buf{};
  read_record(f, path_text, buf);
  // The last byte, 2313, is MISC[199] at 2114 + 199. Patching the raw buffer instead of decoding
  // and encoding keeps every other byte as it was read.
  buf[QCONFIG::kRecordLength - 1] = version;
  write_record(f, path_text, buf);
}

void write_config(std::string_view path_text, const QCONFIG& cfg) {
  Record buf{};
  encode(cfg, buf.data());
  platform::Result<platform::fs::File> f = platform::fs::File::create(path_text);
  if (!f.ok()) platform::run_time_error("creating", path_text, f.status());
  platform::fs::File file = std::move(f).value();
  write_record(file, path_text, buf);
}

void replace_config(std::string_view program_dir, const QCONFIG& cfg) {
  const std::string target = db_path(program_dir, kConfigFile);
  const std::string fresh = db_path(program_dir, "KAVO.$CF");
  // The new file is complete and closed before the rename; a failure in here ends the program with
  // the old configuration still in place.
  write_config(fresh, cfg);
  const platform::Status s = platform::fs::replace_file(fresh, target);
  if (!s.ok()) platform::run_time_error("renaming", fresh, s);
}

void write_outdated_message() {
  platform::console::write_line("");
  platform::console::write_line("KAVO Version 2.0 requires that the utility KeyBuild be run ");
  platform::console::write_line("to incorporate index changes. See KAVO.Doc");
}

bool GETTHEFILESCFG(std::string_view program_dir, QCONFIG& cfg) {
  read_config(db_path(program_dir, kConfigFile), cfg);
  // Only an exact match passes: 19 and 21 are both refused. cfg is already filled in either case.
  if (cfg.version() == QCONFIG::kCurrentVersion) return true;
  write_outdated_message();
  return false;
}

}  // namespace database
