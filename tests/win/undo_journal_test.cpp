// The undo journal: each kind of change the machine's file and registry
// services make while a journal is active is taken back whole, and what
// someone else changed meanwhile stays.
#include "platform/win/undo_journal.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/machine_state.h"
#include "platform/win/file_stream.h"
#include "platform/win/files.h"
#include "platform/win/ini_file.h"
#include "platform/win/registry_store.h"
#include "platform/win/regedit_file.h"
#include "support/temp_prefix.h"

namespace wenmoor::platform {
namespace {

namespace fs = std::filesystem;

// The machine's whole state, read in this process.
test::MachineState Here(const test::TempPrefix& prefix) {
  // The registry part holds one export of each of the three roots. "none" stands in where an
  // export returns no value, so two states can still be compared.
  test::MachineState state;
  for (auto [name, root] : {std::pair{"HKLM", RootKey::LocalMachine}, std::pair{"HKCU", RootKey::CurrentUser},
                            std::pair{"HKU", RootKey::Users}})
    state.registry[name] = ExportRegeditFile(CurrentRegistry(), root, "").value_or("none");
  // Directories are listed as well as files, so an empty directory that appears or disappears also
  // changes the state.
  for (const auto& entry : fs::recursive_directory_iterator(prefix.DriveC()))
    state.files[fs::relative(entry.path(), prefix.DriveC()).string()] =
        test::machine_state_detail::Describe(entry.path());
  return state;
}

void Write(const std::string& win_path, const std::string& text) {
  // This makes every directory above the file, so a path like C:\New\Sub\n.txt gets C:\New\Sub
  // first. Writing through TFileStream lets an active journal see both the directories and the
  // file.
  ForceDirectories(win_path.substr(0, win_path.rfind('\\')));
  TFileStream out(win_path, fmCreate);
  out.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}

// A machine with something of everything: a dated, hidden file, a tree of
// keys, values of several kinds.
void Populate(test::TempPrefix& prefix) {
  prefix.WriteFile("C:\\App\\old.txt", "old content");
  const fs::path old = prefix.Host("C:\\App\\old.txt");
  // This moves the file time 219000 hours past the clock's epoch, far from the current time. A
  // rollback that rewrites the file without restoring its time would then show a difference.
  fs::last_write_time(old, fs::file_time_type(std::chrono::hours(24 * 365 * 25)));
  ::setxattr(old.c_str(), "user.DOSATTRIB", "0x22", 4, 0);
  // The INI change later rewrites this file.
  prefix.WriteFile("C:\\App\\keep.ini", "[Rename]\r\nA=B\r\n");
  // One of the changes removes this directory, so a rollback has to make it again.
  fs::create_directories(prefix.Host("C:\\App\\EmptyDir"));
  RegistryStore& reg = CurrentRegistry();
  reg.SetValue(RootKey::LocalMachine, "Software\\Old", "Text", RegValue::String("before"));
  reg.SetValue(RootKey::LocalMachine, "Software\\Old", "Count", RegValue::DWord(2));
  // The key is two levels below Software\Old, so deleting that tree has to remove nested keys, and
  // a rollback has to bring them back.
  reg.SetValue(RootKey::LocalMachine, "Software\\Old\\Deep\\Deeper", "Bytes", RegValue::Binary({1, 2, 3}));
  reg.SetValue(RootKey::CurrentUser, "Software\\Mine", "Path", RegValue::String("a;b"));
}

// The label names the change in SCOPED_TRACE output. The function makes the change while a journal
// is active.
struct Change {
  const char* what;
  std::function<void()> make;
};

TEST(UndoJournalTest, RollbackTakesBackEachKindOfChange) {
  // Each change runs alone, on a freshly populated prefix, so no change depends on what another
  // one left behind.
  const std::vector<Change> changes = {
      {"a new file in new directories", [] { Write("C:\\New\\Sub\\n.txt", "new"); }},
      {"an existing file overwritten", [] { Write("C:\\App\\old.txt", "replaced"); }},
      {"an existing file deleted, then made again", [] {
         // Deleting and then recreating the file must roll back to the original, dated file, not
         // just to an empty name.
         ASSERT_TRUE(DeleteFile("C:\\App\\old.txt"));
         Write("C:\\App\\old.txt", "again");
       }},
      {"an existing file moved away", [] { ASSERT_TRUE(MoveFile("C:\\App\\old.txt", "C:\\App\\moved.txt")); }},
      {"a new file moved over an existing one", [] {
         Write("C:\\App\\temp.new", "newer");
         ASSERT_TRUE(MoveFileEx("C:\\App\\temp.new", "C:\\App\\old.txt", MOVEFILE_REPLACE_EXISTING));
       }},
      {"an existing file copied over", [] {
         Write("C:\\App\\src.txt", "copied");
         ASSERT_TRUE(CopyFile("C:\\App\\src.txt", "C:\\App\\old.txt", IfExists::Overwrite));
       }},
      {"an INI file rewritten", [] { ASSERT_TRUE(WritePrivateProfileString("Rename", "C", "D", "C:\\App\\keep.ini")); }},
      {"a temporary name reserved", [] { ASSERT_TRUE(GetTempFileName("C:\\App", "wmx", 0).has_value()); }},
      {"a temporary directory", [] { ASSERT_TRUE(CreateTempDirectory("C:\\App", "wns").has_value()); }},
      {"an empty directory removed", [] { ASSERT_TRUE(RemoveDirectory("C:\\App\\EmptyDir")); }},
      {"values set, changed and deleted", [] {
         RegistryStore& reg = CurrentRegistry();
         reg.SetValue(RootKey::LocalMachine, "Software\\Old", "Text", RegValue::String("after"));
         reg.SetValue(RootKey::LocalMachine, "Software\\Old", "Count", RegValue::DWord(3));
         reg.SetValue(RootKey::LocalMachine, "Software\\Old", "New", RegValue::String("n"));
         reg.DeleteValue(RootKey::CurrentUser, "Software\\Mine", "Path");
         // Name A appears twice, whichever value wins. The whole new key chain under
         // Software\Brand must still be gone after the rollback.
         reg.SetValues(RootKey::LocalMachine, "Software\\Brand\\New\\Key",
                       {{"A", RegValue::String("1")}, {"A", RegValue::String("2")}, {"B", RegValue::DWord(1)}});
       }},
      {"a key tree deleted", [] { ASSERT_TRUE(CurrentRegistry().DeleteTree(RootKey::LocalMachine, "Software\\Old")); }},
      {"a key made and a pending rename queued", [] {
         ASSERT_TRUE(CurrentRegistry().CreateKey(RootKey::Users, ".Default\\Software\\Made\\Here"));
         // A delayed rename only queues an entry in the registry. The rollback must withdraw that
         // entry as well as the new key.
         ASSERT_TRUE(MoveFileEx("C:\\App\\old.txt", "C:\\App\\other.txt",
                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_DELAY_UNTIL_REBOOT));
       }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    test::TempPrefix prefix;
    Populate(prefix);
    // This snapshot is taken before Begin, so anything Begin itself leaves behind would show up as
    // a difference.
    const test::MachineState before = Here(prefix);
    std::unique_ptr<UndoJournal> journal = UndoJournal::Begin(prefix.Path());
    change.make();
    // This check makes sure the change really altered the machine, so the equality check below
    // cannot pass without testing anything.
    EXPECT_FALSE(Here(prefix) == before);
    EXPECT_EQ(journal->Rollback(), 0);
    const test::MachineState after = Here(prefix);
    EXPECT_TRUE(after == before) << test::StateDifference(before, after);
    // A rollback must also remove the journal's own directory from the prefix.
    EXPECT_FALSE(fs::exists(prefix.Path() / ".wenmoor-undo"));
  }
}

// What another program did meanwhile is not the run's to take back: a value
// it changed again, a file it put into a directory the run made.
TEST(UndoJournalTest, RollbackLeavesWhatOthersChangedSince) {
  test::TempPrefix prefix;
  Populate(prefix);
  RegistryStore& reg = CurrentRegistry();
  std::unique_ptr<UndoJournal> journal = UndoJournal::Begin(prefix.Path());
  // This run writes Count and Text. Later, only Count is overwritten by changes the journal does
  // not record.
  reg.SetValue(RootKey::LocalMachine, "Software\\Old", "Count", RegValue::DWord(3));
  reg.SetValue(RootKey::LocalMachine, "Software\\Old", "Text", RegValue::String("ours"));
  Write("C:\\New\\ours.txt", "ours");
  {
    // While this object lives, writes are not journaled, just like another program's writes.
    UndoPause other;  // another program's changes
    reg.SetValue(RootKey::LocalMachine, "Software\\Old", "Count", RegValue::DWord(7));
    Write("C:\\New\\theirs.txt", "theirs");
  }
  EXPECT_EQ(journal->Rollback(), 0);
  // Count keeps the other program's 7 instead of going back to 2, because the last write was not
  // the run's.
  EXPECT_EQ(reg.QueryValue(RootKey::LocalMachine, "Software\\Old", "Count"), RegValue::DWord(7));
  EXPECT_EQ(reg.QueryValue(RootKey::LocalMachine, "Software\\Old", "Text"), RegValue::String("before"));
  EXPECT_FALSE(FileExists("C:\\New\\ours.txt"));
  // Because theirs.txt is still there, C:\New has to stay even though the run created it.
  EXPECT_TRUE(FileExists("C:\\New\\theirs.txt"));
}

// A committed run keeps its changes and leaves nothing of the journal; a
// run that died leaves a journal that the next program takes back, once.
TEST(UndoJournalTest, CommitKeepsAndRecoveryFinishesADeadRun) {
  test::TempPrefix prefix;
  Populate(prefix);
  const test::MachineState before = Here(prefix);
  {
    std::unique_ptr<UndoJournal> journal = UndoJournal::Begin(prefix.Path());
    Write("C:\\App\\old.txt", "kept");
    journal->Commit();
  }
  EXPECT_EQ(prefix.ReadFile("C:\\App\\old.txt"), "kept");
  EXPECT_FALSE(fs::exists(prefix.Path() / ".wenmoor-undo"));
  // After a commit there is no journal left to recover, so the result is 0.
  EXPECT_EQ(UndoJournal::RecoverInterrupted(prefix.Path()), 0);

  test::TempPrefix fresh;
  Populate(fresh);
  const test::MachineState fresh_before = Here(fresh);
  const pid_t child = ::fork();
  // The child shares the prefix's files on disk. The parent checks the result after waitpid.
  if (child == 0) {
    std::unique_ptr<UndoJournal> journal = UndoJournal::Begin(fresh.Path());
    Write("C:\\App\\old.txt", "half");
    CurrentRegistry().SetValue(RootKey::LocalMachine, "Software\\Old", "Text", RegValue::String("half"));
    ::_exit(0);  // dies without committing or rolling back
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_FALSE(Here(fresh) == fresh_before);
  // One journal left behind by the dead child is found and taken back.
  EXPECT_EQ(UndoJournal::RecoverInterrupted(fresh.Path()), 1);
  EXPECT_TRUE(Here(fresh) == fresh_before) << test::StateDifference(fresh_before, Here(fresh));
  // A second recovery finds nothing, which shows that a journal is taken back only once.
  EXPECT_EQ(UndoJournal::RecoverInterrupted(fresh.Path()), 0);
}

}  // namespace
}  // namespace wenmoor::platform
