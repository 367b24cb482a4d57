// setup.exe as the person who ships or runs an installation meets it: its
// own switches, relative file names taken from where it was started, and
// no installation that nobody asked for.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include "distribution_fixture.h"

namespace wenmoor::test {
namespace {

class SetupCommandLineTest : public DistributionFixture {
 protected:
  void SetUp() override {
    Outcome built = Build();
    ASSERT_EQ(built.status, 0) << built.output;
    media_ = prog_dir().parent_path() / "media";
    fs::create_directories(media_);
    fs::copy_file(build_dir() / "setup.exe", media_ / "setup.exe");
  }
  fs::path setup() const { return media_ / "setup.exe"; }
  bool Installed() const { return fs::exists(product_dir()); }

  fs::path media_;
};

TEST_F(SetupCommandLineTest, HelpAndBadSwitchesInstallNothing) {
  for (const std::string help : {"--help", "/?", "-h", "/HELP"}) {
    const Outcome r = RunAsUser(setup(), help);
    EXPECT_EQ(r.status, 0) << help << ": " << r.output;
    EXPECT_NE(r.output.find("usage: setup.exe"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("/SILENT"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("/ANSWERS=FILE"), std::string::npos) << r.output;
  }
  const struct {
    const char* args;
    const char* says;
  } bad[] = {
      {"-x", "setup: unknown switch \"-x\""},
      {"/frobnicate", "setup: unknown switch \"/frobnicate\""},
      {"now", "setup: \"now\" is no switch"},
      {"--answers", "setup: the switch \"--answers\" needs a file name"},
      {"/LOG=", "setup: the switch \"/LOG=\" needs a file name"},
      {"/S=yes", "setup: the switch \"/S=yes\" takes no value"},
  };
  for (const auto& b : bad) {
    const Outcome r = RunAsUser(setup(), b.args);
    EXPECT_EQ(r.status, 1) << b.args;
    EXPECT_EQ(r.output.rfind(b.says, 0), 0u) << b.args << ": " << r.output;
  }
  const Outcome version = RunAsUser(setup(), "--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output, std::string("setup.exe ") + WENMOOR_VERSION + "\n");
  EXPECT_FALSE(Installed());
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "\\Software\\Example Company\\Smoke"));
}

// Without a display, a terminal or a request for silence nobody can answer
// the installation's questions: it stops before it changes anything. So
// does a misspelt user interface.
TEST_F(SetupCommandLineTest, NoSilentInstallationByAccident) {
  const Outcome nobody = RunAsUser(setup(), "");
  EXPECT_EQ(nobody.status, 1) << nobody.output;
  EXPECT_NE(nobody.output.find("no display"), std::string::npos) << nobody.output;
  EXPECT_NE(nobody.output.find("nothing was changed"), std::string::npos) << nobody.output;
  EXPECT_NE(nobody.output.find("/S"), std::string::npos) << nobody.output;
  EXPECT_FALSE(Installed());

  const Outcome typo = RunAsUser(setup(), "", "WENMOOR_UI=headles");
  EXPECT_EQ(typo.status, 1) << typo.output;
  EXPECT_NE(typo.output.find("WENMOOR_UI=headles names no user interface"), std::string::npos) << typo.output;
  EXPECT_FALSE(Installed());
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "\\Software\\Example Company\\Smoke"));

