#pragma once
// The floppy drives A: and B: that backup disks go into. Every call reads
// the disk anew, since the sysop changes disks between operations. With no
// disk in the drive the label is empty, the disk is not blank and has no
// free bytes, and every copy fails.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::floppy {

class BackupDrive {
 public:
  virtual ~BackupDrive() = default;
  // The volume label as stored, 11 characters with its blanks; empty when the
  // disk has none.
  virtual std::string read_label(char drive) = 0;
  virtual bool write_label(char drive, std::string_view text) = 0;
  // True when the root holds no ordinary file (hidden files, directories and
  // the label do not count).
  virtual bool is_blank(char drive) = 0;
  virtual std::int64_t free_bytes(char drive) = 0;
  // `name` in the root; a file already there is kept unless `replace`.
  virtual bool copy_to(char drive, const std::string& host_source, const std::string& name, bool replace) = 0;
  virtual bool copy_from(char drive, const std::string& name, const std::string& host_target) = 0;
  virtual bool remove(char drive, const std::string& name) = 0;
  virtual bool has_file(char drive, const std::string& name) = 0;
};

// The drives through mtools (mlabel, mdir, mcopy, mdel), whose
// configuration (MTOOLSRC) says what A: and B: are.
class MtoolsDrive : public BackupDrive {
 public:
  std::string read_label(char drive) override;
  bool write_label(char drive, std::string_view text) override;
  bool is_blank(char drive) override;
  std::int64_t free_bytes(char drive) override;
  bool copy_to(char drive, const std::string& host_source, const std::string& name, bool replace) override;
  bool copy_from(char drive, const std::string& name, const std::string& host_target) override;
  bool remove(char drive, const std::string& name) override;
  bool has_file(char drive, const std::string& name) override;
};

}  // namespace platform::floppy
