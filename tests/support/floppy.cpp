/*
 * Gives tests a drive a: that is a symbolic link in a temporary directory. FloppyDrive points
 * MTOOLSRC at its own configuration for as long as it lives, so mtools programs started meanwhile
 * follow the link; insert() takes an image path such as format() returns. FaultyDrive passes calls
 * on to MtoolsDrive unless a switch applies.
 */
#include "tests/support/floppy.h"

#include <cstdlib>
#include <filesystem>

#include "tests/support/run_program.h"

namespace testing_support {

namespace stdfs = std::filesystem;

FloppyDrive::FloppyDrive() {
  if (const char* rc = std::getenv("MTOOLSRC")) {
    // Copied now, because the setenv() below may invalidate the pointer.
    old_rc_ = rc;
    had_rc_ = true;
  }
  write_file(dir_.path() + "/mtoolsrc", "drive a: file=\"" + dir_.path() + "/a.img\"\nmtools_skip_check=1\n");
  setenv("MTOOLSRC", (dir_.path() + "/mtoolsrc").c_str(), 1);
}

FloppyDrive::~FloppyDrive() {
  if (had_rc_) {
    setenv("MTOOLSRC", old_rc_.c_str(), 1);
  } else {
    unsetenv("MTOOLSRC");
  }
}

std::string FloppyDrive::format(const std::string& name, const std::string& label, int kilobytes) {
  const std::string image = dir_.path() + "/" + name + ".img";
  std::vector<std::string> args = {"-C"};
  if (!label.empty()) args.insert(args.end(), {"-n", label});
  args.insert(args.end(), {image, std::to_string(kilobytes)});
  run_program("/usr/sbin/mkfs.fat", dir_.path(), {}, args);
  return image;
}

void FloppyDrive::insert(const std::string& image) {
  // create_symlink() throws when the link exists, while eject() does nothing when there is none.
  eject();
  stdfs::create_symlink(image, dir_.path() + "/a.img");
}

void FloppyDrive::eject() { stdfs::remove(dir_.path() + "/a.img"); }

std::string FloppyDrive::listing() const { return run_program("/usr/bin/mdir", "/", {}, {"-b", "-a", "a:"}).out; }

std::string FloppyDrive::read(const std::string& name) const {
  return run_program("/usr/bin/mtype", "/", {}, {"a:/" + name}).out;
}

bool FaultyDrive::write_label(char drive, std::string_view text) {
  // Counts down only while fail_label is set: with labels_before_fault at 2, two labels go through
  // and the later ones fail.
  if (fail_label && labels_before_fault-- <= 0) return false;
  return MtoolsDrive::write_label(drive, text);
}

bool FaultyDrive::copy_to(char drive, const std::string& source, const std::string& name, bool replace) {
  // FILES.LST obeys fail_list alone, other names fail_copy_to alone.
  if (name == "FILES.LST" ? fail_list : fail_copy_to) return false;
  return MtoolsDrive::copy_to(drive, source, name, replace);
}

bool FaultyDrive::copy_from(char drive, const std::string& name, const std::string& target) {
  if (fail_read_back) {
    // What comes back differs from what went.
    write_file(target, "not what was written");
    return true;
  }
  return MtoolsDrive::copy_from(drive, name, target);
}

}  // namespace testing_support
