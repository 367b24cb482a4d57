// The path rules of the built-in specifiers over a fresh machine: shell
// folders per Windows family, registry defaults, the office folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/script_fixture.h"
#include "paths/cmp_TPathSpecifier.h"
#include "paths/machine_folders.h"
#include "paths/specifiers_Office.h"
#include "paths/specifiers_windows.h"
#include "platform/rtl/sysutils.h"
#include "platform/win/machine.h"
#include "platform/win/os_version.h"
#include "platform/win/paths.h"
#include "platform/win/registry_store.h"
#include "platform/win/shell_folders.h"

namespace wenmoor {
namespace {

using platform::RegValue;
using platform::RootKey;

constexpr const char* kShellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr const char* kUserShellFolders =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
constexpr const char* kWindowsKey = "Software\\Microsoft\\Windows\\CurrentVersion";

// Fixture for the path rules: before each test the standard specifiers are created on the
// fixture's form, and the registry helpers and the version setter change the one current registry
// store that those specifiers read. Tests resolve paths through PathOf and compare them with
// Expand's patterns, so a value written or deleted in one step stays in effect for every later
// step of the same test.
class SpecifierPathsTest : public testing::ScriptFixture {
 protected:
  // The specifiers are created here, on form(), so that PathOf can find each one by class and its
  // owner check can confirm it is one of these.
  SpecifierPathsTest() { CreateStandardSpecifiers(form(), true); }

  static platform::RegistryStore& Reg() { return platform::CurrentRegistry(); }
  static void SetString(RootKey root, const std::string& key, const std::string& name, const std::string& value) {
    // ASSERT inside a void helper returns only from this helper. If the write fails, the calling
    // test keeps running and its next expectation then reports the wrong path.
    ASSERT_TRUE(Reg().SetValue(root, key, name, RegValue::String(value)));
  }
  // Only the version changes. Every other registry value written by earlier steps of the same test
  // stays in place.
  static void SetVersion(const std::string& wine_name) { platform::SetWindowsVersion(Reg(), wine_name); }

  // Finds the standard specifier of class cls and resolves its path with a null argument. The cls
  // name is streamed into the owner check so that a failure shows which specifier was involved.
  std::string PathOf(const TClassInfo& cls) {
    TCustomPathSpecifier* s = StandardPathSpecifiers().FindSpecifier(cls);
    EXPECT_EQ(s->Owner(), form()) << cls.Name();
    return s->Path(nullptr);
  }

