/*
 * Registers component packages, palette classes and help links with installed IDE versions through
 * the registry and the IDE's help contents file, and records each change under the current
 * uninstall key. The constructor looks under HKEY_LOCAL_MACHINE for each supported IDE and fills
 * one TInstallInfo per IDE, which GetInstallInfo and InstallHelp read later. PreparePalette and
 * InstallPackage edit per-user keys through the shared registry_, which they close before they
 * rethrow. Each value edit goes through RecordEdit with its before and after data. Registry
 * failures are logged, the log is saved, and the exception is rethrown.
 */
#include "app/VCLInstall.h"

#include <algorithm>
#include <exception>

#include "engine/cmp_TInstall.h"
#include "platform/rtl/strings.h"
#include "platform/rtl/sysutils.h"
#include "platform/win/file_stream.h"
#include "platform/win/files.h"
#include "script/uninstall_changes.h"

namespace quarry {

using namespace wenmoor;

namespace {

// ide must be a valid index into kIdeVersions, because it is used without a check.
const char* IdeName(int ide) { return kIdeVersions[static_cast<size_t>(ide)].name; }

// Membership ignores case, so "Pkg.BPL" matches "pkg.bpl".
bool InList(const std::vector<std::string>& list, std::string_view name) {
  return std::any_of(list.begin(), list.end(), [&](const std::string& s) { return CompareText(s, name) == 0; });
}

// The string data of a value of the open key; nullopt when it is missing
// (or holds no string).
std::optional<std::string> StringData(TRegistry& registry, const std::string& name) {
  // Checking first means a missing value gives nullopt without an exception. A read that throws,
  // for instance on a value that is not a string, also gives nullopt.
  if (!registry.ValueExists(name)) return std::nullopt;
  try {
    return registry.ReadString(name);
  } catch (const ERegistryException&) {
    return std::nullopt;
  }
}

// The product's edit of a value of the IDE, for the uninstaller to take back.
void RecordEdit(const std::string& key, const std::string& name, std::optional<std::string> before,
                std::optional<std::string> after, std::vector<std::string> added = {}) {
  // Every edit is recorded under HKEY_CURRENT_USER, the only root written here. before is nullopt
  // for a value that did not exist, after is nullopt for a deletion, and added names the list
  // entries this product put in.
  RecordValueChange(CurrentUninstallKey(),
                    {hkCurrentUser, key, name, std::move(before), std::move(after), std::move(added)});
}

// Ignores case and one trailing backslash, so "C:\Lib\" and "c:\lib" are the same directory.
bool SameDirectory(std::string_view a, std::string_view b) {
  return CompareText(ExcludeTrailingBackslash(a), ExcludeTrailingBackslash(b)) == 0;
}

}  // namespace

// Trims every entry and drops empty ones, so " a;;b ;" gives {"a", "b"}. Looping while start <=
// size still reads the entry after the last separator; the step past size ends the loop.
std::vector<std::string> ListEntries(std::string_view text, char separator) {
  std::vector<std::string> entries;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::string_view::npos) end = text.size();
    std::string entry = Trim(text.substr(start, end - start));
    if (!entry.empty()) entries.push_back(std::move(entry));
    start = end + 1;
  }
  return entries;
}

// infos_ starts with one default entry per IDE, so FindProducts can index it by IDE number.
// registry_ gets full access for the write methods. Construction throws whatever FindProducts
// rethrows.
TPackageInstaller::TPackageInstaller(TInstallLog& log) : log_(log), infos_(kIdeCount), registry_(KEY_ALL_ACCESS) {
  FindProducts();
}

TInstallInfo TPackageInstaller::GetInstallInfo(int ide) const {
  // An IDE number out of range gives a default-constructed TInstallInfo instead of throwing.
  if (ide < 0 || ide >= kIdeCount) return {};
  return infos_[static_cast<size_t>(ide)];
}

