// FILE_ID.DIZ read out of archives made by the real packers, and archives
// a hostile caller could upload: each bound, and what is never run.

#include "platform/archive/member_reader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "platform/archive/member_queue.h"
#include "tests/platform/archive/hostile_archives.h"
#include "tests/support/temp_dir.h"

namespace platform::archive {
namespace {

namespace stdfs = std::filesystem;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;
using Files = std::map<std::string, std::string>;  // path in the archive -> contents

const std::vector<std::string> kNames = {"FILE_ID.DIZ", "DESC.SDI"};
constexpr std::size_t kBound = ReadBounds{}.member;
// High bytes, CRLF line ends and the closing 0x1A make any text conversion, or a stop at the
// end-of-file mark, show up as a difference in the compared bytes.
const std::string kDiz = "Best game ever \xB0\xB1\xB2\r\n  by somebody\r\n\x1A";

// ASSERT_EQ needs a void function and leaves only this one: after a failed command the test is
// marked failed, but pack still goes on and returns its path.
void sh(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

// Read as the programs read: in the bounded child.
MemberText read_diz(const std::string& path, const ReadBounds& bounds = {}) {
  MemberQueue queue(kNames, bounds);
  queue.ask(path);
  return queue.answer();
}

// The archive `name` made in `dir` by `packer` from `files`.
std::string pack(const TempDir& dir, const std::string& name, const std::string& packer, const Files& files) {
  const std::string src = dir / ("src-" + name);
  stdfs::create_directories(src);
  std::string list;
  // The map hands the paths over sorted, not in the order a test writes them: DESC.SDI, then
  // DOCS/FILE_ID.DIZ, then FILE_ID.DIZ.
  for (const auto& [path, text] : files) {
    stdfs::create_directories(stdfs::path(src + "/" + path).parent_path());
    write_file(src + "/" + path, text);
    list += " '" + path + "'";
  }
  const std::string archive = dir / name;
  const std::string how = packer == "zip" ? "zip -q -X " + archive + list
                          : packer == "7z" ? "7z a -bd -y " + archive + list + " >/dev/null"
                          : packer == "arj" ? "arj a -y " + archive + list + " >/dev/null"
                          : packer == "lha" ? "jlha a " + archive + list + " >/dev/null"
                                            : "tar czf " + archive + list;
  // The packer runs inside src so that members are stored as FILE_ID.DIZ or DOCS/FILE_ID.DIZ,
  // without the path of the temporary directory. The archive path therefore has to hold after the
  // cd too.
  sh("cd " + src + " && " + how);
  return archive;
}

TEST(MemberReader, TheDizAtTheTopOfEachPackersArchive) {
  TempDir dir;
  for (const char* packer : {"zip", "7z", "arj", "lha", "tar"}) {
    const std::string a = pack(dir, std::string("one.") + packer, packer, {{"FILE_ID.DIZ", kDiz}, {"GAME.EXE", "MZ"}});
    const MemberText m = read_diz(a);
    EXPECT_EQ(m.found, Found::member) << packer;
    EXPECT_EQ(m.bytes, kDiz) << packer;
  }
}

TEST(MemberReader, OnlyTheTopLevelCountsAndTheDizWinsOverDescSdi) {
  TempDir dir;
  for (const char* packer : {"zip", "arj"}) {
    const std::string sub = pack(dir, std::string("sub.") + packer, packer, {{"DOCS/FILE_ID.DIZ", kDiz}});
    EXPECT_EQ(read_diz(sub).found, Found::none) << packer;
    const std::string both = pack(dir, std::string("both.") + packer, packer,
                                  {{"DESC.SDI", "sdi text"}, {"DOCS/FILE_ID.DIZ", "deep"}, {"FILE_ID.DIZ", "diz text"}});
    EXPECT_EQ(read_diz(both).bytes, "diz text") << packer;
    const std::string sdi = pack(dir, std::string("sdi.") + packer, packer, {{"DESC.SDI", "sdi text"}});
    EXPECT_EQ(read_diz(sdi).bytes, "sdi text") << packer;
    const std::string lower = pack(dir, std::string("lower.") + packer, packer, {{"file_id.diz", "lower"}});
    EXPECT_EQ(read_diz(lower).bytes, "lower") << packer;
  }
  // As `tar czf a.tgz ./FILE_ID.DIZ` names it.
  EXPECT_EQ(read_diz(pack(dir, "dot.tgz", "tar", {{"./FILE_ID.DIZ", "dot"}})).bytes, "dot");
}

TEST(MemberReader, ABigMemberAndADamagedArchiveGiveNothing) {
  TempDir dir;
  for (const char* packer : {"zip", "arj", "7z"}) {
    const std::string big = pack(dir, std::string("big.") + packer, packer, {{"FILE_ID.DIZ", std::string(kBound + 1, 'x')}});
    EXPECT_EQ(read_diz(big).found, Found::too_large) << packer;
    const std::string edge = pack(dir, std::string("edge.") + packer, packer, {{"FILE_ID.DIZ", std::string(kBound, 'x')}});
    EXPECT_EQ(read_diz(edge).bytes.size(), kBound) << packer;  // the bound itself is read
    const std::string whole = pack(dir, std::string("cut.") + packer, packer,
                                   {{"GAME.EXE", std::string(50000, 'g')}, {"FILE_ID.DIZ", kDiz}});
    const std::string bytes = read_file(whole);
    write_file(whole, bytes.substr(0, bytes.size() / 3));
    EXPECT_EQ(read_diz(whole).found, Found::damaged) << packer;
  }
  write_file(dir / "NOTANARC.ZIP", "just some text, no archive at all");
  EXPECT_EQ(read_diz(dir / "NOTANARC.ZIP").found, Found::damaged);
  EXPECT_EQ(read_diz(dir / "MISSING.ZIP").found, Found::damaged);
  // A pipe named like an upload is no archive, and nothing waits on it
  // until the time bound.
  sh("mkfifo " + (dir / "PIPE.ZIP"));
  const MemberText pipe = read_diz(dir / "PIPE.ZIP");
  EXPECT_EQ(pipe.found, Found::damaged);
  EXPECT_EQ(pipe.damage, Damage::unreadable);
}

// An archive named like a switch, given by a relative path, is read as the
// archive it is.
TEST(MemberReader, AnArjNamedLikeASwitchIsReadAsAName) {
  TempDir dir;
  const std::string a = pack(dir, "plain.arj", "arj", {{"FILE_ID.DIZ", kDiz}});
  stdfs::rename(a, dir / "-y.arj");
  testing_support::ScopedCwd cwd(dir.path());
  const MemberText m = read_diz("-y.arj");
  EXPECT_EQ(m.found, Found::member);
  EXPECT_EQ(m.bytes, kDiz);
}

// A bomb: a DIZ of 50 MB of zeros in a small zip. Its header says how big
// it is: nothing of it is unpacked.
TEST(MemberReader, AHostileArchiveIsReadWithoutUnpackingAnything) {
  TempDir dir;
  const std::string src = dir / "bomb";
  stdfs::create_directories(src);
  sh("cd " + src + " && head -c 50000000 /dev/zero > FILE_ID.DIZ && zip -q -9 ../bomb.zip FILE_ID.DIZ && rm FILE_ID.DIZ");
  EXPECT_EQ(read_diz(dir / "bomb.zip").found, Found::too_large);
  // A name climbing out of the archive is no top-level member, and no file
  // appears outside.
  sh("cd " + src + " && mkdir -p in && printf climb > FILE_ID.DIZ && cd in && zip -q ../../climb.zip ../FILE_ID.DIZ");
  stdfs::remove(src + "/FILE_ID.DIZ");
  EXPECT_EQ(read_diz(dir / "climb.zip").found, Found::none);
  EXPECT_FALSE(stdfs::exists(src + "/FILE_ID.DIZ"));
  EXPECT_FALSE(stdfs::exists(dir / "FILE_ID.DIZ"));
}

namespace hostile = testing_support::hostile;

// A header that understates its member's size is not believed: what is
// unpacked is cut at the bound all the same.
TEST(MemberReader, AMemberWhoseHeaderUnderstatesItsSizeIsCutAtTheBound) {
  TempDir dir;
  hostile::understated_lha(dir / "SMALL.LZH", std::string(kBound + 1, 'x'), 10);
  EXPECT_EQ(read_diz(dir / "SMALL.LZH").found, Found::too_large);
}

// Twenty thousand members are the most an archive may hold; the DIZ last of
// them is still read.
TEST(MemberReader, AnArchiveOfMoreMembersThanABoardsIsDamaged) {
  TempDir dir;
  constexpr int kMost = 20000;
  hostile::many_members_zip(dir / "MOST.ZIP", kMost, "FILE_ID.DIZ", kDiz);
  EXPECT_EQ(read_diz(dir / "MOST.ZIP").bytes, kDiz);
  hostile::many_members_zip(dir / "MORE.ZIP", kMost + 1, "FILE_ID.DIZ", kDiz);
  const MemberText more = read_diz(dir / "MORE.ZIP");
  EXPECT_EQ(more.found, Found::damaged);
  EXPECT_TRUE(more.bytes.empty());
}

// Damaged, and which bound: what the programs say of the archive.
std::string outcome(const MemberText& m) {
  if (m.found != Found::damaged) return "not damaged: " + std::to_string(static_cast<int>(m.found));
  return damage_text(m.damage, ReadBounds{});
}

// A tar.bz2 of a gigabyte of zeros (5 KB) named like a zip: the member
// before the DIZ is unpacked to be passed over, which stops at the bound of
// bytes unpacked, or at the time where that bound is far.
TEST(MemberReader, ACompressedTarOfZerosStopsAtTheBytesUnpackedOrTheTime) {
  TempDir dir;
  hostile::bzip2_bomb(dir / "BOMB.ZIP", 100);
  EXPECT_EQ(outcome(read_diz(dir / "BOMB.ZIP")), "over 32 MB unpacked");
  const MemberText slow = read_diz(dir / "BOMB.ZIP", {.walked = 1ull << 40, .time_ms = 300});
  EXPECT_EQ(slow.found, Found::damaged);
  EXPECT_EQ(slow.damage, Damage::time);
  EXPECT_EQ(damage_text(slow.damage, {.time_ms = 300}), "over 300 ms");
}

// A 7z of 1.4 KB whose header lists two million files: its reader would
// hold a table of nearly 200 MB. With room for it, the table is made and
// the archive is damaged for another reason (more members than a board's
// archive holds): it is the memory bound that stops it first.
TEST(MemberReader, AReaderThatWouldHoldAHugeTableStopsAtTheMemoryBound) {
  TempDir dir;
  hostile::big_table_7z(dir / "LIST.ZIP", 2'000'000);
  ASSERT_LT(stdfs::file_size(dir / "LIST.ZIP"), 4096u);
  EXPECT_EQ(outcome(read_diz(dir / "LIST.ZIP")), "over 64 MB of memory");
  EXPECT_EQ(outcome(read_diz(dir / "LIST.ZIP", {.memory = 2048u << 20})), "damaged");
  // An ordinary archive, and the child that read it, are not the worse for
  // the one before.
  MemberQueue queue(kNames);
  queue.ask(dir / "LIST.ZIP");
  queue.ask(pack(dir, "after.zip", "zip", {{"FILE_ID.DIZ", kDiz}}));
  EXPECT_EQ(queue.answer().damage, Damage::memory);
  EXPECT_EQ(queue.answer().bytes, kDiz);
}

// xz's strongest setting reserves a dictionary of 64 MB, which the reader
// fills only as far as it unpacks: a tar.xz made so reads within the bounds.
TEST(MemberReader, AStrongestSettingsDictionaryIsNoMemoryBound) {
  TempDir dir;
  const std::string src = dir / "src";
  stdfs::create_directories(src);
  write_file(src + "/FILE_ID.DIZ", kDiz);
  sh("cd " + src + " && head -c 100000 /dev/urandom > GAME.EXE && tar cf - GAME.EXE FILE_ID.DIZ | xz -9 > ../ULTRA.ZIP");
  const MemberText m = read_diz(dir / "ULTRA.ZIP");
  EXPECT_EQ(m.found, Found::member) << outcome(m);
  EXPECT_EQ(m.bytes, kDiz);
}

// Formats a board does not use are not read: an xar of 64 KB whose table
// lists half a million files is no archive here.
TEST(MemberReader, AnXarIsNoArchiveHere) {
  TempDir dir;
  hostile::big_table_xar(dir / "LIST.ZIP", 500'000);
  EXPECT_EQ(outcome(read_diz(dir / "LIST.ZIP")), "damaged");
}

// libarchive would decompress these by running a program found on PATH on
// the caller's bytes: a program of that name first on PATH is never run.
TEST(MemberReader, ACompressionLeftToAnOutsideProgramRunsNoProgram) {
  TempDir dir;
  stdfs::create_directories(dir / "bin");
  const testing_support::ScopedEnv path("PATH", (dir / "bin") + ":" + std::getenv("PATH"));
  for (const hostile::OutsideFilter& f : hostile::kOutsideFilters) {
    const std::string program = dir / ("bin/" + std::string(f.program));
    write_file(program, "#!/bin/sh\necho ran >> '" + (dir / "ran") + "'\ncat > /dev/null\n");
    stdfs::permissions(program, stdfs::perms::owner_all);
    write_file(dir / "UPLOAD.ZIP", f.magic + "the rest of the caller's bytes");
    EXPECT_EQ(outcome(read_diz(dir / "UPLOAD.ZIP")), "damaged") << f.program;
  }
  EXPECT_FALSE(stdfs::exists(dir / "ran")) << read_file(dir / "ran");
}

// `arj p` prints a member whose CRC fails all the same, and says so after
// it: that text is no description.
TEST(MemberReader, AnArjMemberThatFailsItsCrcIsDamaged) {
  TempDir dir;
  hostile::crc_damaged_arj(dir / "BAD.ARJ", "XXXXXXXXXXXXXXX Good text of the DIZ\r\n");
  const MemberText m = read_diz(dir / "BAD.ARJ");
  EXPECT_EQ(outcome(m), "damaged");
  EXPECT_TRUE(m.bytes.empty());
}

// In a zip a member passed over is a seek: one of 40 MB before the DIZ
// costs no unpacking, and the bound of bytes unpacked is not reached.
TEST(MemberReader, AZipPassesOverABigMemberWithoutUnpackingIt) {
  TempDir dir;
  const std::string src = dir / "src";
  stdfs::create_directories(src);
  write_file(src + "/FILE_ID.DIZ", kDiz);
  sh("cd " + src + " && head -c 40000000 /dev/zero > BIG.DAT && zip -q -X ../big_first.zip BIG.DAT FILE_ID.DIZ");
  const MemberText m = read_diz(dir / "big_first.zip");
  EXPECT_EQ(m.found, Found::member);
  EXPECT_EQ(m.bytes, kDiz);
}

}  // namespace
}  // namespace platform::archive
