// 32-bit programs on 64-bit machines: which machines have two views, the
// registry's 32-bit view (on the registry of a prefix made by Wine 8, and
// on ours), the file-system redirection of the system directory and the
// program files folders of each view.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "platform/win/files.h"
#include "platform/win/machine.h"
#include "platform/win/os_version.h"
#include "platform/win/paths.h"
#include "platform/win/pending_renames.h"
#include "platform/win/prefix.h"
#include "platform/win/registry.h"
#include "platform/win/registry_view.h"
#include "platform/win/wow64.h"
#include "registry/routines_Registry.h"
#include "support/temp_prefix.h"

namespace fs = std::filesystem;

namespace wenmoor::platform {
namespace {

fs::path MakeTempDir() {
  std::string pattern = (fs::temp_directory_path() / "wenmoor-wow64.XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A copy of the registry files of a prefix made by `wineboot --init` of
// Debian's Wine 8 (64 bits), with the syswow64 directory that Wine makes.
class WineRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempDir();
    for (const char* hive : {"system.reg", "user.reg", "userdef.reg"})
      fs::copy_file(fs::path(WENMOOR_SHARED_FIXTURES) / "wine8-prefix" / hive, dir_ / hive);
    fs::create_directories(dir_ / "drive_c" / "windows" / "syswow64");
    ForgetMachineViews(dir_);
  }
  void TearDown() override {
    ForgetMachineViews(dir_);
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(WineRegistryTest, TheThirtyTwoBitViewIsWines) {
  ASSERT_TRUE(HasTwoViews(dir_));
  RegistryStore store(dir_);
  const RegistryView v32(store, Bitness::k32);
  const RegistryView v64(store, Bitness::k64);
  const RootKey lm = RootKey::LocalMachine;
  const struct {
    RootKey root;
    const char* path;
    StoredKey in32;
  } cases[] = {
      {lm, "Software\\Fennick Software\\Quarry", {lm, "Software\\Wow6432Node\\Fennick Software\\Quarry"}},
      {lm, "Software", {lm, "Software\\Wow6432Node"}},
      {lm, "SOFTWARE\\Borland\\Delphi\\4.0", {lm, "SOFTWARE\\Wow6432Node\\Borland\\Delphi\\4.0"}},
      {lm, "Software\\Wow6432Node\\X", {lm, "Software\\Wow6432Node\\X"}},  // asked for as it stands
      // A link of the 32-bit tree leads back to the key both views share.
      {lm, "Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts",
       {lm, "Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts"}},
      // Classes: the 32-bit side's own where it has them, else the shared ones.
      {lm, "Software\\Classes\\CLSID", {lm, "Software\\Classes\\Wow6432Node\\CLSID"}},
      {lm, "Software\\Classes\\CLSID\\{X}", {lm, "Software\\Classes\\Wow6432Node\\CLSID\\{X}"}},
      {lm, "Software\\Classes\\.chm", {lm, "Software\\Classes\\.chm"}},
      {lm, "Software\\Classes\\New.Class", {lm, "Software\\Classes\\Wow6432Node\\New.Class"}},
      {RootKey::ClassesRoot, "CLSID\\{X}", {lm, "Software\\Classes\\Wow6432Node\\CLSID\\{X}"}},
      {RootKey::ClassesRoot, ".chm", {RootKey::ClassesRoot, ".chm"}},
      // Keys without a Wow6432Node are shared.
      {lm, "System\\CurrentControlSet\\Control\\Session Manager",
       {lm, "System\\CurrentControlSet\\Control\\Session Manager"}},
      {RootKey::CurrentUser, "Software\\Borland\\Delphi\\4.0", {RootKey::CurrentUser, "Software\\Borland\\Delphi\\4.0"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(v32.Resolve(c.root, c.path), c.in32) << c.path;
    EXPECT_EQ(v64.Resolve(c.root, c.path), (StoredKey{c.root, c.path})) << c.path;
  }

  // A class only the user has stays one of HKEY_CLASSES_ROOT.
  ASSERT_TRUE(store.CreateKey(RootKey::CurrentUser, "Software\\Classes\\Quarry.Table"));
  EXPECT_EQ(v32.Resolve(RootKey::ClassesRoot, "Quarry.Table"), (StoredKey{RootKey::ClassesRoot, "Quarry.Table"}));

  // What a 32-bit program writes is where `wine reg /reg:32` looks, and
  // what the 64-bit view holds stays apart.
  ASSERT_TRUE(v32.SetValue(lm, "Software\\Fennick Software\\Quarry", "InstallPath", RegValue::String("x86")));
  ASSERT_TRUE(v64.SetValue(lm, "Software\\Fennick Software\\Quarry", "InstallPath", RegValue::String("x64")));
  EXPECT_EQ(store.QueryValue(lm, "Software\\Wow6432Node\\Fennick Software\\Quarry", "InstallPath")->AsString(), "x86");
  EXPECT_EQ(v32.QueryValue(lm, "Software\\Fennick Software\\Quarry", "InstallPath")->AsString(), "x86");
  EXPECT_EQ(v64.QueryValue(lm, "Software\\Fennick Software\\Quarry", "InstallPath")->AsString(), "x64");
  EXPECT_TRUE(v32.DeleteTree(lm, "Software\\Fennick Software"));
  EXPECT_FALSE(store.KeyExists(lm, "Software\\Wow6432Node\\Fennick Software"));
  EXPECT_TRUE(store.KeyExists(lm, "Software\\Fennick Software\\Quarry"));
  // The 32-bit view of HKLM\Software lists the 32-bit side's keys.
  const std::vector<std::string> names = v32.SubKeyNames(lm, "Software");
  EXPECT_NE(std::find(names.begin(), names.end(), "Classes"), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), "Wow6432Node"), names.end());
}

// Prefixes with one view: a 32-bit one, and one made by an earlier version
// of this system (it says win64 but has no 32-bit side).
TEST(Wow64Test, MachinesWithOneViewRedirectNothing) {
  for (const bool old_version : {false, true}) {
    SCOPED_TRACE(old_version ? "win64 without a 32-bit side" : "win32");
    const fs::path dir = MakeTempDir();
    ASSERT_TRUE(CreatePrefix(dir / "p", old_version ? Bitness::k64 : Bitness::k32));
    if (old_version) {
      fs::remove_all(dir / "p" / "drive_c" / "windows" / "syswow64");
      ForgetMachineViews(dir / "p");
    }
    EXPECT_FALSE(HasTwoViews(dir / "p"));
    {
      RegistryStore store(dir / "p");
      const RegistryView v32(store, Bitness::k32);
      EXPECT_FALSE(v32.Redirected());
      EXPECT_EQ(v32.Resolve(RootKey::LocalMachine, "Software\\X"), (StoredKey{RootKey::LocalMachine, "Software\\X"}));
      Machine::TestScope scope(dir / "p");
      EXPECT_EQ(Machine::Current().Paths().NativePath("C:\\windows\\system32\\a.dll"), "C:\\windows\\system32\\a.dll");
    }
    fs::remove_all(dir);
  }
}

TEST(Wow64Test, PrefixesAreMadeForTheArchitectureAsked) {
  const fs::path dir = MakeTempDir();
  ASSERT_TRUE(CreatePrefix(dir / "64", Bitness::k64));
  ASSERT_TRUE(CreatePrefix(dir / "32", Bitness::k32));
  for (const char* hive : {"system.reg", "user.reg"}) {
    EXPECT_NE(ReadAll(dir / "64" / hive).find("\n#arch=win64\n"), std::string::npos) << hive;
    EXPECT_NE(ReadAll(dir / "32" / hive).find("\n#arch=win32\n"), std::string::npos) << hive;
  }
  EXPECT_EQ(PrefixArch(dir / "64"), Bitness::k64);
  EXPECT_EQ(PrefixArch(dir / "32"), Bitness::k32);
  EXPECT_EQ(PrefixArch(dir / "none"), std::nullopt);
  EXPECT_TRUE(HasTwoViews(dir / "64"));
  EXPECT_FALSE(HasTwoViews(dir / "32"));
  for (const char* sub : {"windows/syswow64", "Program Files (x86)/Common Files"}) {
    EXPECT_TRUE(fs::is_directory(dir / "64" / "drive_c" / sub)) << sub;
    EXPECT_FALSE(fs::exists(dir / "32" / "drive_c" / sub)) << sub;
  }
  {
    RegistryStore store(dir / "64");
    const RegistryView v32(store, Bitness::k32);
    const std::string win = "Software\\Microsoft\\Windows\\CurrentVersion";
    EXPECT_EQ(v32.QueryValue(RootKey::LocalMachine, win, "ProgramFilesDir")->AsString(), "C:\\Program Files (x86)");
    EXPECT_EQ(store.QueryValue(RootKey::LocalMachine, win, "ProgramFilesDir")->AsString(), "C:\\Program Files");
    EXPECT_EQ(store.QueryValue(RootKey::LocalMachine, win, "ProgramFilesDir (x86)")->AsString(),
              "C:\\Program Files (x86)");
    // Classes are shared through the link, as in Wine's prefixes.
    EXPECT_EQ(v32.Resolve(RootKey::LocalMachine, "Software\\Classes\\CLSID"),
              (StoredKey{RootKey::LocalMachine, "Software\\Classes\\Wow6432Node\\CLSID"}));
    EXPECT_EQ(v32.Resolve(RootKey::LocalMachine, "Software\\Classes\\txtfile"),
              (StoredKey{RootKey::LocalMachine, "Software\\Classes\\Wow6432Node\\txtfile"}));
    EXPECT_TRUE(v32.KeyExists(RootKey::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce"));
  }
  RegistryStore store32(dir / "32");
  EXPECT_FALSE(store32.KeyExists(RootKey::LocalMachine, "Software\\Wow6432Node"));
  fs::remove_all(dir);
}

TEST(Wow64Test, WinearchChoosesTheArchitectureAsWineDoes) {
  const fs::path dir = MakeTempDir();
  const char* saved = std::getenv("WINEARCH");
  const std::string keep = saved ? saved : "";
  const struct {
    const char* value;  // nullptr: unset
    std::optional<Bitness> arch;
  } cases[] = {{nullptr, Bitness::k64}, {"", Bitness::k64}, {"win64", Bitness::k64}, {"win32", Bitness::k32},
               {"win16", std::nullopt}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    if (c.value) setenv("WINEARCH", c.value, 1);
    else unsetenv("WINEARCH");
    const fs::path p = dir / std::to_string(n++);
    if (c.arch) {
      EXPECT_TRUE(CreatePrefix(p));
      EXPECT_EQ(PrefixArch(p), c.arch);
    } else {
      EXPECT_THROW(CreatePrefix(p), PrefixError);
      EXPECT_FALSE(PrefixExists(p));
    }
  }
  // An existing prefix is used as it is, whatever WINEARCH says.
  setenv("WINEARCH", "win16", 1);
  EXPECT_FALSE(CreatePrefix(dir / "0"));
  if (saved) setenv("WINEARCH", keep.c_str(), 1);
  else unsetenv("WINEARCH");
  fs::remove_all(dir);
}

// The routines and the registry class of a 32-bit program go through its
// view; KEY_WOW64_64KEY and KEY_WOW64_32KEY choose one explicitly.
TEST(Wow64Test, ProgramsSeeTheirViewUnlessTheyAskForTheOther) {
  test::TempPrefix prefix("winxp", Bitness::k64);
  RegistryStore& store = prefix.Machine().Registry();
  const RootKey lm = RootKey::LocalMachine;
  {
    ProgramBitnessScope bits(Bitness::k32);
    WriteRegistryString(hkLocalMachine, "\\Software\\OAK\\Install", "Product", "Quarry");
    EXPECT_EQ(store.QueryValue(lm, "Software\\Wow6432Node\\OAK\\Install", "Product")->AsString(), "Quarry");
    EXPECT_FALSE(store.KeyExists(lm, "Software\\OAK"));
    EXPECT_EQ(RegistryStringValue(hkLocalMachine, "\\Software\\OAK\\Install", "Product"), "Quarry");

    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey("\\Software\\Borland\\Delphi\\4.0", true));
    reg.WriteString("RootDir", "C:\\Borland");
    ASSERT_TRUE(reg.OpenKey("Known", true));  // below the open key, in its view
    reg.CloseKey();
    EXPECT_TRUE(store.KeyExists(lm, "Software\\Wow6432Node\\Borland\\Delphi\\4.0\\Known"));
    TRegistry native(KEY_ALL_ACCESS | KEY_WOW64_64KEY);
    native.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(native.OpenKey("\\Software\\Borland\\Delphi\\4.0", true));
    native.WriteString("RootDir", "C:\\Borland64");
    native.CloseKey();
    EXPECT_EQ(store.QueryValue(lm, "Software\\Borland\\Delphi\\4.0", "RootDir")->AsString(), "C:\\Borland64");
    EXPECT_EQ(store.QueryValue(lm, "Software\\Wow6432Node\\Borland\\Delphi\\4.0", "RootDir")->AsString(),
              "C:\\Borland");
    EXPECT_TRUE(reg.DeleteKey("\\Software\\Borland"));
    EXPECT_FALSE(store.KeyExists(lm, "Software\\Wow6432Node\\Borland"));
    EXPECT_TRUE(store.KeyExists(lm, "Software\\Borland\\Delphi\\4.0"));
    DeleteRegistryKey(hkLocalMachine, "\\Software\\OAK");
    EXPECT_FALSE(store.KeyExists(lm, "Software\\Wow6432Node\\OAK"));
  }
  ProgramBitnessScope bits(Bitness::k64);
  TRegistry reg(KEY_ALL_ACCESS | KEY_WOW64_32KEY);
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(reg.OpenKey("\\Software\\X", true));
  reg.CloseKey();
  EXPECT_TRUE(store.KeyExists(lm, "Software\\Wow6432Node\\X"));
  EXPECT_EQ(RegistryStringValue(hkLocalMachine, "\\Software\\Borland\\Delphi\\4.0", "RootDir"), "C:\\Borland64");
}

// The program files folders and the system directory of each kind of
// program on each kind of machine.
TEST(Wow64Test, FoldersAndFilesOfEachView) {
  const struct {
    Bitness machine;
    Bitness program;
    const char* program_files;
    const char* common_files;
    const char* system32_host;  // below drive_c/windows
  } cases[] = {
      {Bitness::k64, Bitness::k32, "C:\\Program Files (x86)", "C:\\Program Files (x86)\\Common Files", "syswow64"},
      {Bitness::k64, Bitness::k64, "C:\\Program Files", "C:\\Program Files\\Common Files", "system32"},
      {Bitness::k32, Bitness::k32, "C:\\Program Files", "C:\\Program Files\\Common Files", "system32"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.machine == Bitness::k64 ? "win64" : "win32") + " machine, " +
                 (c.program == Bitness::k64 ? "64" : "32") + "-bit program");
    test::TempPrefix prefix("winxp", c.machine);
    ProgramBitnessScope bits(c.program);
    Machine& m = prefix.Machine();
    EXPECT_EQ(m.RegisteredProgramFolder(Machine::ProgramFolder::kProgramFiles), c.program_files);
    EXPECT_EQ(m.RegisteredProgramFolder(Machine::ProgramFolder::kCommonFiles), c.common_files);
    EXPECT_EQ(m.ExpandEnvironmentStrings("%ProgramFiles%|%CommonProgramFiles%"),
              std::string(c.program_files) + "|" + c.common_files);
    EXPECT_EQ(m.Paths().ToHost("C:\\Windows\\System32\\qrydb14.dll"),
              prefix.DriveC() / "windows" / c.system32_host / "qrydb14.dll");
    EXPECT_EQ(m.Paths().ToHost("C:\\windows\\sysnative\\x.dll"),
              prefix.DriveC() / "windows" / (std::string(c.system32_host) == "syswow64" ? "system32" : "sysnative") /
                  "x.dll");
    // A file in use replaced at the restart: the restart (a 64-bit program)
    // gets the name of the file it is to replace.
    prefix.WriteFile("C:\\windows\\system32\\a.dll", "old");
    prefix.WriteFile("C:\\windows\\system32\\a.1", "new");
    SetWindowsVersion(m.Registry(), "win2k");
    ASSERT_TRUE(MoveFileEx("C:\\windows\\system32\\a.1", "C:\\windows\\system32\\a.dll",
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_DELAY_UNTIL_REBOOT));
    const std::vector<PendingRename> pending = ReadPendingRenames(m.Registry());
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].target, std::string("C:\\windows\\") + c.system32_host + "\\a.dll");
    EXPECT_EQ(WithdrawPendingRenames(m.Registry(), "C:\\windows\\system32\\a.dll").size(), 1u);
    EXPECT_EQ(m.Paths().ShortPathName("C:\\windows\\system32\\a.dll"),
              std::string("C:\\windows\\") + c.system32_host + "\\a.dll");
  }
}

// Wine's prefix made without its 32-bit half names no 32-bit program
// files folder in the 32-bit view: the 64-bit key's "(x86)" value is the
// one Wine gives such a program.
TEST_F(WineRegistryTest, AThirtyTwoBitProgramFindsItsProgramFilesInAWinePrefix) {
  fs::create_directories(dir_ / "drive_c");
  Machine::TestScope scope(dir_);
  ProgramBitnessScope bits(Bitness::k32);
  EXPECT_EQ(Machine::Current().RegisteredProgramFolder(Machine::ProgramFolder::kProgramFiles),
            "C:\\Program Files (x86)");
  EXPECT_EQ(Machine::Current().RegisteredProgramFolder(Machine::ProgramFolder::kCommonFiles),
            "C:\\Program Files (x86)\\Common Files");
}

}  // namespace
}  // namespace wenmoor::platform
