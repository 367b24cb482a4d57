// The undo journal of an installation run: how to take back every change
// the run makes to the machine's files and registry, written down before
// each change.
//
// While a journal is active (one at a time per process), the platform layer
// reports to it:
// - a file about to be created or overwritten (TFileStream with fmCreate,
//   CopyFile, MoveFile onto a name, a temporary name reserved, an INI file
//   rewritten): a new file is noted as created; an existing one that the
//   run did not create is first moved aside (a rename, on the same file
//   system: into the journal's directory when that is on the same device as
//   the file, else beside the file) and so keeps its content, dates,
//   attributes and extended attributes;
// - a file about to be deleted: one the run did not create is moved aside
//   instead of being unlinked;
// - a file moved: the move is noted and is moved back;
// - directories about to be created or removed;
// - every change of the registry store of the machine (RegistryStore): the
//   change with the value it replaces (the store's own journal record), the
//   keys it creates, and for a key tree deleted, everything that was in it.
//
// Rollback takes the changes back in reverse order. It is careful where
// someone else may have acted since: a created file or key goes only when
// it is there, a created directory or key only when empty, a value is put
// back only where it still holds what the run wrote (a shared-DLL count
// raised by the run thus falls back, one that another program changed
// meanwhile stays). Every step can be done twice, so a rollback that is
// itself interrupted is simply run again.
//
// Durability: each record is one checksummed frame appended with write(2)
// before the change it covers; a process killed at any point leaves a
// journal whose records cover every change made, and the records of at most
// one change that never happened (undoing those does nothing). A registry
// change of many values is one change with one record per value. The journal
// lives in "<prefix>/.wenmoor-undo/<run>/journal" and is locked (flock)
// while its run lives. The next program that calls RecoverInterrupted finds
// a journal whose lock is free, rolls it back and removes it.
//
// Commit ends a successful run: the moved-aside files are deleted and the
// journal goes; nothing is left behind.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/win/reg_journal.h"

namespace wenmoor::platform {

class RegHive;

class UndoJournal {
 public:
  // Starts the journal of a run on the machine at `prefix` and makes it the
  // active one. RegistryIoError when its file cannot be made.
  static std::unique_ptr<UndoJournal> Begin(const std::filesystem::path& prefix);
  // Leaves the files as they are (a journal neither committed nor rolled
  // back is recovered by the next program) and stops being active.
  ~UndoJournal();
  UndoJournal(const UndoJournal&) = delete;
  UndoJournal& operator=(const UndoJournal&) = delete;

  // The active journal, or null.
  static UndoJournal* Active();

  // Takes back every change, then removes the journal. Failures of single
  // steps are passed over (what can be undone is); the count of steps that
  // could not be done is returned.
  int Rollback();
  // Keeps every change: deletes what was moved aside, removes the journal.
  void Commit();

  // Rolls back every journal under `prefix` whose run has ended without
  // committing or rolling back (killed). Returns how many were rolled back.
  static int RecoverInterrupted(const std::filesystem::path& prefix);

  // --- reports of the platform layer (host paths) ---------------------------
  // Before `host` is created or overwritten. False (errno set) when an
  // existing file could not be moved aside: the write must not go on.
  bool BeforeWrite(const std::filesystem::path& host);
  // Before `host` is deleted. Deleted (the file was moved aside: nothing
  // left to do), Unlink (delete it as usual), or Failed (errno set).
  enum class Deletion : uint8_t { Deleted, Unlink, Failed };
  Deletion BeforeDelete(const std::filesystem::path& host);
  // Before `from` is renamed to `to` (which does not exist or was dealt
  // with by BeforeWrite).
  void BeforeMove(const std::filesystem::path& from, const std::filesystem::path& to);
  // Before a directory is made, and (`made` false) when making it failed.
  void BeforeMakeDirectory(const std::filesystem::path& host);
  // Before a file is made exclusively (O_EXCL), and when that failed.
  void BeforeMakeFile(const std::filesystem::path& host);
  void NotMade(const std::filesystem::path& host);
  // Before an empty directory that the run did not make is removed.
  void BeforeRemoveDirectory(const std::filesystem::path& host);
  // Before the store of `prefix` applies one change, made of `records`, to
  // its hives (hive 0 system.reg, 1 user.reg, 2 userdef.reg; `tree` as it
  // is before the change). One record each, written together: a change
  // that sets a thousand values costs one write.
  struct RegistryRecord {
    int hive = 0;
    const RegHive* tree = nullptr;
    const JournalRecord* record = nullptr;
  };
  void BeforeRegistryChange(const std::filesystem::path& prefix, const std::vector<RegistryRecord>& records);

  // Test hook: the environment variable WENMOOR_KILL_AT_CHANGE=<n> sends
  // the process SIGKILL right after the n-th record is written (n from 1,
  // with the records written together with it), before its change is made; "<n>:<signal number>" another signal (2,
  // SIGINT: the user's Ctrl-C at that point). How the tests stop a run at
  // a chosen point.
  int Records() const { return records_; }

 private:
  explicit UndoJournal(std::filesystem::path prefix, std::filesystem::path dir, int fd);
  void Append(std::string_view payload);
  // Writes `frames` (AppendFrame) holding `count` records with one write.
  void AppendFrames(std::string_view frames, int count);
  bool Created(const std::filesystem::path& host) const;
  std::filesystem::path BackupFor(const std::filesystem::path& host, dev_t device);
  void Close();

  std::filesystem::path prefix_;
  std::filesystem::path dir_;
  int fd_ = -1;
  dev_t device_ = 0;
  int records_ = 0;
  int backups_ = 0;
  int kill_at_ = 0;
  int kill_signal_ = 0;
  // The paths the run made, each kept as a 128-bit digest of its text: an
  // installation makes hundreds of thousands, and the paths themselves
  // would be most of its memory. Two paths taken as one would need two
  // independent 64-bit hashes to agree, a chance far below that of a
  // disk's undetected error.
  struct PathDigest {
    uint64_t a = 0, b = 0;
    bool operator==(const PathDigest&) const = default;
    static PathDigest Of(std::string_view path);
  };
  struct PathDigestHash {
    size_t operator()(const PathDigest& d) const noexcept { return static_cast<size_t>(d.a); }
  };
  std::unordered_set<PathDigest, PathDigestHash> created_;
  // The moved-aside files outside the journal's directory (on another file
  // system than it); those in it go with it.
  std::vector<std::filesystem::path> backed_up_;
};

// Stops the active journal from seeing changes while it lives (the
// rollback itself, or work that is not the run's).
class UndoPause {
 public:
  UndoPause();
  ~UndoPause();
  UndoPause(const UndoPause&) = delete;
  UndoPause& operator=(const UndoPause&) = delete;

 private:
  UndoJournal* paused_;
};

}  // namespace wenmoor::platform
