/*
 * Checks that a file made at a hidden name beside its target reaches the target's name whole or
 * not at all. put_in_place looks for room and clears the hidden name, has the caller's maker write
 * the copy there, then commits it and renames it; commit_copy and rename_into_place do the last
 * steps alone. The failure table lists the whole directory afterwards, so a copy left behind shows
 * as surely as a damaged target.
 */
#include "platform/fs/put_in_place.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <set>

#include "platform/fs/fault_injection.h"
#include "tests/support/temp_dir.h"

namespace platform::fs {
namespace {

using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;
namespace stdfs = std::filesystem;

constexpr std::string_view kNew = "the new file";

// Dot names are listed too, so a leftover copy can't pass unseen; a set makes the comparison free
// of the host's listing order.
std::set<std::string> names_in(const std::string& dir) {
  std::set<std::string> names;
  for (const stdfs::directory_entry& e : stdfs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// An empty optional in old_target or after means no file at the name, which is not the same as an
// empty file.
struct FaultCase {
  const char* name;
  std::optional<std::string> old_target;  // what is at the target's name before
  std::function<bool(const std::string& hidden, const std::string& dir)> make;
  std::optional<FaultOp> fault;           // a file service that fails meanwhile
  std::uint64_t room = 0;
  Placing placing = Placing::keep_existing;
  int dos_code;                           // 0: placed
  std::optional<std::string> after;       // what is at the target's name after
};

// Writes the 12 bytes that the table's placements announce, so the copy counts as complete.
bool make_whole(const std::string& hidden, const std::string&) {
  write_file(hidden, std::string(kNew));
  return true;
}

// Every way the placing can fail leaves the target as it was and no hidden
// copy; the one way it succeeds leaves the whole new file and no copy.
TEST(PutInPlace, EachFailureLeavesTheTargetAsItWasAndNoCopy) {
  const std::string whole(kNew);
  const FaultCase cases[] = {
      {"placed", std::nullopt, make_whole, std::nullopt, 0, Placing::keep_existing, 0, whole},
      {"replaces when asked", "old", make_whole, std::nullopt, 0, Placing::replace, 0, whole},
      {"disk without the room", std::nullopt,
       [](const std::string&, const std::string&) -> bool { ADD_FAILURE() << "copied onto a full disk"; return false; },
       std::nullopt, std::numeric_limits<std::uint64_t>::max() / 2, Placing::keep_existing, dos::kDiskWriteError,
       std::nullopt},
      {"short copy", std::nullopt,
       [](const std::string& hidden, const std::string&) {
         // Only 7 of the 12 announced bytes, yet the maker reports success: the size has to give
         // it away.
         write_file(hidden, "the new");
         return true;
       },
       std::nullopt, 0, Placing::keep_existing, dos::kDiskWriteError, std::nullopt},
      {"copy broken off", "old",
       [](const std::string& hidden, const std::string&) {
         // The maker leaves its 3 bytes behind; removing them falls to put_in_place.
         write_file(hidden, "the");
         return false;
       },
       std::nullopt, 0, Placing::replace, dos::kDiskWriteError, "old"},
      {"target appears meanwhile", std::nullopt,
       [](const std::string& hidden, const std::string& dir) {
         // The maker runs before the rename, so this file takes the name in between. It is spelled
         // game.zip against a target of Game.Zip, so a host rename that refuses only the exact
         // name would miss it.
         write_file(dir + "/game.zip", "theirs");
         return make_whole(hidden, dir);
       },
       std::nullopt, 0, Placing::keep_existing, dos::kAccessDenied, "theirs"},
      {"target there in another case", "old", make_whole, std::nullopt, 0, Placing::keep_existing,
       dos::kAccessDenied, "old"},
      {"commit fails", std::nullopt, make_whole, FaultOp::sync, 0, Placing::keep_existing, dos::kDiskWriteError,
       std::nullopt},
      {"close fails", "old", make_whole, FaultOp::close, 0, Placing::replace, dos::kDiskWriteError, "old"},
      {"rename fails", std::nullopt, make_whole, FaultOp::rename, 0, Placing::keep_existing, dos::kDiskWriteError,
       std::nullopt},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (c.old_target) write_file(dir / "GAME.ZIP", *c.old_target);
    const Placement p{hidden_copy_path(dir / "GAME.ZIP", "test"), dir / "Game.Zip", kNew.size(), c.room, c.placing};
    std::optional<ScopedFault> fault;
    // Armed after the old file is written and dropped before the checks, so it falls on the
    // placing itself.
    if (c.fault) fault.emplace(*c.fault, ENOSPC);
    const Status s = put_in_place(p, [&](const std::string& hidden) { return c.make(hidden, dir.path()); });
    fault.reset();
    EXPECT_EQ(s.dos_code(), c.dos_code);
    EXPECT_FALSE(stdfs::exists(p.hidden));
    if (c.after) {
      const std::set<std::string> names = names_in(dir.path());
      ASSERT_EQ(names.size(), 1u);
      // A replaced file keeps the spelling already on disk, a new one gets the spelling asked for,
      // and game.zip is the file the maker slipped in.
      EXPECT_EQ(*names.begin(), c.old_target ? "GAME.ZIP" : c.dos_code == 0 ? "Game.Zip" : "game.zip");
      EXPECT_EQ(read_file(dir / *names.begin()), *c.after);
    } else {
      EXPECT_EQ(names_in(dir.path()), std::set<std::string>{});
    }
  }
}

// A maker that writes by name (an outside program, a plain open) meets no
// link at the hidden name: one planted there goes before the copy is made.
TEST(PutInPlace, ALinkAtTheHiddenNameIsRemovedBeforeTheCopyIsMade) {
  TempDir dir;
  write_file(dir / "OUTSIDE", "the sysop's own file");
  const Placement p{.hidden = dir / ".kavo-test-A", .target = dir / "A"};
  // Left in place, the link would send the maker's bytes into OUTSIDE, and the rename would then
  // move the link itself to A.
  stdfs::create_symlink(dir / "OUTSIDE", p.hidden);
  ASSERT_TRUE(put_in_place(p, [](const std::string& hidden) { return make_whole(hidden, ""); }).ok());
  EXPECT_EQ(read_file(dir / "OUTSIDE"), "the sysop's own file");
  EXPECT_FALSE(stdfs::is_symlink(dir / "A"));
  EXPECT_EQ(read_file(dir / "A"), kNew);
}

TEST(PutInPlace, AnUnknownSizeIsNotCompared) {
  TempDir dir;
  const Placement p{.hidden = dir / ".kavo-test-A", .target = dir / "A"};
  ASSERT_TRUE(put_in_place(p, [](const std::string& hidden) { return make_whole(hidden, ""); }).ok());
  EXPECT_EQ(read_file(dir / "A"), kNew);
}

// The halves as the callers use them: a copy committed, something else done,
// then the rename; and a rename that fails removes the copy it was given.
TEST(PutInPlace, TheHalvesAloneKeepTheSameOrder) {
  TempDir dir;
  write_file(dir / ".kavo-test-LIST", "lines");
  const Placement p{dir / ".kavo-test-LIST", dir / "LIST", 5, 0, Placing::replace};
  ASSERT_TRUE(commit_copy(p).ok());
  EXPECT_FALSE(stdfs::exists(dir / "LIST"));
  ASSERT_TRUE(rename_into_place(p).ok());
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"LIST"});

  write_file(dir / ".kavo-test-LIST", "other");
  // "list" matches LIST when case is ignored, so keeping the existing file means refusing, and the
  // refused copy is removed too.
  const Placement beside{dir / ".kavo-test-LIST", dir / "list", std::nullopt, 0, Placing::keep_existing};
  EXPECT_EQ(rename_into_place(beside).dos_code(), dos::kAccessDenied);
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"LIST"});
  EXPECT_EQ(read_file(dir / "LIST"), "lines");

  // No copy was made here, so the commit must report the missing file, not a wrong size.
  const Placement missing{.hidden = dir / ".kavo-test-GONE", .target = dir / "GONE", .size = 1};
  EXPECT_EQ(commit_copy(missing).dos_code(), dos::kFileNotFound);
}

// The copy shares the target's directory because a rename can't cross file systems; a bare name
// gets no directory, and a file in the root keeps its slash.
TEST(PutInPlace, TheHiddenCopyIsBesideTheTarget) {
  EXPECT_EQ(hidden_copy_path("/srv/bbs/files/GAME.ZIP", "move"), "/srv/bbs/files/.kavo-move-GAME.ZIP");
  EXPECT_EQ(hidden_copy_path("GAME.ZIP", "restore"), ".kavo-restore-GAME.ZIP");
  EXPECT_EQ(hidden_copy_path("/GAME.ZIP", "move"), "/.kavo-move-GAME.ZIP");
}

}  // namespace
}  // namespace platform::fs
