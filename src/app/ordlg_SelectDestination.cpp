/*
 * Builds the destination page and wires its events. The constructor publishes the edit and browse
 * handlers by name, builds the page inside choice_.Quietly and hooks Next. PrepareForm then shows
 * the current destination. Every handler passes the page's controls to the DestinationChoice in
 * choice_.
 */
#include "app/ordlg_SelectDestination.h"

#include "dialogs/ordlg_Destination.h"

namespace quarry {

using namespace wenmoor;

namespace {

// Registers the form with BIFList during static initialization; the comma expression yields a bool
// so the call can serve as an initializer.
[[maybe_unused]] const bool registered = (BareFormEntry<TSelectDestinationForm>(BIFList()), true);

}  // namespace

TSelectDestinationForm::TSelectDestinationForm(TComponent* owner) : TQuarryPage(owner) {
  PublishMethod("edDestDirChange", std::function<void(TObject*)>([this](TObject* s) { DestDirChange(s); }));
  PublishMethod("BrowseBtnClick", std::function<void(TObject*)>([this](TObject* s) { BrowseBtnClick(s); }));
  choice_.Quietly([&] {
    BuildPage({"SelectDestinationForm", "TSelectDestinationForm", "Choose Destination Location", 5,
               DestinationPageContent()},
              dmBeforeInstall, 45);
  });
  // Next is hooked only when the page has a proceed button. Its click goes through
  // ProceedBtnClick, so NextPage runs only after Confirm succeeds.
  if (TTranslateBitBtn* next = ProceedBtn()) next->OnClick.Assign([this](TObject* s) { ProceedBtnClick(s); });
}

void TSelectDestinationForm::PrepareForm() {
  TStandardInstallForm::PrepareForm();
  ShowBackUnlessFirst();
  choice_.Show(DestDirEdit(), DirectoryGroup());
  FocusIfShown(ProceedBtn());
}

void TSelectDestinationForm::DestDirChange(TObject*) {
  // Ignored when the page has no edit, since Typed takes a reference.
  if (DestDirEdit()) choice_.Typed(*DestDirEdit());
}

void TSelectDestinationForm::ProceedBtnClick(TObject*) {
  if (choice_.Confirm(DirectoryGroup())) NextPage();
}

void TSelectDestinationForm::BrowseBtnClick(TObject*) { choice_.Browse(DestDirEdit()); }

WENMOOR_REGISTER_CLASS(TSelectDestinationForm) {}

}  // namespace quarry