void TPackageInstaller::FindProducts() {
  log_.Add("Starting find products");
  try {
    // The lookup uses its own read-only registry, so registry_ keeps its full-access root and key.
    TRegistry reader(KEY_READ);
    reader.SetRootKey(HKEY_LOCAL_MACHINE);
    for (int ide : {ideDelphi4, ideDelphi5, ideDelphi6, ideDelphi7, ideDelphi3, ideBuilder6}) {
      const std::string key = IdeRegKey(ide);
      if (ide == ideBuilder6) log_.Add("Looking for: " + key);
      if (!reader.KeyExists(key)) continue;
      log_.Add(std::string("Found ") + IdeName(ide) + " installation");
      TInstallInfo& info = infos_[static_cast<size_t>(ide)];
      info.Found = true;
      if (reader.OpenKeyReadOnly(key)) {
        // If the key cannot be opened, RootDir stays empty and no HelpFile is set below.
        info.RootDir = reader.ReadString("RootDir");
        reader.CloseKey();
      }
      info.RegKey = key;
      // Without a root directory there is no contents file to edit (the bare
      // relative name would point at the root of the current drive).
      if (!info.RootDir.empty()) info.HelpFile = info.RootDir + kIdeVersions[static_cast<size_t>(ide)].help_contents;
    }
    log_.Add("Finished finding products");
  } catch (const std::exception& e) {
    log_.Add(std::string("Find products. Exception ") + e.what());
    // The log is saved before the rethrow so that it still holds the failure when construction
    // fails.
    log_.Save();
    throw;
  }
}

void TPackageInstaller::PreparePalette(int ide, const std::string& page, const std::vector<std::string>& classes) {
  const std::string prefix = std::string("Install into palette. Product - ") + IdeName(ide);
  try {
    registry_.SetRootKey(HKEY_CURRENT_USER);
    // Without a Palette key for the current user, the method returns quietly and records nothing.
    if (!registry_.OpenKey(IdeRegKey(ide) + "\\Palette", false)) return;
    log_.Add(prefix + ". Found Reg Key");
    const std::string palette = IdeRegKey(ide) + "\\Palette";
    if (!registry_.ValueExists(page)) {
      log_.Add(prefix + ". Updating Registry");
      std::string joined;
      // A new page joins the classes with ';' and no trailing separator, so {"TA", "TB"} becomes
      // "TA;TB".
      for (const std::string& c : classes) joined += (joined.empty() ? "" : ";") + c;
      registry_.WriteString(page, joined);
      RecordEdit(palette, page, std::nullopt, joined, classes);
    } else {
      std::string value = registry_.ReadString(page);
      const std::string before = value;
      std::vector<std::string> added;
      log_.Add(prefix + ". Existing components: " + value);
      // A class counts as present when it is one of the page's entries; a
      // longer name that merely contains it ("TQryTableEx") does not.
      const std::vector<std::string> present = ListEntries(value, ';');
      bool appended = false;
      for (const std::string& c : classes) {
        if (InList(present, c)) continue;
        // A separator goes in only when the old text does not already end with one, and each
        // appended class gets its own. "TX" with {"TA"} becomes "TX;TA;".
        if (!value.empty() && value.back() != ';') value += ';';
        value += c + ";";
        added.push_back(c);
        appended = true;
      }
      // Writing and recording only when something was appended means a second run leaves the value
      // and the uninstall record alone.
      if (appended) {
        log_.Add(prefix + ". Updating Registry");
        registry_.WriteString(page, value);
        RecordEdit(palette, page, before, value, added);
      }
    }
    registry_.CloseKey();
    log_.Add(prefix + ". Completed");
  } catch (const std::exception& e) {
    registry_.CloseKey();
    log_.Add(prefix + ". Exception " + e.what());
    log_.Save();
    throw;
  }
}

