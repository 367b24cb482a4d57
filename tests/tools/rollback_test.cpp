// An installation that does not complete leaves the machine as it was:
// whole states (registry exports and the file tree of drive C:) compared
// before the run and after the rollback, for failures, aborts and kills at
// several points.
#include <gtest/gtest.h>

#include <sys/xattr.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/machine_state.h"
#include "distribution_fixture.h"

namespace wenmoor::test {
namespace {

const std::string kProductKey = "HKLM\\Software\\Example Company\\Smoke";
const std::string kSharedDlls = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

// The smoke product with a licence page before the installation, the
// failure page after a bad one, and b.bin counted as a shared file.
std::string ScriptWithPages(const std::string& more_objects = "") {
  std::string script = kSmokeScript;
  const std::string b_name = "    FileName = 'b.bin'\n";
  script.insert(script.find(b_name), "    UpdateDLLCounter = True\n");
  const std::string pages =
      "  object Before: TDialogManager\n"
      "    Container = Install1\n"
      "    ManagerType = dmBeforeInstall\n"
      "  end\n"
      "  object Bad: TDialogManager\n"
      "    Container = Install1\n"
      "    ManagerType = dmAfterBadInstall\n"
      "  end\n"
      "  object LicenseDlg: TLicenseDlg\n"
      "    Container = Install1\n"
      "    DialogManager = Before\n"
      "    LicenseAgreement.Strings = (\n"
      "      'Be nice.')\n"
      "  end\n"
      "  object BadInstallationDlg: TBadInstallationDlg\n"
      "    Container = Install1\n"
      "    DialogManager = Bad\n"
      "  end\n";
  script.insert(script.rfind("end"), pages + more_objects);
  return script;
}

class RollbackTest : public DistributionFixture {
 protected:
  // A machine with a history: an older a.txt of the product (hidden, with
  // its own date), a value the product changes, one of the user's beside
  // it, and a shared count of b.bin that another product holds. Made once
  // and kept aside: every case starts from an exact copy (cp -a keeps
  // dates and attributes), so that whole states compare across cases.
  void PrepareMachine() {
    ASSERT_EQ(Wenmoor("reg add \"" + kProductKey + "\" /v Ver /d 0.9 /f").status, 0);
    ASSERT_EQ(Wenmoor("reg add \"HKLM\\Software\\Example Company\" /v Owner /d someone /f").status, 0);
    ASSERT_EQ(Wenmoor("reg add \"" + kSharedDlls + "\" /v \"C:\\Program Files\\Smoke\\Data\\b.bin\" /t REG_DWORD /d 2 /f")
                  .status,
              0);
    const fs::path old_a = product_dir() / "Data" / "a.txt";
    WriteHostFile(old_a, "old a\r\n");
    fs::last_write_time(old_a, fs::file_time_type(std::chrono::hours(24 * 365 * 30)));
    ::setxattr(old_a.c_str(), "user.DOSATTRIB", "0x22", 4, 0);
    ASSERT_EQ(std::system(("cp -a '" + prefix().string() + "' '" + pristine().string() + "'").c_str()), 0);
  }
  // The machine as PrepareMachine left it.
  void ResetMachine() const {
    fs::remove_all(prefix());
    ASSERT_EQ(std::system(("cp -a '" + pristine().string() + "' '" + prefix().string() + "'").c_str()), 0);
  }
  fs::path pristine() const { return prefix().parent_path() / "pristine"; }

  MachineState State() const { return CaptureMachineState(prefix(), fs::path(WENMOOR_BIN_DIR) / "wenmoor"); }

