// The choice of the installation's destination on a wizard page, shared by
// the framework's destination page and a product's own: the edit that shows
// the engine's destination, typing into it, the check before the wizard
// moves on, and the folder browser.
//
// The page edits the engine's own destination (DestDir with no DestDirType
// is an absolute path); the script's directories are relative to it, so
// the whole installation follows.
#pragma once

#include <string>

namespace wenmoor {

class TEdit;
class TGroupBox;

class DestinationChoice {
 public:
  // Shows the engine's full destination in `edit`; `group` (the edit's
  // frame) is visible only when there is a destination to show.
  void Show(TEdit* edit, TGroupBox* group);
  // Runs `build` (the page loading its stored description) with changes of
  // the edit ignored: the stored text is no choice of the user's.
  template <class Build>
  void Quietly(Build build) {
    updating_ = true;
    try {
      build();
    } catch (...) {
      updating_ = false;
      throw;
    }
    updating_ = false;
  }
  // The user typed into `edit`: the typed text becomes the destination,
  // taken as an absolute path. Ignored while Show writes into the edit.
  void Typed(const TEdit& edit);
  // Whether the wizard may move on: the destination shown must be a full
  // path on a drive (anything else would be taken relative to the setup
  // program's temporary directory, which the clean-up removes with the
  // files installed into it). Otherwise a warning box says so.
  bool Confirm(const TGroupBox* group) const;
  // The folder browser ("DestinationBrowser"), opened on the destination,
  // which is made for it when it does not exist yet and removed again
  // afterwards (each level that this made and that is still empty). The
  // folder chosen keeps the destination's last component: choosing
  // D:\Tools for a destination ending in \Quarry gives D:\Tools\Quarry.
  void Browse(TEdit* edit);

 private:
  void Write(TEdit* edit, const std::string& text);
  bool updating_ = false;
};

}  // namespace wenmoor
