// The product's wizard pages in the headless backend: which pages the
// wizards show, the choice of IDEs with its refusals and skipping rule, the
// destination typed or browsed for, the settings on the confirmation page
// and Finish on the completion page.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/DemoDelphiVer.h"
#include "app/DemoGoodInstall.h"
#include "app/DemoWelcomeDlg.h"
#include "app/app_fixture.h"
#include "app/demo_prefix.h"
#include "app/ordlg_SelectDestination.h"
#include "engine/cmp_TInstall.h"
#include "platform/win/files.h"
#include "script/cmp_TFileContainer.h"
#include "platform/ui/headless/transcript.h"
#include "script/script_types.h"

namespace quarry {
namespace {

using Lines = std::vector<std::string>;

// Fixture helpers for the tests below: RunWizard drives one wizard phase, Showings cuts the
// headless transcript into one block per showing of a page, and Has looks for an exact line. The
// tests read results only from the transcript, the install log and the form's state.
class PagesTest : public test::MainFormFixture {
 protected:
  // Broadcasts a wizard's phase; the abort's message when the user aborted.
  std::string RunWizard(int code) {
    try {
      // Any exception other than EAIUserAbort propagates out of the helper and fails the test.
      form().Install1()->NotifyHelpers(form().Install1(), code, nullptr);
    } catch (const wenmoor::EAIUserAbort& e) {
      return e.what();
    }
    // An empty result means the phase ran to its end without an abort, which is why tests compare
    // it with "".
    return {};
  }
  // The transcript's lines of each showing of the page of class `cls`.
  std::vector<Lines> Showings(const std::string& cls) const {
    std::vector<Lines> shown;
    std::istringstream in(TranscriptText());
    // Lines before the first header are dropped, because no block is open until a matching header
    // has been seen.
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
      // rfind with position 0 tests for a prefix only, so only header lines open or close a block.
      if (line.rfind("=== ", 0) == 0) {
        // The closing parenthesis in ": cls)" keeps a class whose name only starts with `cls` from
        // matching. Each matching header starts a new block, so a page shown twice yields two
        // blocks, and the header line is the first line of its block.
        inside = line.find(": " + cls + ")") != std::string::npos;
        if (inside) shown.emplace_back();
      }
      if (inside) shown.back().push_back(line);
    }
    return shown;
  }
  // The comparison is of whole lines, leading indentation included, so expected lines carry the
  // transcript's two-space indent.
  static bool Has(const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
};

TEST_F(PagesTest, WithDelphi4TheVersionPageIsSkippedAndEverythingIsConfirmed) {
  RegisterDemoIde(ideDelphi4, DefaultDemoIdeRoot(ideDelphi4));
  Create();
  EXPECT_EQ(RunWizard(wenmoor::kNotifyBeforeInstallDialogs), "");

  // Welcome, licence, destination, confirmation: the version page never shows.
  std::vector<std::string> pages;
  std::istringstream in(TranscriptText());
  for (std::string line; std::getline(in, line);)
    if (line.rfind("=== form ", 0) == 0) pages.push_back(line.substr(line.find(", page ") + 7));
  EXPECT_EQ(pages, (Lines{"WelcomeForm: TWelcomeForm)", "LicenseForm: TLicenseForm)",
                          "SelectDestinationForm: TSelectDestinationForm)", "ConfirmInstall: TConfirmInstall)"}));

  const Lines welcome = Showings("TWelcomeForm").at(0);
  EXPECT_TRUE(Has(welcome, "  label lblIntro: \"This program will install a copy of the Quarry evaluation version for "
                           "Delphi 4 onto your computer.\""));
  EXPECT_FALSE(Has(welcome, "  button BackBtn: [< Previous]"));  // the first page
  const Lines confirm = Showings("TConfirmInstall").at(0);
  const Lines memo{"  memo Memo1: (read-only)",       "    |  ",
                   "    | Quarry Database Engine V141", "    | Demonstration version",
                   "    |  ",                           "    | Product Versions to install:",
                   "    |      Delphi 4",               "    |  ",
                   "    | Installation directory:",     "    | C:\\Program Files\\Quarry"};
  // The memo's first line is found first and the block that follows is compared line by line. The
  // ASSERT stops the test before the iterator arithmetic when that line is missing.
  auto at = std::find(confirm.begin(), confirm.end(), memo.front());
  ASSERT_NE(at, confirm.end());
  EXPECT_EQ(Lines(at, at + static_cast<std::ptrdiff_t>(memo.size())), memo);

  EXPECT_TRUE(form().IdeDirectory(ideDelphi4)->Include());
  EXPECT_TRUE(form().SelectedIDEs()[ideDelphi4]);
  const Lines& log = InstallLog().Lines();
  // The install log records the decision to skip the version page; the refusal test below expects
  // "False" instead.
  EXPECT_NE(std::find(log.begin(), log.end(), "Delphi Ver Dlg skip - True"), log.end());
}

TEST_F(PagesTest, WithoutASupportedIdeNextIsRefusedOnTheVersionPage) {
  // The answers are sections headed by a bracketed form or message title, where "*" stands for any
  // text. The version page is shown twice: Proceed is refused and acknowledged, then Cancel on the
  // second showing aborts the wizard.
  UseAnswers(R"([form "Delphi version selection"]
press ProceedBtn
[message "No Delphi products are selected*"]
press OK
[form "Delphi version selection"]
press CancelBtn
)");
  // Delphi 5 is installed but cannot be served, so the page cannot be skipped and Proceed is
  // refused.
  RegisterDemoIde(ideDelphi5, DefaultDemoIdeRoot(ideDelphi5));  // installed, but the script has no files for it
  Create();
  EXPECT_EQ(RunWizard(wenmoor::kNotifyBeforeInstallDialogs), "Installation aborted by the user");
  const std::vector<Lines> shown = Showings("TBeforeInstallDialog1");
  // The first block is from before Proceed and the second is from after the refusal's OK.
  ASSERT_EQ(shown.size(), 2u);  // shown again after the refusal
  // Every box is disabled, and Delphi 5 is ticked only because it is installed.
  const Lines boxes{"  check D3CB: [ ] Delphi 3 (disabled)", "  check D4CB: [ ] Delphi 4 (disabled)",
                    "  check D5CB: [x] Delphi 5 (disabled)", "  check D6CB: [ ] Delphi 6 (disabled)",
                    "  check B6CB: [ ] Builder 6 (disabled)", "  check D7CB: [ ] Delphi 7 (disabled)"};
  for (const std::string& box : boxes) EXPECT_TRUE(Has(shown[0], box)) << box;
  EXPECT_TRUE(TranscriptHas(
      "  \"No Delphi products are selected or the correct version of Delphi is not present on this system. "
      "Installation is unable to proceed.\""))
      << TranscriptText();
  const Lines& log = InstallLog().Lines();
  EXPECT_NE(std::find(log.begin(), log.end(), "Delphi Ver Dlg skip - False"), log.end());
}

TEST_F(PagesTest, VersionPageOffersOnlyInstalledIdesWithFilesAndNeedsATick) {
  RegisterDemoIde(ideDelphi4, DefaultDemoIdeRoot(ideDelphi4));
  RegisterDemoIde(ideDelphi7, DefaultDemoIdeRoot(ideDelphi7));
  Create();
  // The page is created directly, with no wizard running, so the test calls its handlers itself.
  auto* page = wenmoor::Create<TBeforeInstallDialog1>(&form());
  const struct {
    int ide;
    bool checked, enabled;
  } expected[] = {{ideDelphi3, false, false}, {ideDelphi4, true, true},  {ideDelphi5, false, false},
                  {ideDelphi6, false, false}, {ideBuilder6, false, false}, {ideDelphi7, true, false}};
  for (const auto& e : expected) {
    EXPECT_EQ(page->IdeBox(e.ide)->Checked(), e.checked) << e.ide;
    EXPECT_EQ(page->IdeBox(e.ide)->Enabled(), e.enabled) << e.ide;
  }
  // Delphi 4 unticked: only Delphi 7 is ticked, and it cannot be served.
  page->IdeBox(ideDelphi4)->SetChecked(false);
  // Proceed with only the unservable Delphi 7 ticked gives a refusal worded differently from the
  // one in the previous test.
  page->ProceedBtnClick(page);
  EXPECT_TRUE(TranscriptHas(
      "  \"Either no products are selected or present on this system. Installation is unable to proceed.\""))
      << TranscriptText();
  // After the refusal no IDE is selected, which is the value-initialised array of all false.
  EXPECT_EQ(form().SelectedIDEs(), (std::array<bool, kIdeCount>{}));

  // Ticked again: the choice is taken.
  page->IdeBox(ideDelphi4)->SetChecked(true);
  page->ProceedBtnClick(page);
  // Both ticked IDEs are selected, in the order of the expected table: Delphi 4 second and Delphi
  // 7 sixth.
  EXPECT_EQ(form().SelectedIDEs(), (std::array<bool, kIdeCount>{false, true, false, false, false, true}));
  EXPECT_TRUE(form().IdeDirectory(ideDelphi4)->Include());
  // A selection without files leaves that IDE's directory excluded.
  EXPECT_FALSE(form().IdeDirectory(ideDelphi7)->Include());  // no files for it
}

TEST_F(PagesTest, TypedDestinationIsAbsolute) {
  Create();
  auto* page = wenmoor::Create<TSelectDestinationForm>(&form());
  page->PrepareForm();
  wenmoor::TCustomInstall& install = *form().Install1();
  EXPECT_EQ(page->DestDirEdit()->Text(), "C:\\Program Files\\Quarry");
  // Right after PrepareForm the destination still has a type, because the edit only shows the
  // script's default.
  EXPECT_NE(install.DestDirType(), nullptr);  // showing the destination is no choice

  page->DestDirEdit()->SetText("D:\\Tools\\Quarry");
  // Typing into the edit clears the type, so DestDir and GetDestinationDir return the typed path
  // as it stands.
  EXPECT_EQ(install.DestDirType(), nullptr);
  EXPECT_EQ(install.DestDir(), "D:\\Tools\\Quarry");
  EXPECT_EQ(install.GetDestinationDir(), "D:\\Tools\\Quarry");
  // A file container's destination is derived from the typed directory, here by appending "Help".
  EXPECT_EQ(dynamic_cast<wenmoor::TFileContainer*>(form().FindComponent("HelpDir"))->GetDestinationDir(),
            "D:\\Tools\\Quarry\\Help");

  page->DestDirEdit()->SetText("");
  EXPECT_EQ(install.DestDir(), "");
  page->PrepareForm();
  // Once the destination is empty, preparing the page again hides the directory group.
  EXPECT_FALSE(page->DirectoryGroup()->Visible());
}

// Only a full path with its drive is a destination: anything else would be
// taken relative to the setup program's temporary directory. The page says
// so and stays; a full path goes on to the confirmation.
TEST_F(PagesTest, NextRefusesADestinationThatIsNotAFullPath) {
  struct Case {
    const char* typed;
    bool accepted;
  };
  // The refused cases are a bare name, a path from the root without a drive, and a drive-relative
  // path. Forward slashes are accepted when a drive is given.
  const Case cases[] = {{"Quarry", false},           {"\\Quarry", false}, {"C:Quarry", false},
                        {"D:\\Tools\\Quarry", true}, {"d:/Tools", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // For a refused path, the message section answers the refusal and the second showing of the
    // page is cancelled. For an accepted path, the message section is unused and the confirmation
    // page is cancelled instead, so both kinds end in an abort.
    UseAnswers(std::string("[form \"Choose Destination Location\"]\nset edDestDir = ") + c.typed +
               "\npress ProceedBtn\n[message \"*not a full path*\"]\npress OK\n[form \"Choose Destination Location\"]\npress CancelBtn\n"
               "[form \"Confirm install details\"]\npress CancelBtn\n");
    // The transcript is cleared so that each case counts only its own showings.
    transcript_.str("");
    RegisterDemoIde(ideDelphi4, DefaultDemoIdeRoot(ideDelphi4));
    Create();
    EXPECT_EQ(RunWizard(wenmoor::kNotifyBeforeInstallDialogs), "Installation aborted by the user");
    // Quote applies the transcript's quoting to the refusal text, which includes the typed path.
    const std::string refusal = "  " + wenmoor::Transcript::Quote(
                                           "\"" + std::string(c.typed) +
                                           "\" is not a full path. Enter the destination directory with its drive, "
                                           "for example C:\\Program Files.");
    EXPECT_EQ(TranscriptHas(refusal), !c.accepted) << TranscriptText();
    EXPECT_EQ(Showings("TSelectDestinationForm").size(), c.accepted ? 1u : 2u);
    EXPECT_EQ(Showings("TConfirmInstall").size(), c.accepted ? 1u : 0u);
    // Each case ends with Destroy, so the next Create starts from a fresh form.
    Destroy();
  }
}

TEST_F(PagesTest, BrowsingKeepsTheLastComponentAndLeavesNoDirectoryBehind) {
  struct Case {
    const char* typed;      // the destination before browsing (nullptr: the script's)
    const char* answer;     // the folder browser's answer
    const char* initial;    // where the browser opened
    const char* result;     // the destination afterwards
  };
  // Browsing keeps the last component of the current destination and appends it to the chosen
  // folder, so C:\Tools plus Quarry gives C:\Tools\Quarry. Cancelling leaves an empty folder,
  // which gives "\Quarry".
  const Case cases[] = {
      {nullptr, "[folder \"*\"]\nset path = C:\\Tools\n", "C:\\Program Files\\Quarry", "C:\\Tools\\Quarry"},
      {nullptr, "[folder \"*\"]\npress Cancel\n", "C:\\Program Files\\Quarry", "\\Quarry"},
      {"C:\\A\\B\\Quarry", "[folder \"*\"]\nset path = C:\\Program Files\n", "C:\\A\\B\\Quarry",
       "C:\\Program Files\\Quarry"},
      {"C:\\Flat", "[folder \"*\"]\nset path = C:\\Tools\n", "C:\\Flat", "C:\\Tools\\Flat"},
  };
  for (const Case& c : cases) {
    UseAnswers(c.answer);
    transcript_.str("");
    Create();
    auto* page = wenmoor::Create<TSelectDestinationForm>(&form());
    if (c.typed) page->DestDirEdit()->SetText(c.typed);
    page->BrowseBtnClick(page);
    EXPECT_TRUE(TranscriptHas(std::string("  initial: ") + wenmoor::Transcript::Quote(c.initial)))
        << TranscriptText();
    EXPECT_EQ(form().Install1()->DestDir(), c.result) << c.answer;
    // For the cancelled case only DestDir is checked, not the edit's text.
    if (std::string(c.result) != "\\Quarry") {
      EXPECT_EQ(page->DestDirEdit()->Text(), c.result);
    }
    // The directory where the browser opened must not be left behind. In the third case no level
    // of C:\A\B\Quarry may remain.
    EXPECT_FALSE(wenmoor::platform::DirectoryExists(c.initial)) << c.initial;
    if (c.typed && std::string(c.typed) == "C:\\A\\B\\Quarry") {
      EXPECT_FALSE(wenmoor::platform::DirectoryExists("C:\\A"));  // every level made for the browser
    }
    Destroy();
  }
}

TEST_F(PagesTest, CompletionPageOffersFinishWhenItIsLast) {
  Create();
  // The after-good-install phase must show the completion page exactly once, without an abort.
  EXPECT_EQ(RunWizard(wenmoor::kNotifyAfterGoodInstallDialogs), "");
  const std::vector<Lines> shown = Showings("TAfterGoodInstallDlg");
  ASSERT_EQ(shown.size(), 1u) << TranscriptText();
  const Lines& page = shown[0];
  // The completion page offers Previous, has Finish focused, and has no Proceed button.
  EXPECT_TRUE(Has(page, "  button BackBtn: [< Previous]"));  // after the read-me page
  EXPECT_TRUE(Has(page, "  button FinishBtn: [Finish] (focused)")) << TranscriptText();
  EXPECT_TRUE(std::none_of(page.begin(), page.end(),
                           [](const std::string& l) { return l.rfind("  button ProceedBtn", 0) == 0; }));
  EXPECT_TRUE(Has(page, "  label Label1: \"The software has been properly installed. The component/s should be "
                        "available when you next start your Borland product.\""));
}

}  // namespace
}  // namespace quarry
