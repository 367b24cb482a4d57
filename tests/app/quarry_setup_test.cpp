// quarry-setup as the developer and the user run it: the distribution built
// with -b from the built-in script, installed through setup.exe on a machine
// where Delphi 4 is registered, with the package registered afterwards.
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/machine_state.h"
#include "common/run_command.h"
#include "tools/distribution_fixture.h"

namespace quarry {
namespace {

namespace fs = std::filesystem;
using wenmoor::test::ReadHostFile;
using wenmoor::test::WinOf;
using wenmoor::test::WriteHostFile;
using wenmoor::HKEY;
using wenmoor::HKEY_CURRENT_USER;
using wenmoor::HKEY_LOCAL_MACHINE;

class QuarrySetupTest : public ::testing::Test {
 protected:
  QuarrySetupTest() : dir_(wenmoor::testing::MakeTempDir()) {
    fs::create_directories(dir_ / "prog");
    const fs::path setup = fs::path(WENMOOR_BIN_DIR) / "quarry-setup";
    const std::string strip = "objcopy --strip-debug '" + setup.string() + "' '" + Program().string() + "' 2>/dev/null";
    if (std::system(strip.c_str()) != 0) fs::copy_file(setup, Program(), fs::copy_options::overwrite_existing);
    WriteHostFile(dir_ / "prog" / "BUILD.INF", WinOf(dir_ / "out") + "\r\n");
    fs::create_directories(dir_ / "out");
  }
  ~QuarrySetupTest() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  fs::path Program() const { return dir_ / "prog" / "quarry-setup"; }
  fs::path DriveC() const { return dir_ / "user" / "drive_c"; }

  // Runs `program` headless on the machine `machine` (a directory below the test's).
  wenmoor::testing::CommandResult Run(const fs::path& program, const std::string& args,
                                      const std::string& machine) const {
    return wenmoor::testing::RunCommand("cd '" + dir_.string() + "' && env WINEPREFIX='" + (dir_ / machine).string() +
                                        "' WENMOOR_UI=headless TZ=UTC '" + program.string() + "' " + args + " 2>&1");
  }
  std::optional<std::string> UserValue(HKEY root, const std::string& key, const std::string& name) const {
    wenmoor::platform::Machine::TestScope scope(dir_ / "user");
    wenmoor::TRegistry reg;
    reg.SetRootKey(root);
    if (!reg.OpenKeyReadOnly(key) || !reg.ValueExists(name)) return std::nullopt;
    return reg.ReadString(name);
  }

