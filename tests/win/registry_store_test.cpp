// The registry store over a prefix: mapping of the root keys, persistence,
// two processes on one prefix, and crashes at awkward moments.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/win/reg_file_reader.h"
#include "platform/win/reg_journal.h"
#include "platform/win/reg_text.h"
#include "platform/win/registry_store.h"

namespace wenmoor::platform {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes; a file that cannot be opened yields an empty string, since
// nothing is streamed into the buffer.
std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces the file's whole content with the given bytes. The tests use it to plant lock files,
// leftover temporary files, hand-made journals and broken hives.
void Spit(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// Each test runs against its own empty prefix directory, made in SetUp and removed with everything
// in it in TearDown.
class RegistryStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the trailing XXXXXX in place, so the template must be a writable array and
    // not a string literal. A failed ASSERT in SetUp stops the test before it touches any path.
    char tmpl[] = "/tmp/wenmoor-reg-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    prefix_ = tmpl;
  }
  void TearDown() override { fs::remove_all(prefix_); }

  // Copies the three hive files of a shared Wine prefix into the test prefix. Write permission is
  // added because copy_file keeps the source's permissions, and the store must be able to rewrite
  // these files.
  void CopyWineFixtures() {
    for (const char* name : {"system.reg", "user.reg", "userdef.reg"}) {
      fs::copy_file(fs::path(WENMOOR_SHARED_FIXTURES) / "wine8-prefix" / name, prefix_ / name);
      fs::permissions(prefix_ / name, fs::perms::owner_write, fs::perm_options::add);
    }
  }

  fs::path prefix_;
};

TEST_F(RegistryStoreTest, ValuesOfEveryKindSurviveAReload) {
  // One value of each kind the store must round-trip: the unnamed default value, text with quotes,
  // a newline and UTF-8, an empty binary, REG_SZ data that is raw bytes, and a type number outside
  // the usual set.
  const std::vector<std::pair<std::string, RegValue>> values = {
      {"", RegValue::String("default")},
      {"sz", RegValue::String("C:\\Program Files\\Qry \"quoted\"\n\xc3\xa9")},
      {"expand", RegValue::String("%SystemRoot%\\x", REG_EXPAND_SZ)},
      {"multi", RegValue::MultiString({"one", "two", ""})},
      {"dword", RegValue::DWord(0x80000001u)},
      {"binary", RegValue::Binary({0, 1, 2, 0xff})},
      {"empty", RegValue::Binary({})},
      {"qword", RegValue::Binary({1, 2, 3, 4, 5, 6, 7, 8}, REG_QWORD)},
      {"odd", RegValue::Binary({0x41}, REG_SZ)},
      {"kind", RegValue::Binary({9}, 0xffff0011u)},
  };
  {
    // The first store lives only in this block, so its destructor runs before the second store
    // loads the prefix.
    RegistryStore store(prefix_);
    for (const auto& [name, value] : values) ASSERT_TRUE(store.SetValue(RootKey::LocalMachine, "Software\\Kinds", name, value));
  }
  RegistryStore store(prefix_);
  for (const auto& [name, value] : values) {
    // The key is queried in a different case than it was written, so the lookup must ignore case;
    // the value name is printed with any mismatch.
    EXPECT_EQ(store.QueryValue(RootKey::LocalMachine, "software\\KINDS", name), value) << name;
  }
  EXPECT_EQ(store.ValueNames(RootKey::LocalMachine, "Software\\Kinds").size(), values.size());
  EXPECT_TRUE(fs::exists(prefix_ / "system.reg"));
  // The journal file still exists after the destructor, but it has been emptied into system.reg.
  EXPECT_EQ(fs::file_size(prefix_ / "system.reg.journal"), 0u) << "the destructor folds the journal";
}

TEST_F(RegistryStoreTest, KeysCreateAndDeleteAsWindowsDoes) {
  RegistryStore store(prefix_);
  // CreateKey makes the missing parent keys A and B on the way to C.
  EXPECT_TRUE(store.CreateKey(RootKey::CurrentUser, "Software\\A\\B\\C"));
  // A leading backslash and a different case still find the key.
  EXPECT_TRUE(store.KeyExists(RootKey::CurrentUser, "\\software\\a\\b"));
  // SubKeyNames returns the name in the case it was created with, not the case of the query.
  EXPECT_EQ(store.SubKeyNames(RootKey::CurrentUser, "Software\\A"), std::vector<std::string>{"B"});
  // DeleteKey removes a single key only when it has no subkeys; DeleteTree below removes a whole
  // subtree in one call.
  EXPECT_FALSE(store.DeleteKey(RootKey::CurrentUser, "Software\\A\\B")) << "has a subkey";
  EXPECT_FALSE(store.DeleteKey(RootKey::CurrentUser, "Software\\Missing"));
  EXPECT_TRUE(store.DeleteKey(RootKey::CurrentUser, "Software\\A\\B\\C"));
  EXPECT_TRUE(store.DeleteTree(RootKey::CurrentUser, "Software\\A"));
  EXPECT_FALSE(store.KeyExists(RootKey::CurrentUser, "Software\\A"));
  EXPECT_FALSE(store.DeleteTree(RootKey::CurrentUser, "Software\\A"));
  // An empty path names the hive's root, and DeleteTree refuses it.
  EXPECT_FALSE(store.DeleteTree(RootKey::CurrentUser, "")) << "a hive's root stays";
  EXPECT_FALSE(store.DeleteValue(RootKey::CurrentUser, "Software", "nothing"));
  EXPECT_EQ(store.QueryValue(RootKey::CurrentUser, "Software\\Nope", "x"), std::nullopt);
}

