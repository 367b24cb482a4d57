// The folder browser: where it opens, what it answers, and a typed path
// that does not exist yet.
#include <gtest/gtest.h>

#include "common/script_fixture.h"
#include "platform/win/files.h"
#include "support/cmp_TOpenFolderDialog.h"
#include "ui/ui_fixture.h"

namespace wenmoor::testing {
namespace {

// dir_ is declared before machine_, so it is built first, which machine_ needs for its prefix. The
// browser is named FolderBrowser, which appears as the dialog id in the transcript and in Request.
class FolderBrowserTest : public UiFixture {
 protected:
  FolderBrowserTest() : dir_(MakeTempDir()), machine_(dir_ / "prefix") {
    platform::ForceDirectories("C:\\Program Files\\Quarry");
    browser_.SetName("FolderBrowser");
  }
  // Removal errors are ignored so that a failed cleanup never fails the test.
  ~FolderBrowserTest() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  std::filesystem::path dir_;
  platform::Machine::TestScope machine_;
  TOpenFolderDialog browser_{nullptr};
};

// InitialSelection walks up to the nearest folder that exists and drops a trailing backslash. A
// folder that exists in another letter case is kept as given. An unknown folder under the root
// gives C:\, a bare C: gains its backslash, and empty stays empty.
TEST_F(FolderBrowserTest, OpensOnTheNearestExistingFolder) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Program Files\\Quarry\\Bin\\Help", "C:\\Program Files\\Quarry"},
      {"C:\\Program Files\\Quarry\\", "C:\\Program Files\\Quarry"},
      {"c:\\program files\\quarry", "c:\\program files\\quarry"},
      {"C:\\Nowhere", "C:\\"},
      {"C:\\", "C:\\"},
      {"C:", "C:\\"},
      {"", ""},
  };
  for (const auto& [directory, opens_on] : cases) {
    EXPECT_EQ(TOpenFolderDialog::InitialSelection(directory), opens_on) << directory;
  }
  browser_.SetDirectory("C:\\Program Files\\Quarry\\Bin\\Help");
  // The answer matches any folder dialog and presses Cancel, so Execute only shows the dialog and
  // logs it.
  UseAnswers("[folder \"*\"]\npress Cancel\n");
  browser_.Execute();
  // The transcript quotes the path, so each backslash appears doubled.
  EXPECT_TRUE(TranscriptHas("  initial: \"C:\\\\Program Files\\\\Quarry\"")) << TranscriptText();
}

// With the path edit shown, a typed path that does not exist is created on OK, along with its
// missing parent C:\Tools.
TEST_F(FolderBrowserTest, ATypedPathIsCreatedWithItsParents) {
  browser_.SetDirectory("C:\\Program Files");
  UseAnswers("[folder \"*\"]\nset path = C:\\Tools\\Quarry\\Bin\n");
  ASSERT_TRUE(browser_.Execute());
  EXPECT_EQ(browser_.Directory(), "C:\\Tools\\Quarry\\Bin");
  EXPECT_TRUE(platform::DirectoryExists("C:\\Tools\\Quarry\\Bin"));
}

// With the path edit hidden, the answer is returned unchecked.
TEST_F(FolderBrowserTest, WithoutThePathEditTheChoiceIsTakenAsItIs) {
  browser_.SetShowPathEdit(false);
  UseAnswers("[folder \"*\"]\nset path = C:\\Not\\There\n");
  ASSERT_TRUE(browser_.Execute());
  EXPECT_EQ(browser_.Directory(), "C:\\Not\\There");
  EXPECT_FALSE(platform::DirectoryExists("C:\\Not")) << "nothing is created";
}

// Cancel keeps the earlier Directory and creates nothing from the typed path.
TEST_F(FolderBrowserTest, CancelKeepsTheDirectory) {
  browser_.SetDirectory("C:\\Program Files\\Quarry");
  UseAnswers("[folder \"*\"]\nset path = C:\\Other\npress Cancel\n");
  EXPECT_FALSE(browser_.Execute());
  EXPECT_EQ(browser_.Directory(), "C:\\Program Files\\Quarry");
  EXPECT_FALSE(platform::DirectoryExists("C:\\Other"));
}

