// The framework's destination page: which directory the product goes to,
// typed or chosen with the folder browser (DestinationChoice). Shown
// through TDestinationDlg.
#pragma once

#include <string>

#include "dialogs/destination_choice.h"
#include "dialogs/ordlg_StandardPage.h"
#include "platform/ui/choices.h"
#include "platform/ui/edits.h"

namespace wenmoor {

// The controls of a destination page's text area (a content border of 5):
// three lines of text, then the group gbDirectory with the edit edDestDir
// (OnChange = edDestDirChange) and the button BrowseBtn (OnClick =
// BrowseBtnClick). A product's own destination page uses them too.
std::string DestinationPageContent();

class TDestinationPageForm : public TStandardInstallForm {
  WENMOOR_CLASS(TDestinationPageForm, TStandardInstallForm)
 public:
  explicit TDestinationPageForm(TComponent* owner);

  TEdit* DestDirEdit() const { return FindControl<TEdit>(*this, "edDestDir"); }
  TGroupBox* DirectoryGroup() const { return FindControl<TGroupBox>(*this, "gbDirectory"); }

  // Shows the engine's full destination directory.
  void PrepareForm() override;
  void DestDirChange(TObject* sender);
  // Next moves on only with a full path on a drive.
  void ProceedBtnClick(TObject* sender);
  void BrowseBtnClick(TObject* sender);

 private:
  DestinationChoice choice_;
};

}  // namespace wenmoor
