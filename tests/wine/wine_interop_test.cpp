// Our programs on prefixes made by Wine 8, and Wine on what our programs
// wrote: installation, Wine's view of it, a running wineserver, kills, and
// Wine's own restart and uninstaller. Wine's prefix is a 64-bit machine:
// the setup programs, 32-bit programs, install into its 32-bit view, which
// Wine's 64-bit reg.exe shows with /reg:32.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "platform/win/registry_store.h"
#include "tools/distribution_fixture.h"
#include "wine/wine_fixture.h"

namespace wenmoor::test {
namespace {

namespace fs = std::filesystem;
using platform::RegistryStore;
using platform::RegValue;
using platform::RootKey;

const std::string kUninstall = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
const std::string kProductKey = "HKLM\\Software\\Fennick Software\\Quarry";
const std::string kRecords = "HKLM\\Software\\OAK\\Install";
const std::string k32 = "/reg:32";  // the view of 32-bit programs

class WineInteropTest : public WineTest {
 protected:
  fs::path DriveC() const { return prefix_ / "drive_c"; }
  fs::path Product() const { return DriveC() / "Program Files (x86)" / "Quarry"; }

  // The demo Delphi 4 and the Quarry product, installed silently.
  void InstallQuarry(int expected_status = 0) const {
    const auto ide = Ours("quarry-demo-prefix", "");
    ASSERT_EQ(ide.status, 0) << ide.output;
    RunSetup(expected_status);
  }
  // Installs again while another program holds `file` open: the
  // installation must leave it for the restart (exit status 3).
  void InstallAgainWhileHeld(const fs::path& file) const {
    const std::string holder = "sleep 600 3<'" + file.string() + "' &";
    ASSERT_EQ(InPrefix(holder + " echo $! > holder.pid").status, 0);
    const std::string holder_pid = ReadHostFile(dir_ / "holder.pid");
    const auto again = InPrefix("'" + (Out() / "setup.exe").string() + "'");
    InPrefix("kill " + holder_pid);
    ASSERT_EQ(again.status, 3) << again.output;
  }
  void RunSetup(int expected_status = 0) const {
    const auto installed = InPrefix("'" + (Out() / "setup.exe").string() + "'");
    ASSERT_EQ(installed.status, expected_status) << installed.output;
  }

