/*
 * Converts host errno values to DOS codes and gives a Status its text. The mapping runs when
 * from_errno builds the Status, and message() later reads the two stored numbers.
 */
#include "platform/base/status.h"

#include <cerrno>
#include <cstring>

namespace platform {

int dos_code_for_errno(int err) {
  switch (err) {
    // Zero stays zero, so from_errno(0) gives a Status that is ok().
    case 0: return 0;
    case ENOENT: return dos::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return dos::kPathNotFound;
    case EMFILE:
    case ENFILE: return dos::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ENOTEMPTY:
    case EBUSY: return dos::kAccessDenied;
    case EBADF: return dos::kInvalidHandle;
    case ENOMEM: return dos::kNotEnoughMemory;
    case EXDEV: return dos::kNotSameDevice;
    case EEXIST: return dos::kFileExists;
    case ENOSPC:
    case EFBIG:
    case EDQUOT: return dos::kDiskWriteError;
    case ENXIO:
    case ENODEV: return dos::kDriveNotReady;
    default: return dos::kHardwareFailure;
  }
}

std::string Status::message() const {
  if (ok()) return "OK";
  // The errno text wins, so the DOS texts below serve only a Status that dos_error built with
  // errno 0.
  if (err_ != 0) return std::strerror(err_);
  switch (dos_) {
    case dos::kNoMoreFiles: return "No more files";
    case dos::kDiskReadError: return "Disk read error";
    case dos::kDiskWriteError: return "Disk write error";
    case dos::kFileNotOpen: return "File not open";
    default: return "DOS error " + std::to_string(dos_);
  }
}

}  // namespace platform