TEST_F(RegistryStoreTest, RootKeysMapOntoTheHives) {
  RegistryStore store(prefix_);
  // HKEY_CLASSES_ROOT: machine classes, with the user's classes winning on read.
  store.SetValue(RootKey::LocalMachine, "Software\\Classes\\.qry", "", RegValue::String("machine"));
  store.SetValue(RootKey::LocalMachine, "Software\\Classes\\.qry", "OnlyMachine", RegValue::DWord(1));
  // With only the machine copy present, HKEY_CLASSES_ROOT reads Software\Classes of
  // HKEY_LOCAL_MACHINE.
  EXPECT_EQ(store.QueryValue(RootKey::ClassesRoot, ".qry", "")->AsString(), "machine");
  store.SetValue(RootKey::CurrentUser, "Software\\Classes\\.qry", "", RegValue::String("user"));
  // Once the user's copy of the key exists, its default value hides the machine's.
  EXPECT_EQ(store.QueryValue(RootKey::ClassesRoot, ".qry", "")->AsString(), "user");
  // The merge works value by value: the user's key has no OnlyMachine, so that value still comes
  // from the machine copy.
  EXPECT_EQ(store.QueryValue(RootKey::ClassesRoot, ".qry", "OnlyMachine")->AsDWord(), 1u);
  // The names are the union of both copies, each listed once, with the unnamed default value
  // first.
  EXPECT_EQ(store.ValueNames(RootKey::ClassesRoot, ".qry"), (std::vector<std::string>{"", "OnlyMachine"}));
  // A write goes where the key is the user's, else to the machine.
  store.SetValue(RootKey::ClassesRoot, ".qry", "W", RegValue::DWord(2));
  // .qry exists under the user's classes, so the write lands there.
  EXPECT_TRUE(store.QueryValue(RootKey::CurrentUser, "Software\\Classes\\.qry", "W"));
  // .new exists in neither copy, so both the new key and its value go to the machine copy.
  store.SetValue(RootKey::ClassesRoot, ".new", "W", RegValue::DWord(3));
  EXPECT_TRUE(store.QueryValue(RootKey::LocalMachine, "Software\\Classes\\.new", "W"));
  EXPECT_FALSE(store.KeyExists(RootKey::CurrentUser, "Software\\Classes\\.new"));
  store.CreateKey(RootKey::ClassesRoot, "qry.file\\shell");
  EXPECT_TRUE(store.KeyExists(RootKey::LocalMachine, "Software\\Classes\\qry.file\\shell"));
  store.CreateKey(RootKey::CurrentUser, "Software\\Classes\\useronly");
  // Subkeys of both copies are merged and sorted: useronly exists only in the user's classes, the
  // other three only in the machine's.
  EXPECT_EQ(store.SubKeyNames(RootKey::ClassesRoot, ""),
            (std::vector<std::string>{".new", ".qry", "qry.file", "useronly"}));
  // Deleting through HKEY_CLASSES_ROOT removes both copies.
  EXPECT_TRUE(store.DeleteTree(RootKey::ClassesRoot, ".qry"));
  EXPECT_FALSE(store.KeyExists(RootKey::CurrentUser, "Software\\Classes\\.qry"));
  EXPECT_FALSE(store.KeyExists(RootKey::LocalMachine, "Software\\Classes\\.qry"));

  // HKEY_USERS: .Default and the user's own key.
  EXPECT_EQ(store.SubKeyNames(RootKey::Users, ""), (std::vector<std::string>{".Default", "S-1-5-21-0-0-0-1000"}));
  // .DEFAULT is accepted in any case and stored in userdef.reg, whose keys are relative to the
  // default user.
  store.SetValue(RootKey::Users, ".DEFAULT\\Control Panel", "x", RegValue::String("d"));
  store.SetValue(RootKey::Users, "S-1-5-21-0-0-0-1000\\Environment", "y", RegValue::String("u"));
  // The user's own SID key under HKEY_USERS is the same key as HKEY_CURRENT_USER.
  EXPECT_EQ(store.QueryValue(RootKey::CurrentUser, "Environment", "y")->AsString(), "u");
  // Any other SID is refused, and nothing is created for it.
  EXPECT_FALSE(store.SetValue(RootKey::Users, "S-1-5-18\\X", "z", RegValue::DWord(0)));
  EXPECT_FALSE(store.KeyExists(RootKey::Users, "S-1-5-18"));
  // .Default is one of HKEY_USERS' fixed entries and cannot be deleted.
  EXPECT_FALSE(store.DeleteTree(RootKey::Users, ".Default"));

  // HKEY_CURRENT_CONFIG.
  store.SetValue(RootKey::CurrentConfig, "Software\\Fonts", "LogPixels", RegValue::DWord(96));
  // HKEY_CURRENT_CONFIG resolves to the current hardware profile below HKEY_LOCAL_MACHINE.
  EXPECT_EQ(store.QueryValue(RootKey::LocalMachine,
                             "System\\CurrentControlSet\\Hardware Profiles\\Current\\Software\\Fonts", "LogPixels")
                ->AsDWord(),
            96u);

  // HKEY_DYN_DATA lives in memory only.
  store.SetValue(RootKey::DynData, "PerfStats", "v", RegValue::DWord(7));
  EXPECT_EQ(store.QueryValue(RootKey::DynData, "PerfStats", "v")->AsDWord(), 7u);
  // Sync writes the hives to disk, so the file checks that follow see every change so far.
  store.Sync();
  EXPECT_EQ(Slurp(prefix_ / "system.reg").find("PerfStats"), std::string::npos);
  // userdef.reg holds the .Default key with paths relative to it, so its section header is Control
  // Panel without a prefix.
  EXPECT_NE(Slurp(prefix_ / "userdef.reg").find("[Control Panel]"), std::string::npos);
  // The doubled backslashes in the literal are the .reg file's escaped form of the backslashes in
  // the user key's path.
  EXPECT_NE(Slurp(prefix_ / "user.reg").find(";; All keys relative to REGISTRY\\\\User\\\\S-1-5-21-0-0-0-1000"),
            std::string::npos);
}