  // Asked for, both ways.
  const Outcome silent = RunAsUser(setup(), "/S");
  ASSERT_EQ(silent.status, 0) << silent.output;
  EXPECT_TRUE(fs::exists(product_dir() / "Data" / "a.txt"));
}

// The answer file and the log, named relative to where the user is, are
// found there (the install program itself runs in a temporary directory).
TEST_F(SetupCommandLineTest, RelativeFilesAreTakenFromTheStartDirectory) {
  const fs::path here = media_.parent_path() / "here";
  WriteHostFile(here / "answers.txt", "[form \"A form this installation never shows\"]\npress OK\n");
  const Outcome r = RunAsUser(setup(), "/ANSWERS=answers.txt --log logs.txt", "", here);
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(Installed());
  const std::string log = ReadHostFile(here / "logs.txt");
  EXPECT_NE(log.find("=== show \"Smoke setup\""), std::string::npos) << log;
  EXPECT_NE(log.find("answer file " + (here / "answers.txt").string() +
                     ":1: the form section \"A form this installation never shows\" was never used"),
            std::string::npos)
      << log;

  // The environment's relative names mean the same.
  fs::remove_all(prefix());
  const Outcome env = RunAsUser(setup(), "", "WENMOOR_UI=headless WENMOOR_TRANSCRIPT=env-log.txt", here);
  ASSERT_EQ(env.status, 0) << env.output;
  EXPECT_NE(ReadHostFile(here / "env-log.txt").find("=== show \"Smoke setup\""), std::string::npos);
}

// Strict: an answer meant for a form that never came fails the run, on
// standard error even with a log file.
TEST_F(SetupCommandLineTest, StrictFailsOnAnUnusedAnswer) {
  WriteHostFile(media_ / "answers.txt", "# the licence page\n[form \"Licence*\"]\npress \"I agree\"\n");
  const Outcome r = RunAsUser(setup(), "/STRICT /ANSWERS=answers.txt /LOG=log.txt", "", media_);
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("answers.txt:2: the form section \"Licence*\" was never used"), std::string::npos)
      << r.output;
  const Outcome lax = RunAsUser(setup(), "/ANSWERS=answers.txt /LOG=log.txt", "", media_);
  EXPECT_EQ(lax.status, 0) << lax.output;
}

}  // namespace
}  // namespace wenmoor::test

namespace wenmoor::test {
namespace {

// A failure says why, and says it where the run was started, even when the
// transcript goes to a file: a file that cannot be created (a directory
// stands where it goes), a registry key the machine cannot write (its disk
// is full).
TEST_F(SetupCommandLineTest, AFailureNamesItsCauseOnStandardErrorWithALogFile) {
  const struct {
    const char* what;
    std::function<void()> prepare;
    std::string message;      // the specified text, then ": " and the cause
    std::string logged_as;    // how the transcript quotes it
    std::string cause;        // as the error box ends it; empty: any text of the system's
  } cases[] = {
      {"file",
       [&] { fs::create_directories(product_dir() / "Data" / "a.txt"); },
       "Cannot create the file C:\\Program Files\\Smoke\\Data\\a.txt: ", "Data\\\\a.txt: ", ""},
      {"registry",
       [&] {
         std::string script = kSmokeScript;
         script.replace(script.find("    Key = "), 0, "    RootKey = hkCurrentUser\n");
         SetScript(script);
         ASSERT_EQ(Build().status, 0);
         fs::copy_file(build_dir() / "setup.exe", setup(), fs::copy_options::overwrite_existing);
         ASSERT_EQ(Wenmoor("prefix create").status, 0);
         fs::remove(prefix() / "user.reg.journal");
         fs::create_symlink("/dev/full", prefix() / "user.reg.journal");
       },
       "Reg1 cannot create the key \\Software\\Example Company\\Smoke in the registry: ", "in the registry: ",
       "Cannot write " + (prefix() / "user.reg.journal").string() + ": " + std::strerror(ENOSPC) + "."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(prefix());
    fs::remove(media_ / "log.txt");
    c.prepare();
    const Outcome r = RunAsUser(setup(), "/S /LOG=log.txt", "", media_);
    EXPECT_NE(r.status, 0) << r.output;
    const size_t at = r.output.find(c.message);
    ASSERT_NE(at, std::string::npos) << r.output;
    const std::string cause = r.output.substr(at + c.message.size(), r.output.find('\n', at) - at - c.message.size());
    if (c.cause.empty()) EXPECT_GT(cause.size(), 3u) << r.output;  // the operating system's reason
    else EXPECT_EQ(cause, c.cause) << r.output;
    // The transcript has the box too (its texts quoted there).
    const std::string log = ReadHostFile(media_ / "log.txt");
    EXPECT_NE(log.find("=== message"), std::string::npos) << log;
    EXPECT_NE(log.find(c.logged_as + cause), std::string::npos) << log;
  }
}

}  // namespace
}  // namespace wenmoor::test
