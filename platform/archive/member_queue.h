#pragma once
// Members read out of archives in a child process (shell::Worker), so that
// every bound of ReadBounds holds, memory included: for each archive the
// child may hold `memory` bytes more of resident memory, and map four
// times that (a decompressor reserves its whole dictionary, 64 MB for
// 7-Zip's strongest setting, but fills it only as it unpacks); it is killed
// when one takes longer than `time_ms` (a reader stuck where its own look
// at the clock does not reach). An archive whose reader is killed, or ends without an answer,
// is damaged (Damage::time, Damage::memory); the archives asked for after
// it are read by a new child.
//
// Several archives may be asked for ahead and their answers taken in the
// order asked, so that the caller's work on one answer overlaps the reading
// of the next.
//
// The child is forked at the first ask, from the calling thread: make the
// queue where no other thread runs (see worker.h).

#include <cstddef>
#include <string>
#include <vector>

#include "platform/archive/member_reader.h"
#include "platform/shell/worker.h"

namespace platform::archive {

class MemberQueue {
 public:
  // Archives asked for and not yet answered, at most.
  static constexpr std::size_t kAhead = shell::Worker::kMaxWaiting;
  // No host path asked for is longer.
  static constexpr std::size_t kMaxPath = 4096;

  // `names` as read_top_level_member takes them.
  explicit MemberQueue(std::vector<std::string> names, const ReadBounds& bounds = {});

  // REQUIRES: asked() < kAhead, host_path.size() <= kMaxPath.
  void ask(const std::string& host_path);
  // The member of the oldest archive asked for and not yet answered.
  // REQUIRES: asked() > 0.
  MemberText answer();
  std::size_t asked() const { return worker_.waiting(); }
  const ReadBounds& bounds() const { return bounds_; }

 private:
  ReadBounds bounds_;
  shell::Worker worker_;
};

}  // namespace platform::archive
