/*
 * Deletes, dates and copies single files by path, keeping no state between calls. Mind the
 * results: SETFILESTAMP answers true for failure, the other functions true for success. The copy
 * uses both stamp functions, reading the source's stamp and setting it on the hidden copy.
 */
#include "manager/disk_files.h"

#include "bbslists/file_copy.h"
#include "database/utilpak.h"
#include "platform/fs/dos_stamp.h"
#include "platform/fs/file.h"
#include "platform/fs/fs_ops.h"
#include "platform/fs/path.h"
#include "platform/fs/put_in_place.h"

namespace manager {

namespace fs = platform::fs;

bool DELETEDISKFILE(std::string_view path, std::string& error_text) {
  // Opened only to tell a file that cannot be found from one that cannot be removed; closed again
  // before the removal.
  platform::Result<fs::File> f = fs::File::open(path, fs::OpenMode::read_only);
  if (!f.ok()) {
    error_text = "Cannot find " + std::string(path);
    return false;
  }
  (void)std::move(f).value().close();
  // Synced: what follows (a record that no longer names the file, a
  // journal that goes) must not outlast the removal through a power cut,
  // or a killed upload would come back as a new one.
  const platform::Result<std::string> host = fs::resolve(path);
  // A failed directory sync also ends here, so "Delete failed" does not prove that the file is
  // still there.
  if (!host.ok() || !fs::remove_file(path).ok() || !fs::sync_directory_holding(host.value()).ok()) {
    error_text = std::string(path) + " Delete failed";
    return false;
  }
  return true;
}

bool SETFILESTAMP(std::string_view path, const StampTime& t) {
  platform::Result<fs::File> f = fs::File::open(path, fs::OpenMode::read_only);
  if (!f.ok()) return true;
  (void)std::move(f).value().close();
  fs::StampFields s{t.year, t.month, t.day, t.hour, t.minute, t.second};
  if (t.year < 1980) s = {1980, 1, 1, 0, 0, 0};
  // The last second is 58 because DOS stamps count seconds in steps of two.
  if (t.year > 2107) s = {2107, 12, 31, 23, 59, 58};
  (void)fs::set_stamp(path, fs::pack_stamp(s));  // a failed stamp write is not reported
  return false;
}

bool read_file_stamp(std::string_view path, StampTime& t) {
  platform::Result<std::uint32_t> stamp = fs::get_stamp(path);
  // On false `t` keeps what the caller put in it.
  if (!stamp.ok() || stamp.value() == fs::kInvalidStamp) return false;
  const fs::StampFields s = fs::unpack_stamp(stamp.value());
  t = {s.year, s.month, s.day, s.hour, s.minute, s.second};
  return true;
}

bool copy_into_place(std::string_view source, const std::string& hidden, const std::string& target,
                     bool keep_stamp) {
  platform::Result<fs::File> in = fs::File::open(source, fs::OpenMode::read_only);
  if (!in.ok()) return false;
  fs::File source_file = std::move(in).value();
  const platform::Result<std::uint64_t> size = source_file.size();
  (void)source_file.close();
  if (!size.ok()) return false;
  StampTime stamp{0, 0, 0};
  // A source without a usable stamp is still copied, just not re-dated.
  const bool stamped = keep_stamp && read_file_stamp(source, stamp);
  const fs::Placement p{.hidden = hidden, .target = target, .size = size.value(), .room = size.value()};
  return fs::put_in_place(p, [&](const std::string& copy) {
           if (!bbslists::copy_file(source, copy, bbslists::kManagerCopyBlock)) return false;
           // Stamped while still under the hidden name, so the target never appears with the wrong
           // date first.
           if (stamped) SETFILESTAMP(copy, stamp);  // a failure is ignored
           return true;
         }).ok();
}

}  // namespace manager
