// The real programs when the world is not kind: registry input deeper than
// Windows allows, a journal that cannot be replayed, a removal killed
// half-way, Ctrl-C and kill in the middle of an installation.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "distribution_fixture.h"
#include "platform/rtl/sysutils.h"
#include "platform/win/file_stream.h"
#include "platform/win/files.h"
#include "platform/win/reg_journal.h"
#include "registry/routines_Registry.h"

namespace wenmoor::test {
namespace {

using namespace std::chrono_literals;

const std::string kEntry = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Smoke Product";

// "k\k\..." with `depth` names.
std::string DeepPath(size_t depth) {
  std::string path = "k";
  for (size_t i = 1; i < depth; ++i) path += "\\k";
  return path;
}

// A program started in the background in a process group of its own, as a
// terminal starts a foreground job.
class Background {
 public:
  Background(const fs::path& dir, const std::string& command) : dir_(dir) {
    // Those of a program started before would be read as this one's.
    for (const char* name : {"bg.out", "bg.pid", "bg.status"}) fs::remove(dir / name);
    const std::string script = "cd '" + dir.string() + "' && (setsid " + command + " >'" + (dir / "bg.out").string() +
                               "' 2>&1 & echo $! >'" + (dir / "bg.pid").string() + "'; wait $!; echo $? >'" +
                               (dir / "bg.status").string() + "') &";
    EXPECT_EQ(std::system(script.c_str()), 0);
    for (int i = 0; i < 500 && pid_ <= 0; ++i) {
      pid_ = std::atoi(ReadHostFile(dir / "bg.pid").c_str());
      std::this_thread::sleep_for(10ms);
    }
  }
  pid_t Pid() const { return pid_; }
  // The exit status; -1 when it has not ended within the time.
  int Wait(std::chrono::seconds limit = 60s) const {
    for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
      const std::string status = ReadHostFile(dir_ / "bg.status");
      if (!status.empty() && status.back() == '\n') return std::atoi(status.c_str());
      std::this_thread::sleep_for(10ms);
    }
    return -1;
  }
  std::string Output() const { return ReadHostFile(dir_ / "bg.out"); }

