// The progress line of the programs without windows: redrawn in place on a
// terminal, a line per tenth anywhere else; and sizes as people read them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/win/progress_line.h"

namespace wenmoor::platform {
namespace {

// What a ProgressLine writes for a series of steps, when `terminal`.
std::string Drawn(bool terminal, const std::vector<std::pair<std::string, int>>& steps,
                  ProgressLine::Plain plain = ProgressLine::Plain::Lines) {
  std::FILE* out = std::tmpfile();
  {
    ProgressLine line(out, terminal, plain);
    for (const auto& [what, percent] : steps) line.Show(what, percent);
  }
  std::string text;
  std::rewind(out);
  for (int c; (c = std::fgetc(out)) != EOF;) text.push_back(static_cast<char>(c));
  std::fclose(out);
  return text;
}

TEST(ProgressLine, RedrawnInPlaceOnATerminalOnlyWhenItChanges) {
  EXPECT_EQ(Drawn(true, {{"Installing a.txt", 0}, {"Installing a.txt", 0}, {"Installing b.bin", 45},
                         {"Installing b.bin", 45}, {"Installing b.bin", 150}}),
            "\r  0% [                    ] Installing a.txt\x1b[K"
            "\r 45% [#########           ] Installing b.bin\x1b[K"
            "\r100% [####################] Installing b.bin\x1b[K"
            "\r\x1b[K");  // taken away at the end
}

TEST(ProgressLine, ElsewhereALinePerTenth) {
  EXPECT_EQ(Drawn(false, {{"Compressing a", 0}, {"Compressing a", 3}, {"Compressing b", 9}, {"Compressing b", 10},
                          {"Compressing c", 47}, {"Compressing c", 49}, {"Compressing d", 100}}),
            "  0% Compressing a\n"
            " 10% Compressing b\n"
            " 47% Compressing c\n"
            "100% Compressing d\n");
  EXPECT_EQ(Drawn(false, {{"a", 0}, {"b", 100}}, ProgressLine::Plain::Nothing), "");
}

// Other output clears the line first; the next step draws it again.
TEST(ProgressLine, ClearedForOtherOutputAndDrawnAgain) {
  std::FILE* out = std::tmpfile();
  {
    ProgressLine line(out, true);
    line.Show("x", 50);
    ClearProgressLine();
    std::fputs("a message\n", out);
    line.Show("x", 50);
  }
  ClearProgressLine();  // none is alive: nothing to do
  std::string text;
  std::rewind(out);
  for (int c; (c = std::fgetc(out)) != EOF;) text.push_back(static_cast<char>(c));
  std::fclose(out);
  const std::string bar = "\r 50% [##########          ] x\x1b[K";
  EXPECT_EQ(text, bar + "\r\x1b[K" + "a message\n" + bar + "\r\x1b[K");
}

TEST(FormatByteSize, BytesThenOneDecimalOfTheLargestUnit) {
  const std::pair<uint64_t, const char*> cases[] = {
      {0, "0 bytes"},          {1, "1 byte"},           {1023, "1023 bytes"},       {1024, "1.0 KB"},
      {1536, "1.5 KB"},        {100014, "97.7 KB"},     {3565158, "3.4 MB"},        {1048575, "1.0 MB"},
      {5ull << 30, "5.0 GB"},  {3ull << 40, "3.0 TB"},  {2048ull << 40, "2048.0 TB"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(FormatByteSize(bytes), text) << bytes;
}

}  // namespace
}  // namespace wenmoor::platform
