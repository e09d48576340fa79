#include "platform/base/status.h"

#include <cerrno>
#include <cstring>

namespace platform {

int dos_code_for_errno(int err) {
  switch (err) {
    case 0: return 0;
    case ENOENT: return dos::FILE_NOT_FOUND;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return dos::PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE: return dos::TOO_MANY_OPEN_FILES;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ENOTEMPTY:
    case EBUSY: return dos::ACCESS_DENIED;
    case EBADF: return dos::INVALID_HANDLE;
    case ENOMEM: return dos::NOT_ENOUGH_MEMORY;
    case EXDEV: return dos::NOT_SAME_DEVICE;
    case EEXIST: return dos::FILE_EXISTS;
    case ENOSPC:
    case EFBIG:
    case EDQUOT: return dos::DISK_WRITE_ERROR;
    case ENXIO:
    case ENODEV: return dos::DRIVE_NOT_READY;
    default: return dos::HARDWARE_FAILURE;
  }
}

std::string Status::message() const {
  if (ok()) return "OK";
  if (err_ != 0) return std::strerror(err_);
  switch (dos_) {
    case dos::NO_MORE_FILES: return "No more files";
    case dos::DISK_READ_ERROR: return "Disk read error";
    case dos::DISK_WRITE_ERROR: return "Disk write error";
    case dos::FILE_NOT_OPEN: return "File not open";
    default: return "DOS error " + std::to_string(dos_);
  }
}

}  // namespace platform
