// The registrations that follow the installation of a file: help files,
// shared-DLL counts, self-registering servers (native libraries, programs,
// type libraries), the deferred second attempt, and the records for the
// uninstaller.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/rtl/exceptions.h"
#include "platform/win/files.h"
#include "platform/win/type_library.h"
#include "registry/cmp_TWnmrRegistry.h"
#include "script/install_file_fixture.h"
#include "script/script_exceptions.h"
#include "script/uninstall_file_records.h"
#include "support/cmp_TProgramLauncher.h"
#include "support/routines_API.h"

namespace wenmoor {
namespace {

namespace fs = std::filesystem;
using testing::InstallFileFixture;
using testing::kDemoDir;
using testing::kUninstallKey;

// Registry key under HKLM that holds the shared-library use counts, one value per file path.
const char kSharedDlls[] = "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

// Joins a file name onto the demo directory with a backslash.
std::string Demo(const std::string& name) { return std::string(kDemoDir) + "\\" + name; }

// Reads a use count, giving -1 when the value is absent, so the tests use -1 to mean that no count
// was written.
int32_t SharedCount(const std::string& name) { return ReadRegistryInteger(hkLocalMachine, kSharedDlls, name, -1); }

// Sets an environment variable for the time of a test.
class ScopedEnv {
 public:
  // Overwrites any value the variable already has; the destructor removes the variable instead of
  // restoring that value, and name_ must stay valid until then, which string literals do.
  ScopedEnv(const char* name, const std::string& value) : name_(name) { setenv(name, value.c_str(), 1); }
  ~ScopedEnv() { unsetenv(name_); }