TEST_F(RegistryStoreTest, RewriteKeepsUntouchedContentOfAWinePrefix) {
  CopyWineFixtures();
  // A snapshot of the fixture hive, parsed below to compare every key it had against the rewritten
  // file.
  const std::string before = Slurp(prefix_ / "system.reg");
  {
    RegistryStore store(prefix_);
    store.SetValue(RootKey::LocalMachine, "Software\\Fennick Software\\Qry", "Ver", RegValue::String("5.2"));
    store.DeleteValue(RootKey::LocalMachine, "Software\\Classes\\.chm", "");
  }
  const std::string after = Slurp(prefix_ / "system.reg");
  // ReadRegFile parses the text; its second argument only names the source.
  auto old_hive = ReadRegFile(before, "before");
  auto new_hive = ReadRegFile(after, "after");
  // Everything the run did not touch is as it was, times included.
  size_t compared = 0;
  std::function<void(const RegNode&)> walk = [&](const RegNode& n) {
    const std::string path = n.Path();
    // The root, whose path is empty, and the one key the run changed are left out of the
    // comparison below.
    const bool written = !n.values.empty() || n.subkeys.empty() || n.link;  // implied keys have no time of their own
    if (written && !path.empty() && path != "Software\\Classes\\.chm") {
      // Every key written in the old file must still exist, with the same modification time,
      // values and link.
      const RegNode* m = new_hive->Find(path);
      ASSERT_NE(m, nullptr) << path;
      EXPECT_EQ(m->modified, n.modified) << path;
      EXPECT_TRUE(m->values == n.values) << path;
      EXPECT_EQ(m->link, n.link) << path;
      ++compared;
    }
    // Recurses into each subkey; the map key is the subkey's folded name.
    for (const auto& [fold, sub] : n.subkeys) walk(*sub);
  };
  walk(old_hive->Root());
  // Requiring thousands of comparisons keeps the check from passing on a walk that found almost
  // nothing.
  EXPECT_GT(compared, 8000u) << "keys written by Wine";
  const RegNode* chm = new_hive->Find("Software\\Classes\\.chm");
  ASSERT_NE(chm, nullptr);
  EXPECT_TRUE(chm->values.empty());
  // Removing the default value of .chm leaves the key in place, with no values and a newer time.
  EXPECT_GT(chm->modified, old_hive->Find("Software\\Classes\\.chm")->modified) << "a changed key gets a fresh time";
  // The value written as Ver is found as ver, since value names also ignore case.
  EXPECT_EQ(new_hive->Find("Software\\Fennick Software\\Qry")->FindValue("ver")->value.AsString(), "5.2");
  // The untouched hives were not rewritten at all.
  EXPECT_EQ(Slurp(prefix_ / "user.reg"), Slurp(fs::path(WENMOOR_SHARED_FIXTURES) / "wine8-prefix" / "user.reg"));
}

TEST_F(RegistryStoreTest, AWriteAppendsToTheJournalInsteadOfRewritingTheHive) {
  CopyWineFixtures();
  RegistryStore store(prefix_);
  // The hive's time and size are taken after the store is opened, so only the writes below can
  // change them.
  const auto reg_time = fs::last_write_time(prefix_ / "system.reg");
  const auto reg_size = fs::file_size(prefix_ / "system.reg");
  for (int i = 0; i < 100; ++i) {
    store.SetValue(RootKey::LocalMachine, "Software\\Bench", "v" + std::to_string(i), RegValue::String("x"));
  }
  EXPECT_EQ(fs::last_write_time(prefix_ / "system.reg"), reg_time);
  EXPECT_EQ(fs::file_size(prefix_ / "system.reg"), reg_size);
  // The bounds give the hundred records an average size between 30 and 100 bytes each, so every
  // write is a short record and not a copy of the hive.
  EXPECT_LT(fs::file_size(prefix_ / "system.reg.journal"), 100u * 100);
  EXPECT_GT(fs::file_size(prefix_ / "system.reg.journal"), 100u * 30);
  // A second store sees the changes through the journal, before any fold.
  RegistryStore other(prefix_);
  // The second store opens while the first still holds its journal, so it can see the changes only
  // by replaying that journal over the hive.
  EXPECT_EQ(other.ValueNames(RootKey::LocalMachine, "Software\\Bench").size(), 100u);
}

TEST_F(RegistryStoreTest, ManyValuesOfOneKeyKeepTheirOrderThroughJournalAndFold) {
  // The uninstall records of a large install: thousands of "FileN" under one
  // key, listed in Wine's order however they were added, after a replay of
  // the journal and after a fold into the hive file alike.
  constexpr int kValues = 3000;
  std::vector<std::string> expected;
  {
    RegistryStore store(prefix_);
    for (int i = 0; i < kValues; ++i) {
      // 7919 is prime and does not divide 3000, so i * 7919 % 3000 visits each number from 0 to
      // 2999 exactly once; for example, i = 1 gives 1919 and i = 2 gives 838.
      const int n = (i * 7919) % kValues;  // every number once, out of order
      // Odd numbers get "File" and even ones "file", so the expected order must ignore case.
      const std::string name = (n % 2 ? "File" : "file") + std::to_string(n);
      store.SetValue(RootKey::LocalMachine, "Software\\Qry\\Files", name, RegValue::String(name));
      expected.push_back(name);
    }
    // The expected list is sorted by folded name, not by insertion order: file0, File1, File10,
    // File100, File1000, File1001 and so on.
    std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
      return FoldName(a) < FoldName(b);
    });
    EXPECT_EQ(store.ValueNames(RootKey::LocalMachine, "Software\\Qry\\Files"), expected);
    // This store opens while the first is still alive, so it builds the list from the journal
    // replay.
    RegistryStore replayed(prefix_);
    EXPECT_EQ(replayed.ValueNames(RootKey::LocalMachine, "Software\\Qry\\Files"), expected);
    // After Sync the journal is empty and the whole order must come from the hive file.
    store.Sync();
    EXPECT_EQ(fs::file_size(prefix_ / "system.reg.journal"), 0u);
  }
  RegistryStore folded(prefix_);
  EXPECT_EQ(folded.ValueNames(RootKey::LocalMachine, "Software\\Qry\\Files"), expected);
  // 2999 is odd, so the value was stored as File2999 with that name as its data; the all-caps
  // query still finds it.
  EXPECT_EQ(folded.QueryValue(RootKey::LocalMachine, "Software\\Qry\\Files", "FILE2999")->AsString(), "File2999");
}

