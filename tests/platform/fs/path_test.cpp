#include "platform/fs/path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "tests/support/temp_dir.h"

namespace platform::fs {
namespace {

using testing_support::ScopedCwd;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::write_file;

class PathTest : public ::testing::Test {
 protected:
  void SetUp() override { write_file(dir / "Bbs/Files/foo.zip", "x"); }
  TempDir dir;
};

TEST_F(PathTest, DriveLetterBackslashesAndCaseResolveToTheDisk) {
  ScopedEnv drive("KAVO_DRIVE_C", dir.path());
  Result<std::string> r = resolve("C:\\BBS\\FILES\\FOO.ZIP");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value(), dir / "Bbs/Files/foo.zip");
  EXPECT_EQ(resolve("c:\\bbs\\files\\").value(), dir / "Bbs/Files");
  EXPECT_EQ(resolve("C:").value(), dir.path());
}

// Names that differ only in case: the spelling asked for, else the one in
// upper case, else the one in lower case, else another (found by a listing).
TEST_F(PathTest, AmongCaseTwinsTheUpperCaseOneIsTakenAfterTheExactOne) {
  const struct Case {
    std::vector<const char*> on_disk;
    const char* asked;
    const char* found;
  } cases[] = {
      {{"FILES.BBS", "files.bbs", "Files.bbs"}, "Files.BBS", "FILES.BBS"},
      {{"FILES.BBS", "files.bbs", "Files.BBS"}, "Files.BBS", "Files.BBS"},
      {{"files.bbs", "Files.bbs"}, "FILES.Bbs", "files.bbs"},
      {{"Files.bbs"}, "FILES.BBS", "Files.bbs"},
  };
  for (const Case& c : cases) {
    TempDir d;
    for (const char* n : c.on_disk) write_file(d / n, n);
    EXPECT_EQ(resolve(d / c.asked).value(), d / c.found) << c.asked;
  }
}

// A spelling no guess finds, asked about again and again while the
// directory changes under it and while it does not: every answer is the
// disk as it is at that moment (a directory's first lookup scans it, the
// next ones use a listing kept while it does not change).
TEST_F(PathTest, CaseLookupsFollowTheDirectoryAsItChanges) {
  TempDir d;
  for (int i = 0; i < 50; ++i) write_file(d / ("F" + std::to_string(i) + ".ZIP"), "x");
  const std::string asked = d / "files.BBS";
  const struct Step {
    const char* create;  // made before the lookup, or nullptr
    const char* remove;  // removed before the lookup, or nullptr
    const char* found;   // the host name the lookup gives
  } steps[] = {
      {nullptr, nullptr, "files.BBS"},       // missing: the path as asked
      {nullptr, nullptr, "files.BBS"},       // again, unchanged
      {"FiLeS.bbs", nullptr, "FiLeS.bbs"},   // made a moment ago
      {nullptr, nullptr, "FiLeS.bbs"},       // unchanged: from the listing
      {nullptr, nullptr, "FiLeS.bbs"},
      {"fIlEs.BbS", "FiLeS.bbs", "fIlEs.BbS"},  // renamed, in effect
      {nullptr, nullptr, "fIlEs.BbS"},
      {nullptr, "fIlEs.BbS", "files.BBS"},   // gone
      {nullptr, nullptr, "files.BBS"},
  };
  int n = 0;
  for (const Step& st : steps) {
    if (st.create != nullptr) write_file(d / st.create, "x");
    if (st.remove != nullptr) std::filesystem::remove(d / st.remove);
    EXPECT_EQ(resolve(asked).value(), d / st.found) << "step " << n;
    ++n;
  }
}

TEST_F(PathTest, UnmappedDriveIsPathNotFound) {
  unsetenv("KAVO_DRIVE_Q");
  Result<std::string> r = resolve("Q:\\FILES");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.status().dos_code(), dos::kPathNotFound);
}

TEST_F(PathTest, LinuxPathsAreTakenAsTheyAreAndCaseMatched) {
  EXPECT_EQ(resolve(dir / "Bbs/Files/foo.zip").value(), dir / "Bbs/Files/foo.zip");
  EXPECT_EQ(resolve(dir / "Bbs/Files\\FOO.ZIP").value(), dir / "Bbs/Files/foo.zip");
}

