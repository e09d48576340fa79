#include "platform/floppy/backup_drive.h"

#include <unistd.h>

#include <limits>

#include "platform/fs/op_record.h"
#include "platform/shell/program.h"

namespace platform::floppy {
namespace {

std::string root(char drive) { return std::string(1, drive) + ":"; }
std::string on_disk(char drive, const std::string& name) { return root(drive) + "/" + name; }

shell::ProgramOutput mtools(std::initializer_list<std::string> argv) { return shell::run_program(argv); }

// mtools writes the disk (a device or an image file that its configuration
// names, not known here) without a sync: a change is put on the disk before
// the database is told of it, or a power cut could keep the record of a
// backup copy the disk never got.
bool synced(const shell::ProgramOutput& r) {
  if (r.exit_status != 0) return false;
  ::sync();
  platform::fs::record_path_op(platform::fs::OpKind::fssync, "/");  // every file system
  return true;
}

}  // namespace

std::string MtoolsDrive::read_label(char drive) {
  const shell::ProgramOutput r = mtools({"mlabel", "-s", root(drive)});
  constexpr std::string_view kIs = "Volume label is ";
  const std::size_t at = r.out.find(kIs);
  if (r.exit_status != 0 || at == std::string::npos) return {};
  std::string label = r.out.substr(at + kIs.size());
  label = label.substr(0, label.find_first_of("\r\n"));
  // Pads or cuts to 11 characters: DISK1 comes back followed by six blanks.
  label.resize(11, ' ');
  return label;
}

bool MtoolsDrive::write_label(char drive, std::string_view text) {
  return synced(mtools({"mlabel", root(drive) + std::string(text)}));
}

bool MtoolsDrive::is_blank(char drive) {
  const shell::ProgramOutput r = mtools({"mdir", "-b", root(drive)});
  if (r.exit_status != 0) return false;  // no disk
  std::size_t start = 0;
  while (start < r.out.size()) {
    std::size_t end = r.out.find('\n', start);
    if (end == std::string::npos) end = r.out.size();
    std::string line = r.out.substr(start, end - start);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    // The brief listing ends a directory's name with a slash, so such lines do not count.
    if (!line.empty() && line.back() != '/') return false;  // an ordinary file
    start = end + 1;
  }
  return true;
}

std::int64_t MtoolsDrive::free_bytes(char drive) {
  const shell::ProgramOutput r = mtools({"mdir", root(drive)});
  // Searches from the end because the total stands in the closing line of the listing.
  const std::size_t at = r.out.rfind("bytes free");
  if (r.exit_status != 0 || at == std::string::npos) return 0;
  const std::size_t line = r.out.rfind('\n', at);
  std::int64_t n = 0;
  for (std::size_t i = line == std::string::npos ? 0 : line + 1; i < at; ++i) {
    // Skips the blanks that group digits: 1 457 664 is read as 1457664.
    if (r.out[i] < '0' || r.out[i] > '9') continue;
    const int digit = r.out[i] - '0';
    // More digits than a count holds is no disk's free space: none is known.
    if (n > (std::numeric_limits<std::int64_t>::max() - digit) / 10) return 0;
    n = n * 10 + digit;
  }
  return n;
}

bool MtoolsDrive::copy_to(char drive, const std::string& host_source, const std::string& name, bool replace) {
  return synced(mtools({"mcopy", "-D", replace ? "o" : "s", host_source, on_disk(drive, name)}));
}

bool MtoolsDrive::copy_from(char drive, const std::string& name, const std::string& host_target) {
  // The flags keep mcopy from stopping for a confirmation, so an existing host file is
  // overwritten.
  return mtools({"mcopy", "-n", "-D", "o", on_disk(drive, name), host_target}).exit_status == 0;
}

bool MtoolsDrive::remove(char drive, const std::string& name) {
  return synced(mtools({"mdel", on_disk(drive, name)}));
}

bool MtoolsDrive::has_file(char drive, const std::string& name) {
  // -a lists hidden files as well, so one that is_blank passes over is still found here.
  return mtools({"mdir", "-a", "-b", on_disk(drive, name)}).exit_status == 0;
}

}  // namespace platform::floppy
