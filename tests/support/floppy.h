#pragma once
// Floppy disks for tests: FAT images made with mkfs.fat, a drive A: of
// mtools (MTOOLSRC for the test's run) that holds the image a link points
// at, and a drive that fails where a test says.

#include <string>

#include "platform/floppy/backup_drive.h"
#include "tests/support/temp_dir.h"

namespace testing_support {

class FloppyDrive {
 public:
  FloppyDrive();
  ~FloppyDrive();
  FloppyDrive(const FloppyDrive&) = delete;
  FloppyDrive& operator=(const FloppyDrive&) = delete;

  // A new image of `kilobytes`, with a label when one is given; its path.
  std::string format(const std::string& name, const std::string& label = {}, int kilobytes = 1440);
  void insert(const std::string& image);
  void eject();
  // The files of the disk in A: (mtools' mdir -b, hidden files included).
  std::string listing() const;
  std::string read(const std::string& name) const;  // a file of the disk in A:

 private:
  TempDir dir_;
  std::string old_rc_;
  bool had_rc_ = false;
};

// mtools with faults: each switch makes the next such call fail.
class FaultyDrive : public platform::floppy::MtoolsDrive {
 public:
  bool fail_copy_to = false, fail_read_back = false, fail_label = false, fail_list = false;
  int labels_before_fault = 0;  // write_label calls that still succeed before fail_label strikes
  bool write_label(char drive, std::string_view text) override;
  bool copy_to(char drive, const std::string& source, const std::string& name, bool replace) override;
  bool copy_from(char drive, const std::string& name, const std::string& target) override;
};

}  // namespace testing_support
