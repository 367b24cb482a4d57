/*
 * Component for the welcome page: withdraws the form's bare BIFList entry at unit start, and each
 * instance registers its own entry.
 */
#include "dialogs/dlgcmp_TWelcomeDlg.h"

#include "dialogs/ordlg_Welcome.h"

namespace wenmoor {

namespace {
[[maybe_unused]] const bool withdrawn = WithdrawBareFormEntry<TWelcomePageForm>(BIFList());
}  // namespace

TWelcomeDlg::TWelcomeDlg(TComponent* owner)
    : TStandardPageDlg(owner, 5, dmBeforeInstall, kNotifyBeforeInstallDialogs) {
  // The entry is kept while the dialog lives.
  RegisterFormClass(BIFList());
}

const TClassInfo& TWelcomeDlg::FormClass() const { return TWelcomePageForm::StaticClass(); }

WENMOOR_REGISTER_CLASS(TWelcomeDlg) {}

}  // namespace wenmoor
