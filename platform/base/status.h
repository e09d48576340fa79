#pragma once
// The small result type of the platform layer. Above platform/ the system's
// own conventions take over (OK/TASTATUS, the run-time error report), so a
// Status carries both the host's errno and the DOS error code that those
// conventions report.

#include <cassert>
#include <string>
#include <utility>

namespace platform {

// DOS error codes as the file services report them.
namespace dos {
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kInvalidHandle = 6;
inline constexpr int kNotEnoughMemory = 8;
inline constexpr int kInvalidData = 13;
inline constexpr int kNotSameDevice = 17;
inline constexpr int kNoMoreFiles = 18;
inline constexpr int kFileExists = 80;
inline constexpr int kDiskReadError = 100;
inline constexpr int kDiskWriteError = 101;
inline constexpr int kFileNotOpen = 103;
inline constexpr int kDriveNotReady = 152;
inline constexpr int kHardwareFailure = 162;
}  // namespace dos

// Maps a host errno to the DOS code a DOS program would have seen.
int dos_code_for_errno(int err);

class [[nodiscard]] Status {
 public:
  Status() = default;  // success
  static Status from_errno(int err) { return Status(err, dos_code_for_errno(err)); }
  // For failures with a DOS meaning of their own (no more files, short read).
  static Status dos_error(int err, int dos_code) { return Status(err, dos_code); }

  bool ok() const { return err_ == 0 && dos_ == 0; }
  int error() const { return err_; }     // errno, 0 when ok
  int dos_code() const { return dos_; }  // DOS error code, 0 when ok
  std::string message() const;           // the host's text for the error

 private:
  Status(int err, int dos_code) : err_(err), dos_(dos_code) {}
  int err_ = 0;
  int dos_ = 0;
};

// A value or the Status that prevented it.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}  // NOLINT: implicit on purpose
  Result(Status status) : status_(status) {}     // NOLINT
  bool ok() const { return status_.ok(); }
  const Status& status() const { return status_; }
  // REQUIRES: ok()
  const T& value() const& {
    assert(ok());
    return value_;
  }
  T&& value() && {
    assert(ok());
    return std::move(value_);
  }

 private:
  Status status_;
  T value_{};
};

}  // namespace platform