  // Waits until no program of ours runs on the prefix any more (Wine starts
  // them without waiting for them); false after a minute. Ours are the
  // programs whose file lies below this test's directory (the distribution,
  // the prefix): programs of the same names that other builds and tests on
  // the machine run do not count.
  bool WaitForOurPrograms() const {
    for (int i = 0; i < 600; ++i) {
      if (!AnyOfOurProgramsRuns()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  bool AnyOfOurProgramsRuns() const {
    const std::string mine = dir_.string() + "/";
    std::error_code ec;
    for (const auto& process : fs::directory_iterator("/proc", ec)) {
      std::error_code gone;
      const std::string exe = fs::read_symlink(process.path() / "exe", gone).string();
      if (!gone && exe.rfind(mine, 0) == 0) return true;
    }
    return false;
  }

  // The name the product's uninstall entry has, found through Wine (in the
  // view of 32-bit programs: the uninstaller is one).
  std::string UninstallEntry() const {
    const auto listed = Wine("reg query '" + kUninstall.substr(0, kUninstall.size() - 1) + "' " + k32);
    std::istringstream lines(listed.output);
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.find("Quarry") != std::string::npos && line.rfind("HKEY_", 0) == 0) return line;
    }
    return "";
  }
};

// Wine 8 makes Windows 7 machines, and Windows 10 ones on request: the
// product installs completely on both, and Wine sees all of it.
TEST_F(WineInteropTest, QuarryInstallsCompletelyAndWineSeesIt) {
  BuildQuarry();
  for (const char* version : {"", "win10"}) {
    SCOPED_TRACE(*version ? version : "Wine's default");
    if (*version) {
      ASSERT_EQ(Wine(std::string("winecfg /v ") + version).status, 0);
      EndServer();
    }
    InstallQuarry();
    EXPECT_TRUE(fs::exists(Product() / "Delphi4" / "dclqry14d4.bpl"));
    EXPECT_TRUE(fs::exists(Product() / "Uninstall" / "uninstall.exe"));

    EXPECT_EQ(WineValue(kProductKey, "InstallPath", k32), "C:\\Program Files (x86)\\Quarry");
    const std::string entry = UninstallEntry();
    ASSERT_FALSE(entry.empty()) << Wine("reg query '" + kUninstall + "' /s " + k32).output;
    EXPECT_NE(WineValue(entry, "UninstallString", k32).find("uninstall.exe"), std::string::npos);
    EXPECT_NE(Wine("uninstaller --list").output.find("Quarry"), std::string::npos);
    EXPECT_NE(Wine("cmd /c dir 'C:\\Program Files (x86)\\Quarry\\Delphi4'").output.find("dclqry14d4.bpl"),
              std::string::npos);
    EXPECT_TRUE(fs::exists(DriveC() / "windows" / "syswow64" / "qrydb14.dll"));
    EndServer();
  }
}

// While a wineserver holds the registry in memory, every program of ours
// that writes makes its changes reach it: none is lost when the server
// writes its registry back, and neither is Wine's own.
TEST_F(WineInteropTest, NothingIsLostToARunningServer) {
  BuildQuarry();
  HoldServer();
  ASSERT_EQ(Ours("wenmoor", "reg add 'HKLM\\Software\\Ours' /v Added /d one /f").status, 0);
  ASSERT_EQ(Wine("reg add 'HKLM\\Software\\Theirs' /v Wine /d two /f").status, 0);
  InstallQuarry();
  ASSERT_EQ(Ours("wenmoor", "reg add 'HKCU\\Software\\Ours' /v User /t REG_DWORD /d 7 /f").status, 0);
  ASSERT_EQ(Ours("wenmoor", "reg delete 'HKLM\\Software\\Ours' /v Added /f").status, 0);
  ASSERT_EQ(Ours("wenmoor", "reg add 'HKLM\\Software\\Ours' /v Kept /d three /f").status, 0);
  // Wine's programs see our changes while the server still runs.
  EXPECT_EQ(WineValue("HKLM\\Software\\Ours", "Kept"), "three");
  EndServer();

  EXPECT_EQ(WineValue("HKLM\\Software\\Ours", "Added"), "<missing>");
  EXPECT_EQ(WineValue("HKLM\\Software\\Ours", "Kept"), "three");
  EXPECT_EQ(WineValue("HKCU\\Software\\Ours", "User"), "0x7");
  EXPECT_EQ(WineValue("HKLM\\Software\\Theirs", "Wine"), "two");
  EXPECT_EQ(WineValue(kProductKey, "InstallPath", k32), "C:\\Program Files (x86)\\Quarry");
  const std::string entry = UninstallEntry();
  ASSERT_FALSE(entry.empty());
  EndServer();

  // Wine's uninstaller starts ours by the entry's UninstallString (and
  // does not wait for a program that is not Wine's); the server stays up.
  HoldServer();
  const auto removed = Wine("uninstaller --remove '" + entry.substr(entry.rfind('\\') + 1) + "'");
  EXPECT_EQ(removed.status, 0) << removed.output;
  EXPECT_TRUE(WaitForOurPrograms());
  EXPECT_FALSE(WineKeyExists(entry, k32));
  EndServer();
  EXPECT_FALSE(WineKeyExists(entry, k32));
  EXPECT_FALSE(fs::exists(Product() / "Delphi4" / "dclqry14d4.bpl"));
}

// A writer of ours killed before its journal reached the hive file, then
// Wine changing one of the same values and another: our next program
// keeps every change as the later one, whether Wine's server has ended
// (and saved) or still holds its registry.
TEST_F(WineInteropTest, AKilledWritersChangesAndWinesLaterOnesAllSurvive) {
  for (const bool server_up : {false, true}) {
    SCOPED_TRACE(server_up ? "Wine's server still up" : "Wine's server ended");
    const std::string key = std::string("Software\\Race") + (server_up ? "Up" : "Down");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      RegistryStore store(prefix_);
      store.SetValue(RootKey::LocalMachine, key, "Same", RegValue::String("ours"));
      store.SetValue(RootKey::LocalMachine, key, "Ours", RegValue::String("ours"));
      ::kill(::getpid(), SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_GT(fs::file_size(prefix_ / "system.reg.journal"), 0u);

    if (server_up) HoldServer();
    ASSERT_EQ(Wine("reg add 'HKLM\\" + key + "' /v Same /d wine /f").status, 0);
    ASSERT_EQ(Wine("reg add 'HKLM\\" + key + "' /v Theirs /d wine /f").status, 0);
    if (!server_up) EndServer();
    const auto ours = Ours("wenmoor", "reg query 'HKLM\\" + key + "'");
    EXPECT_EQ(ours.status, 0) << ours.output;
    EndServer();

    EXPECT_EQ(WineValue("HKLM\\" + key, "Same"), "wine");
    EXPECT_EQ(WineValue("HKLM\\" + key, "Ours"), "ours");
    EXPECT_EQ(WineValue("HKLM\\" + key, "Theirs"), "wine");
    EndServer();
  }
}

// Wine's own restart finishes what an installation queued on the NT
// family: the replacement of a file that was in use, then the resumption
// from the machine's RunOnce key, to the end of the installation.
TEST_F(WineInteropTest, WinesRestartReplacesTheFileInUseAndTheInstallationFinishes) {
  BuildQuarry();
  InstallQuarry();
  // The system directory of a 32-bit program is syswow64.
  const fs::path dll = DriveC() / "windows" / "syswow64" / "qrydb14.dll";
  ASSERT_TRUE(fs::exists(dll));
  ASSERT_NO_FATAL_FAILURE(InstallAgainWhileHeld(dll));
  // Asked through our tool: any start of Wine is a start of the machine
  // for Wine, and would run the resumption already.
  const auto queued =
      Ours("wenmoor", "reg query 'HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce' " + k32);
  EXPECT_NE(queued.output.find("WenmoorUnfinished"), std::string::npos) << queued.output;
  EXPECT_EQ(Ours("wenmoor", "reg query '" + kRecords + "\\Install0' " + k32).status, 0);

  const auto restarted = InPrefix("wineboot -r");
  EXPECT_EQ(restarted.status, 0) << restarted.output;
  EXPECT_TRUE(WaitForOurPrograms());
  EndServer();

  EXPECT_EQ(WineValue("HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce", "WenmoorUnfinished", k32),
            "<missing>");
  EXPECT_EQ(WineValue("HKLM\\System\\CurrentControlSet\\Control\\Session Manager", "PendingFileRenameOperations"),
            "<missing>");
  EXPECT_FALSE(WineKeyExists(kRecords + "\\Install0", k32)) << "the resumed run did not finish";
  EXPECT_EQ(ReadHostFile(dll), ReadHostFile(fs::path(WENMOOR_SOURCE_DIR) / "examples/quarry/payload/System/qrydb14.dll"));
  for (const auto& entry : fs::directory_iterator(dll.parent_path()))
    EXPECT_NE(entry.path().filename().string().rfind("qrydb14.", 0) == 0 && entry.path().extension() != ".dll", true)
        << entry.path();
}

// Wine's reg.exe finds in the view of 32-bit programs (/reg:32) what our
// setup program and our tool wrote there, and not in the 64-bit view; what
// Wine writes there, our tool finds. Our tool's changes reach a running
// server in the same view.
TEST_F(WineInteropTest, WinesThirtyTwoBitViewHoldsWhatWeWrote) {
  BuildQuarry();
  InstallQuarry();
  EXPECT_EQ(WineValue(kProductKey, "InstallPath", k32), "C:\\Program Files (x86)\\Quarry");
  EXPECT_EQ(WineValue(kProductKey, "InstallPath"), "<missing>");
  EXPECT_FALSE(WineKeyExists(kProductKey));
  EndServer();
  for (const bool server_up : {false, true}) {
    SCOPED_TRACE(server_up ? "Wine's server up" : "Wine's server ended");
    const std::string key = std::string("HKLM\\Software\\Fennick Software\\View") + (server_up ? "Up" : "Down");
    if (server_up) HoldServer();
    ASSERT_EQ(Ours("wenmoor", "reg add '" + key + "' /v Ours /d 32 /reg:32 /f").status, 0);
    EXPECT_EQ(WineValue(key, "Ours", k32), "32");
    EXPECT_EQ(WineValue(key, "Ours"), "<missing>");
    ASSERT_EQ(Wine("reg add '" + key + "' /v Theirs /d wine32 /reg:32 /f").status, 0);
    EndServer();
    const auto ours = Ours("wenmoor", "reg query '" + key + "' /v Theirs /reg:32");
    EXPECT_NE(ours.output.find("Theirs    REG_SZ    wine32"), std::string::npos) << ours.output;
    EXPECT_EQ(Ours("wenmoor", "reg query '" + key + "' /v Theirs").status, 1);
  }
}

// A 32-bit IDE registered the way its own installer does on a 64-bit
// machine (its machine-wide key in the 32-bit view, Wow6432Node) is found
// by the Quarry setup and served: package, library path and help.
TEST_F(WineInteropTest, AThirtyTwoBitIdesOwnRegistrationIsFoundAndServed) {
  BuildQuarry();
  const std::string key = "Software\\Borland\\Delphi\\4.0";
  const fs::path root = DriveC() / "Program Files (x86)" / "Borland" / "Delphi4";
  for (const char* sub : {"Bin", "Lib", "Help"}) fs::create_directories(root / sub);
  WriteHostFile(root / "Help" / "delphi4.ohl", ":Title Delphi 4 Help\r\n:Link del4vcl.hlp\r\n;Third-party Help\r\n");
  const std::vector<std::string> registration = {
      "'HKLM\\" + key + "' /v RootDir /d 'C:\\Program Files (x86)\\Borland\\Delphi4'",
      "'HKCU\\" + key + "\\Known Packages' /v '$(DELPHI)\\Bin\\dclstd40.bpl' /d 'Standard Components'",
      "'HKCU\\" + key + "\\Disabled Packages'",
      "'HKCU\\" + key + "\\Library' /v 'Search Path' /d '$(DELPHI)\\Lib;$(DELPHI)\\Bin'",
      "'HKCU\\" + key + "\\Palette' /v Standard /d 'TLabel;TEdit;'",
  };
  for (const std::string& args : registration) ASSERT_EQ(Wine("reg add " + args + " /reg:32 /f").status, 0) << args;
  ASSERT_FALSE(WineKeyExists("HKLM\\" + key)) << "the registration is in the 32-bit view only";
  EndServer();

  RunSetup();
  EXPECT_TRUE(fs::exists(Product() / "Delphi4" / "dclqry14d4.bpl"));
  const auto known = Wine("reg query 'HKCU\\" + key + "\\Known Packages'");
  EXPECT_NE(known.output.find("C:\\Program Files (x86)\\Quarry\\Delphi4\\dclqry14d4.bpl"), std::string::npos)
      << known.output;
  EXPECT_NE(WineValue("HKCU\\" + key + "\\Library", "Search Path").find("C:\\Program Files (x86)\\Quarry\\Delphi4"),
            std::string::npos);
  EXPECT_NE(ReadHostFile(root / "Help" / "delphi4.ohl").find(":Link quarry.hlp"), std::string::npos);
}

// On a machine of the 9x family the replacement of a file in use goes
// through WININIT.INI, which names it by its short path: Wine's restart
// carries the rename out (the names are Wine's own short names), and the
// installation resumes to its end.
TEST_F(WineInteropTest, WinesRestartCarriesOutOurWininitRenameOnANineXMachine) {
  BuildQuarry();
  // winecfg offers no 9x version on a 64-bit prefix; the value it would
  // write is Wine's setting all the same.
  ASSERT_EQ(Wine("reg add 'HKCU\\Software\\Wine' /v Version /d win98 /f").status, 0);
  EndServer();
  InstallQuarry();
  const fs::path bpl = Product() / "Delphi4" / "dclqry14d4.bpl";
  ASSERT_TRUE(fs::exists(bpl));
  ASSERT_NO_FATAL_FAILURE(InstallAgainWhileHeld(bpl));
  // The file the restart is to replace, as the machine had it: older.
  WriteHostFile(bpl, "the package in use");
  const std::string wininit = ReadHostFile(DriveC() / "windows" / "WININIT.INI");
  EXPECT_NE(wininit.find("C:\\PROG~5P2\\Quarry\\Delphi4\\DCLQ~250.BPL=C:\\PROG~5P2\\Quarry\\Delphi4\\dclqry14d4.1"),
            std::string::npos)
      << wininit;

  const auto restarted = InPrefix("wineboot -r");
  EXPECT_EQ(restarted.status, 0) << restarted.output;
  EXPECT_TRUE(WaitForOurPrograms());
  EndServer();

  EXPECT_EQ(ReadHostFile(bpl), ReadHostFile(fs::path(WENMOOR_SOURCE_DIR) / "examples/quarry/payload/Delphi4/dclqry14d4.bpl"));
  EXPECT_FALSE(fs::exists(bpl.parent_path() / "dclqry14d4.1"));
  EXPECT_EQ(WineValue("HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce", "WenmoorUnfinished", k32),
            "<missing>");
  EXPECT_FALSE(WineKeyExists(kRecords + "\\Install0", k32)) << "the resumed run did not finish";
}

}  // namespace
}  // namespace wenmoor::test
