/*
 * Builds the welcome page from a fixed layout of five labels and three buttons, and registers the
 * form class. The constructor lays out the page once. PrepareForm runs each time the page is
 * shown: it puts the engine's product name into the introduction, then shows Back unless this is
 * the first page and focuses Next.
 */
#include "dialogs/ordlg_Welcome.h"

#include "engine/cmp_TInstall.h"
#include "engine/cmp_TInstallInformation.h"

namespace wenmoor {

namespace {

const StandardPageLayout& Layout() {
  static const StandardPageLayout layout{
      "WelcomePageForm", "TWelcomePageForm", "Welcome", 470, true, 8,
      PageLabel("lblIntro", "This program will install a copy of the Product onto your computer.", 10, 30, 8) +
          PageLabel("Label4", "", 0, 14, 8) +
          PageLabel("Label2",
                    "It is strongly recommended that you exit all Windows programs before running this setup. If "
                    "you need to close any programs, click Cancel to quit the setup and then close the programs.",
                    11, 58, 8) +
          PageLabel("Label5", "", 0, 14, 8) +
          PageLabel("Label3", "Click Next to continue with the installation.", 12, 16, 8),
      PageButton("BackBtn", "< Previous", 4, 208, 75, "      OnClick = BackBtnClick\n") +
          PageButton("ProceedBtn", "Next >", 5, 288, 75, "      Default = True\n      OnClick = ProceedBtnClick\n") +
          PageButton("CancelBtn", "Cancel", 6, 368, 89,
                     "      Cancel = True\n      NumGlyphs = 2\n      OnClick = CancelBtnClick\n")};
  return layout;
}

// The comma expression turns the registration call into a bool, so it can run as a namespace-scope
// initializer during static initialization.
[[maybe_unused]] const bool registered = (BareFormEntry<TWelcomePageForm>(BIFList()), true);

}  // namespace

TWelcomePageForm::TWelcomePageForm(TComponent* owner) : TStandardInstallForm(owner) {
  Build(Layout(), dmBeforeInstall, 5);
}

void TWelcomePageForm::PrepareForm() {
  TStandardInstallForm::PrepareForm();
  const TCustomInstall* install = CurrentInstall();
  // With no engine or no information object the name stays empty, and the check below then leaves
  // the caption alone.
  const std::string product =
      install && install->Information() ? install->Information()->ProductName() : std::string();
  if (TLabel* intro = Intro(); intro && !product.empty()) {
    std::string caption = intro->Caption();
    if (const size_t at = caption.find("Product"); at != std::string::npos) {
      // The 7 replaced characters are the length of "Product", and only the first occurrence
      // changes. For example, with the name "Foo", "a copy of the Product onto" becomes "a copy of
      // the Foo onto". A caption without "Product" is left unchanged.
      caption.replace(at, 7, product);
      intro->SetCaption(caption);
    }
  }
  ShowBackUnlessFirst();
  FocusIfShown(ProceedBtn());
}

WENMOOR_REGISTER_CLASS(TWelcomePageForm) {}

}  // namespace wenmoor
