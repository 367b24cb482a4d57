// The framework's welcome page: greets the user with the product's name
// before the installation's other pages. Shown through TWelcomeDlg.
#pragma once

#include "dialogs/ordlg_StandardPage.h"
#include "platform/ui/labels.h"

namespace wenmoor {

class TWelcomePageForm : public TStandardInstallForm {
  WENMOOR_CLASS(TWelcomePageForm, TStandardInstallForm)
 public:
  explicit TWelcomePageForm(TComponent* owner);
  TLabel* Intro() const { return FindControl<TLabel>(*this, "lblIntro"); }
  // The first "Product" of the introduction (in whatever language it is
  // shown) becomes the engine's product name.
  void PrepareForm() override;
};

}  // namespace wenmoor
