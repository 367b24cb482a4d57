// The minimal layout of a new prefix (see prefix.h).
#include "platform/win/prefix.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/win/machine.h"
#include "platform/win/os_version.h"
#include "platform/win/registry_store.h"

namespace fs = std::filesystem;

namespace wenmoor::platform {

namespace {

// Folders of a profile: (shell folder value, path below the profile).
using Folders = std::vector<std::pair<const char*, const char*>>;

// Builds a new Wine-style prefix: the drive_c folder tree, the dosdevices drive links, a seeded
// system.reg, and then the registry values written through a RegistryStore opened on the prefix.
// The two folder tables feed both the directories made below each profile and the Shell Folders
// values that point to them, so an entry added to a table shows up in both places. CreatePrefix
// keeps a fixed order: system.reg is seeded before the store is opened, and ForgetMachineViews
// runs only after the registry has been written and synced.
const Folders kUserFolders = {
    {"AppData", "Application Data"},
    {"Cache", "Local Settings\\Temporary Internet Files"},
    {"Cookies", "Cookies"},
    {"Desktop", "Desktop"},
    {"Favorites", "Favorites"},
    {"History", "Local Settings\\History"},
    {"Local AppData", "Local Settings\\Application Data"},
    {"Local Settings", "Local Settings"},
    {"My Music", "My Documents\\My Music"},
    {"My Pictures", "My Documents\\My Pictures"},
    {"My Video", "My Documents\\My Videos"},
    {"NetHood", "NetHood"},
    {"Personal", "My Documents"},
    {"PrintHood", "PrintHood"},
    {"Programs", "Start Menu\\Programs"},
    {"Recent", "Recent"},
    {"SendTo", "SendTo"},
    {"Start Menu", "Start Menu"},
    {"Startup", "Start Menu\\Programs\\Startup"},
    {"AltStartup", "Start Menu\\Programs\\Startup"},
    {"Templates", "Templates"},
};

const Folders kCommonFolders = {
    {"Common AppData", "Application Data"},
    {"Common Desktop", "Desktop"},
    {"Common Documents", "Documents"},
    {"Common Favorites", "Favorites"},
    {"Common Programs", "Start Menu\\Programs"},
    {"Common Start Menu", "Start Menu"},
    {"Common Startup", "Start Menu\\Programs\\Startup"},
    {"Common AltStartup", "Start Menu\\Programs\\Startup"},
    {"Common Templates", "Templates"},
};

constexpr const char* kWindowsDir = "C:\\windows";
constexpr const char* kTempDir = "C:\\windows\\temp";

// Splits a backslash-separated Windows relative path into host path components below base,
// skipping the empty segments that doubled, leading or trailing backslashes leave; "Local
// Settings\\History" gives base/"Local Settings"/"History", and "" gives base itself.
fs::path HostBelow(const fs::path& base, std::string_view win_relative) {
  fs::path p = base;
  size_t start = 0;
  while (start <= win_relative.size()) {
    size_t end = win_relative.find('\\', start);
    if (end == std::string_view::npos) end = win_relative.size();
    if (end > start) p /= std::string(win_relative.substr(start, end - start));
    start = end + 1;
  }
  return p;
}

void MakeDirectory(const fs::path& dir) {
  std::error_code ec;
  // create_directories also makes missing parents and does not report an error when the directory
  // already exists.
  fs::create_directories(dir, ec);
  if (ec) throw PrefixError("cannot create " + dir.string() + ": " + ec.message());
}

void MakeLink(const fs::path& link, const fs::path& target) {
  std::error_code ec;
  // An existing symlink is kept whatever it points to; any other file in the link's place makes
  // the creation fail and throw.
  if (fs::is_symlink(fs::symlink_status(link, ec))) return;
  // A relative target such as "../drive_c" is resolved from the link's own directory, not from the
  // current directory.
  fs::create_directory_symlink(target, link, ec);
  if (ec) throw PrefixError("cannot create " + link.string() + ": " + ec.message());
}

void WriteFolders(RegistryStore& reg, RootKey root, const std::string& profile, const std::string& variable,
                  const Folders& folders) {
  const std::string base = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\";
  for (const auto& [name, below] : folders) {
    reg.SetValue(root, base + "Shell Folders", name, RegValue::String(profile + "\\" + below));
    reg.SetValue(root, base + "User Shell Folders", name,
                 RegValue::String(variable + "\\" + below, REG_EXPAND_SZ));
  }
}

// The keys a 64-bit machine shares between its two views, as links from
// the 32-bit tree to the 64-bit keys (the store makes no links: they are
// written into the new system.reg before it is opened).
constexpr std::pair<const char*, const char*> kSharedKeys[] = {
    {"Software\\Wow6432Node\\Classes", "Software\\Classes\\Wow6432Node"},
    {"Software\\Wow6432Node\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList",
     "Software\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList"},
};

// Classes that the 32-bit side of a machine keeps apart from the 64-bit one.
constexpr const char* kSeparateClasses[] = {"AppID", "CLSID", "Interface", "TypeLib"};

// A new system.reg holding the option line of `arch` and, for 64 bits, the
// shared keys' links, in Wine's format.
void SeedSystemHive(const fs::path& prefix, Bitness arch) {
  std::string text = "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\n\n";
  text += arch == Bitness::k64 ? "#arch=win64\n" : "#arch=win32\n";
  if (arch == Bitness::k64) {
    // One timestamp, in seconds since the epoch, is shared by every seeded key.
    const std::string now = std::to_string(std::time(nullptr));
    for (const auto& [link, target] : kSharedKeys) {
      std::string escaped_link;
      // Key names in the file double each backslash, so "Software\Wow6432Node\Classes" is written
      // as "Software\\Wow6432Node\\Classes".
      for (const char* c = link; *c; ++c) escaped_link += *c == '\\' ? "\\\\" : std::string(1, *c);
      text += "\n[" + escaped_link + "] " + now + "\n#link\n\"SymbolicLinkValue\"=hex(6):";
      const std::string full = std::string("\\Registry\\Machine\\") + target;
      // The link target is written as hex(6) bytes in UTF-16LE: each char becomes its byte
      // followed by 00, joined by commas, so "AB" gives "41,00,42,00". The 8-byte buffer holds the
      // longest piece, ",xx,00", plus its NUL.
      for (size_t i = 0; i < full.size(); ++i) {
        char byte[8];
        std::snprintf(byte, sizeof byte, "%s%02x,00", i ? "," : "", static_cast<unsigned char>(full[i]));
        text += byte;
      }
      text += "\n";
    }
  }
  const fs::path file = prefix / "system.reg";
  // trunc replaces any system.reg already there; write errors show in the stream state, which is
  // tested after close has flushed it.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) throw PrefixError("cannot write " + file.string());
}

// The key path is a parameter so that the same values go to the 64-bit NT key and, on a 64-bit
// machine, to its Wow6432Node copy. The winxp entry is dereferenced unchecked, so
// VersionFromWineName must know "winxp".
void WriteVersionValues(RegistryStore& reg, const std::string& nt, const std::string& user) {
  const OsVersionInfo xp = *VersionFromWineName("winxp");
  const std::string build = std::to_string(xp.build);
  const auto S = [](std::string_view text) { return RegValue::String(text); };
  const RootKey lm = RootKey::LocalMachine;
  reg.SetValue(lm, nt, "CurrentVersion", S("5.1"));
  reg.SetValue(lm, nt, "CurrentBuildNumber", S(build));
  reg.SetValue(lm, nt, "CurrentBuild", S(build));
  reg.SetValue(lm, nt, "CSDVersion", S(xp.csd_version));
  reg.SetValue(lm, nt, "ProductName", S(xp.product_name));
  reg.SetValue(lm, nt, "SystemRoot", S(kWindowsDir));
  reg.SetValue(lm, nt, "RegisteredOwner", S(user));
  reg.SetValue(lm, nt, "RegisteredOrganization", S(""));
}

// The 32-bit side of a 64-bit machine's registry (see prefix.h).
void WriteWow64Registry(RegistryStore& reg, const std::string& user) {
  const RootKey lm = RootKey::LocalMachine;
  const auto S = [](std::string_view text) { return RegValue::String(text); };
  const std::string win = "Software\\Microsoft\\Windows\\CurrentVersion";
  const std::string win32 = "Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion";
  // Both CurrentVersion keys get the four (x86) and W6432 values, so either view finds both
  // Program Files folders.
  for (const std::string& key : {win, win32}) {
    reg.SetValue(lm, key, "ProgramFilesDir (x86)", S("C:\\Program Files (x86)"));
    reg.SetValue(lm, key, "CommonFilesDir (x86)", S("C:\\Program Files (x86)\\Common Files"));
    reg.SetValue(lm, key, "ProgramW6432Dir", S("C:\\Program Files"));
    reg.SetValue(lm, key, "CommonW6432Dir", S("C:\\Program Files\\Common Files"));
  }
  // Only the 32-bit key's ProgramFilesDir and CommonFilesDir point to "Program Files (x86)"; the
  // 64-bit key keeps the values WriteRegistry set.
  reg.SetValue(lm, win32, "ProgramFilesDir", S("C:\\Program Files (x86)"));
  reg.SetValue(lm, win32, "CommonFilesDir", S("C:\\Program Files (x86)\\Common Files"));
  for (const char* sub : {"\\Run", "\\RunOnce", "\\Uninstall"}) reg.CreateKey(lm, win32 + sub);
  WriteVersionValues(reg, "Software\\Wow6432Node\\Microsoft\\Windows NT\\CurrentVersion", user);
  // These keys are made under Software\Classes\Wow6432Node, the target of the
  // Software\Wow6432Node\Classes link seeded into system.reg.
  for (const char* classes : kSeparateClasses) reg.CreateKey(lm, std::string("Software\\Classes\\Wow6432Node\\") + classes);
}

void WriteRegistry(RegistryStore& reg, const std::string& user, Bitness arch) {
  const std::string profile = "C:\\users\\" + user;
  const std::string all_users = "C:\\users\\All Users";
  const auto S = [](std::string_view text) { return RegValue::String(text); };
  const auto X = [](std::string_view text) { return RegValue::String(text, REG_EXPAND_SZ); };
  const RootKey lm = RootKey::LocalMachine;
  const RootKey cu = RootKey::CurrentUser;
  const OsVersionInfo xp = *VersionFromWineName("winxp");
  const std::string build = std::to_string(xp.build);

  const std::string win = "Software\\Microsoft\\Windows\\CurrentVersion";
  reg.SetValue(lm, win, "ProgramFilesDir", S("C:\\Program Files"));
  reg.SetValue(lm, win, "CommonFilesDir", S("C:\\Program Files\\Common Files"));
  reg.SetValue(lm, win, "ProductName", S(xp.product_name));
  reg.SetValue(lm, win, "VersionNumber", S("5.1." + build));
  reg.SetValue(lm, win, "ProductId", S("12345-oem-0000001-54321"));
  reg.CreateKey(lm, win + "\\Run");
  reg.CreateKey(lm, win + "\\RunOnce");
  reg.CreateKey(lm, win + "\\Uninstall");
  reg.CreateKey(cu, win + "\\Run");
  reg.CreateKey(cu, win + "\\RunOnce");

  const std::string nt = "Software\\Microsoft\\Windows NT\\CurrentVersion";
  WriteVersionValues(reg, nt, user);
  // ProfilesDirectory is expandable, so %SystemDrive% is resolved when it is read; AllUsersProfile
  // holds only the folder name below it.
  reg.SetValue(lm, nt + "\\ProfileList", "ProfilesDirectory", X("%SystemDrive%\\users"));
  reg.SetValue(lm, nt + "\\ProfileList", "AllUsersProfile", S("All Users"));

  const std::string session = "System\\CurrentControlSet\\Control\\Session Manager";
  // System environment values that refer to other variables are REG_EXPAND_SZ; PATHEXT and OS hold
  // plain text and stay REG_SZ.
  reg.SetValue(lm, session + "\\Environment", "ComSpec", X("%SystemRoot%\\system32\\cmd.exe"));
  reg.SetValue(lm, session + "\\Environment", "PATH", X("%SystemRoot%\\system32;%SystemRoot%"));
  reg.SetValue(lm, session + "\\Environment", "PATHEXT", S(".COM;.EXE;.BAT;.CMD"));
  reg.SetValue(lm, session + "\\Environment", "OS", S("Windows_NT"));
  reg.SetValue(lm, session + "\\Environment", "windir", X("%SystemRoot%"));
  reg.SetValue(lm, session + "\\Environment", "TEMP", X("%SystemRoot%\\temp"));
  reg.SetValue(lm, session + "\\Environment", "TMP", X("%SystemRoot%\\temp"));

  // The user's TEMP and TMP are absolute REG_SZ paths, unlike the expandable system ones.
  reg.SetValue(cu, "Environment", "TEMP", S(kTempDir));
  reg.SetValue(cu, "Environment", "TMP", S(kTempDir));
  reg.SetValue(cu, "Software\\Wine", "Version", S("winxp"));

  WriteFolders(reg, cu, profile, "%USERPROFILE%", kUserFolders);
  // Fonts goes only to Shell Folders and points into the Windows folder, not below the profile.
  reg.SetValue(cu, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "Fonts",
               S("C:\\windows\\Fonts"));
  WriteFolders(reg, lm, all_users, "%ALLUSERSPROFILE%", kCommonFolders);
  if (arch == Bitness::k64) WriteWow64Registry(reg, user);
  // Sync is called once, after every value has been set.
  reg.Sync();
}

}  // namespace

bool PrefixExists(const fs::path& prefix) {
  std::error_code ec;
  // The error_code overloads make an unreadable path count as absent instead of throwing; either
  // marker alone is enough.
  return fs::exists(prefix / "system.reg", ec) || fs::is_directory(prefix / "drive_c", ec);
}

Bitness ArchFromEnvironment() {
  const char* arch = std::getenv("WINEARCH");
  // Unset, empty and "win64" all mean 64 bits; the comparison is case-sensitive, so "Win32" is
  // rejected.
  if (!arch || !*arch || std::string_view(arch) == "win64") return Bitness::k64;
  if (std::string_view(arch) == "win32") return Bitness::k32;
  throw PrefixError(std::string("WINEARCH is '") + arch + "'; a prefix is made for win32 or win64");
}

bool CreatePrefix(const fs::path& prefix) {
  // The existence check comes first, so an existing prefix gives false even when WINEARCH holds a
  // value ArchFromEnvironment would reject.
  if (PrefixExists(prefix)) return false;
  return CreatePrefix(prefix, ArchFromEnvironment());
}

bool CreatePrefix(const fs::path& prefix, Bitness arch) {
  if (PrefixExists(prefix)) return false;
  MakeDirectory(prefix);
  const fs::path c = prefix / "drive_c";
  for (const char* dir : {"windows\\system32", "windows\\system", "windows\\temp", "windows\\Fonts",
                          "Program Files\\Common Files"})
    MakeDirectory(HostBelow(c, dir));
  if (arch == Bitness::k64) {
    for (const char* dir : {"windows\\syswow64", "Program Files (x86)\\Common Files"}) MakeDirectory(HostBelow(c, dir));
  }
  const std::string user = Machine::UserName();
  const fs::path users = c / "users";
  // Each table entry becomes a directory below its profile, so every Shell Folders value written
  // later names a folder that exists.
  for (const auto& [name, below] : kUserFolders) MakeDirectory(HostBelow(users / user, below));
  for (const auto& [name, below] : kCommonFolders) MakeDirectory(HostBelow(users / "All Users", below));

  MakeDirectory(prefix / "dosdevices");
  // c: points to drive_c through a path relative to dosdevices, and z: points to the host root.
  MakeLink(prefix / "dosdevices" / "c:", "../drive_c");
  MakeLink(prefix / "dosdevices" / "z:", "/");

  // A PrefixError from seeding passes out unchanged; any other std::exception, such as one from
  // the store, is rethrown as a PrefixError naming the prefix.
  try {
    SeedSystemHive(prefix, arch);
    RegistryStore reg(prefix);
    WriteRegistry(reg, user, arch);
  } catch (const PrefixError&) {
    throw;
  } catch (const std::exception& e) {
    throw PrefixError("cannot write the registry of " + prefix.string() + ": " + e.what());
  }
  // This is reached only when every step above succeeded, since each failure throws.
  ForgetMachineViews(prefix);
  return true;
}

}  // namespace wenmoor::platform
