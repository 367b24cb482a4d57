// The destination page (TDestinationPageForm): the directory the product goes to, typed or browsed for. Any script places it in its wizard:
//
//   object DestinationDlg: TDestinationDlg
//     Container = Install1
//     DialogManager = BeforeInstallManager
//     Order = 45
//   end
//
// Without a manager it shows itself alone before the installation.
#pragma once

#include "dialogs/dlgcmp_TStandardPageDlg.h"

namespace wenmoor {

class TDestinationDlg : public TStandardPageDlg {
  WENMOOR_CLASS(TDestinationDlg, TStandardPageDlg)
 public:
  explicit TDestinationDlg(TComponent* owner);
  const TClassInfo& FormClass() const override;
};

}  // namespace wenmoor
