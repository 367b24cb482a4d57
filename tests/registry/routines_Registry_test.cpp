// The registry routines and TwnmrRegistry, on the machine of a temporary prefix.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/win/machine.h"
#include "platform/win/os_version.h"
#include "registry/cmp_TWnmrRegistry.h"
#include "registry/routines_Registry.h"

namespace wenmoor {
namespace {

namespace fs = std::filesystem;
using platform::RegValue;
using platform::RootKey;

class RegistryRoutinesTest : public ::testing::Test {
 protected:
  // Each test gets a fresh prefix directory and a Machine::TestScope on it, so CurrentRegistry()
  // and the routines under test use that prefix.
  void SetUp() override {
    char tmpl[] = "/tmp/wenmoor-routines-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    prefix_ = tmpl;
    scope_ = std::make_unique<platform::Machine::TestScope>(prefix_);
  }
  void TearDown() override {
    // The scope is released before the directory it points at is removed.
    scope_.reset();
    fs::remove_all(prefix_);
  }
  platform::RegistryStore& Store() { return platform::CurrentRegistry(); }

  fs::path prefix_;
  std::unique_ptr<platform::Machine::TestScope> scope_;
};

// The TRootKeys ordinals 0 to 5 map to HKEY roots in both directions. RootKeyIndexOf returns the
// caller's default for a handle outside the table, such as HKEY_PERFORMANCE_DATA or an arbitrary
// value.
TEST_F(RegistryRoutinesTest, RootKeysMapInTheirOrdinalOrder) {
  const struct {
    TRootKeys root;
    HKEY key;
  } table[] = {{hkClassesRoot, HKEY_CLASSES_ROOT}, {hkCurrentConfig, HKEY_CURRENT_CONFIG},
               {hkCurrentUser, HKEY_CURRENT_USER}, {hkDynData, HKEY_DYN_DATA},
               {hkLocalMachine, HKEY_LOCAL_MACHINE}, {hkUsers, HKEY_USERS}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(static_cast<int>(table[i].root), i);
    EXPECT_EQ(RootKeyHandleOf(table[i].root), table[i].key) << i;
    EXPECT_EQ(RootKeyIndexOf(table[i].key, -1), i);
  }
  EXPECT_EQ(RootKeyIndexOf(HKEY_PERFORMANCE_DATA, 4), 4);
  EXPECT_EQ(RootKeyIndexOf(0x100, -7), -7);

  TwnmrRegistry reg;
  // Before each bad index the root is reset to hkLocalMachine, and it still reads
  // HKEY_LOCAL_MACHINE afterwards, so an out-of-range index changes nothing.
  for (int bad : {-1, 6, 255}) {
    SetRootKeyIndex(reg, hkLocalMachine);
    SetRootKeyIndex(reg, bad);
    EXPECT_EQ(reg.RootKey(), HKEY_LOCAL_MACHINE) << bad;
  }
  SetRootKeyIndex(reg, hkUsers);
  EXPECT_EQ(reg.RootKey(), HKEY_USERS);
}

TEST_F(RegistryRoutinesTest, IsRelative) {
  // A path counts as absolute only when it starts with a backslash, so the empty path is relative.
  EXPECT_TRUE(TwnmrRegistry::IsRelative(""));
  EXPECT_TRUE(TwnmrRegistry::IsRelative("Software\\X"));
  EXPECT_FALSE(TwnmrRegistry::IsRelative("\\Software\\X"));
}

TEST_F(RegistryRoutinesTest, OpenKeyUsesReducedRightsAndComposesRelativePaths) {
  Store().CreateKey(RootKey::LocalMachine, "Software\\X");
  TwnmrRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  // An existing key opened with creation allowed gets read, create-subkey and set-value rights,
  // not KEY_ALL_ACCESS. The current path is stored without its leading backslash.
  ASSERT_TRUE(reg.OpenKey("\\Software\\X", true));
  const auto info = RegHandles::Lookup(Store(), reg.CurrentKey());
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->access, KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE) << "not full access on an existing key";
  reg.WriteString("v", "written with reduced rights");
  EXPECT_EQ(reg.CurrentPath(), "Software\\X");

