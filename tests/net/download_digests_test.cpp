// The digest list of a net distribution: its text, as sha256sum writes and
// reads it, and the digests themselves.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "net/download_digests.h"
#include "support/sha256.h"

namespace wenmoor::test {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

const std::string kAbc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";  // "abc"
const std::string kEmpty = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";  // ""

// Tests the formatting and the check together: dropping the first digit leaves 63 characters, and
// putting 'g' in its place keeps 64 characters but adds one that is not hexadecimal, so the check
// refuses both.
TEST(DigestListTest, DigestsAreSha256InLowerCaseHex) {
  EXPECT_EQ(Sha256Hex("abc"), kAbc);
  EXPECT_EQ(Sha256Hex(""), kEmpty);
  EXPECT_TRUE(IsSha256Hex(kAbc));
  EXPECT_FALSE(IsSha256Hex(kAbc.substr(1)));
  EXPECT_FALSE(IsSha256Hex("g" + kAbc.substr(1)));
}

// The key joins directory and remote name with forward slashes after turning backslashes into
// slashes. A trailing backslash on the directory, as in the second case, gives no doubled slash,
// and spaces are kept as they are.
TEST(DigestListTest, KeysAreTheNetDirectoryAndTheRemoteName) {
  EXPECT_EQ(DigestKey("www.example.org\\pubsetup", "Data.1"), "www.example.org/pubsetup/Data.1");
  EXPECT_EQ(DigestKey("host\\HTTP Root directory\\", "filelist.lst"), "host/HTTP Root directory/filelist.lst");
}

// The upper-case digest is read as lower case, the CRLF ending and the blank line are skipped, and
// the " *" marker is accepted. Writing back uses two spaces and a bare LF on every line, so
// parsing that output gives an equal list.
TEST(DigestListTest, ReadsWhatSha256sumWritesAndWritesItBack) {
  const std::string upper = "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD";
  const DigestList list = ParseDigestList(upper + "  host/dir/Data.1\r\n\n" + kEmpty + " *host/dir/filelist.lst\n",
                                          "netfiles.sha256");
  EXPECT_THAT(list, ElementsAre(Pair("host/dir/Data.1", kAbc), Pair("host/dir/filelist.lst", kEmpty)));
  EXPECT_EQ(list.count("HOST/Dir/data.1"), 1u) << "paths compare without regard to case";
  EXPECT_EQ(FormatDigestList(list), kAbc + "  host/dir/Data.1\n" + kEmpty + "  host/dir/filelist.lst\n");
  EXPECT_EQ(ParseDigestList(FormatDigestList(list), "x"), list);
  EXPECT_TRUE(ParseDigestList("", "x").empty());
}

TEST(DigestListTest, BadLinesAreRefusedWithTheirPlace) {
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"\n" + kAbc.substr(1) + "  a.1\n",
       "list, line 2: a line must start with a SHA-256 digest of 64 hexadecimal digits"},
      {"z" + kAbc.substr(1) + "  a.1\n", "list, line 1: a line must start with a SHA-256 digest of 64 hexadecimal digits"},
      {kAbc + " a.1\n",
       "list, line 1: the digest must be followed by two spaces (or a space and \"*\") and a path"},
      {kAbc + "\n", "list, line 1: the digest must be followed by two spaces (or a space and \"*\") and a path"},
      {kAbc + "  \n", "list, line 1: the path is missing"},
      {kAbc + "  a" + std::string(1, '\0') + "b\n", "list, line 1: the path holds a control character"},
      {kAbc + "  a.1\r\r\n", "list, line 1: the path holds a control character"},
      {kAbc + "  a.1\n" + kEmpty + "  A.1\n", "list, line 2: the path is listed before with another digest"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      ParseDigestList(c.text, "list");
      ADD_FAILURE() << "no exception";
    } catch (const EDigestList& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  // Two paths that differ only in case are one entry; with the same digest they merge into one,
  // and with different digests the last case above refuses them.
  EXPECT_EQ(ParseDigestList(kAbc + "  a.1\n" + kAbc + "  A.1\n", "list").size(), 1u) << "the same digest twice is no conflict";
}

}  // namespace
}  // namespace wenmoor::test
