// The window system's dialogs in the Qt backend: message boxes, the input
// box and the folder browser (which reads and creates folders of the
// emulated machine).
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include "platform/ui/dialogs.h"
#include "platform/ui/qt/qt_folder_browser.h"
#include "platform/win/files.h"
#include "qt_fixture.h"
#include "support/cmp_TOpenFolderDialog.h"
#include "support/temp_prefix.h"

namespace wenmoor {
namespace {

// Helpers for tests whose call blocks in a modal window: the user's action is queued with Later
// before that call, so it acts on the window the call opens.
class QtDialogsTest : public QtFixture {
 protected:
  // Presses `button` in the next modal window.
  static void Press(const QString& button) {
    // The button is looked up only when the queued action runs, because the window exists only
    // once the blocking call has opened it; the failure message names the missing caption.
    Later([button] {
      QPushButton* b = ButtonIn(ModalWindow(), button);
      ASSERT_NE(b, nullptr) << button.toStdString();
      b->click();
    });
  }
  // Like Press, but sends one key press to the modal window; the int is cast so callers can pass
  // values such as Qt::Key_Return.
  static void Key(int key) {
    Later([key] { QTest::keyClick(ModalWindow(), static_cast<Qt::Key>(key)); });
  }
};

TEST_F(QtDialogsTest, MessageBoxesAnswerTheButtonChosen) {
  struct Case {
    const char* what;
    std::function<void()> user;
    unsigned flags;
    int expected;
  };
  const std::vector<Case> cases = {
      {"a button", [] { Press("No"); }, MB_YESNOCANCEL, IDNO},
      {"Enter presses the default", [] { Key(Qt::Key_Return); }, MB_YESNO | MB_DEFBUTTON2, IDNO},
      {"Escape answers Cancel", [] { Key(Qt::Key_Escape); }, MB_OKCANCEL, IDCANCEL},
  };
  // Each case queues its action and then opens the box, whose answer is the ID of the button
  // chosen. Example: MB_YESNO | MB_DEFBUTTON2 makes No the default, so Return answers IDNO.
  for (const Case& c : cases) {
    c.user();
    EXPECT_EQ(TApplication::Instance().MessageBox("Text of the box", "Caption", c.flags), c.expected) << c.what;
  }
}

TEST_F(QtDialogsTest, AMessageBoxWithoutEscapeStaysUntilAButtonIsPressed) {
  MessageBoxRequest r;
  r.caption = "Caption";
  r.text = "First line\nsecond line";
  r.icon = TMessageIcon::Question;
  r.buttons = {{"&Yes", IDYES}, {"&No", IDNO}};
  // Escape and the close box are both tried first; the check is queued once more so that any
  // closing they caused has happened before the box is tested. The label must still hold the text
  // with its line break.
  Later([] {
    QWidget* box = ModalWindow();
    ASSERT_NE(box, nullptr);
    QTest::keyClick(box, Qt::Key_Escape);
    box->close();
    Later([box] {
      EXPECT_EQ(ModalWindow(), box) << "neither Escape nor the close box ends it";
      EXPECT_EQ(box->findChild<QLabel*>("text")->text(), "First line\nsecond line");
      ButtonIn(box, "Yes")->click();
    });
  });
  // Returns only after the queued Yes click, with that button's ID.
  EXPECT_EQ(ShowMessageBox(r), IDYES);
}

TEST_F(QtDialogsTest, InputBoxAnswersTheTextOrNothing) {
  // The edit starts with the value passed in; after OK, InputQuery answers true and writes the
  // typed text back into it.
  Later([] {
    auto* edit = ModalWindow()->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "start");
    edit->clear();
    QTest::keyClicks(edit, "typed");
    ButtonIn(ModalWindow(), "OK")->click();
  });
  std::string value = "start";
  EXPECT_TRUE(InputQuery("Caption", "Prompt:", value));
  EXPECT_EQ(value, "typed");

  // On Cancel, InputQuery answers false and the reference keeps what the previous call wrote.
  Press("Cancel");
  EXPECT_FALSE(InputQuery("Caption", "Prompt:", value));
  EXPECT_EQ(value, "typed") << "a cancelled box leaves the value";
}

// The framework's folder dialog in Qt windows: the same component, and so
// the same behaviour, as without windows (tests/dialogs/folder_browser_test).
class QtFolderBrowserTest : public QtDialogsTest {
 protected:
  QtFolderBrowserTest() {
    // Writing the file makes C:\Data and C:\Data\Sub exist in the emulated machine for every test
    // of this fixture.
    prefix_.WriteFile("C:\\Data\\Sub\\file.txt", "x");
    browser_.SetName("FolderBrowser");
    browser_.SetDirectory("C:\\Data");
  }
  // Null when the modal window is not the browser, for example a message box over it; the tests
  // use this to tell which window is on top.
  static qt::FolderBrowser* Browser() { return dynamic_cast<qt::FolderBrowser*>(ModalWindow()); }
  static QLineEdit* PathEdit() { return ModalWindow()->findChild<QLineEdit*>("path"); }
  // The edit is cleared first so the typed text replaces the path shown, rather than being added
  // to it.
  static void Type(const std::string& path) {
    PathEdit()->clear();
    QTest::keyClicks(PathEdit(), QString::fromStdString(path));
  }

