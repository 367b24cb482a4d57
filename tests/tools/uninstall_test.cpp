// The uninstaller: what an installation recorded goes, nothing else does.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "common/run_command.h"
#include "distribution_fixture.h"
#include "platform/rtl/sysutils.h"
#include "platform/win/file_stream.h"
#include "platform/win/files.h"
#include "platform/win/pending_renames.h"
#include "platform/win/registry_store.h"
#include "registry/routines_Registry.h"

namespace wenmoor::test {
namespace {

// The uninstall entry's key with its leading backslash. `substr(1)` drops that backslash to suit
// RegistryStore paths. `substr(9)` drops the 9 characters of "\Software", keeping
// "\Microsoft\...\Smoke Product". Appended to "Software\Wow6432Node", that gives the entry's place
// in the 32-bit view.
const std::string kEntry = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Smoke Product";
// The per-file use counts the uninstaller lowers. Here a count of 2 becomes 1 and keeps the file;
// a count of 1 goes away together with the file.
const std::string kSharedDlls = "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

// Uninstaller() is the framework's copy of the uninstaller, as opposed to the copy an installation
// places under the product's Uninstall directory.
class UninstallTest : public DistributionFixture {
 protected:
  fs::path Uninstaller() const { return FrameworkDir() / "uninstall.exe"; }
};

// Installed through setup.exe, removed by the uninstaller the installation
// placed, started as the uninstall entry says.
TEST_F(UninstallTest, RemovesWhatTheInstallationMadeAndSaysSoWhenNothingIsLeft) {
  // The checks below rely on a.txt and b.bin being installed under Data.
  ASSERT_EQ(Build().status, 0);
  ASSERT_EQ(Run(build_dir() / "setup.exe", "").status, 0);
  ASSERT_TRUE(fs::exists(product_dir() / "Data" / "a.txt"));
  // Something of the user's beside the product's key survives.
  {
    // The write happens under a Machine::TestScope over the test's prefix. The block ends the
    // scope before any program runs.
    platform::Machine::TestScope scope(prefix());
    // Owner sits on the parent of the product's key. The uninstaller must remove the Smoke key and
    // leave its parent and this value alone.
    WriteRegistryString(hkLocalMachine, "\\Software\\Example Company", "Owner", "someone");
  }

  // Another program holds one file open: it goes at the restart, and so
  // does its directory.
  const fs::path held = product_dir() / "Data" / "b.bin";
  // The background shell opens b.bin on descriptor 3 and writes its own pid. It then execs sleep,
  // so the same pid keeps holding the file. The trailing & makes system() return at once with the
  // launch status.
  const fs::path pid_file = prog_dir() / "holder.pid";
  ASSERT_EQ(std::system(("sh -c 'exec 3<\"" + held.string() + "\"; echo $$ > \"" + pid_file.string() +
                         "\"; exec sleep 60' >/dev/null 2>&1 &").c_str()),
            0);
  // Polls up to 200 times at 10 ms, about 2 s, because the background shell may not have written
  // its pid yet.
  for (int i = 0; i < 200 && ReadHostFile(pid_file).empty(); ++i) usleep(10000);
  const std::string holder = ReadHostFile(pid_file);
  ASSERT_FALSE(holder.empty());

  // The installed copy is given read, write and execute for its owner before it is started from
  // the product directory.
  const fs::path installed = product_dir() / "Uninstall" / "uninstall.exe";
  fs::permissions(installed, fs::perms::owner_all);
  // "Smoke Product" is the name the entry is found by, the last component of kEntry.
  Outcome first = Run(installed, "Smoke Product");
  // Gone, not only told to go: until its descriptors are closed the file is
  // still in use, and the restart below would find it so.
  const std::string pid = std::to_string(std::atoi(holder.c_str()));
  std::system(("kill " + pid + "; while [ -e /proc/" + pid + "/fd/3 ]; do sleep 0.01; done").c_str());
  // The status is asserted only after the holder is killed, so a failing run still leaves no
  // sleeping process behind.
  ASSERT_EQ(first.status, 0) << first.output;
  // Only b.bin was held open, so the count is 1.
  EXPECT_NE(first.output.find("1 files in use are removed when the machine restarts"), std::string::npos)
      << first.output;

  EXPECT_FALSE(fs::exists(product_dir() / "Data" / "a.txt"));
  EXPECT_FALSE(fs::exists(product_dir() / "Uninstall")) << first.output;
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "\\Software\\Example Company\\Smoke"));
  EXPECT_EQ(RegValue(HKEY_LOCAL_MACHINE, "\\Software\\Example Company", "Owner"), "someone");
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kEntry));
  // The held file stays until the restart carries out what the uninstaller deferred.
  EXPECT_TRUE(fs::exists(held));
  Outcome restart = Wenmoor("restart");
  EXPECT_EQ(restart.status, 0) << restart.output;
  // The restart takes the held file, Data and the Smoke directory itself, but not Program Files.
  EXPECT_FALSE(fs::exists(product_dir())) << restart.output;
  EXPECT_TRUE(fs::exists(drive_c() / "Program Files"));

  // The entry was removed by the first run, so the framework's uninstaller finds nothing and exits
  // with 1.
  Outcome second = Run(Uninstaller(), "Smoke Product");
  EXPECT_EQ(second.status, 1);
  EXPECT_NE(second.output.find("\"Smoke Product\" is not installed: there is nothing to remove"), std::string::npos)
      << second.output;
}

