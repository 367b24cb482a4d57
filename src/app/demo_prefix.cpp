#include "app/demo_prefix.h"

#include "app/ide_table.h"
#include "paths/machine_folders.h"
#include "platform/rtl/sysutils.h"
#include "platform/win/file_stream.h"
#include "platform/win/files.h"
#include "platform/win/registry.h"

namespace quarry {

using namespace wenmoor;

namespace {

// Opens `key`, creating it if needed, and writes `name` only when it has no value yet. It closes
// the key again so the same TRegistry can open the next one. A key that cannot be opened throws
// with its path.
void WriteIfMissing(TRegistry& registry, const std::string& key, const std::string& name, const std::string& value) {
  if (!registry.OpenKey(key, true)) throw ERegistryException("Failed to create key %s", key);
  if (!registry.ValueExists(name)) registry.WriteString(name, value);
  registry.CloseKey();
}

void WriteFileIfMissing(const std::string& path, const std::string& text) {
  // An existing file is kept untouched, whatever it holds.
  if (platform::FileExists(path)) return;
  TFileStream out(path, fmCreate);
  out.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}

}  // namespace

std::string DefaultDemoIdeRoot(int ide) {
  // `ide` must be a valid index into kIdeVersions.
  const TIdeVersion& v = kIdeVersions[static_cast<size_t>(ide)];
  // Letter "b" selects CBuilder and every other letter gives Delphi, so version number 4 with
  // another letter yields "Borland\Delphi4".
  const std::string product = std::string(v.letter) == "b" ? "CBuilder" : "Delphi";
  // Where the IDE's own (32-bit) installer puts it: "Program Files (x86)"
  // on a 64-bit machine.
  return AppendPath(ProgramFilesDir(), "Borland\\" + product + std::to_string(v.number));
}

void RegisterDemoIde(int ide, const std::string& root_dir) {
  const TIdeVersion& v = kIdeVersions[static_cast<size_t>(ide)];
  // The trailing backslash is removed so the subdirectories and the RootDir value get exactly one
  // separator: "C:\X\" becomes "C:\X" and "C:\X\Bin".
  const std::string root = ExcludeTrailingBackslash(root_dir);
  for (const char* sub : {"\\Bin", "\\Lib", "\\Help"}) {
    if (!platform::ForceDirectories(root + sub))
      throw EInOutError("Cannot create directory \"%s\"", root + sub);
  }
  // The contents file lists the IDE's own help files first; third-party
  // products link theirs below the marker.
  WriteFileIfMissing(root + v.help_contents,
                     ":Title " + std::string(v.name) + " Help\r\n:Link del" + std::to_string(v.number) +
                         "vcl.hlp\r\n:Link del" + std::to_string(v.number) + "prog.hlp\r\n;Third-party Help\r\n");

  // The same key path is used under both roots: RootDir goes to HKEY_LOCAL_MACHINE, and the
  // package, library and palette values go to HKEY_CURRENT_USER.
  const std::string key = IdeRegKey(ide);
  TRegistry machine(KEY_ALL_ACCESS);
  machine.SetRootKey(HKEY_LOCAL_MACHINE);
  WriteIfMissing(machine, key, "RootDir", root);

  TRegistry user(KEY_ALL_ACCESS);
  user.SetRootKey(HKEY_CURRENT_USER);
  // For number 4 this names "$(DELPHI)\Bin\dclstd40" followed by the version's package extension.
  const std::string standard_package = "$(DELPHI)\\Bin\\dclstd" + std::to_string(v.number) + "0" + v.package_ext;
  WriteIfMissing(user, key + "\\Known Packages", standard_package, "Standard Components");
  // Disabled Packages only has to exist, so the key is created and closed with no value written.
  if (!user.OpenKey(key + "\\Disabled Packages", true)) throw ERegistryException("Failed to create key %s", key);
  user.CloseKey();
  WriteIfMissing(user, key + "\\Library", v.search_path, "$(DELPHI)\\Lib;$(DELPHI)\\Bin;$(DELPHI)\\Imports");
  WriteIfMissing(user, key + "\\Palette", "Standard", "TMainMenu;TPopupMenu;TLabel;TEdit;TMemo;TButton;");
}

}  // namespace quarry