  test::TempPrefix prefix_;
  TOpenFolderDialog browser_{nullptr};
};

TEST_F(QtFolderBrowserTest, ATypedPathIsMadeOnOkAndOneThatCannotBeIsRefusedWithTheBrowserOpen) {
  // A file named blocker stands where a folder would have to be made, so C:\Data\blocker\Sub
  // cannot be created.
  prefix_.WriteFile("C:\\Data\\blocker", "a file where a folder would go");
  Later([] {
    ASSERT_NE(Browser(), nullptr);
    EXPECT_EQ(PathEdit()->text(), "C:\\Data") << "the edit shows the folder selected first";
    Type("C:\\Data\\blocker\\Sub");
    // Queued before the OK click below, so it handles the refusal box that the click opens; the
    // click returns once that box is closed.
    Later([] {
      QWidget* box = ModalWindow();
      ASSERT_NE(box, nullptr);
      ASSERT_EQ(Browser(), nullptr) << "the refusal is a box of its own";
      EXPECT_EQ(box->findChild<QLabel*>("text")->text(), "The folder \"C:\\Data\\blocker\\Sub\" cannot be created");
      ButtonIn(box, "OK")->click();
    });
    ButtonIn(ModalWindow(), "OK")->click();
    ASSERT_NE(Browser(), nullptr) << "the browser stays open";
    // Two levels are missing here, so OK has to make the parent as well as bin.
    Type("C:\\Data\\New Product\\bin");
    ButtonIn(ModalWindow(), "OK")->click();
  });
  ASSERT_TRUE(browser_.Execute());
  EXPECT_EQ(browser_.Directory(), "C:\\Data\\New Product\\bin");
  EXPECT_TRUE(platform::DirectoryExists("C:\\Data\\New Product\\bin")) << "made with its missing parent";
  EXPECT_TRUE(handled_.empty());
}

TEST_F(QtFolderBrowserTest, WithoutThePathEditTheSelectedFolderIsAnsweredAndNothingCreated) {
  browser_.SetShowCreateButton(false);
  browser_.SetShowPathEdit(false);
  // Neither Missing nor Deeper exists, so the browser falls back to C:\Data\Sub, the nearest
  // folder that does.
  browser_.SetDirectory("C:\\Data\\Sub\\Missing\\Deeper");
  Later([] {
    ASSERT_NE(Browser(), nullptr);
    EXPECT_EQ(PathEdit(), nullptr);
    EXPECT_EQ(ButtonIn(ModalWindow(), "Create Folder"), nullptr);
    EXPECT_EQ(Browser()->CurrentPath(), "C:\\Data\\Sub") << "the nearest existing folder is selected";
    ButtonIn(ModalWindow(), "OK")->click();
  });
  ASSERT_TRUE(browser_.Execute());
  EXPECT_EQ(browser_.Directory(), "C:\\Data\\Sub");
  EXPECT_FALSE(platform::DirectoryExists("C:\\Data\\Sub\\Missing"));

  // A cancelled browser answers false and keeps the directory chosen by the earlier run.
  Press("Cancel");
  EXPECT_FALSE(browser_.Execute());
  EXPECT_EQ(browser_.Directory(), "C:\\Data\\Sub");
}

TEST_F(QtFolderBrowserTest, TheCreateButtonAsksForTheNameInTheBrowsersOwnTextsUnlessRefused) {
  bool allow = false;
  // The handler reads allow by reference, so the test can refuse the first click and allow the
  // second without assigning the handler again.
  browser_.OnCreateFolder.Assign([&](TObject*, bool& allowed) { allowed = allow; });
  Later([&] {
    QPushButton* create = ButtonIn(ModalWindow(), "Create Folder");
    ASSERT_NE(create, nullptr) << "the button has the browser's own caption";
    create->click();  // refused: nothing asked, nothing made
    EXPECT_EQ(Browser()->CurrentPath(), "C:\\Data");
    // The name box is queued before the second click, which blocks until that box is answered.
    allow = true;
    Later([] {
      auto* box = qobject_cast<QInputDialog*>(ModalWindow());
      ASSERT_NE(box, nullptr) << "the name is asked in a box of its own";
      EXPECT_EQ(box->windowTitle(), "Create Folder");
      EXPECT_EQ(box->labelText(), "New folder name:");
      QTest::keyClicks(box->findChild<QLineEdit*>(), "Made");
      ButtonIn(box, "OK")->click();
    });
    create->click();
    EXPECT_EQ(Browser()->CurrentPath(), "C:\\Data\\Made") << "the new folder is selected";
    ButtonIn(ModalWindow(), "OK")->click();
  });
  ASSERT_TRUE(browser_.Execute());
  EXPECT_EQ(browser_.Directory(), "C:\\Data\\Made");
  EXPECT_TRUE(platform::DirectoryExists("C:\\Data\\Made"));
}

}  // namespace
}  // namespace wenmoor