std::string TPackageInstaller::UpdatedSearchPath(const std::string& existing, const std::string& package_path,
                                                 const std::vector<std::string>& replace) {
  // The package's directory, without a trailing backslash: "C:\Prod\Lib\pkg.bpl" gives
  // "C:\Prod\Lib".
  const std::string component_path = ExcludeTrailingBackslash(ExtractFilePath(package_path));
  const std::string package_name = ExtractFileName(package_path);
  std::vector<std::string> entries = ListEntries(existing, ';');
  // An entry that holds this package or one it replaces is an earlier
  // installation's directory: it goes, so that the IDE loads the new units.
  // Entries are directories with or without a trailing backslash.
  for (size_t i = entries.size(); i-- > 0;) {
    if (SameDirectory(entries[i], component_path)) continue;
    const std::string dir = IncludeTrailingBackslash(entries[i]);
    bool stale = platform::FileExists(dir + package_name);
    // Stops at the first replaced package found in this directory.
    for (size_t r = 0; !stale && r < replace.size(); ++r) stale = platform::FileExists(dir + replace[r]);
    if (stale) entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
  }
  log_.Add("Install into VCL. Installing component path: " + component_path);
  // With existing "C:\Old;$(DELPHI)\Lib" and pkg.bpl present in C:\Old, the result is
  // "$(DELPHI)\Lib;C:\Prod\Lib".
  if (std::none_of(entries.begin(), entries.end(),
                   [&](const std::string& e) { return SameDirectory(e, component_path); }))
    entries.push_back(component_path);
  std::string joined;
  for (const std::string& e : entries) joined += (joined.empty() ? "" : ";") + e;
  return joined;
}

void TPackageInstaller::InstallPackage(int ide, const std::string& package_path,
                                       const std::vector<std::string>& replace, const std::string& description) {
  const std::string name = IdeName(ide);
  const std::string key = IdeRegKey(ide);
  log_.Add("Install into VCL. Product - " + name + ".Installing component: " + package_path);
  try {
    registry_.SetRootKey(HKEY_CURRENT_USER);
    // Here a value matches either by its full path (ignoring case) or by a replaced package's file
    // name in any directory.
    if (registry_.OpenKey(key + "\\Disabled Packages", false)) {
      for (const std::string& value : registry_.ValueNames())
        if (CompareText(value, package_path) == 0 || InList(replace, ExtractFileName(value))) {
          const std::optional<std::string> before = StringData(registry_, value);
          registry_.DeleteValue(value);
          RecordEdit(key + "\\Disabled Packages", value, before, std::nullopt);
        }
      registry_.CloseKey();
    }

    // Without a Known Packages key, only the disabled entries have changed and the library path is
    // left as it is.
    if (!registry_.OpenKey(key + "\\Known Packages", false)) {
      log_.Add("Error: Unable to open key:" + key + "\\Known Packages");
      return;
    }
    for (const std::string& value : registry_.ValueNames()) {
      // Old packages match by file name alone, whatever directory they were registered from.
      if (!InList(replace, ExtractFileName(value))) continue;
      const std::optional<std::string> before = StringData(registry_, value);
      registry_.DeleteValue(value);
      RecordEdit(key + "\\Known Packages", value, before, std::nullopt);
      log_.Add("Deleting old package: " + value);
    }
    // Uses the names left after the deletions. The match ignores case, so a path registered in
    // other case is kept with its old description.
    if (!InList(registry_.ValueNames(), package_path)) {
      try {
        registry_.WriteString(package_path, description);
        RecordEdit(key + "\\Known Packages", package_path, std::nullopt, description);
        log_.Add("Adding package: " + package_path);
      } catch (const ERegistryException&) {
        // A failed registration is only logged; the search path is still updated.
        log_.Add("Exception: Unable to insert package:" + package_path);
      }
    }
    registry_.CloseKey();

    log_.Add("Install into VCL. Updating library path");
    if (!registry_.OpenKey(key + "\\Library", false)) return;
    const std::string value_name = kIdeVersions[static_cast<size_t>(ide)].search_path;
    const std::optional<std::string> had = StringData(registry_, value_name);
    // A missing value counts as empty, so the new search path is just the component directory.
    const std::string existing = had.value_or("");
    log_.Add("Install into VCL. Existing search path: " + existing);
    const std::string updated = UpdatedSearchPath(existing, package_path, replace);
    if (updated != existing) {
      log_.Add("Install into VCL. Updating search path to: " + updated);
      try {
        registry_.WriteString(value_name, updated);
        // The component path is the product's entry; entries of earlier
        // versions that went are put back only with the whole value.
        const std::string component_path = ExcludeTrailingBackslash(ExtractFilePath(package_path));
        const std::vector<std::string> before = ListEntries(existing, ';');
        // When the directory was already listed, the added list stays empty, so the record claims
        // no entry this product did not add.
        const bool ours = std::none_of(before.begin(), before.end(),
                                       [&](const std::string& e) { return SameDirectory(e, component_path); });
        RecordEdit(key + "\\Library", value_name, had, updated,
                   ours ? std::vector<std::string>{component_path} : std::vector<std::string>{});
      } catch (const ERegistryException&) {
        // The package is registered; an unchanged search path only means the
        // user adds the directory by hand.
      }
    } else {
      log_.Add("Install into VCL. Search path not required to update");
    }
    registry_.CloseKey();
    log_.Add("Install into VCL. Product - " + name + ". Completed");
  } catch (const std::exception& e) {
    registry_.CloseKey();
    log_.Add("Install into VCL. Product - " + name + ". Exception " + e.what());
    log_.Save();
    throw;
  }
}