  // "%U" is the user's profile, "%A" the all-users profile.
  static std::string Expand(std::string pattern) {
    const std::string user = "C:\\users\\" + platform::Machine::UserName();
    for (size_t at; (at = pattern.find("%U")) != std::string::npos;) pattern.replace(at, 2, user);
    for (size_t at; (at = pattern.find("%A")) != std::string::npos;) pattern.replace(at, 2, "C:\\users\\All Users");
    return pattern;
  }
};

// One expectation: a version name as SetVersion takes it, the specifier's class, and the expected
// path in Expand's notation. The strings "undefined" and "" are compared literally.
struct ShellCase {
  const char* version;
  const TClassInfo* cls;
  const char* expected;
};

// The cases run in order against one registry, with only the version switched between them. The 9x
// rows therefore show that the common folders fall back to the user's own profile folders, while
// the NT rows use the all-users profile.
TEST_F(SpecifierPathsTest, ShellFolderSpecifiersFollowTheWindowsFamily) {
  const ShellCase cases[] = {
      // 9x family: no per-user shell folders for some, the user's own for the common ones.
      {"win98", &TpsRecent::StaticClass(), "undefined"},
      {"win98", &TpsSendTo::StaticClass(), ""},
      {"win98", &TpsPrinters::StaticClass(), "undefined"},
      {"win98", &TpsFavorites::StaticClass(), "undefined"},
      {"win98", &TpsStartup::StaticClass(), ""},
      {"win98", &TpsCookies::StaticClass(), ""},
      {"win98", &TpsCommonDesktopDirectory::StaticClass(), "%U\\Desktop"},
      {"win98", &TpsCommonStartup::StaticClass(), "%U\\Start Menu\\Programs\\Startup"},
      {"win98", &TpsCommonAltStartup::StaticClass(), "%U\\Start Menu\\Programs\\Startup"},
      {"win98", &TpsCommonFavorites::StaticClass(), "%U\\Favorites"},
      {"win98", &TpsCommonPrograms::StaticClass(), "%U\\Start Menu\\Programs"},
      {"win98", &TpsCommonStartMenu::StaticClass(), "%U\\Start Menu"},
      {"winme", &TpsRecent::StaticClass(), "undefined"},
      // NT family: the shell's folders; virtual folders have no path.
      {"win2k", &TpsRecent::StaticClass(), "%U\\Recent"},
      {"win2k", &TpsSendTo::StaticClass(), "%U\\SendTo"},
      {"win2k", &TpsPrinters::StaticClass(), ""},
      {"win2k", &TpsControlPanel::StaticClass(), ""},
      {"win2k", &TpsBitBucket::StaticClass(), ""},
      {"win2k", &TpsFavorites::StaticClass(), "%U\\Favorites"},
      {"win2k", &TpsStartup::StaticClass(), "%U\\Start Menu\\Programs\\Startup"},
      {"win2k", &TpsCookies::StaticClass(), "%U\\Cookies"},
      {"win2k", &TpsCommonDesktopDirectory::StaticClass(), "%A\\Desktop"},
      {"win2k", &TpsCommonStartup::StaticClass(), "%A\\Start Menu\\Programs\\Startup"},
      {"win2k", &TpsCommonAltStartup::StaticClass(), "%A\\Start Menu\\Programs\\Startup"},
      {"win2k", &TpsCommonFavorites::StaticClass(), "%A\\Favorites"},
      {"win2k", &TpsCommonPrograms::StaticClass(), "%A\\Start Menu\\Programs"},
      {"win2k", &TpsCommonStartMenu::StaticClass(), "%A\\Start Menu"},
      {"nt40", &TpsCommonStartup::StaticClass(), "%A\\Start Menu\\Programs\\Startup"},
      // Windows XP gets the all-users startup folder like the rest of its family.
      {"winxp", &TpsCommonStartup::StaticClass(), "%A\\Start Menu\\Programs\\Startup"},
      {"winxp", &TpsCommonDesktopDirectory::StaticClass(), "%A\\Desktop"},
      // Versions past XP follow XP's rules.
      {"vista", &TpsCommonDesktopDirectory::StaticClass(), "%A\\Desktop"},
      {"win7", &TpsRecent::StaticClass(), "%U\\Recent"},
      {"win7", &TpsSendTo::StaticClass(), "%U\\SendTo"},
      {"win10", &TpsCommonStartup::StaticClass(), "%A\\Start Menu\\Programs\\Startup"},
  };
  // Each case sets its version before reading, so a failing row reports both its version and its
  // class name.
  for (const ShellCase& c : cases) {
    SetVersion(c.version);
    EXPECT_EQ(PathOf(*c.cls), Expand(c.expected)) << c.version << " " << c.cls->Name();
  }
}

// For both families, Quick Launch is derived from the AppData shell folder rather than stored
// separately.
TEST_F(SpecifierPathsTest, QuickLaunchIsBelowApplicationDataOrUndefined) {
  for (const char* version : {"win98", "win2k", "winxp", "vista"}) {
    SetVersion(version);
    EXPECT_EQ(PathOf(TpsQuickLaunchMenu::StaticClass()),
              Expand("%U\\Application Data\\Microsoft\\Internet Explorer\\Quick Launch"))
        << version;
  }
  // A trailing backslash of the folder is not doubled.
  SetString(RootKey::CurrentUser, kShellFolders, "AppData", "C:\\data\\");
  // "C:\\data\\" joined with "Microsoft\\Internet Explorer\\Quick Launch" keeps a single separator
  // between the two parts.
  EXPECT_EQ(PathOf(TpsQuickLaunchMenu::StaticClass()), "C:\\data\\Microsoft\\Internet Explorer\\Quick Launch");
  // AppData must be gone from both keys. With only the expanded value deleted, the unexpanded one
  // would still supply a folder, as the Cookies steps of the next test show.
  Reg().DeleteValue(RootKey::CurrentUser, kShellFolders, "AppData");
  Reg().DeleteValue(RootKey::CurrentUser, kUserShellFolders, "AppData");
  EXPECT_EQ(PathOf(TpsQuickLaunchMenu::StaticClass()), "undefined");
}

// Runs without the specifier fixture. It calls the shell's folder lookup directly on a fresh
// machine placed in a temporary directory.
TEST(ShellFoldersTest, SpecialFolderPathOnlyForFoldersOnDisk) {
  const std::filesystem::path dir = testing::MakeTempDir();
  {
    // The scope is the machine for this block only. The closing brace ends it before the directory
    // is removed below.
    platform::Machine::TestScope scope(dir / "prefix");
    const std::string user = "C:\\users\\" + platform::Machine::UserName();
    EXPECT_EQ(platform::SHGetSpecialFolderPath(platform::CSIDL_PERSONAL), user + "\\My Documents");
    // The create flag in the high byte does not change the folder.
    EXPECT_EQ(platform::SHGetSpecialFolderPath(platform::CSIDL_APPDATA | 0x8000), user + "\\Application Data");
    EXPECT_EQ(platform::SHGetSpecialFolderPath(platform::CSIDL_COMMON_APPDATA),
              "C:\\users\\All Users\\Application Data");
    // Virtual folders give an empty string rather than a path, and so do the other two ids listed.
    for (int csidl : {platform::CSIDL_CONTROLS, platform::CSIDL_PRINTERS, platform::CSIDL_BITBUCKET, 0x7f, -1})
      EXPECT_EQ(platform::SHGetSpecialFolderPath(csidl), "") << csidl;
    // Without the expanded value the shell takes the unexpanded one.
    platform::CurrentRegistry().DeleteValue(RootKey::CurrentUser, kShellFolders, "Cookies");
    EXPECT_EQ(platform::SHGetSpecialFolderPath(platform::CSIDL_COOKIES), user + "\\Cookies");
    // Once both the expanded and the unexpanded Cookies values are deleted, the lookup gives an
    // empty string.
    platform::CurrentRegistry().DeleteValue(RootKey::CurrentUser, kUserShellFolders, "Cookies");
    EXPECT_EQ(platform::SHGetSpecialFolderPath(platform::CSIDL_COOKIES), "");
  }
  std::filesystem::remove_all(dir);
}

TEST_F(SpecifierPathsTest, WindowsDirectoriesAndShellFolderDefaults) {
  // A fresh machine's values: the Windows directories, and the user's shell folders under the
  // profile.
  EXPECT_EQ(PathOf(TpsWindow::StaticClass()), "C:\\windows");
  EXPECT_EQ(PathOf(TpsSystem::StaticClass()), "C:\\windows\\system32");
  EXPECT_EQ(PathOf(TpsStartMenu::StaticClass()), Expand("%U\\Start Menu"));
  EXPECT_EQ(PathOf(TpsProgramMenu::StaticClass()), Expand("%U\\Start Menu\\Programs"));
  EXPECT_EQ(PathOf(TpsDesktopMenu::StaticClass()), Expand("%U\\Desktop"));
  EXPECT_EQ(PathOf(TpsStartupMenu::StaticClass()), Expand("%U\\Start Menu\\Programs\\Startup"));
  EXPECT_EQ(PathOf(TpsOfficeFavoritesDirectory::StaticClass()), Expand("%U\\Favorites"));

  // Stored values lose a trailing backslash.
  SetString(RootKey::CurrentUser, kShellFolders, "Desktop", "C:\\Desk\\");
  // "C:\\Desk\\" is returned as "C:\\Desk".
  EXPECT_EQ(PathOf(TpsDesktopMenu::StaticClass()), "C:\\Desk");

  // Missing values give the defaults below the Windows directory.
  for (const char* name : {"Start Menu", "Programs", "Desktop", "Startup", "Favorites"})
    Reg().DeleteValue(RootKey::CurrentUser, kShellFolders, name);
  // Each default is a fixed name directly below C:\windows, except Programs, which is built on the
  // Start Menu result.
  EXPECT_EQ(PathOf(TpsStartMenu::StaticClass()), "C:\\windows\\Startmen");
  EXPECT_EQ(PathOf(TpsProgramMenu::StaticClass()), "C:\\windows\\Startmen\\Programs");
  EXPECT_EQ(PathOf(TpsDesktopMenu::StaticClass()), "C:\\windows\\Desktop");
  EXPECT_EQ(PathOf(TpsStartupMenu::StaticClass()), "C:\\windows\\Startup");
  EXPECT_EQ(PathOf(TpsOfficeFavoritesDirectory::StaticClass()), "C:\\windows\\Favorites");

  // An empty stored value is kept: the default applies only to a missing one.
  SetString(RootKey::CurrentUser, kShellFolders, "Start Menu", "");
  // Only the Start Menu value is restored, and it is empty.
  EXPECT_EQ(PathOf(TpsStartMenu::StaticClass()), "");
  // Programs is still missing, so it is built on the empty Start Menu result. Joining "" with
  // Programs gives "Programs", with no leading backslash.
  EXPECT_EQ(PathOf(TpsProgramMenu::StaticClass()), "Programs");
}

// DLLPath is a semicolon list, and only its first entry is used, exactly as stored. A trailing
// backslash survives, as in "C:\\BDE\\". A leading ";" yields an empty first entry, so the result
// is "".
TEST_F(SpecifierPathsTest, BdeDllPathTakesTheFirstDirectory) {
  const char* key = "Software\\Borland\\Database Engine";
  const struct {
    const char* stored;  // nullptr: no value
    const char* expected;
  } cases[] = {
      {nullptr, "C:\\Program Files\\Borland\\Common Files\\BDE"},
      {"", "C:\\Program Files\\Borland\\Common Files\\BDE"},
      {"C:\\BDE", "C:\\BDE"},
      {"C:\\BDE;D:\\Other", "C:\\BDE"},
      {"C:\\BDE\\;D:\\Other;E:\\Third", "C:\\BDE\\"},
      {";D:\\Other", ""},
  };
  // Each case either writes or deletes the value, so no case depends on the one before it.
  for (const auto& c : cases) {
    if (c.stored)
      SetString(RootKey::LocalMachine, key, "DLLPath", c.stored);
    else
      Reg().DeleteValue(RootKey::LocalMachine, key, "DLLPath");
    // A missing value and an empty value both fall back to the Borland folder under Program Files.
    EXPECT_EQ(PathOf(TpsBDEDLL::StaticClass()), c.expected) << (c.stored ? c.stored : "(missing)");
  }
}

TEST_F(SpecifierPathsTest, ProgramFilesDefaultToTheCurrentDrive) {
  EXPECT_EQ(PathOf(TpsProgramFiles::StaticClass()), "C:\\Program Files");
  EXPECT_EQ(PathOf(TpsCommonFiles::StaticClass()), "C:\\Program Files\\Common Files");
  SetString(RootKey::LocalMachine, kWindowsKey, "ProgramFilesDir", "E:\\Apps");
  EXPECT_EQ(PathOf(TpsProgramFiles::StaticClass()), "E:\\Apps");
  // The BDE default is built on the Program Files path, so it moves to E:\Apps together with it.
  EXPECT_EQ(PathOf(TpsBDEDLL::StaticClass()), "E:\\Apps\\Borland\\Common Files\\BDE");

  // With both values deleted, both folders are derived from the drive of the machine's current
  // directory.
  Reg().DeleteValue(RootKey::LocalMachine, kWindowsKey, "ProgramFilesDir");
  Reg().DeleteValue(RootKey::LocalMachine, kWindowsKey, "CommonFilesDir");
  platform::PathMap& paths = platform::Machine::Current().Paths();
  // ExtractFileDrive yields the letter and colon, for example "C:". The assertion requires exactly
  // that form.
  const std::string drive = ExtractFileDrive(paths.CurrentDirectory());
  ASSERT_EQ(drive.size(), 2u);
  EXPECT_EQ(PathOf(TpsProgramFiles::StaticClass()), drive + "\\Program Files");
  EXPECT_EQ(PathOf(TpsCommonFiles::StaticClass()), drive + "\\Program Files\\Common Files");

  // Moved to the other drive, the default follows.
  const std::filesystem::path saved = std::filesystem::current_path();
  // Whichever drive the default was on, the other one is chosen. From "C:", the directory moves to
  // "Z:\\", and the expected result is "Z:\\Program Files".
  const std::string other = drive == "C:" ? "Z:\\" : "C:\\windows";
  ASSERT_TRUE(paths.SetCurrentDirectory(other));
  // The path is read before the host directory is restored, so it reflects the moved directory.
  const std::string other_files = PathOf(TpsProgramFiles::StaticClass());
  std::filesystem::current_path(saved);
  EXPECT_EQ(other_files, other.substr(0, 2) + "\\Program Files");
}

// Office specifiers: what GetOfficeVersion reports from Word's CurVer and server registration
// decides which key branch the five folders are read from, or whether their defaults apply.
class OfficePathsTest : public SpecifierPathsTest {
 protected:
  // Registers Word.Document.<n> (CurVer `cur_ver`), with a server program
  // that exists when `server_exists`.
  void RegisterWord(const std::string& cur_ver, bool server_exists) {
    SetString(RootKey::ClassesRoot, "Word.Document\\CurVer", "", cur_ver);
    // This is the host file behind the Windows path stored below.
    const std::filesystem::path host = dir() / "prefix" / "drive_c" / "Program Files" / "winword.exe";
    // The file only has to exist, so two bytes suffice. Without it, GetOfficeVersion reports -1
    // even though the server is registered.
    if (server_exists) std::ofstream(host) << "MZ";
    SetString(RootKey::ClassesRoot, cur_ver + "\\protocol\\StdFileEditing\\server", "",
              "C:\\Program Files\\winword.exe");
  }
  // Fills the FileNew and Word option values below `base`.
  void StoreOfficeKeys(const std::string& base) {
    // The trailing backslash is stored on purpose. ExpectStored expects "C:\\Tpl", so the
    // specifier must remove it.
    SetString(RootKey::CurrentUser, base + "\\Common\\FileNew\\LocalTemplates", "", "C:\\Tpl\\");
    SetString(RootKey::CurrentUser, base + "\\Common\\FileNew\\SharedTemplates", "", "C:\\Shared");
    SetString(RootKey::CurrentUser, base + "\\Word\\Options", "PICTURE-PATH", "C:\\Clip");
    SetString(RootKey::CurrentUser, base + "\\Word\\Options", "STARTUP-PATH", "C:\\Start");
    SetString(RootKey::CurrentUser, base + "\\Word\\Options", "TOOLS-PATH", "C:\\Tools");
  }
  // The user and workgroup templates share one default folder.
  void ExpectDefaults(const std::string& what) {
    EXPECT_EQ(PathOf(TpsOfficeUserTemplates::StaticClass()), "C:\\Program Files\\Microsoft Office\\Templates")
        << what;
    EXPECT_EQ(PathOf(TpsOfficeWorkgroupTemplates::StaticClass()), "C:\\Program Files\\Microsoft Office\\Templates")
        << what;
    EXPECT_EQ(PathOf(TpsOfficeClipartDirectory::StaticClass()), "C:\\Program Files\\Microsoft Office\\Clipart")
        << what;
    EXPECT_EQ(PathOf(TpsOfficeStartupDirectory::StaticClass()),
              "C:\\Program Files\\Microsoft Office\\Office\\Startup")
        << what;
    EXPECT_EQ(PathOf(TpsOfficeToolsDirectory::StaticClass()), "C:\\Program Files\\Microsoft Office\\Office") << what;
  }
  void ExpectStored(const std::string& what) {
    EXPECT_EQ(PathOf(TpsOfficeUserTemplates::StaticClass()), "C:\\Tpl") << what;
    EXPECT_EQ(PathOf(TpsOfficeWorkgroupTemplates::StaticClass()), "C:\\Shared") << what;
    EXPECT_EQ(PathOf(TpsOfficeClipartDirectory::StaticClass()), "C:\\Clip") << what;
    EXPECT_EQ(PathOf(TpsOfficeStartupDirectory::StaticClass()), "C:\\Start") << what;
    EXPECT_EQ(PathOf(TpsOfficeToolsDirectory::StaticClass()), "C:\\Tools") << what;
  }
};

// With no CurVer the version is -1, so the values stored under 8.0 are ignored. Favorites still
// comes from the shell folders.
TEST_F(OfficePathsTest, WithoutWordEverythingIsUnderProgramFiles) {
  StoreOfficeKeys("Software\\Microsoft\\Office\\8.0");
  EXPECT_EQ(GetOfficeVersion(), -1);
  ExpectDefaults("no CurVer");
  EXPECT_EQ(PathOf(TpsOfficeFavoritesDirectory::StaticClass()), Expand("%U\\Favorites"));
}

// Versions 7 and 8 read Software\Microsoft\Office\<n>.0, and versions 9 through 19 read the
// Policies branch. Versions 6 and 20 are reported but fall back to the defaults, and a missing
// server or a CurVer without a numeric last part gives -1.
TEST_F(OfficePathsTest, VersionPicksTheKeysThatAreRead) {
  const struct {
    const char* cur_ver;
    bool server_exists;
    int version;
    const char* keys;  // where the stored values are found; nullptr: defaults apply
  } cases[] = {
      {"Word.Document.8", true, 8, "Software\\Microsoft\\Office\\8.0"},
      {"Word.Document.7", true, 7, "Software\\Microsoft\\Office\\7.0"},
      {"Word.Document.9", true, 9, "Software\\Policies\\Microsoft\\Office\\9.0"},
      {"Word.Document.19", true, 19, "Software\\Policies\\Microsoft\\Office\\19.0"},
      {"Word.Document.8", false, -1, nullptr},  // server program missing
      {"Word.Document.20", true, 20, nullptr},  // beyond the known suites
      {"Word.Document.6", true, 6, nullptr},
      {"Word.Document", true, -1, nullptr},  // only one "."
      {"Word.Document.x", true, -1, nullptr},
  };
  // Both branches and the server file are cleared first, so nothing a previous case wrote can
  // satisfy this one.
  for (const auto& c : cases) {
    Reg().DeleteTree(RootKey::CurrentUser, "Software\\Microsoft\\Office");
    Reg().DeleteTree(RootKey::CurrentUser, "Software\\Policies");
    std::filesystem::remove(dir() / "prefix" / "drive_c" / "Program Files" / "winword.exe");
    RegisterWord(c.cur_ver, c.server_exists);
    // Values for the other branch must not be taken.
    StoreOfficeKeys(c.keys ? c.keys : "Software\\Microsoft\\Office\\8.0");
    // A decoy TOOLS-PATH is written under the non-Policies 9.0 key. ExpectStored's "C:\\Tools"
    // then shows that the Policies branch alone was read.
    if (c.keys && std::string(c.keys).find("Policies") != std::string::npos) {
      SetString(RootKey::CurrentUser, "Software\\Microsoft\\Office\\9.0\\Word\\Options", "TOOLS-PATH", "C:\\Wrong");
    }
    const std::string what = std::string(c.cur_ver) + (c.server_exists ? "" : " (no server)");
    // The version is checked first, so a wrong version explains any wrong paths that follow.
    EXPECT_EQ(GetOfficeVersion(), c.version) << what;
    if (c.keys)
      ExpectStored(what);
    else
      ExpectDefaults(what);
  }
}

// Without SharedTemplates, the workgroup folder takes the user templates value: "C:\\Mine".
TEST_F(OfficePathsTest, WorkgroupTemplatesFallBackToUserTemplates) {
  RegisterWord("Word.Document.8", true);
  SetString(RootKey::CurrentUser, "Software\\Microsoft\\Office\\8.0\\Common\\FileNew\\LocalTemplates", "",
            "C:\\Mine");
  EXPECT_EQ(PathOf(TpsOfficeWorkgroupTemplates::StaticClass()), "C:\\Mine");
  // Missing options of a registered suite give the defaults under Program files.
  EXPECT_EQ(PathOf(TpsOfficeToolsDirectory::StaticClass()), "C:\\Program Files\\Microsoft Office\\Office");
}

}  // namespace
}  // namespace wenmoor