TEST_F(RegistryStoreTest, TwoStoresOnOnePrefixLoseNothing) {
  CopyWineFixtures();
  {
    // Two stores in one process with separate memory, sharing only the files of the prefix.
    RegistryStore a(prefix_);
    RegistryStore b(prefix_);
    for (int i = 0; i < 50; ++i) {
      a.SetValue(RootKey::LocalMachine, "Software\\Both", "a" + std::to_string(i), RegValue::DWord(i));
      b.SetValue(RootKey::LocalMachine, "Software\\Both", "b" + std::to_string(i), RegValue::DWord(i));
      // Each fold happens while the other store has written records that this store has not yet
      // replayed; those records must survive the fold.
      if (i == 20) a.Sync();  // a fold by one store in the middle
      if (i == 30) b.Sync();
    }
    // Each sees the other's latest change at once.
    EXPECT_EQ(a.QueryValue(RootKey::LocalMachine, "Software\\Both", "b49")->AsDWord(), 49u);
    EXPECT_EQ(b.QueryValue(RootKey::LocalMachine, "Software\\Both", "a49")->AsDWord(), 49u);
    b.DeleteValue(RootKey::LocalMachine, "Software\\Both", "a0");
    // A deletion made by one store is visible to the other at once.
    EXPECT_FALSE(a.QueryValue(RootKey::LocalMachine, "Software\\Both", "a0"));
  }
  RegistryStore store(prefix_);
  // 50 values from each store, minus the a0 that b deleted, gives 99.
  EXPECT_EQ(store.ValueNames(RootKey::LocalMachine, "Software\\Both").size(), 99u);
}

TEST_F(RegistryStoreTest, ProcessesWritingAtOnceLoseNothing) {
  constexpr int kChildren = 3;
  constexpr int kWrites = 200;
  std::vector<pid_t> pids;
  for (int c = 0; c < kChildren; ++c) {
    // Each child opens its own store and writes to the same key as the others.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      RegistryStore store(prefix_);
      for (int i = 0; i < kWrites; ++i) {
        store.SetValue(RootKey::CurrentUser, "Software\\Race", std::to_string(c) + "-" + std::to_string(i),
                       RegValue::DWord(static_cast<uint32_t>(i)));
        // Folds every 50 writes, while other children may be appending to the same journal.
        if (i % 50 == 49) store.Sync();
      }
      // _exit skips destructors and the test framework's exit handling in the child; the parent
      // judges the child by its exit status alone.
      _exit(0);
    }
    pids.push_back(pid);
  }
  for (pid_t pid : pids) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  RegistryStore store(prefix_);
  // Names combine child and write number, so every write is distinct and three children of 200
  // writes each must leave 600 values.
  EXPECT_EQ(store.ValueNames(RootKey::CurrentUser, "Software\\Race").size(), size_t{kChildren * kWrites});
}

TEST_F(RegistryStoreTest, AProcessKilledRightAfterAWriteLosesNothing) {
  CopyWineFixtures();
  int pipefd[2];
  // The pipe tells the parent that SetValue has returned before it kills the child.
  ASSERT_EQ(pipe(pipefd), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(pipefd[0]);
    RegistryStore store(prefix_);
    store.SetValue(RootKey::LocalMachine, "Software\\Crash", "Before", RegValue::String("kept"));
    char done = 1;
    if (write(pipefd[1], &done, 1) != 1) _exit(1);
    pause();  // killed here, store never destroyed
    _exit(0);
  }
  close(pipefd[1]);
  char done = 0;
  ASSERT_EQ(read(pipefd[0], &done, 1), 1);
  // SIGKILL cannot be caught, so the child's store never runs its destructor and never folds.
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  close(pipefd[0]);
  RegistryStore store(prefix_);
  EXPECT_EQ(store.QueryValue(RootKey::LocalMachine, "Software\\Crash", "Before")->AsString(), "kept");
  // The fixture's own .chm default value is still there after the crash.
  EXPECT_TRUE(store.QueryValue(RootKey::LocalMachine, "Software\\Classes\\.chm", ""));
}

// A writer killed at arbitrary moments, folds of the journal included:
// every change it was told was made is there, and the files always load.
TEST_F(RegistryStoreTest, AWriterKilledAtAnyMomentLosesNoAcknowledgedChange) {
  const std::string big(6000, 'v');  // 12 KB records: a fold of the journal every ~85 writes
  // Three kill points, each after a different number of acknowledged writes, so kills land at
  // varied distances from a fold.
  for (int kill_after : {97, 350, 611}) {
    int pipefd[2];
    ASSERT_EQ(pipe(pipefd), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(pipefd[0]);
      RegistryStore store(prefix_);
      // The loop never ends on its own: the child stays in it until it is killed, or leaves with
      // status 1 if the pipe write fails.
      for (uint32_t i = 0;; ++i) {
        // The values are spread over seven subkeys of Software\Kill.
        store.SetValue(RootKey::LocalMachine, "Software\\Kill\\" + std::to_string(i % 7), "v" + std::to_string(i),
                       RegValue::String(big));
        // The index is sent only after SetValue has returned, so each acknowledged index names a
        // change the store reported as made.
        if (write(pipefd[1], &i, sizeof i) != sizeof i) _exit(1);
      }
    }
    // The parent closes its write end so that reads return end of file once the child is dead.
    close(pipefd[1]);
    uint32_t acked = 0;
    int count = 0;
    uint32_t i = 0;
    while (count < kill_after && read(pipefd[0], &i, sizeof i) == sizeof i) acked = i, ++count;
    kill(pid, SIGKILL);
    while (read(pipefd[0], &i, sizeof i) == sizeof i) acked = i;  // acknowledged before the kill landed
    waitpid(pid, nullptr, 0);
    close(pipefd[0]);
    // Checks that the child reached the intended kill point before the pipe closed.
    ASSERT_GE(count, kill_after);
    RegistryStore store(prefix_);
    // Acknowledgements arrive in order, so every index from 0 up to the last one read must be
    // present.
    for (uint32_t k = 0; k <= acked; ++k) {
      ASSERT_TRUE(store.QueryValue(RootKey::LocalMachine, "Software\\Kill\\" + std::to_string(k % 7), "v" + std::to_string(k)))
          << "value " << k << " of " << acked << " lost (kill after " << kill_after << ")";
    }
    // The prefix is reused by the next kill point, so the values of this round are removed first.
    ASSERT_TRUE(store.DeleteTree(RootKey::LocalMachine, "Software\\Kill"));
  }
}