 private:
  fs::path dir_;
  pid_t pid_ = 0;
};

// A process of the process group `group` other than its leader (the
// install program that the loading program started); 0 when there is none.
pid_t OtherMemberOfGroup(pid_t group) {
  for (int tries = 0; tries < 3000; ++tries) {
    for (const auto& e : fs::directory_iterator("/proc")) {
      const pid_t pid = std::atoi(e.path().filename().c_str());
      if (pid <= 0 || pid == group) continue;
      // /proc/PID/stat: pid (comm) state ppid pgrp ...; comm may hold blanks.
      const std::string stat = ReadHostFile(e.path() / "stat");
      const size_t close = stat.rfind(')');
      if (close == std::string::npos) continue;
      char state = 0;
      int parent = 0, pgrp = 0;
      if (std::sscanf(stat.c_str() + close + 1, " %c %d %d", &state, &parent, &pgrp) == 3 && pgrp == group &&
          parent == group)
        return pid;
    }
    std::this_thread::sleep_for(1ms);
  }
  return 0;
}

class HostileWorldTest : public DistributionFixture {
 protected:
  std::string Env() const { return "env WINEPREFIX='" + prefix().string() + "' WENMOOR_UI=headless TZ=UTC "; }
  // Waits until `done` holds (at most 30 s).
  template <class Done>
  static bool WaitFor(Done done) {
    for (int i = 0; i < 30000; ++i) {
      if (done()) return true;
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }
  // Temporary copies of the install program and clean-up batches left in
  // the machine's temporary directory.
  std::vector<std::string> TemporaryLeftovers() const {
    std::vector<std::string> left;
    const fs::path temp = drive_c() / "windows" / "temp";
    if (!fs::exists(temp)) return left;
    for (const auto& e : fs::directory_iterator(temp)) {
      const std::string name = LowerCase(e.path().filename().string());
      if (name.starts_with("wns") || name.starts_with("bat")) left.push_back(name);
    }
    return left;
  }
};

// A key 40,000 levels deep was taken into the journal, and every program
// on the prefix then died replaying it. Now the call that tries fails with
// the reason, and the prefix installs as before.
TEST_F(HostileWorldTest, AKeyDeeperThanWindowsAllowsIsRefusedAndThePrefixKeepsWorking) {
  ASSERT_EQ(Build().status, 0);
  Outcome add = Wenmoor("reg add 'HKLM\\Software\\" + DeepPath(40000) + "' /v N /d x /f");
  EXPECT_EQ(add.status, 1) << add.output.substr(0, 300);
  EXPECT_NE(add.output.find("the registry allows at most 512"), std::string::npos) << add.output.substr(0, 300);
  EXPECT_LT(add.output.size(), 400u) << "one line, not the whole path";

  const fs::path deep_reg = prog_dir() / "deep.reg";
  WriteHostFile(deep_reg, "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Fine]\n\"v\"=\"1\"\n\n[HKEY_CURRENT_USER\\" +
                              DeepPath(600) + "]\n");
  Outcome import = Wenmoor("reg import '" + deep_reg.string() + "'");
  EXPECT_EQ(import.status, 1) << import.output;
  EXPECT_NE(import.output.find("deep.reg:6: key nested deeper than 512 levels"), std::string::npos) << import.output;
  EXPECT_EQ(Wenmoor("reg query 'HKCU\\Software\\Fine'").status, 1) << "an import is all or nothing";

  Outcome run = Run(build_dir() / "setup.exe", "");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(RegValue(HKEY_LOCAL_MACHINE, "\\Software\\Example Company\\Smoke", "Ver"), "1.0");
}

// A prefix bricked by an older version: the journal holds such a key. The
// programs report the journal and the record, and change no hive file.
TEST_F(HostileWorldTest, AJournalThatCannotBeReplayedIsReportedNotACrash) {
  ASSERT_EQ(Build().status, 0);
  ASSERT_EQ(Wenmoor("prefix create '" + prefix().string() + "'").status, 0);
  const std::string hive = ReadHostFile(prefix() / "system.reg");
  ASSERT_FALSE(hive.empty());
  const std::string journal =
      std::string(platform::kJournalMagic) +
      platform::EncodeRecord({platform::JournalRecord::Op::CreateKey, 0, "Software\\" + DeepPath(40000), {}, {}});
  WriteHostFile(prefix() / "system.reg.journal", journal);

  Outcome query = Wenmoor("reg query 'HKLM\\Software'");
  EXPECT_EQ(query.status, 1) << query.output.substr(0, 300);
  EXPECT_NE(query.output.find("system.reg.journal"), std::string::npos) << query.output.substr(0, 300);
  EXPECT_NE(query.output.find("record 1 cannot be replayed"), std::string::npos) << query.output.substr(0, 300);

  Outcome run = Run(build_dir() / "setup.exe", "");
  EXPECT_EQ(run.status, 1) << run.output.substr(0, 500);
  EXPECT_NE(run.output.find("system.reg.journal"), std::string::npos) << run.output.substr(0, 500);
  EXPECT_EQ(ReadHostFile(prefix() / "system.reg"), hive);
  EXPECT_EQ(ReadHostFile(prefix() / "system.reg.journal"), journal);
}

// Ctrl-C (twice, to the whole job, as a terminal sends it), kill and a
// closed terminal in the middle of unpacking take the path of Cancel: exit
// status 2, the temporary copies gone, the installation record removed.
TEST_F(HostileWorldTest, SignalsDuringARunTakeTheAbortPath) {
  // A payload large enough for the unpacking to be under way for a while.
  std::string big;
  big.reserve(48u << 20);
  uint32_t x = 2463534242u;
  while (big.size() < (48u << 20)) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    big.push_back(static_cast<char>(x % 7));
  }
  WriteHostFile(src_dir() / "b.bin", big);
  ASSERT_EQ(Build().status, 0);

  const struct {
    const char* name;
    int signal;
    bool whole_group;  // Ctrl-C reaches every process of the job, twice here
  } cases[] = {{"Ctrl-C", SIGINT, true}, {"kill", SIGTERM, false}, {"hang-up", SIGHUP, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(prefix());
    Background run(prog_dir(), Env() + "'" + (build_dir() / "setup.exe").string() + "'");
    ASSERT_GT(run.Pid(), 0);
    const fs::path target = product_dir() / "Data" / "b.bin";
    ASSERT_TRUE(WaitFor([&] { return fs::exists(target); })) << run.Output();
    // The install program is held while the request arrives, so that it is
    // sure to come in the middle of the copy, however busy the machine.
    const pid_t installer = OtherMemberOfGroup(run.Pid());
    ASSERT_GT(installer, 0);
    ::kill(installer, SIGSTOP);
    ASSERT_LT(fs::file_size(target), big.size()) << "the copy was not under way any more";
    if (c.whole_group) {
      ::kill(-run.Pid(), c.signal);
      std::this_thread::sleep_for(5ms);
      ::kill(-run.Pid(), c.signal);
    } else {
      ::kill(run.Pid(), c.signal);  // the loading program passes it on
    }
    std::this_thread::sleep_for(100ms);
    ::kill(installer, SIGCONT);
    EXPECT_EQ(run.Wait(), 2) << run.Output();
    EXPECT_TRUE(WaitFor([&] { return TemporaryLeftovers().empty(); }))
        << ::testing::PrintToString(TemporaryLeftovers());
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "\\SOFTWARE\\OAK\\Install")) << "the installation record is removed";
  }
}

