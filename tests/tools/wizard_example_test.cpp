// The example of a wizard without C++ (examples/wizard): the framework's
// welcome and destination pages in a script of the generic setup program,
// installed silently into another directory, typed or chosen with the
// folder browser, and refused where no directory can be.
#include <gtest/gtest.h>

#include "distribution_fixture.h"

namespace wenmoor::test {
namespace {

class WizardExampleTest : public DistributionFixture {
 protected:
  void SetUp() override {
    std::string text = ReadHostFile(fs::path(WENMOOR_SOURCE_DIR) / "examples/wizard/wenmoor-setup.dfm");
    auto replace_all = [&](const std::string& what, const std::string& with) {
      for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += with.size())
        text.replace(at, what.size(), with);
    };
    replace_all("<prog>", WinOf(prog_dir()));
    replace_all("<payload>", WinOf(fs::path(WENMOOR_SOURCE_DIR) / "examples/wizard/payload"));
    replace_all("<framework>", WinOf(FrameworkDir()));
    SetScript(text);
    const Outcome checked = Wenmoor("script check '" + (prog_dir() / "wenmoor-setup.dfm").string() + "'");
    ASSERT_EQ(checked.status, 0) << checked.output;
    const Outcome built = Build();
    ASSERT_EQ(built.status, 0) << built.output;
  }
  fs::path answers() const { return prog_dir().parent_path() / "answers.txt"; }
  Outcome Install(const std::string& answer_text) {
    WriteHostFile(answers(), answer_text);
    return RunAsUser(build_dir() / "setup.exe",
                     "/STRICT /ANSWERS='" + answers().string() + "' /LOG='" + log().string() + "'");
  }
  fs::path log() const { return prog_dir().parent_path() / "log.txt"; }
};

TEST_F(WizardExampleTest, InstallsSilentlyIntoAnotherDirectory) {
  const struct {
    const char* how;
    const char* answers;
    const char* host_dir;  // below drive_c
  } cases[] = {
      {"typed",
       "[form \"Welcome\"]\npress ProceedBtn\n"
       "[form \"Choose Destination Location\"]\nset edDestDir = C:\\Tools\\Wizard\npress ProceedBtn\n",
       "Tools/Wizard"},
      {"browsed",
       "[form \"Choose Destination Location\"]\npress BrowseBtn\n"
       "[folder \"DestinationBrowser\"]\nset path = C:\\Other\n"
       "[form \"Choose Destination Location\"]\npress ProceedBtn\n",
       "Other/Wizard Example"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    fs::remove_all(prefix());
    fs::remove(log());
    const Outcome r = Install(c.answers);
    ASSERT_EQ(r.status, 0) << r.output << ReadHostFile(log());
    const fs::path dir = drive_c() / c.host_dir;
    EXPECT_EQ(ReadHostFile(dir / "readme.txt"), "Thank you for trying the Wizard Example.\r\n");
    EXPECT_TRUE(fs::exists(dir / "tool.txt"));
    EXPECT_TRUE(fs::exists(dir / "Uninstall" / "uninstall.exe"));
    EXPECT_FALSE(fs::exists(drive_c() / "Program Files" / "Wizard Example"));
    const std::string transcript = ReadHostFile(log());
    // The welcome names the product.
    EXPECT_NE(transcript.find("label lblIntro: \"This program will install a copy of the Wizard Example onto your "
                              "computer.\""),
              std::string::npos)
        << transcript;
  }
}

// A destination that is no full path is refused on the page, which stays:
// the operator's next answer (a full path) goes on.
TEST_F(WizardExampleTest, TheDestinationPageRefusesAPathWithoutDrive) {
  const Outcome r = Install(
      "[form \"Choose Destination Location\"]\nset edDestDir = Tools\\Wizard\npress ProceedBtn\n"
      "[message \"*is not a full path*\"]\npress OK\n"
      "[form \"Choose Destination Location\"]\nset edDestDir = C:\\Tools\\Wizard\npress ProceedBtn\n");
  ASSERT_EQ(r.status, 0) << r.output << ReadHostFile(log());
  EXPECT_NE(ReadHostFile(log()).find("\\\"Tools\\\\Wizard\\\" is not a full path."), std::string::npos)
      << ReadHostFile(log());
  EXPECT_TRUE(fs::exists(drive_c() / "Tools" / "Wizard" / "readme.txt"));
}

}  // namespace
}  // namespace wenmoor::test
