/*
 * Builds the request for the backend's folder browser and supplies its create-folder and confirm
 * callbacks. Both callbacks go through MakeFolder, which turns a path into a full one and creates
 * it, or shows an error box and returns nothing. Each callback stores the path it accepts in
 * current_path_. Execute copies that path to directory_ only when the browser reports a choice.
 */
#include "support/cmp_TOpenFolderDialog.h"

#include "platform/rtl/format.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/dialogs.h"
#include "platform/rtl/localize.h"
#include "platform/win/files.h"
#include "platform/win/machine.h"
#include "platform/win/paths.h"
#include "support/routines_API.h"
#include "support/routines_FileSystem.h"

namespace wenmoor {

namespace {

// The library's text, or `fallback` where the library has none (native
// libraries carry no string resources).
std::string LibraryText(const char* library, uint32_t id, const char* fallback) {
  std::string text = LoadStringFromLibrary(library, id);
  // An empty load means the library has no such string, so the English fallback is used.
  return text.empty() ? fallback : text;
}

// Windows paths hold at most MAX_PATH characters.
constexpr size_t kMaxPath = 260;

}  // namespace

std::string TOFDResourceStrings::CreateFolderCaption() { return LibraryText("comdlg32.dll", 703, "Create Folder"); }

std::string TOFDResourceStrings::NewFolderPrompt() { return LibraryText("shell32.dll", 8977, "New folder name:"); }

std::string TOFDResourceStrings::BrowseTitle() {
  const std::string title = LoadStringFromLibrary("shell32.dll", 9248);
  // Without the system title the English one is used; otherwise the loaded text is formatted with
  // one empty string argument.
  return title.empty() ? std::string("Browse for Folder") : Format(title, std::string());
}

std::string TOpenFolderDialog::InitialSelection(const std::string& directory) {
  if (directory.empty()) return {};
  const std::string nearest = NearestExistingDirectory(directory);
  if (nearest.empty()) return {};
  // A drive root keeps its backslash and anything longer loses it: "C:" becomes "C:\", and
  // "C:\Data\" becomes "C:\Data".
  return nearest.size() > 3 ? ExcludeTrailingBackslash(nearest) : IncludeTrailingBackslash(nearest);
}

FolderBrowseRequest TOpenFolderDialog::Request() {
  FolderBrowseRequest r;
  r.id = Name();
  r.caption = TOFDResourceStrings::BrowseTitle();
  r.initial_directory = InitialSelection(directory_);
  r.show_create_button = show_create_button_;
  r.show_path_edit = show_path_edit_;
  if (show_create_button_) {
    r.create_caption = TOFDResourceStrings::CreateFolderCaption();
    // Both callbacks capture this, so the request must not be used after the dialog is destroyed.
    r.create_folder = [this](const std::string& selected, const std::string& typed) {
      return CreateFolder(selected, typed);
    };
  }
  r.confirm = [this](const std::string& path) { return Confirm(path); };
  return r;
}

std::optional<std::string> TOpenFolderDialog::MakeFolder(const std::string& path) {
  const std::optional<std::string> full = platform::Machine::Current().Paths().FullPath(Trim(path));
  std::string refusal;
  // Refused when the path cannot be made whole or its full form is longer than 260 characters.
  if (!full || full->size() > kMaxPath)
    refusal = Format(LocalizeMessage("\"%s\" is not a valid folder path"), path);
  else if (!platform::ForceDirectories(*full))
    refusal = Format(LocalizeMessage("The folder \"%s\" cannot be created"), *full);
  if (refusal.empty()) return full;
  MessageBoxRequest box = MessageDlgRequest(refusal, mtError, {mbOK});
  // The error box gets an id only when the dialog has a name.
  if (!Name().empty()) box.id = Name() + ".refused";
  ShowMessageBox(box);
  return std::nullopt;
}

std::optional<std::string> TOpenFolderDialog::CreateFolder(const std::string& selected, const std::string& typed) {
  bool allow = true;
  // Allow starts true; a handler that sets it false cancels before anything is asked or created.
  OnCreateFolder(this, allow);
  if (!allow) return std::nullopt;
  // A typed path that is no folder yet is the folder to make; otherwise the
  // new folder's name is asked for and it goes into the selected one.
  std::string target = Trim(typed);
  if (!show_path_edit_ || target.empty() || platform::DirectoryExists(target)) {
    if (IsBlank(selected)) return std::nullopt;
    InputQueryRequest ask;
    if (!Name().empty()) ask.id = Name() + ".new-folder";
    ask.caption = TOFDResourceStrings::CreateFolderCaption();
    ask.prompt = TOFDResourceStrings::NewFolderPrompt();
    const std::optional<std::string> name = InputQuery(ask);
    if (!name || IsBlank(*name)) return std::nullopt;
    // E.g. selected "C:\Work" and name " Logs " give "C:\Work\Logs".
    target = IncludeTrailingBackslash(selected) + Trim(*name);
  }
  std::optional<std::string> made = MakeFolder(target);
  if (made) current_path_ = *made;
  return made;
}

bool TOpenFolderDialog::Confirm(const std::string& path) {
  if (!show_path_edit_) {
    // Without the edit, the browsed path is accepted as it is, cut to 260 characters.
    current_path_ = path.substr(0, kMaxPath);
    return true;
  }
  // A typed path may name a folder that does not exist yet: it is made now.
  const std::optional<std::string> made = MakeFolder(path);
  if (made) current_path_ = *made;
  // False refuses the choice; MakeFolder has already told the user why.
  return made.has_value();
}

bool TOpenFolderDialog::Execute() {
  if (!BrowseForFolder(Request())) return false;
  // current_path_ holds what Confirm, or the create button, last accepted.
  directory_ = current_path_;
  return true;
}

WENMOOR_REGISTER_CLASS(TOpenFolderDialog) {}

}  // namespace wenmoor