void TPackageInstaller::InstallHelp(int ide, const std::string& help_file) {
  const TInstallInfo info = GetInstallInfo(ide);
  // Nothing happens when there is no contents file name or the file is missing.
  if (info.HelpFile.empty() || !platform::FileExists(info.HelpFile)) return;
  TStringList lines;
  lines.SetText(ReadWholeFile(info.HelpFile));
  // Only the third-party section, at the end of the contents, is ours to
  // look at; the IDE's own entries above it may mention anything.
  bool linked = false;
  // Scans upward from the last line. It stops at a line naming help_file, which means already
  // linked, or at the section heading, whose match ignores case.
  for (int i = lines.Count() - 1; i >= 0; --i) {
    const std::string& line = lines[i];
    if (line.find(help_file) != std::string::npos) {
      linked = true;
      break;
    }
    if (UpperCase(line).find("THIRD-PARTY HELP") != std::string::npos) break;
  }
  // What the uninstaller needs to give the IDE its files back as they were:
  // a copy of the contents file, and the index, which goes out of date
  // now, moved into the product's directory.
  const std::string uninstall_key = CurrentUninstallKey();
  // For destination "C:\Prod" and contents "C:\IDE\Help\d5.cnt" this is "C:\Prod\d5.cnt". It is
  // empty without an uninstall key or a current install; then no copy is made and the index is
  // deleted below.
  const std::string saved_base = uninstall_key.empty() || !CurrentInstall()
                                     ? std::string()
                                     : IncludeTrailingBackslash(CurrentInstall()->GetDestinationDir()) +
                                           ExtractFileName(info.HelpFile);
  if (!linked) {
    std::string saved;
    // The copy is made before the edit, so it holds the original text. If the copy fails, saved
    // stays empty and the record names no copy.
    if (!saved_base.empty() && platform::ForceDirectories(CurrentInstall()->GetDestinationDir()) &&
        platform::CopyFile(info.HelpFile, saved_base + ".saved", platform::IfExists::Overwrite))
      saved = saved_base + ".saved";
    // The link goes at the very end, inside the last section of the contents.
    lines.Add(":Link " + help_file);
    WriteWholeFile(info.HelpFile, lines.Text());
    RecordAppendedLine(uninstall_key, info.HelpFile, ":Link " + help_file, saved);
  }
  // The index sits beside the contents file: "d5.cnt" gives "d5.gid".
  const std::string index = ChangeFileExt(info.HelpFile, ".gid");
  // The index is handled even when the link already existed. "C:\Prod\d5.cnt" gives the target
  // "C:\Prod\d5.gid.saved". When there is no saved name or the move fails, the index is deleted
  // instead.
  if (!saved_base.empty() && platform::FileExists(index) &&
      platform::MoveFileEx(index, ChangeFileExt(saved_base, ".gid.saved"), platform::MOVEFILE_REPLACE_EXISTING |
                                                                             platform::MOVEFILE_COPY_ALLOWED)) {
    RecordMovedAside(uninstall_key, index, ChangeFileExt(saved_base, ".gid.saved"));
  } else {
    platform::DeleteFile(index);
  }
}

}  // namespace quarry
