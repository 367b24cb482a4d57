/*
 * Component for the destination page: at unit start it withdraws the form's bare BIFList entry,
 * and each instance registers its own entry instead.
 */
#include "dialogs/dlgcmp_TDestinationDlg.h"

#include "dialogs/ordlg_Destination.h"

namespace wenmoor {

namespace {
[[maybe_unused]] const bool withdrawn = WithdrawBareFormEntry<TDestinationPageForm>(BIFList());
}  // namespace

TDestinationDlg::TDestinationDlg(TComponent* owner)
    : TStandardPageDlg(owner, 45, dmBeforeInstall, kNotifyBeforeInstallDialogs) {
  // The entry is kept for this dialog's life.
  RegisterFormClass(BIFList());
}

const TClassInfo& TDestinationDlg::FormClass() const { return TDestinationPageForm::StaticClass(); }

WENMOOR_REGISTER_CLASS(TDestinationDlg) {}

}  // namespace wenmoor
