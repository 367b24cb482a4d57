/*
 * Binds a wizard page's edit to the current install's destination. Show writes the engine's full
 * destination into the edit, and Typed writes typed text back as an absolute DestDir. Confirm
 * checks for a full drive path before the wizard moves on, and Browse picks a folder. updating_
 * marks text the page writes itself, so that Typed ignores the change notices it causes.
 */
#include "dialogs/destination_choice.h"

#include <vector>

#include "engine/cmp_TInstall.h"
#include "platform/rtl/cleanup.h"
#include "platform/rtl/format.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/choices.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/edits.h"
#include "platform/win/files.h"
#include "support/cmp_TOpenFolderDialog.h"

namespace wenmoor {

void DestinationChoice::Write(TEdit* edit, const std::string& text) {
  // A change notice that SetText raises reaches Typed while updating_ is set, and is ignored
  // there.
  updating_ = true;
  if (edit) edit->SetText(text);
  updating_ = false;
}

void DestinationChoice::Show(TEdit* edit, TGroupBox* group) {
  TCustomInstall* install = CurrentInstall();
  const std::string full = install ? install->GetDestinationDir() : std::string();
  if (group) group->SetVisible(!full.empty());
  Write(edit, full);
}

void DestinationChoice::Typed(const TEdit& edit) {
  TCustomInstall* install = CurrentInstall();
  if (updating_ || !install) return;
  install->SetDestDirType(nullptr);
  install->SetDestDir(edit.Text());
}

bool DestinationChoice::Confirm(const TGroupBox* group) const {
  // The destination shown is the engine's: a typed one is in it already. A
  // script whose directories do not use it has none, and the page shows none.
  TCustomInstall* install = CurrentInstall();
  const std::string destination = install ? install->GetDestinationDir() : std::string();
  if (install && group && group->Visible() && !IsFullDrivePath(destination)) {
    MessageDlg(Format("\"%s\" is not a full path. Enter the destination directory with its drive, for example "
                      "C:\\Program Files.",
                      destination),
               mtWarning, TMsgDlgButtons{mbOK});
    return false;
  }
  return true;
}

void DestinationChoice::Browse(TEdit* edit) {
  TCustomInstall* install = CurrentInstall();
  if (!install) return;
  const std::string dest_dir = ExcludeTrailingBackslash(install->DestDir());
  // The tail keeps its backslash: "C:\Apps\Quarry" gives "\Quarry". A DestDir with no backslash
  // gives an empty tail, so the chosen folder is taken as it is.
  const size_t slash = dest_dir.rfind('\\');
  const std::string tail = slash == std::string::npos ? std::string() : dest_dir.substr(slash);

  const std::string full = ExcludeTrailingBackslash(install->GetDestinationDir());
  std::vector<std::string> made;
  if (!IsBlank(full) && !platform::DirectoryExists(full)) {
    // Collects each missing level from the deepest up, so the clean-up removes children before
    // their parents. A parent equal to its child (a root) stops the walk.
    for (std::string dir = full; !dir.empty() && !platform::DirectoryExists(dir);) {
      made.push_back(dir);
      const std::string parent = ExtractFileDir(dir);
      if (parent == dir) break;
      dir = parent;
    }
    // When creating fails, nothing is removed afterwards, since which levels exist is not known.
    if (!platform::ForceDirectories(full)) made.clear();
  }

  TOpenFolderDialog browser(nullptr);
  browser.SetName("DestinationBrowser");
  browser.SetDirectory(full);
  bool chosen = false;
  WithCleanup([&] { chosen = browser.Execute(); },
              [&] {
                // Removal stops at the first level that cannot go, for example one the user put
                // something in, whose parents then are not empty either.
                for (const std::string& dir : made)
                  if (!platform::RemoveDirectory(dir)) break;
              });
  if (!chosen) return;

  install->SetDestDirType(nullptr);
  install->SetDestDir(ExcludeTrailingBackslash(browser.Directory()) + tail);
  Write(edit, install->DestDir());
}

}  // namespace wenmoor