// Killed in the middle of a removal, the uninstaller is still where the
// entry says, and running it again finishes; a third run finds nothing.
TEST_F(HostileWorldTest, AKilledUninstallCanBeRunAgainAndFinishes) {
  const std::string dir = "C:\\Program Files\\Smoke";
  const std::string uninstaller = dir + "\\Uninstall\\uninstall.exe";
  constexpr int kFiles = 500;
  {
    platform::Machine::TestScope scope(prefix());
    platform::ForceDirectories(dir + "\\Uninstall");
    platform::ForceDirectories(dir + "\\Data");
    ASSERT_TRUE(platform::CopyFile(WinOf(FrameworkDir() / "uninstall.exe"), uninstaller, platform::IfExists::Overwrite));
    WriteRegistryString(hkLocalMachine, kEntry, "DisplayName", "Smoke Product");
    WriteRegistryString(hkLocalMachine, kEntry, "UninstallString", uninstaller + " Smoke Product");
    // As an installation records it: the uninstaller first.
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(kEntry + "\\Files", true));
    reg.WriteString("Entries", IntToStr(kFiles + 1));
    reg.WriteString("File1", uninstaller);
    for (int i = 1; i <= kFiles; ++i) {
      const std::string path = dir + "\\Data\\f" + IntToStr(i) + ".txt";
      TFileStream(path, fmCreate).Write("x", 1);
      reg.WriteString("File" + IntToStr(i + 1), path);
    }
    reg.CloseKey();
  }
  const fs::path host_uninstaller = product_dir() / "Uninstall" / "uninstall.exe";
  fs::permissions(host_uninstaller, fs::perms::owner_all);
  const fs::path data = product_dir() / "Data";

  {
    Background removal(prog_dir(), Env() + "'" + host_uninstaller.string() + "' Smoke Product");
    ASSERT_GT(removal.Pid(), 0);
    ASSERT_TRUE(WaitFor([&] { return !fs::exists(data / "f1.txt"); }));
    ::kill(removal.Pid(), SIGKILL);
    removal.Wait();
  }
  size_t left = 0;
  for (int i = 1; i <= kFiles; ++i) left += fs::exists(data / ("f" + std::to_string(i) + ".txt"));
  ASSERT_GT(left, 0u) << "the removal ended before it was killed";
  EXPECT_TRUE(fs::exists(host_uninstaller)) << "the entry names the program that finishes the job";
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kEntry));

  Outcome again = Run(host_uninstaller, "Smoke Product");
  EXPECT_EQ(again.status, 0) << again.output;
  EXPECT_FALSE(fs::exists(product_dir())) << again.output;
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kEntry));
  Outcome third = Run(FrameworkDir() / "uninstall.exe", "Smoke Product");
  EXPECT_EQ(third.status, 1);
  EXPECT_NE(third.output.find("there is nothing to remove"), std::string::npos) << third.output;
}