// A reader that has caught up answers from memory until the shared change
// counter moves: every kind of change made afterwards by another store must
// reach it, whether that store is in this process, in a child process, or
// is the reader's own copy inherited by a child.
TEST_F(RegistryStoreTest, ACaughtUpReaderSeesEveryChangeMadeElsewhere) {
  // One kind of change: the writer applies change, and check then runs on the reader to confirm
  // that it saw it.
  struct Case {
    const char* what;
    std::function<void(RegistryStore&)> change;
    std::function<void(RegistryStore&)> check;  // on the reader
  };
  const Case cases[] = {
      {"set value",
       [](RegistryStore& w) { w.SetValue(RootKey::LocalMachine, "Software\\Seen", "v", RegValue::DWord(2)); },
       [](RegistryStore& r) { EXPECT_EQ(r.QueryValue(RootKey::LocalMachine, "Software\\Seen", "v")->AsDWord(), 2u); }},
      {"new key",
       [](RegistryStore& w) { w.CreateKey(RootKey::LocalMachine, "Software\\Seen\\New"); },
       [](RegistryStore& r) { EXPECT_TRUE(r.KeyExists(RootKey::LocalMachine, "Software\\Seen\\New")); }},
      {"delete value",
       [](RegistryStore& w) { w.DeleteValue(RootKey::LocalMachine, "Software\\Seen", "gone"); },
       [](RegistryStore& r) { EXPECT_FALSE(r.QueryValue(RootKey::LocalMachine, "Software\\Seen", "gone")); }},
      {"delete tree",
       [](RegistryStore& w) { w.DeleteTree(RootKey::LocalMachine, "Software\\Seen\\Tree"); },
       [](RegistryStore& r) {
         // The leaf is gone, and so is Tree itself, since Seen is left with no subkeys.
         EXPECT_FALSE(r.KeyExists(RootKey::LocalMachine, "Software\\Seen\\Tree\\Leaf"));
         EXPECT_TRUE(r.SubKeyNames(RootKey::LocalMachine, "Software\\Seen").empty());
       }},
      {"fold",
       [](RegistryStore& w) {
         w.SetValue(RootKey::LocalMachine, "Software\\Seen", "folded", RegValue::DWord(3));
         w.Sync();
       },
       [](RegistryStore& r) {
         EXPECT_EQ(r.QueryValue(RootKey::LocalMachine, "Software\\Seen", "folded")->AsDWord(), 3u);
         // The reader's own next record must land in the emptied journal.
         r.SetValue(RootKey::LocalMachine, "Software\\Seen", "after", RegValue::DWord(4));
         // A fresh store reads only the files, so it shows whether the reader's write reached the
         // emptied journal.
         RegistryStore fresh(r.Prefix());
         EXPECT_EQ(fresh.QueryValue(RootKey::LocalMachine, "Software\\Seen", "folded")->AsDWord(), 3u);
         EXPECT_EQ(fresh.QueryValue(RootKey::LocalMachine, "Software\\Seen", "after")->AsDWord(), 4u);
       }},
      {"classes through the user's hive",
       [](RegistryStore& w) {
         // The reader last read .seen through the machine's classes; the change arrives through
         // the user's hive, which the reader must notice as well.
         w.SetValue(RootKey::CurrentUser, "Software\\Classes\\.seen", "", RegValue::String("user"));
       },
       [](RegistryStore& r) { EXPECT_EQ(r.QueryValue(RootKey::ClassesRoot, ".seen", "")->AsString(), "user"); }},
  };
  // The three writers of the header comment: another store in this process, a store opened in a
  // child, and the reader's own inherited copy used in a child.
  enum class Writer { OtherStore, ChildProcess, InheritedCopy };
  for (Writer writer : {Writer::OtherStore, Writer::ChildProcess, Writer::InheritedCopy}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", writer " + std::to_string(static_cast<int>(writer)));
      // Each case starts from an empty prefix, so it sees no state left by the previous case.
      fs::remove_all(prefix_);
      fs::create_directories(prefix_);
      {
        // The setup store is destroyed at the end of its block, so the reader below loads folded
        // hives.
        RegistryStore setup(prefix_);
        setup.SetValue(RootKey::LocalMachine, "Software\\Seen", "v", RegValue::DWord(1));
        setup.SetValue(RootKey::LocalMachine, "Software\\Seen", "gone", RegValue::DWord(1));
        setup.CreateKey(RootKey::LocalMachine, "Software\\Seen\\Tree\\Leaf");
        setup.SetValue(RootKey::LocalMachine, "Software\\Classes\\.seen", "", RegValue::String("machine"));
      }
      RegistryStore reader(prefix_);
      // Caught up on both hives: the next reads are answered from memory.
      ASSERT_EQ(reader.QueryValue(RootKey::ClassesRoot, ".seen", "")->AsString(), "machine");
      ASSERT_EQ(reader.QueryValue(RootKey::LocalMachine, "Software\\Seen", "v")->AsDWord(), 1u);
      // This store lives only in this branch and is destroyed after the change, before the check
      // runs.
      if (writer == Writer::OtherStore) {
        RegistryStore other(prefix_);
        c.change(other);
      } else {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
          if (writer == Writer::InheritedCopy) {
            // The child changes the reader object copied by fork; the parent's reader memory is
            // unchanged, so the change must be seen through the files and the shared counter
            // alone.
            c.change(reader);
          } else {
            RegistryStore child(prefix_);
            c.change(child);
          }
          _exit(0);  // no destructors: the change is durable when the call returns
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      }
      // The check runs in the parent, on the reader that was already caught up before the change.
      c.check(reader);
    }
  }
}

