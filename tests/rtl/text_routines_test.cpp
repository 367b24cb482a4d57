// Text routines of the runtime library: comparing identifiers and file
// names without regard to case (only the ASCII letters are folded, to upper
// case, so that the order is the same on every machine and '_' sorts after
// the letters), and trimming blanks and control characters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/strings.h"
#include "platform/rtl/sysutils.h"

namespace wenmoor {
namespace {

int Sign(int v) { return (v > 0) - (v < 0); }

TEST(CompareText, FoldsOnlyAsciiLettersToUpperCase) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  const Case cases[] = {
      {"Program Files", "PROGRAM FILES", 0},
      {"files.1", "FILES.1", 0},
      {"abc", "abd", -1},
      {"ABC", "abd", -1},
      {"abc", "ab", 1},
      {"", "", 0},
      {"_", "a", 1},              // folded to upper case: '_' (0x5F) follows 'A' (0x41)
      {"a_b", "aZb", 1},
      {"\xE4", "\xC4", 1},        // bytes beyond ASCII are compared as they are
      {"\xC3\xA4", "\xC3\x84", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sign(CompareText(c.a, c.b)), c.sign) << c.a << " / " << c.b;
    EXPECT_EQ(Sign(CompareText(c.b, c.a)), -c.sign) << c.b << " / " << c.a;
  }
}

TEST(CompareText, SortsAStringListAndFindsItsItems) {
  TStringList list;
  list.SetSorted(true);
  for (const char* s : {"beta", "_setup", "Alpha", "gamma", "ALPHA2"}) list.Add(s);
  std::vector<std::string> order;
  for (int i = 0; i < list.Count(); ++i) order.push_back(list[i]);
  EXPECT_EQ(order, (std::vector<std::string>{"Alpha", "ALPHA2", "beta", "gamma", "_setup"}));
  EXPECT_EQ(list.IndexOf("GAMMA"), 3);
  EXPECT_EQ(list.IndexOf("_SETUP"), 4);
}

TEST(Trim, TakesBlanksAndControlCharactersOffBothEnds) {
  struct Case {
    const char* text;
    const char* trimmed;
  };
  const Case cases[] = {
      {"", ""},           {"   ", ""},           {"\t\r\n\x01\x1f ", ""},
      {" a ", "a"},       {"\x01" "a b\x1f", "a b"}, {"a", "a"},
      {"\xC3\xA9 ", "\xC3\xA9"},  // bytes beyond ASCII are text
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Trim(c.text), c.trimmed) << c.text;
    EXPECT_EQ(IsBlank(c.text), std::string(c.trimmed).empty()) << c.text;
  }
}

}  // namespace
}  // namespace wenmoor