// Start-up failures name their cause: a temporary disk too small for the
// install program is no damaged archive, and a damaged hive is named with
// its line rather than reported as missing "unfinished business".
TEST_F(HostileWorldTest, StartUpFailuresNameTheirRealCause) {
  ASSERT_EQ(Build().status, 0);
  const std::string setup = (build_dir() / "setup.exe").string();

  // Files may not grow beyond 64 KB: a write of the install program comes up short.
  Outcome full = Run("/bin/sh", "-c \"trap '' XFSZ; ulimit -f 128; exec '" + setup + "'\"");
  EXPECT_EQ(full.status, 1) << full.output;
  EXPECT_NE(full.output.find("There is not enough free space in"), std::string::npos) << full.output;
  EXPECT_EQ(full.output.find("damaged"), std::string::npos) << full.output;
  EXPECT_TRUE(TemporaryLeftovers().empty()) << ::testing::PrintToString(TemporaryLeftovers());

  ASSERT_EQ(Wenmoor("prefix create '" + prefix().string() + "'").status, 0);
  std::string hive = ReadHostFile(prefix() / "system.reg");
  const size_t lines_before = static_cast<size_t>(std::count(hive.begin(), hive.end(), '\n'));
  hive += "\n[Software\\\\Broken] 0\n\"v\"=dword:zz\n";
  WriteHostFile(prefix() / "system.reg", hive);
  Outcome damaged = Run(setup, "");
  EXPECT_EQ(damaged.status, 1) << damaged.output;
  const std::string where = (prefix() / "system.reg").string() + ":" + std::to_string(lines_before + 3);
  EXPECT_NE(damaged.output.find(where + ": invalid dword value"), std::string::npos) << where << "\n" << damaged.output;
  EXPECT_EQ(damaged.output.find("unfinished business"), std::string::npos) << damaged.output;
  EXPECT_EQ(ReadHostFile(prefix() / "system.reg"), hive);
}

// The exit status and peak resident memory (MiB) of `tool` run with `args`
// on the prefix, silently.
std::pair<int, double> PeakOf(const fs::path& prefix, const std::string& tool, const std::vector<std::string>& args) {
  std::vector<char*> argv{const_cast<char*>(tool.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("WINEPREFIX", prefix.c_str(), 1);
    ::setenv("WENMOOR_UI", "headless", 1);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execv(tool.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, static_cast<double>(usage.ru_maxrss) / 1024};
}

// One huge value took a dozen times its size (a 100 MB value 1.3 GB): the
// file was copied twice before parsing, the hive was built as one string
// (a binary value three times over, as hex) next to the journal's copy.
// Now a value costs its file's text and at most four times its size in the
// registry.
TEST_F(HostileWorldTest, AHugeValueCostsAFewTimesItsSize) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's own memory hides the program's";
#endif
  constexpr size_t kSize = 32u << 20;
  std::string hex;
  hex.reserve(3 * kSize + kSize / 8);
  for (size_t i = 0; i < kSize; ++i) {
    hex += "5a";
    hex += (i + 1 == kSize) ? "\n" : (i % 24 == 23 ? ",\\\n  " : ",");
  }
  const struct {
    const char* name;
    std::string text;
    double value_mib;  // the value's size in the registry
  } cases[] = {
      {"binary", "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Big]\n\"v\"=hex:" + hex, kSize / 1048576.0},
      {"string", "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Big]\n\"v\"=\"" + std::string(kSize, 'x') + "\"\n",
       2 * kSize / 1048576.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(prefix());
    ASSERT_EQ(Wenmoor("prefix create '" + prefix().string() + "'").status, 0);
    const fs::path file = prog_dir() / "big.reg";
    WriteHostFile(file, c.text);
    const auto [status, peak_mib] =
        PeakOf(prefix(), (fs::path(WENMOOR_BIN_DIR) / "wenmoor").string(), {"reg", "import", file.string()});
    EXPECT_EQ(status, 0);
    // While it is parsed, the file's text is there too (a binary value's
    // hex is more than three times the value); 40 MiB is the program itself.
    const double file_mib = static_cast<double>(c.text.size()) / 1048576;
    EXPECT_LT(peak_mib, file_mib + 4 * c.value_mib + 40)
        << "peak " << peak_mib << " MiB for a value of " << c.value_mib << " MiB from " << file_mib << " MiB of text";
    EXPECT_GT(fs::file_size(prefix() / "system.reg"), kSize) << "the value is in the hive";
    fs::remove(file);
  }
}

// A string of a script that long took five times its size, most of it to
// show the form's caption in the transcript; now the text, and three times
// the string besides.
TEST_F(HostileWorldTest, AHugeStringInAScriptCostsAFewTimesItsSize) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's own memory hides the program's";
#endif
  constexpr size_t kSize = 32u << 20;
  WriteHostFile(prog_dir() / "wenmoor-setup.dfm", "object MainForm: TForm\n  Caption = '" + std::string(kSize, 'x') +
              "'\n  object Install1: TInstall\n  end\nend\n");
  const auto [status, peak_mib] = PeakOf(prefix(), program().string(), {});
  EXPECT_EQ(status, 1) << "no loading program passed";
  const double mib = kSize / 1048576.0;
  EXPECT_LT(peak_mib, 4 * mib + 40) << "peak " << peak_mib << " MiB for a string of " << mib << " MiB";
}

}  // namespace
}  // namespace wenmoor::test
