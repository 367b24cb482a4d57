// Our programs on prefixes made by Wine 8, and Wine on what our programs
// wrote: installation, Wine's view of it, a running wineserver, kills, and
// Wine's own restart and uninstaller.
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

class WineInteropTest : public WineTest {
 protected:
  fs::path DriveC() const { return prefix_ / "drive_c"; }
  fs::path Product() const { return DriveC() / "Program Files" / "Quarry"; }

  // The demo Delphi 4 and the Quarry product, installed silently.
  void InstallQuarry(int expected_status = 0) const {
    const auto ide = Ours("quarry-demo-prefix", "");
    ASSERT_EQ(ide.status, 0) << ide.output;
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

  // The name the product's uninstall entry has, found through Wine.
  std::string UninstallEntry() const {
    const auto listed = Wine("reg query '" + kUninstall.substr(0, kUninstall.size() - 1) + "'");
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

    EXPECT_EQ(WineValue(kProductKey, "InstallPath"), "C:\\Program Files\\Quarry");
    const std::string entry = UninstallEntry();
    ASSERT_FALSE(entry.empty()) << Wine("reg query '" + kUninstall + "' /s").output;
    EXPECT_NE(WineValue(entry, "UninstallString").find("uninstall.exe"), std::string::npos);
    EXPECT_NE(Wine("uninstaller --list").output.find("Quarry"), std::string::npos);
    EXPECT_NE(Wine("cmd /c dir 'C:\\Program Files\\Quarry\\Delphi4'").output.find("dclqry14d4.bpl"),
              std::string::npos);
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
  EXPECT_EQ(WineValue(kProductKey, "InstallPath"), "C:\\Program Files\\Quarry");
  const std::string entry = UninstallEntry();
  ASSERT_FALSE(entry.empty());
  EndServer();

  // Wine's uninstaller starts ours by the entry's UninstallString (and
  // does not wait for a program that is not Wine's); the server stays up.
  HoldServer();
  const auto removed = Wine("uninstaller --remove '" + entry.substr(entry.rfind('\\') + 1) + "'");
  EXPECT_EQ(removed.status, 0) << removed.output;
  EXPECT_TRUE(WaitForOurPrograms());
  EXPECT_FALSE(WineKeyExists(entry));
  EndServer();
  EXPECT_FALSE(WineKeyExists(entry));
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
  const fs::path dll = DriveC() / "windows" / "system32" / "qrydb14.dll";
  ASSERT_TRUE(fs::exists(dll));
  // Another program holds the library open: the second installation must
  // leave it for the restart.
  const std::string holder = "sleep 600 3<'" + dll.string() + "' &";
  ASSERT_EQ(InPrefix(holder + " echo $! > holder.pid").status, 0);
  const std::string holder_pid = ReadHostFile(dir_ / "holder.pid");
  const auto again = InPrefix("'" + (Out() / "setup.exe").string() + "'");
  InPrefix("kill " + holder_pid);
  ASSERT_EQ(again.status, 3) << again.output;
  // Asked through our tool: any start of Wine is a start of the machine
  // for Wine, and would run the resumption already.
  const auto queued = Ours("wenmoor", "reg query 'HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce'");
  EXPECT_NE(queued.output.find("WenmoorUnfinished"), std::string::npos) << queued.output;

  const auto restarted = InPrefix("wineboot -r");
  EXPECT_EQ(restarted.status, 0) << restarted.output;
  EXPECT_TRUE(WaitForOurPrograms());
  EndServer();

  EXPECT_EQ(WineValue("HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce", "WenmoorUnfinished"),
            "<missing>");
  EXPECT_EQ(WineValue("HKLM\\System\\CurrentControlSet\\Control\\Session Manager", "PendingFileRenameOperations"),
            "<missing>");
  EXPECT_FALSE(WineKeyExists(kRecords + "\\Install0")) << "the resumed run did not finish";
  EXPECT_EQ(ReadHostFile(dll), ReadHostFile(fs::path(WENMOOR_SOURCE_DIR) / "examples/quarry/payload/System/qrydb14.dll"));
  for (const auto& entry : fs::directory_iterator(dll.parent_path()))
    EXPECT_NE(entry.path().filename().string().rfind("qrydb14.", 0) == 0 && entry.path().extension() != ".dll", true)
        << entry.path();
}

}  // namespace
}  // namespace wenmoor::test
