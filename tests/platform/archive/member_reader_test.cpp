// FILE_ID.DIZ read out of archives made by the real packers, and archives
// a hostile caller could upload.

#include "platform/archive/member_reader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "tests/support/temp_dir.h"

namespace platform::archive {
namespace {

namespace stdfs = std::filesystem;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;
using Files = std::map<std::string, std::string>;  // path in the archive -> contents

// The tests expect the first of these to win when an archive holds both, and either one to be
// found when it stands alone.
const std::vector<std::string> kNames = {"FILE_ID.DIZ", "DESC.SDI"};
constexpr std::size_t kBound = 64 * 1024;
// High bytes, CRLF line ends and the closing 0x1A make any text conversion, or a stop at the
// end-of-file mark, show up as a difference in the compared bytes.
const std::string kDiz = "Best game ever \xB0\xB1\xB2\r\n  by somebody\r\n\x1A";

// ASSERT_EQ needs a void function and leaves only this one: after a failed command the test is
// marked failed, but pack still goes on and returns its path.
void sh(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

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
    // The tar is gzipped yet named one.tar, so its ending does not tell that it is compressed.
    const std::string a = pack(dir, std::string("one.") + packer, packer, {{"FILE_ID.DIZ", kDiz}, {"GAME.EXE", "MZ"}});
    const MemberText m = read_top_level_member(a, kNames, kBound);
    EXPECT_EQ(m.found, Found::member) << packer;
    EXPECT_EQ(m.bytes, kDiz) << packer;
  }
}

TEST(MemberReader, OnlyTheTopLevelCountsAndTheDizWinsOverDescSdi) {
  TempDir dir;
  for (const char* packer : {"zip", "arj"}) {
    const std::string sub = pack(dir, std::string("sub.") + packer, packer, {{"DOCS/FILE_ID.DIZ", kDiz}});
    EXPECT_EQ(read_top_level_member(sub, kNames, kBound).found, Found::none) << packer;
    // DESC.SDI goes to the packer first and the deeper DIZ second, so taking the first match met
    // would give "sdi text" or "deep" here.
    const std::string both = pack(dir, std::string("both.") + packer, packer,
                                  {{"DESC.SDI", "sdi text"}, {"DOCS/FILE_ID.DIZ", "deep"}, {"FILE_ID.DIZ", "diz text"}});
    EXPECT_EQ(read_top_level_member(both, kNames, kBound).bytes, "diz text") << packer;
    const std::string sdi = pack(dir, std::string("sdi.") + packer, packer, {{"DESC.SDI", "sdi text"}});
    EXPECT_EQ(read_top_level_member(sdi, kNames, kBound).bytes, "sdi text") << packer;
    const std::string lower = pack(dir, std::string("lower.") + packer, packer, {{"file_id.diz", "lower"}});
    EXPECT_EQ(read_top_level_member(lower, kNames, kBound).bytes, "lower") << packer;
  }
}

TEST(MemberReader, ABigMemberAndADamagedArchiveGiveNothing) {
  TempDir dir;
  for (const char* packer : {"zip", "arj", "7z"}) {
    // One byte over the bound, 65537. A run of one letter packs small, so it is the unpacked size
    // that has to be compared.
    const std::string big = pack(dir, std::string("big.") + packer, packer, {{"FILE_ID.DIZ", std::string(kBound + 1, 'x')}});
    EXPECT_EQ(read_top_level_member(big, kNames, kBound).found, Found::too_large) << packer;
    const std::string whole = pack(dir, std::string("cut.") + packer, packer,
                                   {{"GAME.EXE", std::string(50000, 'g')}, {"FILE_ID.DIZ", kDiz}});
    const std::string bytes = read_file(whole);
    // Only the first third stays. A zip keeps its central directory at the end, so the cut takes
    // that away, and the answer must be damaged rather than none.
    write_file(whole, bytes.substr(0, bytes.size() / 3));
    EXPECT_EQ(read_top_level_member(whole, kNames, kBound).found, Found::damaged) << packer;
  }
  write_file(dir / "NOTANARC.ZIP", "just some text, no archive at all");
  EXPECT_EQ(read_top_level_member(dir / "NOTANARC.ZIP", kNames, kBound).found, Found::damaged);
  EXPECT_EQ(read_top_level_member(dir / "MISSING.ZIP", kNames, kBound).found, Found::damaged);
}

// An archive named like a switch, given by a relative path, is read as the
// archive it is.
TEST(MemberReader, AnArjNamedLikeASwitchIsReadAsAName) {
  TempDir dir;
  const std::string a = pack(dir, "plain.arj", "arj", {{"FILE_ID.DIZ", kDiz}});
  stdfs::rename(a, dir / "-y.arj");
  testing_support::ScopedCwd cwd(dir.path());
  const MemberText m = read_top_level_member("-y.arj", kNames, kBound);
  EXPECT_EQ(m.found, Found::member);
  EXPECT_EQ(m.bytes, kDiz);
}

// A bomb: a DIZ of 50 MB of zeros in a small zip. Its header says how big
// it is: nothing of it is unpacked.
TEST(MemberReader, AHostileArchiveIsReadWithoutUnpackingAnything) {
  TempDir dir;
  const std::string src = dir / "bomb";
  stdfs::create_directories(src);
  // Deflate shrinks zeros about a thousandfold, so the zip is only some 50 KB, less than kBound,
  // while its member is far above it.
  sh("cd " + src + " && head -c 50000000 /dev/zero > FILE_ID.DIZ && zip -q -9 ../bomb.zip FILE_ID.DIZ && rm FILE_ID.DIZ");
  EXPECT_EQ(read_top_level_member(dir / "bomb.zip", kNames, kBound).found, Found::too_large);
  // A name climbing out of the archive is no top-level member, and no file
  // appears outside.
  sh("cd " + src + " && mkdir -p in && printf climb > FILE_ID.DIZ && cd in && zip -q ../../climb.zip ../FILE_ID.DIZ");
  // Removed so that the checks below can find the file only if reading the archive wrote it.
  stdfs::remove(src + "/FILE_ID.DIZ");
  EXPECT_EQ(read_top_level_member(dir / "climb.zip", kNames, kBound).found, Found::none);
  EXPECT_FALSE(stdfs::exists(src + "/FILE_ID.DIZ"));
  EXPECT_FALSE(stdfs::exists(dir / "FILE_ID.DIZ"));
}

}  // namespace
}  // namespace platform::archive