  Outcome Setup(const std::string& env = "") const { return Run(build_dir() / "setup.exe", "", env); }
  std::string AnswerCancelOnLicence() const {
    const fs::path answers = prog_dir() / "cancel.txt";
    WriteHostFile(answers, "[form \"Software license agreement\"]\npress CancelBtn\n");
    return "WENMOOR_ANSWERS='" + answers.string() + "'";
  }
};

// A run that fails part-way: what it wrote, replaced, counted and recorded
// is taken back before the failure is reported; the status stays "failed".
TEST_F(RollbackTest, FailedRunLeavesTheMachineAsItWas) {
  std::string deep_key = "\\Software\\Example Company\\Deep";
  for (int i = 0; i < 520; ++i) deep_key += "\\k";
  struct Case {
    const char* name;
    std::string extra_objects;                 // more of the script
    std::function<void()> break_it;  // after the build
  };
  const std::vector<Case> cases = {
      {"the second file's destination is taken by a directory", "",
       [data = product_dir() / "Data"] { fs::create_directories(data / "b.bin"); }},
      {"the archive is damaged near its end",
       "",
       [setup = build_dir() / "setup.exe"] {
         // setup.exe carries files.1 at its end, before a small block.
         std::fstream f(setup, std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(static_cast<std::streamoff>(fs::file_size(setup)) - 150000);
         f.write(std::string(256, '\x5a').data(), 256);
       }},
      {"a registry key of the script cannot be made, after every file",
       "  object Reg2: TInstallRegistry\n"
       "    Container = Install1\n"
       "    Key = '" + deep_key + "'\n"
       "    Entries = <\n"
       "      item\n"
       "        Ident = 'x'\n"
       "        Text = 'y'\n"
       "      end>\n"
       "  end\n",
       nullptr},
  };
  PrepareMachine();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetScript(ScriptWithPages(c.extra_objects));
    ASSERT_EQ(Build().status, 0);
    ResetMachine();
    if (c.break_it) c.break_it();
    const MachineState before = State();
    const Outcome run = Setup();
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("=== form \"Setup incomplete\""), std::string::npos) << run.output;
    const MachineState after = State();
    EXPECT_TRUE(before == after) << StateDifference(before, after) << run.output;
  }
}

// The user cancels on the licence page, or presses Ctrl-C while the files
// are copied (at several points of the copy): the status is "aborted" and
// the machine as it was.
TEST_F(RollbackTest, AbortedRunLeavesTheMachineAsItWas) {
  SetScript(ScriptWithPages());
  ASSERT_EQ(Build().status, 0);
  PrepareMachine();
  const MachineState before = State();
  std::vector<std::pair<std::string, std::string>> aborts = {{"cancel on the licence page", AnswerCancelOnLicence()}};
  for (int at : {3, 6, 9, 12, 15})
    aborts.emplace_back("Ctrl-C at change " + std::to_string(at),
                        "WENMOOR_KILL_AT_CHANGE=" + std::to_string(at) + ":" + std::to_string(SIGINT));
  for (const auto& [name, env] : aborts) {
    SCOPED_TRACE(name);
    const Outcome run = Setup(env);
    EXPECT_EQ(run.status, 2) << run.output;
    const MachineState after = State();
    EXPECT_TRUE(before == after) << StateDifference(before, after) << run.output;
  }
  // The same machine still takes the whole installation.
  const Outcome good = Setup();
  EXPECT_EQ(good.status, 0) << good.output;
  EXPECT_FALSE(State() == before);
}

// Killed at many points: the journal the run leaves is found by the next
// start of setup.exe or of the uninstaller, which first takes the run back.
// The machine is then exactly as before the killed run, or, once the rerun
// has installed, exactly as after a good installation; never in between.
// A successful run leaves no journal and no backup behind.
TEST_F(RollbackTest, KilledRunIsTakenBackByTheNextStart) {
  SetScript(ScriptWithPages());
  ASSERT_EQ(Build().status, 0);
  PrepareMachine();
  const MachineState before = State();
  const fs::path undo = prefix() / ".wenmoor-undo";
  ASSERT_EQ(Setup().status, 0);
  const MachineState good = State();
  EXPECT_FALSE(fs::exists(undo));
  ASSERT_FALSE(good == before);

  int killed = 0;
  for (int at = 1; at < 100; at += 2) {
    SCOPED_TRACE("killed at change " + std::to_string(at));
    ResetMachine();
    const Outcome run = Setup("WENMOOR_KILL_AT_CHANGE=" + std::to_string(at));
    if (run.status == 0) {  // the run had fewer changes than that
      EXPECT_TRUE(State() == good) << StateDifference(good, State());
      break;
    }
    ++killed;
    EXPECT_TRUE(fs::exists(undo));
    if (killed % 2 == 1) {
      // The uninstaller finds no installation: the killed one is undone.
      const Outcome uninstall = Run(FrameworkDir() / "uninstall.exe", "/S Smoke Product");
      EXPECT_NE(uninstall.output.find("was interrupted; what it had changed has been undone"), std::string::npos)
          << uninstall.output;
      EXPECT_EQ(uninstall.status, 1) << uninstall.output;
      EXPECT_TRUE(State() == before) << StateDifference(before, State());
    } else {
      const Outcome again = Setup();
      EXPECT_EQ(again.status, 0) << again.output;
      EXPECT_NE(again.output.find("was interrupted; what it had changed has been undone"), std::string::npos)
          << again.output;
      EXPECT_TRUE(State() == good) << StateDifference(good, State());
    }
    EXPECT_FALSE(fs::exists(undo));
  }
  EXPECT_GE(killed, 8);
}

}  // namespace
}  // namespace wenmoor::test
