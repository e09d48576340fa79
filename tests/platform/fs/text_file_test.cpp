/*
 * Checks line-by-line reading and writing of DOS text files, whose bytes pass through unconverted.
 * Failures to open are returned as a Status, but errors during reading, writing or closing go to
 * the run-time error report, which the tests catch as an exception. Reader and writer are
 * buffered, so the moment a fault is set matters. A writer's text is complete on disk once it is
 * closed or destroyed.
 */
#include "platform/fs/text_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#include "platform/fs/fault_injection.h"
#include "tests/support/temp_dir.h"

namespace platform::fs {
namespace {

using testing_support::CatchRunTimeErrors;
using testing_support::read_file;
using testing_support::RunTimeErrorThrown;
using testing_support::TempDir;
using testing_support::write_file;

// Collects the lines until read_line returns false, which marks the end of the text.
std::vector<std::string> lines_of(const std::string& path) {
  TextReader r;
  EXPECT_TRUE(r.open(path).ok());
  std::vector<std::string> out;
  std::string line;
  while (r.read_line(line)) out.push_back(line);
  r.close();
  return out;
}

// CR LF, LF alone and CR alone each end a line, and a last line needs no end. Ctrl-Z (0x1A) ends
// the text even in mid-line: "b", Ctrl-Z, "c" gives just "b". Directly after a line end it adds no
// empty line.
TEST(TextReader, LineEndsOfEveryKind) {
  TempDir dir;
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"one\ntwo\n", {"one", "two"}},
      {"one\r\ntwo", {"one", "two"}},
      {"one\rtwo\r\n", {"one", "two"}},
      {"\r\n\r\nx\r\n", {"", "", "x"}},
      {"", {}},
      {"box \xC9\xCD\xBB\r\n\x1A", {"box \xC9\xCD\xBB"}},
      {"a\r\nb\x1A" "c\r\n", {"a", "b"}},
  };
  for (const Case& c : cases) {
    write_file(dir / "T.TXT", c.bytes);
    EXPECT_EQ(lines_of(dir / "T.TXT"), c.lines) << testing::PrintToString(c.bytes);
  }
}

TEST(TextReader, LongLinesAreCutAndTheRestSkipped) {
  TempDir dir;
  std::string long_line(300, 'x');
  // A line holds at most 255 characters: index 254 is the last one kept and 255 the first dropped.
  // The other 45 must not come back as a line of their own.
  long_line[254] = 'E';
  long_line[255] = 'Z';
  write_file(dir / "L.TXT", long_line + "\r\nnext\r\n");
  std::vector<std::string> got = lines_of(dir / "L.TXT");
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].size(), 255u);
  EXPECT_EQ(got[0].back(), 'E');
  EXPECT_EQ(got[1], "next");
}

TEST(TextReader, SampleFileIdDizEndsAtCtrlZ) {
  std::vector<std::string> got = lines_of(std::string(KAVO_SAMPLES) + "/file_id_diz/bluebeep_1995_FILE_ID.DIZ");
  // An empty result would let both loops below pass without looking at anything.
  ASSERT_FALSE(got.empty());
  for (const std::string& l : got) EXPECT_EQ(l.find('\x1A'), std::string::npos);
  for (const std::string& l : got) EXPECT_EQ(l.find('\r'), std::string::npos);
}

TEST(TextReader, MissingFileIsReturnedNotReported) {
  TempDir dir;
  TextReader r;
  EXPECT_EQ(r.open(dir / "NONE.TXT").dos_code(), dos::kFileNotFound);
}

TEST(TextReader, ReadErrorGoesToTheRunTimeErrorReport) {
  TempDir dir;
  write_file(dir / "T.TXT", "abc\r\n");
  CatchRunTimeErrors catching;
  TextReader r;
  ASSERT_TRUE(r.open(dir / "T.TXT").ok());
  // Set after the file is open, so the failure falls on the first read_line and not on open.
  ScopedFault bad(FaultOp::read, EIO);
  std::string line;
  try {
    r.read_line(line);
    FAIL() << "no report";
  } catch (const RunTimeErrorThrown& e) {
    EXPECT_EQ(e.error.operation, "reading");
    EXPECT_EQ(e.error.file, dir / "T.TXT");
    EXPECT_EQ(e.error.status.error(), EIO);
  }
}

TEST(TextWriter, LinesEndInCrLfAndBytesPassUnchanged) {
  TempDir dir;
  TextWriter w;
  ASSERT_TRUE(w.create(dir / "OUT.TXT").ok());
  w.write_line("FOO.ZIP  \xB3 d\x82j\xE0");
  w.write("no end");
  w.close();
  EXPECT_EQ(read_file(dir / "OUT.TXT"), "FOO.ZIP  \xB3 d\x82j\xE0\r\nno end");
  // The file is found under another spelling. Appending starts right after "no end", so the empty
  // line written next only supplies its missing line end.
  ASSERT_TRUE(w.append(dir / "out.txt").ok());
  w.write_line("");
  w.write_line("more");
  w.close();
  EXPECT_EQ(read_file(dir / "OUT.TXT"), "FOO.ZIP  \xB3 d\x82j\xE0\r\nno end\r\nmore\r\n");
  // Appending does not create a file that is missing.
  EXPECT_EQ(w.append(dir / "NONE.TXT").dos_code(), dos::kFileNotFound);
}

TEST(TextWriter, ManyLinesSurviveBuffering) {
  TempDir dir;
  {
    // The inner block ends the writer's life before the file is read back; nothing calls close, so
    // the destructor must write out what is still buffered.
    TextWriter w;
    ASSERT_TRUE(w.create(dir / "BIG.TXT").ok());
    for (int i = 0; i < 5000; ++i) w.write_line(std::to_string(i));
  }  // closed by the destructor
  std::vector<std::string> got = lines_of(dir / "BIG.TXT");
  ASSERT_EQ(got.size(), 5000u);
  EXPECT_EQ(got[4999], "4999");
}

TEST(TextWriter, DiskFullGoesToTheRunTimeErrorReport) {
  TempDir dir;
  CatchRunTimeErrors catching;
  TextWriter w;
  ASSERT_TRUE(w.create(dir / "OUT.TXT").ok());
  w.write_line("x");
  // The line above is still in the buffer when the fault is set, so the disk error comes out in
  // close. A caller cannot take a quiet write_line as proof that the text is on disk.
  ScopedFault full(FaultOp::write, ENOSPC);
  try {
    w.close();
    FAIL() << "no report";
  } catch (const RunTimeErrorThrown& e) {
    EXPECT_EQ(e.error.operation, "writing");
    EXPECT_EQ(e.error.status.dos_code(), dos::kDiskWriteError);
  }
}

}  // namespace
}  // namespace platform::fs