 private:
  const char* name_;
};

class RegistrationTest : public ::testing::Test, public InstallFileFixture {
 protected:
  // Installs the library file `library` (a host path) as the ActiveX server
  // Demo\<name>: the source and the destination are copies of it.
  TCustomInstallFile* Server(const fs::path& library, const std::string& name) {
    // Copies the library both to the script's source path C:\src\<name> and to the destination
    // under the demo directory, creating each parent directory first.
    for (const std::string& at : {std::string("C:\\src\\") + name, Demo(name)}) {
      fs::create_directories(prefix().Host(at).parent_path());
      fs::copy_file(library, prefix().Host(at), fs::copy_options::overwrite_existing);
    }
    return InDemoDir(File(name, nullptr), true);
  }
  // Test libraries live in the build's binary directory.
  static fs::path Built(const char* library) { return fs::path(WENMOOR_BIN_DIR) / library; }
  std::string Marks() const {
    // A missing mark file gives an empty string, which the polling loop in the program test relies
    // on.
    std::ifstream in(mark_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Declared before mark_env_ because members are initialised in declaration order and mark_env_
  // reads mark_; prefix() is usable here because base classes are built before members.
  fs::path mark_ = prefix().Dir() / "registered.txt";
  // The test server libraries and the shell program write their marks to the path in this
  // variable.
  ScopedEnv mark_env_{"WENMOOR_TEST_SERVER_MARK", mark_.string()};
};

TEST_F(RegistrationTest, HelpFilesAreAnnouncedUnderTheirUpperCaseName) {
  TCustomInstallFile* help = File("quarry.hlp");
  dir()->SetDestDir("C:\\Prog\\Help");
  // Help registration is expected to be on by default for a .hlp file.
  ASSERT_TRUE(help->RegisterAsHelp());
  help->AfterInstalled();
  // The value name is the file name in upper case; the value is the destination directory, with no
  // file name.
  EXPECT_EQ(Hklm("\\SOFTWARE\\Microsoft\\Windows\\Help", "QUARRY.HLP"), "C:\\Prog\\Help");
}

TEST_F(RegistrationTest, SharedCountsUseTheShortNameWhenItIsThereElseTheLongOne) {
  prefix().WriteFile(Demo("shared library.dll"), "dll");
  prefix().WriteFile(Demo("other library.dll"), "dll");
  TCustomInstallFile* counted = InDemoDir(File("shared library.dll"), false);
  TCustomInstallFile* fresh = InDemoDir(File("other library.dll"), false);
  for (TCustomInstallFile* f : {counted, fresh}) f->SetUpdateDLLCounter(true);
  const std::string short_name = GetShortPath(Demo("shared library.dll"));
  // The name has a space, so its short form must differ; otherwise the test could not tell the two
  // names apart.
  ASSERT_NE(short_name, Demo("shared library.dll"));
  WriteRegistryInteger(hkLocalMachine, kSharedDlls, short_name, 4);

  counted->AfterInstalled();
  fresh->AfterInstalled();
  fresh->AfterInstalled();
  // The existing count of 4 under the short name is raised to 5, and no value is created under the
  // long name.
  EXPECT_EQ(SharedCount(short_name), 5);
  EXPECT_EQ(SharedCount(Demo("shared library.dll")), -1);
  // other library.dll has no count yet, so each of its two AfterInstalled calls adds one under the
  // long name, giving 2.
  EXPECT_EQ(SharedCount(Demo("other library.dll")), 2);
  EXPECT_EQ(SharedCount(GetShortPath(Demo("other library.dll"))), -1);
}

TEST_F(RegistrationTest, NativeServerRegistersThroughItsDllRegisterServer) {
  TCustomInstallFile* server = Server(Built("wenmoor_test_server.so"), "server.dll");
  server->AfterInstalled();
  // DllRegisterServer in the test server writes one line to the mark file per call.
  EXPECT_EQ(Marks(), "registered\n");
  // A registration that works is never queued for a second attempt.
  EXPECT_EQ(DeferredRegistrations().Count(), 0);
}

TEST_F(RegistrationTest, FailedRegistrationsNameTheCause) {
  struct Case {
    const char* name;
    fs::path library;     // installed as `name`
    const char* result;   // what DllRegisterServer answers
    std::string message;  // with %s for the destination path
  };
  // Each message has one or two %s marks; Format gets the destination path twice, so both kinds
  // are filled.
  const Case cases[] = {
      {"refuses.dll", Built("wenmoor_test_server.so"), "-2147467259",
       "Could not register the ActiveX component, %s, because the DllRegisterServer function returned a value of "
       "-2147467259. The file component is IFrefuses_dll"},
      {"plain.dll", Built("wenmoor_test_plain_library.so"), "0",
       "Could not register the ActiveX component, %s, because the DllRegisterServer function could not be found. "
       "The file component is IFplain_dll. The following value is the value of the GetLastError function: 127"},
      {"windows.dll", fs::path(WENMOOR_TEST_DATA) / "pe" / "en1252_x86.dll", "0",
       "Could not register the ActiveX component, %s, because the LoadLibrary(%s) procedure returned a value of 0. "
       "The file component is IFwindows_dll. The following value is the value of the GetLastError function: 193"},
  };
  for (const Case& c : cases) {
    // Set inside the loop so each case gets its own answer, and the variable is removed again at
    // the end of each pass.
    ScopedEnv result("WENMOOR_TEST_SERVER_RESULT", c.result);
    TCustomInstallFile* server = Server(c.library, c.name);
    try {
      server->RegisterActiveX();
      ADD_FAILURE() << c.name << " registered";
    } catch (const IECustomInstallFile& e) {
      EXPECT_EQ(e.Message(), Format(c.message, Demo(c.name), Demo(c.name))) << c.name;
    }
  }
  // The plain library has no DllRegisterServer and windows.dll does not load here, so only
  // refuses.dll wrote a mark.
  EXPECT_EQ(Marks(), "registered\n");  // only the server that exports the call ran it
  // A destination that is not there cannot be registered.
  TCustomInstallFile* gone = File("gone.dll");
  try {
    gone->RegisterActiveX();
    ADD_FAILURE() << "registered a missing file";
  } catch (const IECustomInstallFile& e) {
    // A file whose destination does not exist fails with the kBlankDestination text, filled with
    // the component name.
    EXPECT_EQ(e.Message(), Format(kBlankDestination, gone->Name()));
  }
}

TEST_F(RegistrationTest, FailuresDuringARunAreDeferredAndTheSecondAttemptReports) {
  // An answer of 1 makes every DllRegisterServer call in this test fail until the value is changed
  // below.
  ScopedEnv result("WENMOOR_TEST_SERVER_RESULT", "1");
  TCustomInstallFile* server = Server(Built("wenmoor_test_server.so"), "server.dll");
  // Before a run, the failure passes on.
  EXPECT_THROW(server->AfterInstalled(), IECustomInstallFile);
  EXPECT_EQ(DeferredRegistrations().Count(), 0);

  // With deferral on, a failed registration is queued on DeferredRegistrations instead of
  // throwing.
  DeferRegistration() = true;
  server->AfterInstalled();
  ASSERT_EQ(DeferredRegistrations().Count(), 1);
  EXPECT_EQ(DeferredRegistrations().Items(0), server);
  // The second attempt still fails, so it throws; the list is empty afterwards either way, so a
  // file is not retried twice.
  EXPECT_THROW(RegisterDeferredFiles(), IECustomInstallFile);
  EXPECT_EQ(DeferredRegistrations().Count(), 0);

  // A server that works by the second attempt is registered then.
  server->AfterInstalled();
  // This inner variable overrides the outer value 1 for the rest of the test, so the queued retry
  // now succeeds.
  ScopedEnv fixed("WENMOOR_TEST_SERVER_RESULT", "0");
  RegisterDeferredFiles();
  // Every attempt ran the server: the failure before the run, a deferred one
  // and its failed second attempt, a deferred one and its good second attempt.
  EXPECT_EQ(Marks(), "registered\nregistered\nregistered\nregistered\nregistered\n");
}

TEST_F(RegistrationTest, ProgramsRegisterThemselvesWhenStartedWithRegserver) {
  // A native program: it notes its command line and ends.
  const std::string script = "#!/bin/sh\nprintf '%s' \"$*\" > \"$WENMOOR_TEST_SERVER_MARK\"\n";
  prefix().WriteFile(Demo("tool.exe"), script);
  // The script must be executable for the launcher to start it.
  fs::permissions(prefix().Host(Demo("tool.exe")), fs::perms::owner_all);
  TCustomInstallFile* tool = InDemoDir(File("tool.exe", script.c_str()), true);
  tool->RegisterActiveX();
  // The launcher returns once the program runs, not when it ends.
  for (int i = 0; i < 500 && Marks().empty(); ++i) usleep(10'000);
  // A program is expected to be started with /REGSERVER as its only argument.
  EXPECT_EQ(Marks(), "/REGSERVER");

  // A Windows program cannot be started here, as CreateProcess refuses it.
  const fs::path pe = fs::path(WENMOOR_TEST_DATA) / "pe" / "en1200_x64.exe";
  TCustomInstallFile* windows = Server(pe, "windows.exe");
  try {
    windows->RegisterActiveX();
    ADD_FAILURE() << "started a Windows program";
  } catch (const EProgramLauncherFailed& e) {
    EXPECT_EQ(e.Message(), "Out of memory");
    // Both the text and the code are the launcher's expected report for a program that cannot be
    // started.
    EXPECT_EQ(e.ErrorCode(), 193u);
  }
}

TEST_F(RegistrationTest, TypeLibraryIsRegisteredWithItsHelpDirectory) {
  const fs::path fixture = fs::path(WENMOOR_TEST_DATA) / "typelib" / "demo.tlb";
  // The parent of C:\src\x is C:\src, so this creates the source directory before the copy.
  fs::create_directories(prefix().Host("C:\\src\\x").parent_path());
  fs::copy_file(fixture, prefix().Host("C:\\src\\demo.tlb"));
  TCustomInstallFile* tlb = File("demo.tlb", nullptr);
  // Checked before InDemoDir sets the flag, so this asserts that a .tlb file is an ActiveX server
  // by default.
  ASSERT_TRUE(tlb->ActiveX());
  InDemoDir(tlb, true);
  fs::create_directories(prefix().Host(kDemoDir));
  fs::copy_file(fixture, prefix().Host(Demo("demo.tlb")));
  tlb->RegisterActiveX();

  // The GUID and version 2.5 come from the demo.tlb fixture; the lambda below reads each subkey's
  // default value, or "<missing>" when it is absent.
  const std::string key = "\\TypeLib\\{12345678-1234-5678-9ABC-DEF012345678}\\2.5";
  auto classes = [](const std::string& k) {
    std::string v;
    ReadRegistryString(hkClassesRoot, k, "", v, "<missing>");
    return v;
  };
  EXPECT_EQ(classes(key), "Demo Type Library");
  EXPECT_EQ(classes(key + "\\409\\win32"), Demo("demo.tlb"));
  EXPECT_EQ(classes(key + "\\FLAGS"), "8");
  // The help directory is expected in addition to the library path and the flags.
  EXPECT_EQ(classes(key + "\\HELPDIR"), "C:\\Program Files\\Demo\\Help");

  // Anything else is no type library.
  prefix().WriteFile(Demo("demo.tlb"), "MSFT but nothing more");
  try {
    tlb->RegisterActiveX();
    ADD_FAILURE() << "registered a damaged library";
  } catch (const EOleError& e) {
    EXPECT_EQ(e.ErrorCode(), platform::TYPE_E_CANTLOADLIBRARY);
  }
}

TEST_F(RegistrationTest, SelfRegisteringServersAreKnownByTheirFirstTranslation) {
  struct Case {
    const char* fixture;
    bool self_registering;
  };
  // Two fixtures are expected to be self-registering or not by their version data; the non-library
  // and the text file must be refused.
  for (const Case& c : {Case{"self_register_x86.dll", true}, Case{"self_register_elsewhere_x86.dll", false},
                        Case{"en1252_x86.dll", false}, Case{"plain.txt", false}}) {
    const fs::path source = fs::path(WENMOOR_TEST_DATA) / "pe" / c.fixture;
    // Creates C:\src, the parent of the dummy name C:\src\x, for the copy below.
    fs::create_directories(prefix().Host("C:\\src\\x").parent_path());
    fs::copy_file(source, prefix().Host(std::string("C:\\src\\") + c.fixture), fs::copy_options::overwrite_existing);
    TCustomInstallFile* f = File(c.fixture, nullptr);
    // Reads the source file, since the destination does not exist in this test.
    EXPECT_EQ(f->HasOLESelfRegister(f->SourcePath()), c.self_registering) << c.fixture;
    // The default that follows from the name: a self-registering library is
    // an ActiveX server.
    EXPECT_EQ(f->ActiveX(), c.self_registering) << c.fixture;
  }
}

TEST_F(RegistrationTest, UninstallRecordsCountFilesAndServersApart) {
  struct Case {
    const char* name;
    bool active_x;
    const char* list;  // the key below the uninstall key
    const char* value;
  };
  const Case cases[] = {
      {"readme.txt", false, "Files", "File1"},  {"app.ini", false, "Files", "File2"},
      {"server.ocx", true, "ActiveX", "File1"}, {"types.tlb", true, "ActiveX", "File2"},
      {"tool.exe", true, "ActiveX", "File3"},
  };
  // Expected suffix per case, in the same order as cases: plain files get none, and each ActiveX
  // kind gets its own number after a semicolon.
  const char* kinds[] = {"", "", ";0", ";2", ";1"};
  int i = 0;
  for (const Case& c : cases) {
    // The flag picks the list: plain files go under Files, ActiveX servers under ActiveX, each
    // with its own File1, File2 counter.
    TCustomInstallFile* f = InDemoDir(File(c.name), c.active_x);
    f->RegisterUninstall(kUninstallKey);
    EXPECT_EQ(Hklm(std::string(kUninstallKey) + "\\" + c.list, c.value), Demo(c.name) + kinds[i++]) << c.name;
  }
  // Each list keeps its own Entries count, which equals the highest File number written in it.
  EXPECT_EQ(Hklm(std::string(kUninstallKey) + "\\Files", "Entries"), "2");
  EXPECT_EQ(Hklm(std::string(kUninstallKey) + "\\ActiveX", "Entries"), "3");

  // A count that is no number is not taken for zero: nothing is overwritten.
  WriteRegistryString(hkLocalMachine, std::string(kUninstallKey) + "\\Files", "Entries", "two");
  // The bad count makes the call throw before anything is written, so File1 is left as it was.
  EXPECT_THROW(File("late.txt")->RegisterUninstall(kUninstallKey), EConvertError);
  EXPECT_EQ(Hklm(std::string(kUninstallKey) + "\\Files", "File1"), Demo("readme.txt"));
}

TEST_F(RegistrationTest, GroupedFileRecordsLandTogetherAfterTheExistingOnes) {
  const std::string files = std::string(kUninstallKey) + "\\Files";
  const std::string other_files = "\\Software\\Other\\Files";
  // One record already exists, so grouped records must be numbered from File2.
  WriteRegistryStrings(hkLocalMachine, files, {{"File1", "C:\\earlier.txt"}, {"Entries", "1"}});
  auto path = [](size_t i) { return "C:\\f" + std::to_string(i) + ".txt"; };
  UninstallFileRecords records;
  {
    UninstallFileRecords::Grouping grouping(records);
    // Adds one record fewer than a full group, so nothing should be written yet.
    for (size_t i = 0; i < UninstallFileRecords::kGroupSize - 1; ++i) records.Add(kUninstallKey, path(i));
    EXPECT_EQ(Hklm(files, "Entries"), "1") << "held until the group is full";
    EXPECT_EQ(Hklm(files, "File2"), "<missing>");
    // The record that fills the group writes all of them at once: the first becomes File2 and the
    // last File(kGroupSize + 1), and Entries becomes kGroupSize + 1.
    records.Add(kUninstallKey, path(UninstallFileRecords::kGroupSize - 1));
    const std::string full = std::to_string(UninstallFileRecords::kGroupSize + 1);
    EXPECT_EQ(Hklm(files, "Entries"), full);
    EXPECT_EQ(Hklm(files, "File2"), path(0));
    EXPECT_EQ(Hklm(files, "File" + full), path(UninstallFileRecords::kGroupSize - 1));

    records.Add(kUninstallKey, "C:\\last.txt");
    // Held records belong to one key, so a record for another key first writes the held one, which
    // becomes File(kGroupSize + 2), and is then held itself.
    records.Add("\\Software\\Other", "C:\\other.txt");  // another key: the held one is written first
    EXPECT_EQ(Hklm(files, "File" + std::to_string(UninstallFileRecords::kGroupSize + 2)), "C:\\last.txt");
    EXPECT_EQ(Hklm(other_files, "Entries"), "<missing>");
    // Finish writes the record still held for the other key, so it appears as that list's File1
    // with Entries 1.
    grouping.Finish();
  }
  EXPECT_EQ(Hklm(other_files, "File1"), "C:\\other.txt");
  EXPECT_EQ(Hklm(other_files, "Entries"), "1");

  // Left by an exception, the grouping still writes what it held; outside
  // one, a record is written at once.
  try {
    // No Finish is called here: the grouping is left only by the exception, and its destructor
    // still writes what it held.
    UninstallFileRecords::Grouping grouping(records);
    records.Add("\\Software\\Other", "C:\\second.txt");
    throw EAbort("aborted");
  } catch (const EAbort&) {
  }
  EXPECT_EQ(Hklm(other_files, "File2"), "C:\\second.txt");
  records.Add("\\Software\\Other", "C:\\third.txt");
  // Written at once without a grouping, as the third entry after other.txt and second.txt.
  EXPECT_EQ(Hklm(other_files, "Entries"), "3");
}

TEST_F(RegistrationTest, FileReplacedAtRestartIsRecordedUnderItsFinalName) {
  prefix().WriteFile(Demo("a.dll"), "old");
  // A read-only file in the way makes PrepareReplace put the new file under a temporary name.
  ASSERT_TRUE(platform::SetFileAttributes(Demo("a.dll"), platform::FILE_ATTRIBUTE_READONLY));
  TCustomInstallFile* f = InDemoDir(File("a.dll"), false);
  f->SetUpdateDLLCounter(true);
  f->SetRegisterAsHelp(true);
  f->PrepareReplace();
  // The temporary name a.1 is what the file is written to until the restart.
  ASSERT_EQ(f->DestName(), "a.1");
  f->AfterInstalled();
  f->RegisterUninstall(kUninstallKey);
  // The uninstall record, the help value and the shared count all use the final name a.dll, not
  // a.1.
  EXPECT_EQ(Hklm(std::string(kUninstallKey) + "\\Files", "File1"), Demo("a.dll"));
  // The help value name is the final name in upper case, and the value is the directory.
  EXPECT_EQ(Hklm("\\SOFTWARE\\Microsoft\\Windows\\Help", "A.DLL"), kDemoDir);
  EXPECT_EQ(SharedCount(Demo("a.dll")), 1);
}

TEST_F(RegistrationTest, AfterTheRestartTheFileIsRegisteredAndGetsItsAttributes) {
  TCustomInstallFile* server = Server(Built("wenmoor_test_server.so"), "server.dll");
  server->SetInstallAttributes({wfaReadOnly, wfaHidden});
  // The call after the restart both registers the server and applies the attributes set above.
  server->ResumeAfterReboot();
  EXPECT_EQ(Marks(), "registered\n");
  const uint32_t attributes = platform::GetFileAttributes(Demo("server.dll"));
  // Only the read-only bit is checked, not the hidden one.
  EXPECT_TRUE(attributes & platform::FILE_ATTRIBUTE_READONLY);
}

}  // namespace
}  // namespace wenmoor