// On a 64-bit machine the setup program and the uninstaller are 32-bit
// programs: the product lands in "Program Files (x86)", its keys, records
// and uninstall entry in the 32-bit view (HKLM\Software\Wow6432Node),
// and the uninstaller finds and removes them there.
TEST_F(UninstallTest, OnASixtyFourBitMachineTheProductIsAThirtyTwoBitProgramsAndGoesAsOne) {
  // The build is the first program on the machine: it makes the prefix.
  ASSERT_EQ(Run(program(), "-b", "WINEARCH=win64").status, 0);
  // The build ran with WINEARCH=win64, so this installation lands on a 64-bit prefix.
  const Outcome installed = Run(build_dir() / "setup.exe", "");
  ASSERT_EQ(installed.status, 0) << installed.output;
  const fs::path product = drive_c() / "Program Files (x86)" / "Smoke";
  EXPECT_TRUE(fs::exists(product / "Data" / "a.txt"));
  // product_dir() is the 64-bit Program Files location, which must stay absent.
  EXPECT_FALSE(fs::exists(product_dir()));
  {
    platform::RegistryStore store(prefix());
    const platform::RootKey lm = platform::RootKey::LocalMachine;
    // Read straight from the prefix's store: the value lives only under Wow6432Node, and the plain
    // path has no Example Company key at all.
    EXPECT_EQ(store.QueryValue(lm, "Software\\Wow6432Node\\Example Company\\Smoke", "Ver")->AsString(), "1.0");
    EXPECT_FALSE(store.KeyExists(lm, "Software\\Example Company"));
    EXPECT_TRUE(store.KeyExists(lm, "Software\\Wow6432Node" + kEntry.substr(9)));
    EXPECT_FALSE(store.KeyExists(lm, kEntry.substr(1)));
  }
  // /reg:32 reads through the 32-bit view and finds Ver. Without it the query looks in the 64-bit
  // view and fails with status 1.
  EXPECT_EQ(Wenmoor("reg query 'HKLM\\Software\\Example Company\\Smoke' /v Ver /reg:32").status, 0);
  EXPECT_EQ(Wenmoor("reg query 'HKLM\\Software\\Example Company\\Smoke' /v Ver").status, 1);

  // This is a fresh installed copy, so it needs the same permissions as in the other tests.
  fs::permissions(product / "Uninstall" / "uninstall.exe", fs::perms::owner_all);
  const Outcome removed = Run(product / "Uninstall" / "uninstall.exe", "Smoke Product");
  ASSERT_EQ(removed.status, 0) << removed.output;
  EXPECT_FALSE(fs::exists(product));
  platform::RegistryStore store(prefix());
  EXPECT_FALSE(store.KeyExists(platform::RootKey::LocalMachine, "Software\\Wow6432Node\\Example Company\\Smoke"));
  EXPECT_FALSE(store.KeyExists(platform::RootKey::LocalMachine, "Software\\Wow6432Node" + kEntry.substr(9)));
}