  fs::path dir_;
};

TEST_F(QuarrySetupTest, BuildsAndInstallsIntoTheDemoMachineAndRegistersThePackage) {
  auto built = Run(Program(), "-b", "builder");
  ASSERT_EQ(built.status, 0) << built.output;
  ASSERT_TRUE(fs::exists(dir_ / "out" / "setup.exe"));

  auto prepared = Run(fs::path(WENMOOR_BIN_DIR) / "quarry-demo-prefix", "", "user");
  ASSERT_EQ(prepared.status, 0) << prepared.output;
  auto installed = Run(dir_ / "out" / "setup.exe", "", "user");
  ASSERT_EQ(installed.status, 0) << installed.output;

  const fs::path product = DriveC() / "Program Files" / "Quarry";
  EXPECT_EQ(ReadHostFile(product / "Delphi4" / "dclqry14d4.bpl"),
            ReadHostFile(fs::path(WENMOOR_SOURCE_DIR) / "examples/quarry/payload/Delphi4/dclqry14d4.bpl"));
  EXPECT_TRUE(fs::exists(product / "Help" / "quarry.hlp"));
  EXPECT_TRUE(fs::exists(product / "Demo" / "QryDemo.dpr"));
  EXPECT_TRUE(fs::exists(DriveC() / "windows" / "system32" / "qrydb14.dll"));
  EXPECT_TRUE(fs::exists(product / "Uninstall" / "uninstall.exe"));
  EXPECT_FALSE(fs::exists(product / "Source"));

  const std::string ide = "\\software\\Borland\\Delphi\\4.0";
  EXPECT_EQ(UserValue(HKEY_CURRENT_USER, ide + "\\Known Packages",
                      "C:\\Program Files\\Quarry\\Delphi4\\dclqry14d4.bpl"),
            "Quarry Database Engine");
  EXPECT_EQ(UserValue(HKEY_CURRENT_USER, ide + "\\Palette", "Data Access"), "TQryDatabase;TQryTable;TQryQuery");
  EXPECT_EQ(UserValue(HKEY_CURRENT_USER, ide + "\\Library", "Search Path"),
            "$(DELPHI)\\Lib;$(DELPHI)\\Bin;$(DELPHI)\\Imports;C:\\Program Files\\Quarry\\Delphi4");
  EXPECT_NE(ReadHostFile(DriveC() / "Program Files" / "Borland" / "Delphi4" / "Help" / "delphi4.ohl")
                .find(":Link quarry.hlp\r\n"),
            std::string::npos);
  EXPECT_EQ(UserValue(HKEY_LOCAL_MACHINE, "\\Software\\Fennick Software\\Quarry", "InstallPath"),
            "C:\\Program Files\\Quarry");

  // The log of the run, in the temporary directory: the destination was
  // still relative when the log moved to it.
  const std::string log = ReadHostFile(DriveC() / "windows" / "temp" / "instlog.txt");
  EXPECT_EQ(log.rfind("Commencing Installation - Quarry Database Engine\r\n", 0), 0u) << log;
  EXPECT_NE(log.find("Delphi Ver Dlg skip - True\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Installing product. Product - Delphi 4 Done\r\n"), std::string::npos) << log;

  // A second installation goes where the first went, and logs there.
  installed = Run(dir_ / "out" / "setup.exe", "", "user");
  ASSERT_EQ(installed.status, 0) << installed.output;
  const std::string again = ReadHostFile(product / "instlog.txt");
  EXPECT_NE(again.find("Install1AfterInitialized. Moving Dir to: C:\\Program Files\\Quarry\r\n"), std::string::npos)
      << again;
}

// A registration that fails fails the installation: the IDE's palette page
// holds a number where the class list belongs.
TEST_F(QuarrySetupTest, AFailedPackageRegistrationFailsTheInstallation) {
  ASSERT_EQ(Run(Program(), "-b", "builder").status, 0);
  ASSERT_EQ(Run(fs::path(WENMOOR_BIN_DIR) / "quarry-demo-prefix", "", "user").status, 0);
  auto broken = Run(fs::path(WENMOOR_BIN_DIR) / "wenmoor",
                    "reg add 'HKCU\\software\\Borland\\Delphi\\4.0\\Palette' /v 'Data Access' /t REG_DWORD /d 7 /f",
                    "user");
  ASSERT_EQ(broken.status, 0) << broken.output;

  auto installed = Run(dir_ / "out" / "setup.exe", "", "user");
  EXPECT_EQ(installed.status, 1) << installed.output;
  const std::string log = ReadHostFile(DriveC() / "windows" / "temp" / "instlog.txt");
  EXPECT_NE(log.find("Install into palette. Product - Delphi 4. Exception "), std::string::npos) << log;
  EXPECT_EQ(log.find("Installing product. Product - Delphi 4 Done"), std::string::npos) << log;
  EXPECT_EQ(UserValue(HKEY_CURRENT_USER, "\\software\\Borland\\Delphi\\4.0\\Known Packages",
                      "C:\\Program Files\\Quarry\\Delphi4\\dclqry14d4.bpl"),
            std::nullopt);
}

// The product's uninstaller takes back exactly the product's edits of the
// IDE: after installing and uninstalling, the IDE's registry and files are
// as they were, the old package entries the installation replaced
// included. What another program added to the IDE meanwhile stays.
TEST_F(QuarrySetupTest, UninstallTakesBackExactlyTheProductsEditsOfTheIde) {
  ASSERT_EQ(Run(Program(), "-b", "builder").status, 0);
  ASSERT_EQ(Run(fs::path(WENMOOR_BIN_DIR) / "quarry-demo-prefix", "", "user").status, 0);
  const fs::path wenmoor_tool = fs::path(WENMOOR_BIN_DIR) / "wenmoor";
  const std::string ide = "HKCU\\software\\Borland\\Delphi\\4.0";
  for (const char* key : {"\\Known Packages", "\\Disabled Packages"})
    ASSERT_EQ(Run(wenmoor_tool, "reg add '" + ide + key + "' /v 'C:\\Old\\dclqry13d4.bpl' /d 'Quarry 13' /f", "user")
                  .status,
              0);
  // The IDE's help index, which the installation makes stale.
  WriteHostFile(DriveC() / "Program Files" / "Borland" / "Delphi4" / "Help" / "delphi4.gid", "index");
  auto ide_state = [&] {
    return wenmoor::test::CaptureMachineState(dir_ / "user", wenmoor_tool, {"HKCU\\software\\Borland"},
                                              fs::path("Program Files") / "Borland");
  };
  const auto before = ide_state();
  const fs::path uninstaller = DriveC() / "Program Files" / "Quarry" / "Uninstall" / "uninstall.exe";

  auto installed = Run(dir_ / "out" / "setup.exe", "", "user");
  ASSERT_EQ(installed.status, 0) << installed.output;
  ASSERT_FALSE(ide_state() == before);
  auto removed = Run(uninstaller, "/S Quarry Database Engine", "user");
  ASSERT_EQ(removed.status, 0) << removed.output;
  EXPECT_TRUE(ide_state() == before) << wenmoor::test::StateDifference(before, ide_state()) << removed.output;

  // Installed again; then another product puts its directory on the search
  // path, and the palette page gets a class of its own.
  installed = Run(dir_ / "out" / "setup.exe", "", "user");
  ASSERT_EQ(installed.status, 0) << installed.output;
  const std::string search = *UserValue(HKEY_CURRENT_USER, "\\software\\Borland\\Delphi\\4.0\\Library", "Search Path");
  const std::string palette = *UserValue(HKEY_CURRENT_USER, "\\software\\Borland\\Delphi\\4.0\\Palette", "Data Access");
  ASSERT_EQ(Run(wenmoor_tool, "reg add '" + ide + "\\Library' /v 'Search Path' /d '" + search + ";C:\\Other' /f", "user").status, 0);
  ASSERT_EQ(Run(wenmoor_tool, "reg add '" + ide + "\\Palette' /v 'Data Access' /d '" + palette + ";TOther' /f", "user").status, 0);
  removed = Run(uninstaller, "/S Quarry Database Engine", "user");
  ASSERT_EQ(removed.status, 0) << removed.output;
  EXPECT_EQ(UserValue(HKEY_CURRENT_USER, "\\software\\Borland\\Delphi\\4.0\\Library", "Search Path"),
            "$(DELPHI)\\Lib;$(DELPHI)\\Bin;$(DELPHI)\\Imports;C:\\Other");
  EXPECT_EQ(UserValue(HKEY_CURRENT_USER, "\\software\\Borland\\Delphi\\4.0\\Palette", "Data Access"), "TOther");
  EXPECT_EQ(UserValue(HKEY_CURRENT_USER, "\\software\\Borland\\Delphi\\4.0\\Known Packages",
                      "C:\\Program Files\\Quarry\\Delphi4\\dclqry14d4.bpl"),
            std::nullopt);
}

// Cancel on each page of the wizard, or Ctrl-C while the files are copied:
// the machine, the IDE's registration included, is as it was. Only the
// installation log, kept on purpose, tells what happened.
TEST_F(QuarrySetupTest, AbortOnEachPageOrDuringTheCopyLeavesTheMachineAsItWas) {
  ASSERT_EQ(Run(Program(), "-b", "builder").status, 0);
  ASSERT_EQ(Run(fs::path(WENMOOR_BIN_DIR) / "quarry-demo-prefix", "", "user").status, 0);
  auto state = [&] {
    auto s = wenmoor::test::CaptureMachineState(dir_ / "user", fs::path(WENMOOR_BIN_DIR) / "wenmoor");
    s.files.erase("windows/temp/instlog.txt");
    return s;
  };
  const auto before = state();
  std::vector<std::pair<std::string, std::string>> aborts;
  for (const char* page :
       {"Welcome", "Software license agreement", "Choose Destination Location", "Confirm install details"}) {
    WriteHostFile(dir_ / (std::string(page) + ".txt"), "[form \"" + std::string(page) + "\"]\npress CancelBtn\n");
    aborts.emplace_back(page, "WENMOOR_ANSWERS='" + (dir_ / (std::string(page) + ".txt")).string() + "'");
  }
  for (int at : {10, 40})
    aborts.emplace_back("Ctrl-C at change " + std::to_string(at), "WENMOOR_KILL_AT_CHANGE=" + std::to_string(at) + ":2");
  for (const auto& [name, env] : aborts) {
    SCOPED_TRACE(name);
    const auto run = wenmoor::testing::RunCommand("cd '" + dir_.string() + "' && env WINEPREFIX='" +
                                                  (dir_ / "user").string() + "' WENMOOR_UI=headless TZ=UTC " + env +
                                                  " '" + (dir_ / "out" / "setup.exe").string() + "' 2>&1");
    EXPECT_EQ(run.status, 2) << run.output;
    const auto after = state();
    EXPECT_TRUE(after == before) << wenmoor::test::StateDifference(before, after) << run.output;
  }
}

// A file of the product's own directory in use at the second installation:
// the restart replaces it and the resumed run finishes in the directory the
// product chose (the destination of the first installation), not in the
// script's default one.
TEST_F(QuarrySetupTest, TheResumedRunWorksInTheDestinationThatWasChosen) {
  ASSERT_EQ(Run(Program(), "-b", "builder").status, 0);
  ASSERT_EQ(Run(fs::path(WENMOOR_BIN_DIR) / "quarry-demo-prefix", "", "user").status, 0);
  ASSERT_EQ(Run(dir_ / "out" / "setup.exe", "", "user").status, 0);
  const fs::path readme = DriveC() / "Program Files" / "Quarry" / "readme.txt";
  WriteHostFile(readme, "changed by the user");

  auto held = wenmoor::testing::RunCommand("sleep 600 3<'" + readme.string() + "' >/dev/null 2>&1 & echo $!");
  auto again = Run(dir_ / "out" / "setup.exe", "", "user");
  wenmoor::testing::RunCommand("kill " + held.output);
  ASSERT_EQ(again.status, 3) << again.output;

  auto restarted = Run(fs::path(WENMOOR_BIN_DIR) / "wenmoor", "restart", "user");
  EXPECT_EQ(restarted.status, 0) << restarted.output;
  EXPECT_EQ(restarted.output.find("Error"), std::string::npos) << restarted.output;
  EXPECT_EQ(ReadHostFile(readme), ReadHostFile(fs::path(WENMOOR_SOURCE_DIR) / "examples/quarry/payload/readme.txt"));
  EXPECT_FALSE(fs::exists(readme.parent_path() / "readme.1"));
  EXPECT_FALSE(fs::exists(DriveC() / "Program Files" / "Qry"));
  EXPECT_EQ(UserValue(HKEY_LOCAL_MACHINE, "\\Software\\OAK\\Install\\Install0", "Size"), std::nullopt);
}

// Setup run twice while a restart is pending: the second run supersedes the
// first, so one resumption is queued (the first one's temporary copy of the
// program goes), and the restart finishes the installation without errors.
TEST_F(QuarrySetupTest, ARunBeforeThePendingRestartSupersedesTheEarlierOne) {
  ASSERT_EQ(Run(Program(), "-b", "builder").status, 0);
  ASSERT_EQ(Run(fs::path(WENMOOR_BIN_DIR) / "quarry-demo-prefix", "", "user").status, 0);
  ASSERT_EQ(Run(dir_ / "out" / "setup.exe", "", "user").status, 0);
  const fs::path readme = DriveC() / "Program Files" / "Quarry" / "readme.txt";
  auto held = wenmoor::testing::RunCommand("sleep 600 3<'" + readme.string() + "' >/dev/null 2>&1 & echo $!");
  auto first = Run(dir_ / "out" / "setup.exe", "", "user");
  auto second = Run(dir_ / "out" / "setup.exe", "", "user");
  wenmoor::testing::RunCommand("kill " + held.output);
  ASSERT_EQ(first.status, 3) << first.output;
  ASSERT_EQ(second.status, 3) << second.output;

  const auto queued =
      Run(fs::path(WENMOOR_BIN_DIR) / "wenmoor", "reg query 'HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce'", "user");
  size_t resumptions = 0;
  for (size_t at = 0; (at = queued.output.find("WenmoorUnfinished", at)) != std::string::npos; ++at) ++resumptions;
  EXPECT_EQ(resumptions, 1u) << queued.output;
  size_t copies = 0;
  for (const auto& entry : fs::directory_iterator(DriveC() / "windows" / "temp"))
    if (entry.path().filename().string().rfind("wns", 0) == 0) ++copies;
  EXPECT_EQ(copies, 1u);

  auto restarted = Run(fs::path(WENMOOR_BIN_DIR) / "wenmoor", "restart", "user");
  EXPECT_EQ(restarted.status, 0) << restarted.output;
  EXPECT_EQ(restarted.output.find("rror"), std::string::npos) << restarted.output;
  EXPECT_EQ(ReadHostFile(readme), ReadHostFile(fs::path(WENMOOR_SOURCE_DIR) / "examples/quarry/payload/readme.txt"));
}

}  // namespace
}  // namespace quarry