TEST_F(PathTest, MissingComponentsAreKeptAsWritten) {
  EXPECT_EQ(resolve(dir / "BBS/NEW/Sub/A.TXT").value(), dir / "Bbs/NEW/Sub/A.TXT");
  EXPECT_EQ(resolve(dir / "bbs/files/NEW.ZIP").value(), dir / "Bbs/Files/NEW.ZIP");
}

TEST_F(PathTest, RelativeTextsResolveFromTheCurrentDirectory) {
  ScopedCwd cwd(dir / "Bbs");
  EXPECT_EQ(resolve("FILES\\FOO.ZIP").value(), "Files/foo.zip");
  EXPECT_EQ(resolve("..\\BBS\\files").value(), "../Bbs/Files");
}

TEST_F(PathTest, ExactSpellingWinsOverACaseTwin) {
  write_file(dir / "Bbs/Files/FOO.ZIP", "y");
  EXPECT_EQ(resolve(dir / "Bbs/Files/FOO.ZIP").value(), dir / "Bbs/Files/FOO.ZIP");
  EXPECT_EQ(resolve(dir / "Bbs/Files/foo.zip").value(), dir / "Bbs/Files/foo.zip");
}

TEST_F(PathTest, CodePage437NamesFindBothHostSpellings) {
  write_file(dir / "Bbs/Files/k\xc3\xbcp.zip", "utf-8");  // ü as Linux tools write it
  write_file(dir / "Bbs/Files/\x82T\xc9.ARJ", "raw");    // as a DOS program writes it
  EXPECT_EQ(resolve(dir / "BBS\\FILES\\K\x81P.ZIP").value(), dir / "Bbs/Files/k\xc3\xbcp.zip");
  EXPECT_EQ(resolve(dir / "BBS\\FILES\\\x82T\xc9.arj").value(), dir / "Bbs/Files/\x82T\xc9.ARJ");
  // A UTF-8 text (a Linux path typed by the sysop) finds its case twin too.
  EXPECT_EQ(resolve(dir / "Bbs/Files/K\xc3\xbcP.ZIP").value(), dir / "Bbs/Files/k\xc3\xbcp.zip");
  // Upper-casing is ASCII only: 0x81 (ü) is not 0x9A (Ü).
  EXPECT_EQ(resolve(dir / "Bbs/Files/K\x9aP.ZIP").value(), dir / "Bbs/Files/K\x9aP.ZIP");
}

TEST_F(PathTest, ListingFollowsChangesToTheDirectory) {
  EXPECT_EQ(resolve(dir / "bbs/files/BAR.ZIP").value(), dir / "Bbs/Files/BAR.ZIP");
  EXPECT_EQ(resolve(dir / "bbs/files/FOO.ZIP").value(), dir / "Bbs/Files/foo.zip");
  std::filesystem::rename(dir / "Bbs/Files/foo.zip", dir / "Bbs/Files/Foo.Zip");
  EXPECT_EQ(resolve(dir / "bbs/files/FOO.ZIP").value(), dir / "Bbs/Files/Foo.Zip");
  write_file(dir / "Bbs/Files/bar.zip", "z");
  EXPECT_EQ(resolve(dir / "bbs/files/BAR.ZIP").value(), dir / "Bbs/Files/bar.zip");
}

TEST(PathJoin, PlainNamesJoinTheDirectory) {
  EXPECT_EQ(join("C:\\BBS\\FILES", "FOO.ZIP").value(), "C:\\BBS\\FILES\\FOO.ZIP");
  EXPECT_EQ(join("C:", "FOO.ZIP").value(), "C:FOO.ZIP");
  EXPECT_EQ(join("C:\\BBS\\FILES\\", "FOO.ZIP").value(), "C:\\BBS\\FILES\\FOO.ZIP");
  EXPECT_EQ(join("/srv/files/", "A").value(), "/srv/files/A");
  EXPECT_EQ(join("", "A.TXT").value(), "\\A.TXT");  // the root, as "" + "\" + name
}

TEST(PathJoin, NamesThatCouldClimbOutAreRefused) {
  for (const char* bad : {"..", "../etc/passwd", "..\\KAVO.CFG", "SUB/FILE", "SUB\\FILE", "C:FOO", "", "A..B"}) {
    Result<std::string> r = join("/srv/files", bad);
    EXPECT_FALSE(r.ok()) << bad;
    EXPECT_EQ(r.status().dos_code(), dos::kAccessDenied) << bad;
  }
}

}  // namespace
}  // namespace platform::fs