// A lock file made by a version without the change counter is empty: the
// first store extends it, and the counter moves with changes only.
TEST_F(RegistryStoreTest, AnEmptyLockFileGetsTheChangeCounter) {
  // The lock file that holds the shared change counter.
  const fs::path lock = prefix_ / ".wenmoor-registry.lock";
  Spit(lock, "");
  // Reads up to eight bytes as a little-endian number and returns it with the file size; for
  // example, the bytes 01 00 00 00 00 00 00 00 give the pair 8 and 1.
  const auto counter = [&] {
    const std::string bytes = Slurp(lock);
    uint64_t v = 0;
    for (size_t i = 0; i < 8 && i < bytes.size(); ++i) v |= uint64_t{static_cast<uint8_t>(bytes[i])} << (8 * i);
    return std::pair{bytes.size(), v};
  };
  RegistryStore store(prefix_);
  store.SetValue(RootKey::CurrentUser, "Software\\C", "v", RegValue::DWord(1));
  // The first real change extends the empty file to eight bytes and sets the counter to 1.
  EXPECT_EQ(counter(), (std::pair<size_t, uint64_t>{8, 1}));
  // Changes that find nothing to do leave the counter (and the files) alone.
  EXPECT_TRUE(store.CreateKey(RootKey::CurrentUser, "Software\\C"));
  EXPECT_FALSE(store.DeleteValue(RootKey::CurrentUser, "Software\\C", "missing"));
  EXPECT_FALSE(store.DeleteTree(RootKey::CurrentUser, "Software\\Missing"));
  EXPECT_EQ(counter().second, 1u);
  // A deletion that does remove a value moves the counter to 2.
  EXPECT_TRUE(store.DeleteValue(RootKey::CurrentUser, "Software\\C", "v"));
  EXPECT_EQ(counter().second, 2u);
}

// The end of a store folds a journal left behind by a process that died,
// even in a hive the store itself never used.
TEST_F(RegistryStoreTest, TheEndOfAStoreFoldsAJournalItNeverRead) {
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The child's write goes to the machine hive only.
    RegistryStore store(prefix_);
    store.SetValue(RootKey::LocalMachine, "Software\\Left", "v", RegValue::DWord(7));
    _exit(0);  // dies without folding
  }
  ASSERT_EQ(waitpid(pid, nullptr, 0), pid);
  // The child left with _exit, so its store never folded and the record is still in the journal.
  ASSERT_GT(fs::file_size(prefix_ / "system.reg.journal"), 0u);
  {
    RegistryStore store(prefix_);
    // This store writes only to the user's hive and never reads the machine hive.
    store.SetValue(RootKey::CurrentUser, "Software\\Other", "v", RegValue::DWord(1));
  }
  EXPECT_EQ(fs::file_size(prefix_ / "system.reg.journal"), 0u);
  // The orphaned record now sits in system.reg in the .reg file's dword text form.
  EXPECT_NE(Slurp(prefix_ / "system.reg").find("\"v\"=dword:00000007"), std::string::npos);
}

TEST_F(RegistryStoreTest, ALeftoverTemporaryFileIsIgnoredAndReplaced) {
  {
    RegistryStore store(prefix_);
    store.SetValue(RootKey::LocalMachine, "Software\\T", "v", RegValue::DWord(1));
  }
  // Garbage with an unclosed section bracket, as a fold cut off part way would leave it.
  Spit(prefix_ / "system.reg.tmp", "half a file from a process that died while folding [");
  RegistryStore store(prefix_);
  // The store loads system.reg and ignores the stray temporary file.
  EXPECT_EQ(store.QueryValue(RootKey::LocalMachine, "Software\\T", "v")->AsDWord(), 1u);
  store.SetValue(RootKey::LocalMachine, "Software\\T", "w", RegValue::DWord(2));
  store.Sync();
  // Folding writes its own temporary file and renames it over the hive, so the leftover is gone
  // afterwards.
  EXPECT_FALSE(fs::exists(prefix_ / "system.reg.tmp"));
  EXPECT_NE(Slurp(prefix_ / "system.reg").find("\"w\"=dword:00000002"), std::string::npos);
}

// Two records written one by one, or as one change with one write: a crash
// inside the second keeps the first.
TEST_F(RegistryStoreTest, ATornJournalRecordIsIgnoredAndCutOff) {
  for (const bool as_one_change : {false, true}) {
    SCOPED_TRACE(as_one_change ? "one change" : "two changes");
    {
      RegistryStore store(prefix_);
      if (as_one_change) {
        // SetValues writes both values as one change.
        ASSERT_TRUE(store.SetValues(RootKey::LocalMachine, "Software\\T",
                                    {{"first", RegValue::DWord(1)}, {"second", RegValue::DWord(2)}}));
      } else {
        store.SetValue(RootKey::LocalMachine, "Software\\T", "first", RegValue::DWord(1));
        store.SetValue(RootKey::LocalMachine, "Software\\T", "second", RegValue::DWord(2));
      }
      // Keep the journal: copy it before the destructor folds it.
      fs::copy_file(prefix_ / "system.reg.journal", prefix_ / "saved", fs::copy_options::overwrite_existing);
    }
    // With the hive removed, the store's state comes from the journal alone.
    fs::remove(prefix_ / "system.reg");
    const std::string journal = Slurp(prefix_ / "saved");
    // Every cut inside the second record leaves exactly the first.
    const size_t second_end = journal.size();
    // The second record starts right after the magic and the encoded first record; for both ways
    // of writing, the first record is encoded with the same fields.
    const size_t second_start =
        kJournalMagic.size() + EncodeRecord({JournalRecord::Op::SetValue, 0, "Software\\T", "first",
                                             RegValue::DWord(1)}).size();
    // The cuts fall one byte into the second record, eight bytes into it, and one byte short of
    // its end.
    for (size_t cut : {second_start + 1, second_start + 8, second_end - 1}) {
      Spit(prefix_ / "system.reg.journal", journal.substr(0, cut));
      RegistryStore store(prefix_);
      EXPECT_TRUE(store.QueryValue(RootKey::LocalMachine, "Software\\T", "first")) << cut;
      EXPECT_FALSE(store.QueryValue(RootKey::LocalMachine, "Software\\T", "second")) << cut;
      // The next write follows the last whole record and is read back.
      store.SetValue(RootKey::LocalMachine, "Software\\T", "third", RegValue::DWord(3));
      // A second store can read the third value only if the torn bytes were cut off and the new
      // record follows the first one directly.
      RegistryStore other(prefix_);
      EXPECT_EQ(other.QueryValue(RootKey::LocalMachine, "Software\\T", "third")->AsDWord(), 3u) << cut;
      fs::remove(prefix_ / "system.reg");
    }
    // A flipped bit in the last record is treated the same way.
    std::string flipped = journal;
    // Flips one bit in the journal's last byte, which lies in the second record, so that record
    // fails its check while keeping its full length.
    flipped.back() ^= 0x40;
    Spit(prefix_ / "system.reg.journal", flipped);
    {
      RegistryStore store(prefix_);
      EXPECT_TRUE(store.QueryValue(RootKey::LocalMachine, "Software\\T", "first"));
      EXPECT_FALSE(store.QueryValue(RootKey::LocalMachine, "Software\\T", "second"));
    }
    // Whole, both are read back by another store.
    Spit(prefix_ / "system.reg.journal", journal);
    // The hive was refolded by the store that just closed, so it is removed to make both values
    // come from the journal alone.
    fs::remove(prefix_ / "system.reg");
    RegistryStore store(prefix_);
    EXPECT_EQ(store.QueryValue(RootKey::LocalMachine, "Software\\T", "second")->AsDWord(), 2u);
    // Clears the key before the second way of writing runs on the same prefix.
    store.DeleteTree(RootKey::LocalMachine, "Software\\T");
  }
}