  Store().CreateKey(RootKey::LocalMachine, "Software\\X\\Sub");
  // Sub has no leading backslash, so it is joined to the current path.
  ASSERT_TRUE(reg.OpenKey("Sub", false));
  EXPECT_EQ(reg.CurrentPath(), "Software\\X\\Sub");
  EXPECT_FALSE(reg.OpenKey("Missing", false));
  EXPECT_EQ(reg.CurrentPath(), "Software\\X\\Sub") << "a failed open keeps the current key";

  // A key that is created is opened with full access.
  ASSERT_TRUE(reg.OpenKey("\\Software\\Fresh", true));
  EXPECT_EQ(RegHandles::Lookup(Store(), reg.CurrentKey())->access, KEY_ALL_ACCESS);
  EXPECT_TRUE(Store().KeyExists(RootKey::LocalMachine, "Software\\Fresh"));

  // These calls return extra handles without changing the current key. A second Close of the same
  // handle returns false, and a missing key gives 0.
  const HKEY all = reg.OpenKeyAllAccess("\\Software\\X");
  const HKEY ro = reg.OpenKeyReadOnly("\\Software\\X");
  EXPECT_NE(all, 0u);
  EXPECT_NE(ro, 0u);
  EXPECT_EQ(RegHandles::Lookup(Store(), ro)->access, KEY_READ);
  EXPECT_EQ(reg.CurrentPath(), "Software\\Fresh") << "the handles are not made current";
  EXPECT_TRUE(RegHandles::Close(all));
  EXPECT_TRUE(RegHandles::Close(ro));
  EXPECT_FALSE(RegHandles::Close(ro));
  EXPECT_EQ(reg.OpenKeyAllAccess("\\Software\\Nope"), 0u);
  EXPECT_TRUE(reg.KeyExists("\\Software\\X"));
  EXPECT_FALSE(reg.KeyExists("\\Software\\Nope"));
}

TEST_F(RegistryRoutinesTest, DeleteKeyTreeRemovesEveryLevel) {
  for (const char* k : {"A\\1\\x", "A\\1\\y", "A\\2\\x\\deep", "A\\3", "A\\3\\z"}) {
    Store().SetValue(RootKey::CurrentUser, std::string("Software\\T\\") + k, "v", RegValue::DWord(1));
  }
  Store().CreateKey(RootKey::CurrentUser, "Software\\T\\Keep");
  TwnmrRegistry reg;
  // No root is set, so the default root HKEY_CURRENT_USER is used, where the keys were made.
  ASSERT_TRUE(reg.OpenKey("\\Software\\T", false));
  // The whole subtree goes, at any depth and including keys that hold values. Siblings stay, a
  // repeat delete returns false, and an absolute path also works.
  EXPECT_TRUE(reg.DeleteKeyTree("A"));
  EXPECT_FALSE(Store().KeyExists(RootKey::CurrentUser, "Software\\T\\A"));
  EXPECT_EQ(Store().SubKeyNames(RootKey::CurrentUser, "Software\\T"), std::vector<std::string>{"Keep"});
  EXPECT_EQ(reg.CurrentPath(), "Software\\T") << "the current key is restored";
  EXPECT_FALSE(reg.DeleteKeyTree("A"));
  EXPECT_TRUE(reg.DeleteKeyTree("\\Software\\T\\Keep"));
}

TEST_F(RegistryRoutinesTest, WriteAndReadRoutines) {
  WriteRegistryString(hkLocalMachine, "\\Software\\Fennick Software\\Qry", "Ver", "5.20");
  WriteRegistryInteger(hkLocalMachine, "\\Software\\Fennick Software\\Qry", "Count", 42);
  EXPECT_EQ(Store().QueryValue(RootKey::LocalMachine, "Software\\Fennick Software\\Qry", "Ver")->AsString(), "5.20");

  struct ReadCase {
    TRootKeys root;
    const char* key;
    const char* name;
    const char* text;  // ReadRegistryString with default "dflt"
    int32_t number;    // ReadRegistryInteger with default -1
  };
  // A missing value or one of the wrong kind gives the default: a string read of Count and an
  // integer read of Ver both fall back. A relative key reads the same as the absolute one.
  const ReadCase cases[] = {
      {hkLocalMachine, "\\Software\\Fennick Software\\Qry", "Ver", "5.20", -1},  // a string is no integer
      {hkLocalMachine, "\\Software\\Fennick Software\\Qry", "Count", "dflt", 42},
      {hkLocalMachine, "Software\\Fennick Software\\Qry", "Count", "dflt", 42},  // relative = below the root
      {hkLocalMachine, "\\Software\\Fennick Software\\Qry", "Missing", "dflt", -1},
      {hkLocalMachine, "\\Software\\Missing", "Ver", "dflt", -1},
      {hkCurrentUser, "\\Software\\Fennick Software\\Qry", "Ver", "dflt", -1},
      {hkClassesRoot, "\\..\\nothing", "x", "dflt", -1},
  };
  for (const ReadCase& c : cases) {
    // text starts with another value to show that the default is written into it and not merely
    // left there.
    std::string text = "unchanged";
    ReadRegistryString(c.root, c.key, c.name, text, "dflt");
    EXPECT_EQ(text, c.text) << c.key << " " << c.name;
    EXPECT_EQ(ReadRegistryInteger(c.root, c.key, c.name, -1), c.number) << c.key << " " << c.name;
  }
}

TEST_F(RegistryRoutinesTest, WriteFailuresRaiseEIRCannotWriteValue) {
  // HKEY_USERS holds only the two users' keys: nothing can be created beside them.
  try {
    WriteRegistryString(hkUsers, "\\NoSuchUser\\X", "Name", "Value");
    ADD_FAILURE() << "no exception";
  } catch (const EIRCannotWriteValue& e) {
    // The string variant's message names the key, the ident and the value; the integer variant's
    // message is the key alone.
    EXPECT_EQ(e.Message(), "Cannot install into registry. Key: \\NoSuchUser\\X Ident: Name Value Value");
  }
  try {
    WriteRegistryInteger(hkUsers, "\\NoSuchUser\\X", "Name", 1);
    ADD_FAILURE() << "no exception";
  } catch (const EIRCannotWriteValue& e) {
    EXPECT_EQ(e.Message(), "\\NoSuchUser\\X");
  }
}

// A machine that cannot take the write (its disk is full): the message
// keeps its text and says why, as the system put it.
TEST_F(RegistryRoutinesTest, WriteFailuresOfTheMachineNameTheSystemsReason) {
  // Syncing first puts everything into the hive, so the journal can be swapped for a link to
  // /dev/full, where every write fails with ENOSPC.
  Store().Sync();
  const fs::path journal = prefix_ / "system.reg.journal";
  fs::remove(journal);
  fs::create_symlink("/dev/full", journal);
  // Each case checks the message's fixed start and then looks for the system's reason, the journal
  // path and the ENOSPC text. For several strings, the message names the first pair, A and 1.
  const struct {
    const char* what;
    std::function<void()> write;
    std::string message;
  } cases[] = {
      {"string", [] { WriteRegistryString(hkLocalMachine, "\\Software\\X", "Name", "Value"); },
       "Cannot install into registry. Key: \\Software\\X Ident: Name Value Value: "},
      {"strings", [] { WriteRegistryStrings(hkLocalMachine, "\\Software\\X", {{"A", "1"}, {"B", "2"}}); },
       "Cannot install into registry. Key: \\Software\\X Ident: A Value 1: "},
      {"integer", [] { WriteRegistryInteger(hkLocalMachine, "\\Software\\X", "Name", 1); }, "\\Software\\X: "},
  };
  for (const auto& c : cases) {
    try {
      c.write();
      ADD_FAILURE() << c.what << ": no exception";
    } catch (const EIRCannotWriteValue& e) {
      EXPECT_EQ(e.Message().substr(0, c.message.size()), c.message) << c.what;
      EXPECT_NE(e.Message().find(journal.string() + ": " + std::strerror(ENOSPC)), std::string::npos)
          << c.what << ": " << e.Message();
    }
  }
  fs::remove(journal);
}

TEST_F(RegistryRoutinesTest, DeleteRegistryKeyDeletesTheTreeAndIgnoresFailures) {
  for (const char* k : {"a\\b\\c", "a\\d", "e"}) {
    Store().CreateKey(RootKey::LocalMachine, std::string("Software\\Del\\") + k);
  }
  // The whole tree goes at once; a second call on a missing key and a call on a key that cannot
  // exist both pass silently, and Software is untouched.
  DeleteRegistryKey(hkLocalMachine, "\\Software\\Del");
  EXPECT_FALSE(Store().KeyExists(RootKey::LocalMachine, "Software\\Del"));
  DeleteRegistryKey(hkLocalMachine, "\\Software\\Del");  // missing: nothing happens
  DeleteRegistryKey(hkUsers, "\\NoSuchUser");
  EXPECT_TRUE(Store().KeyExists(RootKey::LocalMachine, "Software"));
}

// The machine's key on every family: Wine's restart runs that one only.
TEST_F(RegistryRoutinesTest, AddRunOnceWritesTheMachinesKeyOnEveryFamily) {
  const std::string key = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
  // The same result is expected for every version name: the value goes under HKEY_LOCAL_MACHINE
  // only.
  for (const char* wine_name : {"winxp", "win2k", "nt40", "win7", "win98", "winme", "win95"}) {
    platform::SetWindowsVersion(Store(), wine_name);
    // Both roots are cleared so a value left from the previous version cannot make the check pass.
    Store().DeleteTree(RootKey::CurrentUser, key);
    Store().DeleteTree(RootKey::LocalMachine, key);
    ASSERT_TRUE(AddRunOnce("WenmoorUnfinished", "C:\\setup.exe -r", false)) << wine_name;
    EXPECT_EQ(Store().QueryValue(RootKey::LocalMachine, key, "WenmoorUnfinished")->AsString(), "C:\\setup.exe -r")
        << wine_name;
    EXPECT_FALSE(Store().QueryValue(RootKey::CurrentUser, key, "WenmoorUnfinished")) << wine_name;
  }
}

TEST_F(RegistryRoutinesTest, AddRunOnceUniqueNamesAndSync) {
  platform::SetWindowsVersion(Store(), "winxp");
  const std::string key = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
  Store().SetValue(RootKey::LocalMachine, key, "N", RegValue::String("old"));
  Store().SetValue(RootKey::LocalMachine, key, "N1", RegValue::String("old1"));
  // With unique names on, a taken name gets the first free numeric suffix: N and N1 exist, so N2
  // is used. With it off, N itself is replaced.
  ASSERT_TRUE(AddRunOnce("N", "new", true));
  EXPECT_EQ(Store().QueryValue(RootKey::LocalMachine, key, "N2")->AsString(), "new");
  EXPECT_EQ(Store().QueryValue(RootKey::LocalMachine, key, "N")->AsString(), "old");
  ASSERT_TRUE(AddRunOnce("N", "replaced", false));
  EXPECT_EQ(Store().QueryValue(RootKey::LocalMachine, key, "N")->AsString(), "replaced");
  // Synced: the hive file itself holds the entry and nothing waits in a journal.
  std::ifstream in(prefix_ / "system.reg");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("\"N\"=\"replaced\""), std::string::npos);
  // This file_size overload throws if the journal is missing, so the journal must exist and be
  // empty.
  EXPECT_EQ(fs::file_size(prefix_ / "system.reg.journal"), 0u);
}

}  // namespace
}  // namespace wenmoor
