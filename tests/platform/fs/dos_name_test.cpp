/*
 * Checks by table how host file names become DOS names and how DOS wildcards are compared with
 * them. Conversion and matching are tried apart, and neither test touches a disk. A failing row
 * prints the name or pattern concerned.
 */
#include "platform/fs/dos_name.h"

#include <gtest/gtest.h>

namespace platform::fs {
namespace {

TEST(DosName, ValidNamesComeBackUpperCase) {
  struct Case {
    const char* host;
    const char* dos;
  } cases[] = {
      {"foo.zip", "FOO.ZIP"}, {"README", "README"},     {"Files.BBS", "FILES.BBS"},
      {"a.b", "A.B"},         {"12345678.123", "12345678.123"}, {"!new_$.~1", "!NEW_$.~1"},
      {"{x}-(y)", "{X}-(Y)"},
      // Code page 437 names: UTF-8 read as the characters it spells, other
      // bytes as they stand; only ASCII letters change case.
      {"caf\xc3\xa9.txt", "CAF\x82.TXT"}, {"k\xc3\xbcp.zip", "K\x81P.ZIP"}, {"K\x81P.ZIP", "K\x81P.ZIP"},
      {"\xe2\x95\x94.a", "\xC9.A"},
  };
  for (const Case& c : cases) {
    std::optional<std::string> got = dos_name_of(c.host);
    // The conversion must have given a name before the next line dereferences it; a refusal ends
    // the test here, so the rows after it are not tried.
    ASSERT_TRUE(got.has_value()) << c.host;
    EXPECT_EQ(*got, c.dos);
  }
}

TEST(DosName, NamesDosCannotSeeAreRefused) {
  // The limits are eight characters, a dot and three more: "123456789" has one too many before the
  // dot, "foo.html" one too many after it.
  const char* invalid[] = {"",          ".",         "..",        ".profile",   "longfilename.txt",
                           "foo.html",  "foo.",      "a.b.c",     "with space", "plus+.txt",
                           "semi;.txt", "123456789", "brack[1]",
                           "euro\xe2\x82\xac.txt",  // a character code page 437 cannot hold
                           "12345678\xc3\xa9.txt"};  // nine characters once read as code page 437
  for (const char* name : invalid) EXPECT_FALSE(dos_name_of(name).has_value()) << name;
}

// A name without a dot matches "*.*", while "*." takes just such names. In "FOO?.ZIP" the "?" may
// stand for nothing at the end of its part; in "F?O.*" against FO.ZIP it uses up the O, leaving
// none for the pattern's own O. Letters after a "*" in the same part do not count, so "N*X.TXT"
// matches NEWS.TXT.
TEST(DosName, WildcardRules) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "FOO.ZIP", true},    {"*.*", "README", true},     {"*", "FOO.ZIP", true},
      {"*", "README", true},       {"*.ZIP", "FOO.ZIP", true},  {"*.ZIP", "FOO.ARJ", false},
      {"*.zip", "FOO.ZIP", true},  {"F?O.*", "FOO.ZIP", true},  {"F?O.*", "FO.ZIP", false},
      {"FOO?.ZIP", "FOO.ZIP", true}, {"FOO.ZIP", "FOO.ZIP", true}, {"FOO", "FOO.ZIP", false},
      {"*.", "README", true},      {"*.", "FOO.ZIP", false},    {"NEW.*", "NEW.ZIP", true},
      {"NEW.*", "NEWS.TXT", false}, {"N*.T?T", "NEWS.TXT", true}, {"N*X.TXT", "NEWS.TXT", true},
      {"???.*", "ABCD.TXT", false}, {"*.Z??", "A.ZIP", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(matches_pattern(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
  }
}

}  // namespace
}  // namespace platform::fs
