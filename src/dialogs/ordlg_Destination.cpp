/*
 * Defines the destination page form from a streamed description: three labels, a bottom-aligned
 * group holding the directory edit and Browse button, and Previous, Next and Cancel buttons. The
 * layout is built once and cached, and the unit registers the form as a bare page entry. Each
 * instance publishes the handler names the description uses, then builds itself. Typing, browsing
 * and confirming the directory all go through choice_, and Next moves on only when choice_
 * confirms.
 */
#include "dialogs/ordlg_Destination.h"

#include <functional>

namespace wenmoor {

std::string DestinationPageContent() {
  // The edit spans 12 to 229, leaving 7 pixels before Browse at 236 inside the 324-wide group.
  return PageLabel("lblText1", "Which directory do you want to install this program into?", 85, 30) +
         PageLabel("lblText2", "To install to the directory displayed below, click Next.", 86, 30) +
         PageLabel("lblText3", "To install to a different directory, click Browse and select another directory.", 87,
                   30) +
         "    object gbDirectory: TGroupBox\n"
         "      Left = 5\n"
         "      Top = 246\n"
         "      Width = 324\n"
         "      Height = 65\n"
         "      Align = alBottom\n"
         "      Caption = 'Destination Directory'\n"
         "      TabOrder = 0\n"
         "      object edDestDir: TEdit\n"
         "        Left = 12\n"
         "        Top = 27\n"
         "        Width = 217\n"
         "        Height = 22\n"
         "        TabOrder = 0\n"
         "        OnChange = edDestDirChange\n"
         "      end\n"
         "      object BrowseBtn: TTranslateBitBtn\n"
         "        Left = 236\n"
         "        Top = 22\n"
         "        Width = 75\n"
         "        Height = 33\n"
         "        Caption = '&Browse'\n"
         "        TabOrder = 1\n"
         "        OnClick = BrowseBtnClick\n"
         "        GLID = 26\n"
         "      end\n"
         "    end\n";
}

namespace {

const StandardPageLayout& Layout() {
  // A static local, built on first use; the buttons start 80 apart (208, 288, 368), so each
  // 75-wide one leaves a 5-pixel gap.
  static const StandardPageLayout layout{
      "DestinationPageForm", "TDestinationPageForm", "Choose Destination Location", 470, true, 5,
      DestinationPageContent(),
      PageButton("BackBtn", "< Previous", 4, 208, 75, "      OnClick = BackBtnClick\n") +
          PageButton("ProceedBtn", "Next >", 5, 288, 75, "      Default = True\n      OnClick = DestinationNextClick\n") +
          PageButton("CancelBtn", "Cancel", 6, 368, 89,
                     "      Cancel = True\n      NumGlyphs = 2\n      OnClick = CancelBtnClick\n")};
  return layout;
}

// The comma expression turns the registration into a bool, so it runs while namespace constants
// are initialised.
[[maybe_unused]] const bool registered = (BareFormEntry<TDestinationPageForm>(BIFList()), true);

}  // namespace

TDestinationPageForm::TDestinationPageForm(TComponent* owner) : TStandardInstallForm(owner) {
  PublishMethod("edDestDirChange", std::function<void(TObject*)>([this](TObject* s) { DestDirChange(s); }));
  PublishMethod("BrowseBtnClick", std::function<void(TObject*)>([this](TObject* s) { BrowseBtnClick(s); }));
  // The description names DestinationNextClick, but the handler it reaches is ProceedBtnClick.
  PublishMethod("DestinationNextClick", std::function<void(TObject*)>([this](TObject* s) { ProceedBtnClick(s); }));
  choice_.Quietly([&] { Build(Layout(), dmBeforeInstall, 45); });
}

void TDestinationPageForm::PrepareForm() {
  TStandardInstallForm::PrepareForm();
  ShowBackUnlessFirst();
  choice_.Show(DestDirEdit(), DirectoryGroup());
  FocusIfShown(ProceedBtn());
}

void TDestinationPageForm::DestDirChange(TObject*) {
  // DestDirEdit can be null, so a change is passed on only when the edit exists.
  if (DestDirEdit()) choice_.Typed(*DestDirEdit());
}

void TDestinationPageForm::ProceedBtnClick(TObject*) {
  if (choice_.Confirm(DirectoryGroup())) NextPage();
}

void TDestinationPageForm::BrowseBtnClick(TObject*) { choice_.Browse(DestDirEdit()); }

WENMOOR_REGISTER_CLASS(TDestinationPageForm) {}

}  // namespace wenmoor