// A person whose typed folder cannot be made sees why, and the browser
// stays open for another answer; the run goes on either way.
TEST_F(FolderBrowserTest, APathThatCannotBeCreatedIsRefusedAndTheBrowserStaysOpen) {
  // The temporary file sits where blocked needs a folder, so blocked cannot be created.
  const std::optional<std::string> file = platform::GetTempFileName("C:\\", "blk", 0);
  ASSERT_TRUE(file);
  const std::string blocked = *file + "\\Sub";
  struct Case {
    const char* name;
    std::string answers;
    bool chosen;
    std::string directory;
  };
  // After the refusal, a second answer is used and chosen. With no answer left, the browser is
  // cancelled. An answer marked every is not retried after its refusal, so this also ends
  // cancelled.
  const Case cases[] = {
      {"another answer follows",
       "[folder \"*\"]\nset path = " + blocked + "\n[folder \"*\"]\nset path = C:\\Tools\n", true, "C:\\Tools"},
      {"no answer left: cancelled", "[folder \"*\"]\nset path = " + blocked + "\n", false, "C:\\Program Files"},
      {"an answer for every showing is not repeated",
       "[folder \"*\" every]\nset path = " + blocked + "\n", false, "C:\\Program Files"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the transcript so the checks below see only this case.
    transcript_.str("");
    browser_.SetDirectory("C:\\Program Files");
    UseAnswers(c.answers);
    EXPECT_EQ(browser_.Execute(), c.chosen);
    EXPECT_EQ(browser_.Directory(), c.directory);
    EXPECT_TRUE(TranscriptHas("=== message \"Error\" (error, id FolderBrowser.refused)")) << TranscriptText();
    EXPECT_TRUE(TranscriptHas("  " + Transcript::Quote("The folder \"" + blocked + "\" cannot be created")));
    EXPECT_TRUE(handled_.empty()) << handled_.front();
  }
}

// The create button: the typed path, or a folder named in the browser's
// own "Create Folder" box inside the folder it is on; the browser is then
// on the new folder.
TEST_F(FolderBrowserTest, TheCreateButtonMakesTheTypedPathOrANamedFolder) {
  struct Case {
    const char* name;
    bool allow;
    std::string answers;
    bool chosen;
    std::string directory;
  };
  const Case cases[] = {
      {"typed", true, "[folder \"*\"]\nset path = C:\\Tools\\New\npress Create\n", true, "C:\\Tools\\New"},
      {"named", true, "[folder \"*\"]\npress Create\n[input \"Create Folder\"]\nset text = Made\n", true,
       "C:\\Program Files\\Quarry\\Made"},
      {"name not given", true, "[folder \"*\"]\npress Create\n[input \"*\"]\npress Cancel\n", false,
       "C:\\Program Files\\Quarry"},
      {"forbidden", false, "[folder \"*\"]\nset path = C:\\Tools\\New\npress Create\n", false,
       "C:\\Program Files\\Quarry"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    transcript_.str("");
    // The handler captures the current case by reference and is assigned again for each case.
    browser_.OnCreateFolder.Assign([&c](TObject*, bool& allow) { allow = c.allow; });
    browser_.SetDirectory("C:\\Program Files\\Quarry");
    UseAnswers(c.answers);
    EXPECT_EQ(browser_.Execute(), c.chosen) << TranscriptText();
    EXPECT_EQ(browser_.Directory(), c.directory);
    // The expected folder exists in every case: either the new folder or the unchanged Quarry.
    EXPECT_EQ(platform::DirectoryExists(c.directory), true);
    if (c.chosen) {
      // After a create, the browser is shown again on the new folder, and OK accepts it as the
      // default.
      EXPECT_TRUE(TranscriptHas("  initial: " + Transcript::Quote(c.directory))) << "the browser is on the new folder";
      EXPECT_TRUE(TranscriptHas("-> press OK with " + Transcript::Quote(c.directory) + " (default)"));
    }
    if (std::string(c.name) == "named") {
      EXPECT_TRUE(TranscriptHas("=== input \"Create Folder\" (id FolderBrowser.new-folder)")) << TranscriptText();
      EXPECT_TRUE(TranscriptHas("  prompt: \"New folder name:\""));
    }
    platform::RemoveDirectory("C:\\Tools\\New");
  }
  EXPECT_FALSE(platform::DirectoryExists("C:\\Tools\\New"));
}

// By default both additions are shown, the id comes from the name, and the captions are the
// built-in texts. Hiding both additions also clears create_folder.
TEST_F(FolderBrowserTest, TheRequestCarriesTheAdditionsAndTheirTexts) {
  FolderBrowseRequest r = browser_.Request();
  EXPECT_TRUE(r.show_create_button);
  EXPECT_TRUE(r.show_path_edit);
  EXPECT_EQ(r.id, "FolderBrowser");
  EXPECT_EQ(r.caption, "Browse for Folder");
  EXPECT_EQ(r.create_caption, "Create Folder");
  EXPECT_TRUE(r.create_folder && r.confirm);

  browser_.SetShowCreateButton(false);
  browser_.SetShowPathEdit(false);
  r = browser_.Request();
  EXPECT_FALSE(r.show_create_button || r.show_path_edit);
  EXPECT_FALSE(r.create_folder);
}

}  // namespace
}  // namespace wenmoor::testing
