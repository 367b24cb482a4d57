// The welcome page (TWelcomePageForm): greets the user with the product's name. Any script places it in its wizard:
//
//   object WelcomeDlg: TWelcomeDlg
//     Container = Install1
//     DialogManager = BeforeInstallManager
//     Order = 5
//   end
//
// Without a manager it shows itself alone before the installation.
#pragma once

#include "dialogs/dlgcmp_TStandardPageDlg.h"

namespace wenmoor {

class TWelcomeDlg : public TStandardPageDlg {
  WENMOOR_CLASS(TWelcomeDlg, TStandardPageDlg)
 public:
  explicit TWelcomeDlg(TComponent* owner);
  const TClassInfo& FormClass() const override;
};

}  // namespace wenmoor