// Records written as an installation writes them, on a machine that holds
// more than the installation made.
TEST_F(UninstallTest, FollowsTheRecordsSharedCountsAndStandardFolders) {
  // These are Windows paths as the records store them. They map to product_dir() and drive_c() on
  // the host.
  const std::string dir = "C:\\Program Files\\Smoke";
  const std::string sys = "C:\\windows\\system32";
  {
    platform::Machine::TestScope scope(prefix());
    // Writes a one-byte file, creating its missing parent directories first.
    auto put = [](const std::string& path) {
      platform::ForceDirectories(ExtractFilePath(path));
      TFileStream(path, fmCreate).Write("x", 1);
    };
    // user.txt is in no record, so it must survive. b.dll is listed only under ActiveX.
    for (const char* f : {"\\a.txt", "\\bin\\b.dll", "\\bin\\shared.dll", "\\bin\\last.dll", "\\user.txt"}) put(dir + f);
    put(sys + "\\smoke.dll");
    put(sys + "\\other.dll");
    // The read-only attribute must not stop removal; this is checked further down.
    platform::SetFileAttributes(dir + "\\a.txt", platform::FILE_ATTRIBUTE_READONLY);
    // Files spread over two list keys; the user's own file is not listed.
    WriteRegistryString(hkLocalMachine, kEntry, "DisplayName", "Smoke Product");
    // Entries gives how many FileN values a list key holds. The Files and Files1 keys are both
    // read.
    WriteRegistryString(hkLocalMachine, kEntry + "\\Files", "Entries", "3");
    WriteRegistryString(hkLocalMachine, kEntry + "\\Files", "File1", dir + "\\a.txt");
    WriteRegistryString(hkLocalMachine, kEntry + "\\Files", "File2", dir + "\\bin\\shared.dll");
    WriteRegistryString(hkLocalMachine, kEntry + "\\Files", "File3", dir + "\\bin\\last.dll");
    WriteRegistryString(hkLocalMachine, kEntry + "\\Files1", "Entries", "1");
    WriteRegistryString(hkLocalMachine, kEntry + "\\Files1", "File1", sys + "\\smoke.dll");
    WriteRegistryString(hkLocalMachine, kEntry + "\\ActiveX", "Entries", "1");
    // The ActiveX record carries a ";0" after the path. The file must still be removed.
    WriteRegistryString(hkLocalMachine, kEntry + "\\ActiveX", "File1", dir + "\\bin\\b.dll;0");
    // shared.dll is counted 2 and last.dll 1. After the run, shared.dll stays with count 1, while
    // last.dll loses both its count and its file.
    WriteRegistryInteger(hkLocalMachine, kSharedDlls, dir + "\\bin\\shared.dll", 2);
    WriteRegistryInteger(hkLocalMachine, kSharedDlls, dir + "\\bin\\last.dll", 1);
    // Two registry components: one key emptied, one with a value of its own.
    WriteRegistryString(hkLocalMachine, kEntry + "\\RegistryKeys", "Entries", "2");
    // RegistryKey1 names a key whose only value is recorded. Removing that value empties the key,
    // so the key itself goes.
    WriteRegistryString(hkLocalMachine, kEntry + "\\RegistryKeys\\RegistryKey1", "Key", "\\Software\\Smoke\\Main");
    WriteRegistryInteger(hkLocalMachine, kEntry + "\\RegistryKeys\\RegistryKey1", "Root", hkLocalMachine);
    WriteRegistryString(hkLocalMachine, kEntry + "\\RegistryKeys\\RegistryKey1\\Entries", "Ver", "1.0");
    // RegistryKey2's key is stored with a trailing backslash, and its root is HKCU. Its recorded
    // Path value goes, while Mine, which is not recorded, keeps the key alive.
    WriteRegistryString(hkLocalMachine, kEntry + "\\RegistryKeys\\RegistryKey2", "Key", "\\Software\\Smoke\\User\\");
    WriteRegistryInteger(hkLocalMachine, kEntry + "\\RegistryKeys\\RegistryKey2", "Root", hkCurrentUser);
    WriteRegistryString(hkLocalMachine, kEntry + "\\RegistryKeys\\RegistryKey2\\Entries", "Path", "%p");
    WriteRegistryString(hkLocalMachine, "\\Software\\Smoke\\Main", "Ver", "1.0");
    WriteRegistryString(hkCurrentUser, "\\Software\\Smoke\\User", "Path", dir);
    WriteRegistryString(hkCurrentUser, "\\Software\\Smoke\\User", "Mine", "kept");
  }

  // "Smoke" is only a prefix of the entry's name and must not match it.
  Outcome o = Run(Uninstaller(), "Smoke", "");
  EXPECT_EQ(o.status, 1) << "another product's name finds no entry: " << o.output;
  o = Run(Uninstaller(), "Smoke Product");
  ASSERT_EQ(o.status, 0) << o.output;

  const fs::path host_dir = product_dir();
  EXPECT_FALSE(fs::exists(host_dir / "a.txt")) << "read-only files go too";
  EXPECT_FALSE(fs::exists(host_dir / "bin" / "b.dll"));
  EXPECT_TRUE(fs::exists(host_dir / "bin" / "shared.dll")) << "still used by another program";
  EXPECT_FALSE(fs::exists(host_dir / "bin" / "last.dll"));
  EXPECT_TRUE(fs::exists(host_dir / "user.txt"));
  EXPECT_FALSE(fs::exists(drive_c() / "windows" / "system32" / "smoke.dll"));
  EXPECT_TRUE(fs::exists(drive_c() / "windows" / "system32" / "other.dll"));

  EXPECT_EQ(RegValue(HKEY_LOCAL_MACHINE, kSharedDlls, dir + "\\bin\\shared.dll"), "1");
  EXPECT_EQ(RegValue(HKEY_LOCAL_MACHINE, kSharedDlls, dir + "\\bin\\last.dll"), std::nullopt);
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "\\Software\\Smoke\\Main"));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, "\\Software\\Smoke")) << "a key the records do not name stays";
  EXPECT_EQ(RegValue(HKEY_CURRENT_USER, "\\Software\\Smoke\\User", "Path"), std::nullopt);
  EXPECT_EQ(RegValue(HKEY_CURRENT_USER, "\\Software\\Smoke\\User", "Mine"), "kept");
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kEntry));
  {
    platform::Machine::TestScope scope(prefix());
    // Nothing was in use, so nothing may be left queued for a restart.
    EXPECT_TRUE(platform::ReadPendingRenames(platform::CurrentRegistry()).empty());
  }
}

}  // namespace
}  // namespace wenmoor::test

