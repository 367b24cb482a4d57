// `wenmoor script check`: the dry run of an install script finds the traps
// that otherwise show only when a build or an installation goes wrong, each
// with the line it stands on, and changes nothing.
#include <gtest/gtest.h>

#include "common/run_command.h"
#include "distribution_fixture.h"

namespace wenmoor::test {
namespace {

class ScriptCheckTest : public DistributionFixture {
 protected:
  fs::path script() const { return prog_dir() / "wenmoor-setup.dfm"; }
  Outcome Check() const { return Wenmoor("script check '" + script().string() + "'"); }
  // The line of the written script that holds `text`; 0 when none does.
  int LineOf(const std::string& text) const {
    std::istringstream lines(ReadHostFile(script()));
    int n = 0;
    for (std::string line; std::getline(lines, line);) {
      ++n;
      if (line.find(text) != std::string::npos) return n;
    }
    return 0;
  }
};

TEST_F(ScriptCheckTest, ACleanScriptPassesAndNothingIsBuilt) {
  const Outcome o = Check();
  EXPECT_EQ(o.status, 0) << o.output;
  EXPECT_EQ(o.output, script().string() + ": no problems found\n");
  EXPECT_FALSE(fs::exists(build_dir() / "setup.exe"));
}

TEST_F(ScriptCheckTest, EachTrapIsReportedWithItsLine) {
  const std::string long_dir(120, 'x');
  const struct {
    const char* trap;
    std::string from, to;  // in the script, before its placeholders are filled in
    std::string line_of;   // text of the line the finding names
    std::string says;
  } cases[] = {
      {"script not in PresetupFiles", "'PROG\\wenmoor-setup.dfm'", "'PROG\\BUILD.INF'", "PresetupFiles.Strings",
       "the script wenmoor-setup.dfm is not in the PresetupFiles of Install1"},
      {"relative IncludeFromDir", "    FileName = 'a.txt'\n    DestName = 'a.txt'\n    IncludeFromDir = 'SRC'",
       "    FileName = 'a.txt'\n    DestName = 'a.txt'\n    IncludeFromDir = 'src'", "IncludeFromDir = 'src'",
       "IFa_txt: IncludeFromDir 'src' is not an absolute path"},
      {"missing source", "FileName = 'a.txt'", "FileName = 'gone.txt'", "FileName = 'gone.txt'",
       "IFa_txt: the source file Z:"},
      {"source path too long", "    FileName = 'b.bin'\n    DestName = 'b.bin'\n    IncludeFromDir = 'SRC'",
       "    FileName = 'b.bin'\n    DestName = 'b.bin'\n    IncludeFromDir = 'Z:\\" + long_dir + "'",
       "IncludeFromDir = 'Z:\\" + long_dir, "IFb_bin: the source path Z:\\" + long_dir + "\\b.bin has 129 characters"},
      {"OS set without what Wine reports", "    DestDir = '\\Data'\n", "    DestDir = '\\Data'\n    OS = [oswin95, oswin98]\n",
       "OS = [oswin95", "Dir1: its OS set leaves out oswinXP"},
      {"destination that cannot exist", "DestDir = '\\Data'", "DestDir = '\\Da|ta'", "DestDir = '\\Da|ta'",
       "Dir1: the destination '\\Da|ta' can never exist"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.trap);
    std::string text = kSmokeScript;
    const size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, c.from.size(), c.to);
    SetScript(text);
    const int line = LineOf(c.line_of);
    ASSERT_GT(line, 0);
    const Outcome o = Check();
    EXPECT_EQ(o.status, 1) << o.output;
    EXPECT_NE(o.output.find(script().string() + ":" + std::to_string(line) + ": " + c.says), std::string::npos)
        << o.output;
  }
  EXPECT_FALSE(fs::exists(build_dir() / "setup.exe"));
}

TEST_F(ScriptCheckTest, AScriptThatCannotBeReadNamesThePlace) {
  std::string text = kSmokeScript;
  text.replace(text.find("    DestDir = '\\Smoke'"), 0, "    Descripton = 'x'\n");
  SetScript(text);
  const Outcome o = Check();
  EXPECT_EQ(o.status, 1) << o.output;
  EXPECT_NE(o.output.find(script().string() + ":" + std::to_string(LineOf("Descripton")) + ": "), std::string::npos)
      << o.output;
  EXPECT_NE(o.output.find("Descripton"), std::string::npos) << o.output;
}

}  // namespace
}  // namespace wenmoor::test

namespace wenmoor::test {
namespace {

// The checked-in reference is what the class registry says now: a class or
// property added, renamed or given another default makes it stale.
TEST(ScriptReference, TheCheckedInReferenceIsCurrent) {
  const testing::CommandResult r =
      testing::RunCommand("'" + (fs::path(WENMOOR_BIN_DIR) / "wenmoor").string() + "' script reference");
  ASSERT_EQ(r.status, 0) << r.output;
  const fs::path doc = fs::path(WENMOOR_SOURCE_DIR) / "docs" / "script-reference.md";
  EXPECT_TRUE(r.output == ReadHostFile(doc))
      << doc << " is stale; write it again with: build/bin/wenmoor script reference > docs/script-reference.md";
  // Spot checks that it is the reference of the script's classes at all.
  for (const char* line : {"## TInstall\n", "| PresetupFiles | Object | TStrings |",
                           "| AutoMaximizeWindow | Boolean |  | True |", "## TInstallFile\n"})
    EXPECT_NE(r.output.find(line), std::string::npos) << line;
}

}  // namespace
}  // namespace wenmoor::test