TEST_F(RegistryStoreTest, AJournalReplayedOverTheFoldedHiveChangesNothing) {
  // A process killed between replacing the hive file and emptying the journal.
  {
    RegistryStore store(prefix_);
    store.SetValue(RootKey::LocalMachine, "Software\\R", "v", RegValue::DWord(1));
    store.CreateKey(RootKey::LocalMachine, "Software\\R\\Sub");
    store.DeleteTree(RootKey::LocalMachine, "Software\\R\\Sub");
    store.SetValue(RootKey::LocalMachine, "Software\\R", "v", RegValue::DWord(2));
    store.DeleteValue(RootKey::LocalMachine, "Software\\R", "v");
    store.SetValue(RootKey::LocalMachine, "Software\\R", "w", RegValue::DWord(3));
    // A copy of the journal is taken before the destructor folds it into the hive.
    fs::copy_file(prefix_ / "system.reg.journal", prefix_ / "saved");
  }
  const std::string folded = Slurp(prefix_ / "system.reg");
  // Restoring the journal over the folded hive recreates the state of a crash after the hive was
  // replaced but before the journal was emptied.
  fs::copy_file(prefix_ / "saved", prefix_ / "system.reg.journal", fs::copy_options::overwrite_existing);
  {
    RegistryStore store(prefix_);
    // The replay must end where the folded hive already is: v set twice and then deleted, Sub
    // created and then deleted, w set.
    EXPECT_FALSE(store.QueryValue(RootKey::LocalMachine, "Software\\R", "v"));
    EXPECT_EQ(store.QueryValue(RootKey::LocalMachine, "Software\\R", "w")->AsDWord(), 3u);
    EXPECT_FALSE(store.KeyExists(RootKey::LocalMachine, "Software\\R\\Sub"));
  }
  // Replaying and folding again leave the hive byte for byte as it was.
  EXPECT_EQ(Slurp(prefix_ / "system.reg"), folded);
}

TEST_F(RegistryStoreTest, ACorruptHiveIsReportedAndNeverOverwritten) {
  const std::string bad = "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\n\n[A] 0\n\"v\"=bogus\n";
  Spit(prefix_ / "system.reg", bad);
  {
    RegistryStore store(prefix_);
    // The write is tried twice: the error is reported on each call, and neither call writes
    // anything.
    for (int attempt = 0; attempt < 2; ++attempt) {
      try {
        store.SetValue(RootKey::LocalMachine, "A", "w", RegValue::DWord(1));
        ADD_FAILURE() << "a write into a corrupt hive succeeded";
      } catch (const RegistryFormatError& e) {
        EXPECT_EQ(e.File(), (prefix_ / "system.reg").string());
        EXPECT_EQ(e.Line(), 5);
      }
    }
    // HKEY_CLASSES_ROOT needs the machine hive, so a read through it fails as well.
    EXPECT_THROW(store.KeyExists(RootKey::ClassesRoot, ".txt"), RegistryFormatError);
    // The other hives still work.
    EXPECT_TRUE(store.SetValue(RootKey::CurrentUser, "Software\\Ok", "v", RegValue::DWord(1)));
    store.Sync();
  }
  // Neither the failed writes nor Sync changed the corrupt file.
  EXPECT_EQ(Slurp(prefix_ / "system.reg"), bad);
  // No journal was left with content: the refused writes were never recorded.
  EXPECT_FALSE(fs::exists(prefix_ / "system.reg.journal") && fs::file_size(prefix_ / "system.reg.journal") > 0);
  // Once repaired, the hive loads again in the same store.
  RegistryStore store(prefix_);
  // A new store hits the same error; it succeeds only once the file has been repaired.
  EXPECT_THROW(store.KeyExists(RootKey::LocalMachine, "A"), RegistryFormatError);
  Spit(prefix_ / "system.reg", "WINE REGISTRY Version 2\n\n[A] 0\n\"v\"=dword:00000005\n");
  // The same store loads the repaired file, so a failed load is not kept as a lasting failure.
  EXPECT_EQ(store.QueryValue(RootKey::LocalMachine, "A", "v")->AsDWord(), 5u);
}

TEST_F(RegistryStoreTest, TheJournalIsFoldedOnceItOutgrowsTheHive) {
  RegistryStore store(prefix_);
  const std::string big(4000, 'x');
  for (int i = 0; i < 1200; ++i) {
    // Only 50 names are reused, so the hive stays small while each write appends a record of about
    // 8 KB.
    store.SetValue(RootKey::LocalMachine, "Software\\Grow", "v" + std::to_string(i % 50), RegValue::String(big));
  }
  // 1200 records of ~8 KB went through a journal that never passed the threshold.
  EXPECT_LT(fs::file_size(prefix_ / "system.reg.journal"), (4u << 20) + 10000);
  EXPECT_TRUE(fs::exists(prefix_ / "system.reg"));
  EXPECT_FALSE(fs::exists(prefix_ / "system.reg.tmp"));
  // 50 distinct names remain, each holding its latest value.
  EXPECT_EQ(store.ValueNames(RootKey::LocalMachine, "Software\\Grow").size(), 50u);
}

