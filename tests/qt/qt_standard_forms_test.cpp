// Every standard form of the dialogs, shown through the Qt backend: it
// becomes a window with a widget for each visible control, no control
// reaches beyond its parent's client area, and in every language the
// translator knows no text is cut off and no text box scrolls sideways.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QScrollBar>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/shipped_language.h"
#include "dialogs/dialog_language.h"
#include "dialogs/ordlg_BadInstall.h"
#include "dialogs/ordlg_ChangeDisk.h"
#include "dialogs/ordlg_CopyFile.h"
#include "dialogs/ordlg_GoodInstall.h"
#include "dialogs/ordlg_InstallStatus.h"
#include "dialogs/ordlg_License.h"
#include "dialogs/ordlg_Readme.h"
#include "dialogs/ordlg_Reboot.h"
#include "platform/ui/edits.h"
#include "platform/ui/labels.h"
#include "qt/qt_fixture.h"
#include "translation/cmp_TTranslator.h"

namespace wenmoor {
namespace {

class QtStandardFormsTest : public QtFixture {
 protected:
  // Checks `parent`'s visible controls, and theirs, against their parent.
  void CheckInside(const TWinControl& parent, const std::string& form) {
    const TRect client = parent.ClientRect();
    for (int i = 0; i < parent.ControlCount(); ++i) {
      const TControl& c = *parent.Controls(i);
      if (!c.Visible()) continue;
      const std::string what = form + "." + c.Name();
      EXPECT_NE(WidgetOf(c), nullptr) << what << " has no widget";
      EXPECT_GE(c.Left(), 0) << what;
      EXPECT_GE(c.Top(), 0) << what;
      EXPECT_LE(c.Left() + c.Width(), client.Width()) << what << " is cut off on the right";
      EXPECT_LE(c.Top() + c.Height(), client.Height()) << what << " is cut off at the bottom";
      if (const auto* inner = dynamic_cast<const TWinControl*>(&c)) CheckInside(*inner, what);
    }
  }
};

using FormMaker = std::function<ComponentPtr<TCustomForm>()>;

const std::vector<std::pair<std::string, FormMaker>>& StandardForms() {
  static const std::vector<std::pair<std::string, FormMaker>> forms = {
      {"licence", [] { return ComponentPtr<TCustomForm>(CreateUnowned<TLicenseForm>()); }},
      {"read-me", [] { return ComponentPtr<TCustomForm>(CreateUnowned<TReadmeForm>()); }},
      {"reboot", [] { return ComponentPtr<TCustomForm>(CreateUnowned<TRebootForm>()); }},
      {"failure", [] { return ComponentPtr<TCustomForm>(CreateUnowned<TBadInstallForm>()); }},
      {"success", [] { return ComponentPtr<TCustomForm>(CreateUnowned<TGoodInstallForm>()); }},
      {"change disk", [] { return ComponentPtr<TCustomForm>(CreateUnowned<TChangeDiskForm>()); }},
      {"copy progress", [] { return ComponentPtr<TCustomForm>(CreateUnowned<TCopyFileForm>()); }},
      {"status", [] { return ComponentPtr<TCustomForm>(CreateUnowned<TInstallStatusForm>()); }},
  };
  return forms;
}

TEST_F(QtStandardFormsTest, EachFormIsAWindowWithEveryControlInside) {
  for (const auto& [name, make] : StandardForms()) {
    ComponentPtr<TCustomForm> form = make();
    form->Show();
    backend_->Flush();
    QWidget* window = WidgetOf(*form);
    ASSERT_NE(window, nullptr) << name;
    EXPECT_TRUE(window->isVisible()) << name;
    EXPECT_EQ(window->size(), QSize(form->ClientWidth(), form->ClientHeight())) << name;
    CheckInside(*form, name);
    form->Hide();
  }
}

// A licence as products write it: long paragraphs, a rule of underscores,
// an address too long for any line, a table set with tabs, and a form
// line spaced out with blanks.
const char kLongLicence[] =
    "SOFTWARE LICENSE AGREEMENT\r\n"
    "____________________________________________________________________________________________\r\n"
    "1. GRANT. The licensor grants you a non-exclusive licence to use the software on one computer, as long as "
    "you comply with every term of this agreement.\r\n"
    "See https://www.example.com/licences/software/professional-edition/terms-and-conditions/2026/full-text.html"
    "\r\n"
    "Version\t\tDate\t\tChanges\t\tAuthor\t\tReviewer\t\tApproved\r\n"
    "Signed:                                                                                                  "
    "                                                                                Date:\r\n";

// Every label shows all of its text, and the read-only text boxes (which
// wrap their lines) never scroll sideways, in every language, applied as
// the dialogs apply it: its font rules (the far-eastern languages need
// larger type) and its texts: those the framework ships, else the English
// ones standing in for the language's.
TEST_F(QtStandardFormsTest, NoTextIsCutOffInAnyLanguage) {
  auto translator = CreateUnowned<TTranslator>();
  ASSERT_EQ(MainTranslator(), translator.get());
  const std::vector<std::string> english = test::ShippedLines(translator->Lg<wlEnglish>()->FileName());
  for (const std::unique_ptr<TLanguage>& language : translator->Languages())
    language->Strings()->SetLines(language->LanguageIdent() == wlGerman ? test::ShippedLines(language->FileName()) : english);
  for (const std::unique_ptr<TLanguage>& language : translator->Languages()) {
    for (const auto& [name, make] : StandardForms()) {
      const std::string where = name + " in " + language->FileName();
      ComponentPtr<TCustomForm> form = make();
      ApplyDialogLanguage(*form, {true, true, true, language->LanguageIdent()}, wlEnglish);
      for (const char* box : {"Agreement", "Information"})
        if (auto* memo = dynamic_cast<TCustomMemo*>(form->FindComponent(box))) memo->Lines()->SetText(kLongLicence);
      form->Show();
      backend_->Flush();
      QApplication::processEvents();
      for (int i = 0; i < form->ComponentCount(); ++i) {
        const auto* c = dynamic_cast<const TControl*>(form->Components(i));
        if (!c || !c->Showing()) continue;
        const std::string what = where + ": " + c->Name();
        if (const auto* label = dynamic_cast<const TCustomLabel*>(c); label && !label->DisplayText().empty()) {
          const TSize text =
              backend_->MeasureText(*label->Font(), label->DisplayText(), label->WordWrap() ? label->Width() : 0);
          EXPECT_LE(text.cy, label->Height()) << what << " is cut off at the bottom: \"" << label->DisplayText() << "\"";
          EXPECT_LE(text.cx, label->Width()) << what << " is cut off on the right: \"" << label->DisplayText() << "\"";
        }
        if (auto* memo = As<QPlainTextEdit>(*c)) {
          // The box wraps its lines: like a Windows edit box without a
          // horizontal bar, it can never grow one, whatever the text.
          EXPECT_FALSE(memo->horizontalScrollBar()->isVisible()) << what << " scrolls sideways";
          EXPECT_EQ(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff) << what << " may scroll sideways";
          EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn) << what;
        }
      }
      form->Hide();
    }
  }
}

}  // namespace
}  // namespace wenmoor
