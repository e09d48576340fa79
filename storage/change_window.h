#pragma once
// Readers beside a writer: the change window.
//
// One program at a time changes the database (the writers' lock), but the
// callers' searches read it at any moment, and must see whole states: every
// index a whole tree, every key naming a record that is there, every record
// within the file as far as the reader knows it. So a writer writes the
// shared files only inside a window, and a reader reads only outside one.
// Both are locks of single bytes of KAVOFile.DAT (platform::fs::RangeLock),
// which every reader can open, whoever it runs as:
//
//   kWindowByte       exclusive while a writer's window is open; shared by a
//                     reader for one short batch of a search (never while it
//                     waits for its caller)
//   kReaderWaitsByte  shared by a reader while it waits for a window to close
//   kWriterWaitsByte  shared by a writer while it waits for the readers to
//                     leave; new readers wait behind it, so that a stream of
//                     searches never starves the writer
//
// The writer's side works by itself, from the storage layer's own writes:
//   1. the first write to a shared file after a rest opens the window (a
//      file made under a temporary name that no reader opens, DATAFILE's
//      `aside`, needs none);
//   2. the end of an operation, a close or a flush after which nothing is
//      pending (no modified page in the cache, every index's root on disk)
//      is a rest: the window closes;
//   3. a writer that keeps indexes open through a long run (an import) has
//      no rest until the end; between two operations (never inside one, so
//      every tree in the cache is whole) it looks every few milliseconds
//      for a waiting reader and, when one waits, writes every modified page
//      and root and closes the window. Its next write opens it again.
// A writer killed inside a window leaves what a kill leaves (the in-work
// mark tells the next writer); the lock goes with the process.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/fs/range_lock.h"

namespace storage::change_window {

inline constexpr std::uint64_t kWindowByte = 0x7FFFFF00;
inline constexpr std::uint64_t kReaderWaitsByte = kWindowByte + 1;
inline constexpr std::uint64_t kWriterWaitsByte = kWindowByte + 2;
// How often a writer inside a long window looks for a waiting reader.
inline constexpr std::int64_t kLookEveryMs = 2;

// While one lives, this process is a writer: its writes to shared files
// happen inside windows on the lock file. One at a time.
class Writer {
 public:
  explicit Writer(std::string lock_file);
  ~Writer();
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
};

// True while this process's window is open (for tests).
bool window_open();

// The storage layer's hooks.
struct DataFileFacts {
  bool aside = false;
  bool read_only = false;
};
// Before every write of a record file: opens the window where one is due.
void before_write(const DataFileFacts& f);
// Between two whole operations: the look for a waiting reader.
void between_operations();
// After a close or flush: closes the window when nothing is pending.
void after_settling();

// One operation of the storage layer, or of a caller that makes several
// into one change (a file's move, a description rewritten in place): no
// window closes while one lives, and the end of the outermost is a rest.
// They nest.
class Operation {
 public:
  Operation();
  ~Operation();
  Operation(const Operation&) = delete;
  Operation& operator=(const Operation&) = delete;
};

// A reader's side: a search reads one batch at a time between enter() and
// leave().
class Reader {
 public:
  explicit Reader(std::string lock_file) : lock_file_(std::move(lock_file)) {}
  ~Reader() { leave(); }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // Waits until no window is open, and keeps one from opening until
  // leave(). While it waits it calls `wait_a_little` again and again (it
  // sleeps a moment, and may tell the caller); when that returns false the
  // wait is given up and enter() returns false. A database without the
  // lock file has nothing to wait for.
  bool enter(const std::function<bool()>& wait_a_little);
  void leave();

 private:
  bool ready();
  bool try_enter();
  std::string lock_file_;
  platform::fs::RangeLock lock_;
  bool inside_ = false;
};

}  // namespace storage::change_window
