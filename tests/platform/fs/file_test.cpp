/*
 * Runs File against real files in a fresh temporary directory for each test or case, and judges
 * the outcome by the bytes, names and links then found on disk as well as by the returned status.
 * Failures the disk won't give on request come from a ScopedFault, whose block bounds the calls it
 * can hit, so the order of statements around one matters.
 */
#include "platform/fs/file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "platform/fs/fault_injection.h"
#include "tests/support/temp_dir.h"

namespace platform::fs {
namespace {

using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

TEST(File, PositionedWritesAndReadsOfRecords) {
  TempDir dir;
  Result<File> made = File::create(dir / "REC.DAT");
  ASSERT_TRUE(made.ok());
  File f = std::move(made).value();
  ASSERT_TRUE(f.write_at(10, "world", 5).ok());
  ASSERT_TRUE(f.write_at(0, "hello", 5).ok());
  EXPECT_EQ(f.size().value(), 15u);
  char buf[8] = {};
  std::size_t got = 0;
  // A read past the end still succeeds, so the count tells how much of buf is filled: 8 bytes
  // asked at offset 10 of 15 give 5.
  ASSERT_TRUE(f.read_at(10, buf, 8, &got).ok());
  EXPECT_EQ(got, 5u);  // short at end of file
  EXPECT_EQ(std::string(buf, got), "world");
  ASSERT_TRUE(f.close().ok());
  // Bytes 5 to 9 were never written and read as zeros. The length is passed because a string built
  // from the literal alone would end at the first zero.
  EXPECT_EQ(read_file(dir / "REC.DAT"), std::string("hello\0\0\0\0\0world", 15));
}

TEST(File, CreateReusesAnEntryDifferingOnlyInCase) {
  TempDir dir;
  write_file(dir / "KAVOFile.DAT", "old contents");
  Result<File> f = File::create(dir / "KAVOFILE.DAT");
  ASSERT_TRUE(f.ok());
  EXPECT_EQ(f.value().host_path(), dir / "KAVOFile.DAT");
  EXPECT_EQ(f.value().size().value(), 0u);
  // This holds only on a case-sensitive host: elsewhere the asked spelling would find KAVOFile.DAT
  // itself.
  EXPECT_FALSE(std::filesystem::exists(dir / "KAVOFILE.DAT"));
}

// A temporary name someone planted a link at (or a killed run left a file
// at) is made anew: the link goes, its target keeps its bytes, and the new
// file is an ordinary one of its own.
TEST(File, ANewFileIsNeverWrittenThroughWhatStoodAtItsName) {
  struct Planted {
    const char* name;
    void (*plant)(const std::string& at, const std::string& target);
  };
  const Planted cases[] = {
      {"symbolic link", [](const std::string& at, const std::string& t) { std::filesystem::create_symlink(t, at); }},
      {"hard link", [](const std::string& at, const std::string& t) { std::filesystem::create_hard_link(t, at); }},
      {"dangling link",
       [](const std::string& at, const std::string& t) { std::filesystem::create_symlink(t + ".none", at); }},
      {"leftover", [](const std::string& at, const std::string&) { write_file(at, "half a list"); }},
  };
  for (const Planted& c : cases) {
    for (const bool by_path_text : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (by_path_text ? " (path text)" : " (host path)"));
      TempDir dir;
      const std::string outside = dir / "OUTSIDE.TXT";
      const std::string temp = dir / "Files.BBS.kavo-new";
      write_file(outside, "the sysop's own file");
      c.plant(temp, outside);
      Result<File> made = by_path_text ? File::create_new(temp) : File::create_at(temp);
      ASSERT_TRUE(made.ok());
      File f = std::move(made).value();
      ASSERT_TRUE(f.write_at(0, "new", 3).ok());
      ASSERT_TRUE(f.close().ok());
      EXPECT_EQ(read_file(outside), "the sysop's own file");
      // A create that followed the dangling link would have made its target here.
      EXPECT_FALSE(std::filesystem::exists(outside + ".none"));
      EXPECT_FALSE(std::filesystem::is_symlink(temp));
      // A count of 2 would mean the name still shares its file with OUTSIDE.TXT.
      EXPECT_EQ(std::filesystem::hard_link_count(temp), 1u);
      // Writing over the leftover without emptying it would give "newf a list".
      EXPECT_EQ(read_file(temp), "new");
    }
  }
}

TEST(File, OpenFailuresCarryDosCodes) {
  TempDir dir;
  std::filesystem::create_directory(dir / "SUB");
  EXPECT_EQ(File::open(dir / "NONE.DAT", OpenMode::read_only).status().dos_code(), dos::kFileNotFound);
  // The host gives ENOENT for a missing file and for a missing directory alike, while callers here
  // get two different DOS codes.
  EXPECT_EQ(File::open(dir / "NODIR/NONE.DAT", OpenMode::read_only).status().dos_code(), dos::kPathNotFound);
  EXPECT_EQ(File::create(dir / "NODIR/NEW.DAT").status().dos_code(), dos::kPathNotFound);
  EXPECT_EQ(File::open(dir / "SUB", OpenMode::read_write).status().dos_code(), dos::kAccessDenied);
  File closed;
  std::size_t got = 0;
  char c;
  EXPECT_EQ(closed.read_at(0, &c, 1, &got).dos_code(), dos::kFileNotOpen);
}

TEST(File, InjectedFaultsReachTheCaller) {
  TempDir dir;
  File f = File::create(dir / "A.DAT").value();
  {
    // The last argument lets one write pass: the first succeeds, the second gets ENOSPC, the third
    // succeeds again.
    ScopedFault full(FaultOp::write, ENOSPC, 1);
    EXPECT_TRUE(f.write_at(0, "a", 1).ok());
    Status s = f.write_at(1, "b", 1);
    EXPECT_EQ(s.error(), ENOSPC);
    EXPECT_EQ(s.dos_code(), dos::kDiskWriteError);
    EXPECT_TRUE(f.write_at(1, "b", 1).ok());  // one failure only
  }
  {
    ScopedFault bad(FaultOp::read, EIO);
    char c;
    std::size_t got = 0;
    EXPECT_FALSE(f.read_at(0, &c, 1, &got).ok());
  }
  ScopedFault missing(FaultOp::open, ENOENT);
  EXPECT_EQ(File::open(dir / "A.DAT", OpenMode::read_only).status().dos_code(), dos::kFileNotFound);
}

// A map shows the file's bytes, never past its end, and what this process
// writes into the file afterwards; a moved map keeps them, a closed file too.
TEST(File, MapReadShowsTheBytesUpToTheEnd) {
  TempDir dir;
  write_file(dir / "M.DAT", "0123456789");
  File f = File::open(dir / "M.DAT", OpenMode::read_write).value();
  const struct Case {
    std::uint64_t length;
    std::string bytes;
  } cases[] = {{4, "0123"}, {10, "0123456789"}, {4096, "0123456789"}, {0, ""}};
  // A length beyond the file is cut to its end, so 4096 gives 10 bytes and no zero padding, and 0
  // gives an empty map rather than an error.
  for (const Case& c : cases) {
    Result<ReadMap> m = f.map_read(c.length);
    ASSERT_TRUE(m.ok());
    const auto b = m.value().bytes();
    EXPECT_EQ(std::string(b.begin(), b.end()), c.bytes) << c.length;
  }
  ReadMap kept = f.map_read(10).value();
  ASSERT_TRUE(f.write_at(2, "ab", 2).ok());
  ReadMap moved = std::move(kept);
  // The map must outlive the open file, so the file is closed before the bytes are read.
  ASSERT_TRUE(f.close().ok());
  EXPECT_EQ(std::string(moved.bytes().begin(), moved.bytes().end()), "01ab456789");
  EXPECT_TRUE(kept.bytes().empty());
  File empty = File::create(dir / "E.DAT").value();
  EXPECT_TRUE(empty.map_read(100).value().bytes().empty());
  // Mapping this empty file succeeded just above, so the failure can come only from the fault.
  ScopedFault bad(FaultOp::read, EIO);
  EXPECT_FALSE(empty.map_read(1).ok());
  EXPECT_EQ(File().map_read(1).status().dos_code(), dos::kFileNotOpen);
}

}  // namespace
}  // namespace platform::fs