namespace wenmoor::test {
namespace {

// The uninstaller asks before it removes anything: on a terminal the
// person answers, without one (and without /S) it stops; /S removes
// without asking. It lists what it removed.
TEST_F(UninstallTest, AsksBeforeItRemovesAndListsWhatItRemoved) {
  ASSERT_EQ(Build().status, 0);
  ASSERT_EQ(Run(build_dir() / "setup.exe", "").status, 0);
  const fs::path installed = product_dir() / "Uninstall" / "uninstall.exe";
  fs::permissions(installed, fs::perms::owner_all);
  // The product name is passed unquoted, as two words; the uninstaller must join them to find the
  // entry.
  const std::string program = testing::ShellQuote(installed.string()) + " Smoke Product";
  const std::string machine = "WINEPREFIX=" + testing::ShellQuote(prefix().string());
  // Installed means both a product file and the uninstall entry are still there.
  auto still_installed = [&] {
    return fs::exists(product_dir() / "Data" / "a.txt") && KeyExists(HKEY_LOCAL_MACHINE, kEntry);
  };

  const Outcome help = RunAsUser(installed, "--help");
  EXPECT_EQ(help.status, 0);
  // rfind at position 0 checks that the help begins with the usage line.
  EXPECT_EQ(help.output.rfind("usage: uninstall.exe [/S] PRODUCT NAME\n", 0), 0u) << help.output;
  const Outcome bad = RunAsUser(installed, "-x Smoke Product");
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.output.find("uninstall: unknown switch \"-x\""), std::string::npos) << bad.output;