// "k\\k\\..." with `depth` names.
std::string DeepPath(size_t depth) {
  // For example, depth 1 gives "k" and depth 3 gives "k\k\k".
  std::string path = "k";
  for (size_t i = 1; i < depth; ++i) path += "\\k";
  return path;
}

// Windows keeps keys within 512 levels. A deeper key was once taken into
// the journal and then broke every later load of the prefix; now the call
// that would create it fails, nothing is written, and the prefix stays usable.
TEST_F(RegistryStoreTest, KeysDeeperThanTheRegistryAllowsAreRefusedByTheCallThatTries) {
  const struct {
    RootKey root;
    std::string path;  // below the root
    bool allowed;
  } cases[] = {
      {RootKey::LocalMachine, DeepPath(512), true},
      {RootKey::LocalMachine, DeepPath(513), false},
      {RootKey::CurrentUser, DeepPath(40000), false},
      // Below Software\Classes: two levels of the hive are taken already.
      {RootKey::ClassesRoot, DeepPath(510), true},
      {RootKey::ClassesRoot, DeepPath(511), false},
      {RootKey::Users, ".Default\\" + DeepPath(513), false},
      {RootKey::DynData, DeepPath(513), false},
  };
  // All three calls that can create a key must refuse a key that is too deep.
  const std::function<bool(RegistryStore&, RootKey, const std::string&)> calls[] = {
      [](RegistryStore& s, RootKey r, const std::string& p) { return s.CreateKey(r, p); },
      [](RegistryStore& s, RootKey r, const std::string& p) { return s.SetValue(r, p, "v", RegValue::DWord(1)); },
      [](RegistryStore& s, RootKey r, const std::string& p) {
        return s.SetValues(r, p, {{"a", RegValue::DWord(1)}, {"b", RegValue::DWord(2)}});
      },
  };
  for (const auto& c : cases) {
    for (size_t call = 0; call < std::size(calls); ++call) {
      // The depth is the number of backslashes plus one.
      SCOPED_TRACE("depth " + std::to_string(std::count(c.path.begin(), c.path.end(), '\\') + 1) + ", call " +
                   std::to_string(call));
      {
        RegistryStore store(prefix_);
        if (c.allowed) {
          EXPECT_TRUE(calls[call](store, c.root, c.path));
          EXPECT_TRUE(store.KeyExists(c.root, c.path));
          // The key is removed and continue skips to the next call, leaving the prefix empty
          // again.
          EXPECT_TRUE(store.DeleteTree(c.root, "k"));
          continue;
        }
        try {
          // The call must throw RegistryKeyTooDeep; a return of either value counts as a failure.
          calls[call](store, c.root, c.path);
          ADD_FAILURE() << "accepted";
        } catch (const RegistryKeyTooDeep& e) {
          EXPECT_NE(std::string(e.what()).find("at most 512"), std::string::npos) << e.what();
          // The 40000-level path alone has 79999 characters, so a short message means only its
          // start was quoted.
          EXPECT_LT(std::string(e.what()).size(), 200u) << "the message quotes the start of the path only";
        }
        // Nothing of the refused path was created, not even its first level.
        EXPECT_FALSE(store.KeyExists(c.root, "k"));
      }
      for (const char* journal : {"system.reg.journal", "user.reg.journal", "userdef.reg.journal"}) {
        if (fs::exists(prefix_ / journal)) {
          // The 40000-level path would not fit in 4096 bytes, so a small journal means no record
          // of it was written.
          EXPECT_LT(fs::file_size(prefix_ / journal), 4096u) << journal;
        }
      }
      // The prefix loads again.
      RegistryStore again(prefix_);
      // A new store loads the prefix and accepts writes after a refused call.
      EXPECT_TRUE(again.SetValue(RootKey::LocalMachine, "Software\\After", "v", RegValue::DWord(1)));
      EXPECT_FALSE(again.KeyExists(RootKey::LocalMachine, "k"));
    }
  }
}

// A journal written before such keys were refused: its replay reports the
// journal and the record, and neither the hive file nor the journal changes.
TEST_F(RegistryStoreTest, AJournalThatCannotBeReplayedIsReportedAndLeftAlone) {
  {
    RegistryStore store(prefix_);
    store.SetValue(RootKey::LocalMachine, "Software\\Before", "v", RegValue::DWord(1));
  }
  const std::string hive = Slurp(prefix_ / "system.reg");
  // A hand-built journal: a valid first record, then one that creates a key 40000 levels deep.
  const std::string journal = std::string(kJournalMagic) +
                              EncodeRecord({JournalRecord::Op::SetValue, 0, "Software\\Ok", "v", RegValue::DWord(2)}) +
                              EncodeRecord({JournalRecord::Op::CreateKey, 0, DeepPath(40000), {}, {}});
  Spit(prefix_ / "system.reg.journal", journal);
  {
    RegistryStore store(prefix_);
    for (int attempt = 0; attempt < 2; ++attempt) {
      try {
        // The first access to the machine hive loads it and replays the journal; the replay must
        // throw.
        store.KeyExists(RootKey::LocalMachine, "Software\\Before");
        ADD_FAILURE() << "the journal was replayed";
      } catch (const RegistryFormatError& e) {
        EXPECT_EQ(e.File(), (prefix_ / "system.reg.journal").string());
        // rfind with position 0 tests for a prefix: the reason must start by naming the second
        // record.
        EXPECT_EQ(e.Reason().rfind("record 2 cannot be replayed", 0), 0u) << e.Reason();
      }
    }
    // Writes into the machine hive fail as well, since its journal cannot be replayed.
    EXPECT_THROW(store.SetValue(RootKey::LocalMachine, "Software\\X", "v", RegValue::DWord(1)), RegistryFormatError);
    EXPECT_TRUE(store.SetValue(RootKey::CurrentUser, "Software\\Ok", "v", RegValue::DWord(1)));
    store.Sync();
  }
  // Even the valid first record was not folded into the hive: both files stay byte for byte as
  // they were.
  EXPECT_EQ(Slurp(prefix_ / "system.reg"), hive);
  EXPECT_EQ(Slurp(prefix_ / "system.reg.journal"), journal);
}

}  // namespace
}  // namespace wenmoor::platform