  // Without /S, a display or a terminal, the run stops with 1 and changes nothing.
  const Outcome nobody = RunAsUser(installed, "Smoke Product");
  EXPECT_EQ(nobody.status, 1) << nobody.output;
  EXPECT_NE(nobody.output.find("no display and no terminal"), std::string::npos) << nobody.output;
  EXPECT_TRUE(still_installed());

  // Refusing at the terminal exits with 2, which keeps it apart from the 1 of errors.
  const testing::CommandResult no = testing::RunAtTerminal(program, "No\n", machine);
  EXPECT_EQ(no.status, 2) << no.output;
  EXPECT_NE(no.output.find("Are you sure you want to completely remove \\\"Smoke Product\\\""), std::string::npos)
      << no.output;
  EXPECT_NE(no.output.find("Nothing was removed."), std::string::npos) << no.output;
  EXPECT_TRUE(still_installed());

  // Each removed file, registry value and directory is listed on its own line.
  const testing::CommandResult yes = testing::RunAtTerminal(program, "Yes\n", machine);
  EXPECT_EQ(yes.status, 0) << yes.output;
  EXPECT_NE(yes.output.find("removed C:\\Program Files\\Smoke\\Data\\a.txt"), std::string::npos) << yes.output;
  EXPECT_NE(yes.output.find("removed registry value HKEY_LOCAL_MACHINE\\Software\\Example Company\\Smoke\\Ver"),
            std::string::npos)
      << yes.output;
  EXPECT_NE(yes.output.find("removed directory C:\\Program Files\\Smoke\\Data"), std::string::npos) << yes.output;
  EXPECT_FALSE(fs::exists(product_dir()));

  // Silent, with the switch appended to the entry's command as is usual.
  ASSERT_EQ(Run(build_dir() / "setup.exe", "").status, 0);
  fs::permissions(installed, fs::perms::owner_all);
  // /S comes after the product name, so it must not be taken as part of the name.
  const Outcome silent = RunAsUser(installed, "Smoke Product /S");
  EXPECT_EQ(silent.status, 0) << silent.output;
  EXPECT_NE(silent.output.find("removed C:\\Program Files\\Smoke\\Data\\b.bin"), std::string::npos)
      << silent.output;
  EXPECT_FALSE(fs::exists(product_dir()));
}

// With a display the question is a window (here off-screen, its default
// button pressed and the window photographed when it comes up).
TEST_F(UninstallTest, WithADisplayItAsksInAWindow) {
  ASSERT_EQ(Build().status, 0);
  ASSERT_EQ(Run(build_dir() / "setup.exe", "").status, 0);
  const fs::path installed = product_dir() / "Uninstall" / "uninstall.exe";
  fs::permissions(installed, fs::perms::owner_all);
  // WENMOOR_SCREENSHOTS points at this directory; the single question window must leave exactly
  // one picture in it.
  const fs::path shots = prog_dir().parent_path() / "shots";
  const Outcome r = RunAsUser(installed, "Smoke Product",
                              "QT_QPA_PLATFORM=offscreen WENMOOR_AUTOPRESS=1 WENMOOR_SCREENSHOTS='" + shots.string() + "'");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_FALSE(fs::exists(product_dir()));
  std::vector<std::string> pictures;
  for (const auto& entry : fs::directory_iterator(shots)) pictures.push_back(entry.path().filename().string());
  ASSERT_EQ(pictures.size(), 1u) << ::testing::PrintToString(pictures);
  EXPECT_NE(pictures[0].find("message-Uninstall_Smoke_Product"), std::string::npos) << pictures[0];
  // Bytes 1 to 3 of any PNG file read "PNG".
  EXPECT_EQ(ReadHostFile(shots / pictures[0]).substr(1, 3), "PNG");
}

}  // namespace
}  // namespace wenmoor::test
