/*
 * Records, just before each file and registry change of a run, what it takes to undo that change,
 * so that the run can be rolled back, or undone at a later start if the process dies. Begin
 * creates a directory for the run under the prefix, holding a journal file that starts with the
 * magic and then holds framed payloads, and keeps an exclusive flock on that file for the life of
 * the run. The Before* hooks append records and move existing files aside. Rollback replays the
 * records last first through UndoRecords, Commit throws them away with the moved-aside files, and
 * RecoverInterrupted replays the journals whose lock nobody holds. A process-wide slot names the
 * journal that Active() returns, and UndoPause clears it for a scope.
 */
#include "platform/win/undo_journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <set>

#include "platform/win/machine.h"
#include "platform/win/reg_hive.h"
#include "platform/win/reg_text.h"
#include "platform/win/registry_store.h"

namespace fs = std::filesystem;

namespace wenmoor::platform {

namespace {

// Begin writes and fsyncs this first; ReadJournal treats a file that does not start with it as
// holding nothing to undo.
constexpr std::string_view kUndoMagic = "WMRUNDO1";
constexpr const char* kUndoDir = ".wenmoor-undo";
constexpr const char* kJournalName = "journal";

// What a record of the undo journal says.
enum class Kind : uint8_t {
  Created = 1,     // path: made by the run (a file, or a directory with DirMade)
  Backup = 2,      // path, backup: the run's predecessor of path, moved aside
  Moved = 3,       // from, to
  DirMade = 4,     // path
  NotMade = 5,     // path: the make announced last for path did not happen
  DirRemoved = 6,  // path
  Registry = 7,    // hive, created top key, the change and a snapshot (journal records)
};

// One pointer per process, not owning. Begin sets it; Close, Rollback, Commit and the destructor
// clear it only while it still points at their own journal, so a newer journal's registration
// survives the end of an older one.
UndoJournal*& ActiveSlot() {
  static UndoJournal* active = nullptr;
  return active;
}

// Little-endian: 0x01020304 becomes the bytes 04 03 02 01.
void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void PutStr(std::string& out, std::string_view s) {
  PutU32(out, static_cast<uint32_t>(s.size()));
  out += s;
}

// A cursor over one payload. A read past the end clears ok and yields 0 or an empty string without
// consuming anything.
struct Reader {
  std::string_view s;
  bool ok = true;
  uint32_t U32() {
    if (s.size() < 4) return ok = false, 0;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(s[i])) << (8 * i);
    s.remove_prefix(4);
    return v;
  }
  uint8_t U8() {
    if (s.empty()) return ok = false, 0;
    const auto v = static_cast<uint8_t>(s[0]);
    s.remove_prefix(1);
    return v;
  }
  std::string Str() {
    const uint32_t n = U32();
    if (!ok || s.size() < n) return ok = false, std::string();
    std::string r(s.substr(0, n));
    s.remove_prefix(n);
    return r;
  }
};

// A kind byte, then a with its length, then b only for Backup and Moved: Payload(Moved, "a", "bc")
// is 1 + 5 + 6 = 12 bytes.
std::string Payload(Kind kind, std::string_view a, std::string_view b = {}) {
  std::string p;
  p += static_cast<char>(kind);
  PutStr(p, a);
  if (kind == Kind::Backup || kind == Kind::Moved) PutStr(p, b);
  return p;
}

// Loops over short writes and retries on EINTR; a write of zero bytes counts as a failure, so the
// loop cannot spin.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// The test hook: "<n>" or "<n>:<signal number>".
void SignalAtChange(int& at, int& signal) {
  const char* v = std::getenv("WENMOOR_KILL_AT_CHANGE");
  if (!v) return;
  char* end = nullptr;
  at = static_cast<int>(std::strtol(v, &end, 10));
  signal = end && *end == ':' ? static_cast<int>(std::strtol(end + 1, nullptr, 10)) : SIGKILL;
}

// The first key of `path` (below the hive root) that `tree` lacks: the top
// of what a change of that key creates. Empty when the key exists.
std::string FirstMissingKey(const RegHive& tree, std::string_view path) {
  std::string walked;
  for (std::string_view rest = path, part; NextKeyPart(rest, part);) {
    if (!walked.empty()) walked += '\\';
    walked += part;
    if (!tree.Find(walked)) return walked;
  }
  return {};
}

// Everything in the tree below `node` as the records that make it again.
void Snapshot(const RegNode& node, std::string& out) {
  const std::string path = node.Path();
  AppendRecord(out, {JournalRecord::Op::CreateKey, node.modified, path, {}, {}});
  for (const auto& [fold, v] : node.values)
    AppendRecord(out, {JournalRecord::Op::SetValue, node.modified, path, v.name, v.value});
  for (const auto& [fold, sub] : node.subkeys) Snapshot(*sub, out);
}

std::string ParentKey(const std::string& path) {
  const size_t cut = path.rfind('\\');
  return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

// Where a hive's key is found through the store.
struct StoreKey {
  RootKey root;
  std::string path;
};
// Hive numbers as Registry records store them: 1 is the current user, 2 the default user below
// Users\.Default, any other the machine. Hive 2 with "Control Panel" becomes Users
// ".Default\Control Panel", and the empty path becomes ".Default" itself.
StoreKey KeyOf(int hive, const std::string& path) {
  switch (hive) {
    case 1: return {RootKey::CurrentUser, path};
    case 2: return {RootKey::Users, ".Default" + (path.empty() ? std::string() : "\\" + path)};
    default: return {RootKey::LocalMachine, path};
  }
}

bool SameFold(std::string_view a, std::string_view b) { return FoldName(a) == FoldName(b); }

// Takes back one registry change. Each step looks first: it only undoes
// what is still as the run left it.
void UndoRegistry(RegistryStore& store, int hive, const std::string& created_top,
                  const std::vector<JournalRecord>& records) {
  if (records.empty()) return;
  // The first record is the change itself; for a DeleteTree the records after it are the snapshot
  // of the subtree taken before the deletion.
  const JournalRecord& change = records.front();
  const StoreKey key = KeyOf(hive, change.path);
  switch (change.op) {
    case JournalRecord::Op::SetValue: {
      // A missing value, or one that differs from what the run set, is left alone; otherwise the
      // value held before the run is put back, or the value is removed when there was none.
      if (store.QueryValue(key.root, key.path, change.name) != change.value) break;
      if (change.before) store.SetValue(key.root, key.path, change.name, *change.before);
      else store.DeleteValue(key.root, key.path, change.name);
      break;
    }
    case JournalRecord::Op::DeleteValue:
      // A value the run deleted is put back only while nothing has created it again.
      if (change.before && !store.QueryValue(key.root, key.path, change.name))
        store.SetValue(key.root, key.path, change.name, *change.before);
      break;
    case JournalRecord::Op::DeleteTree:
      // Keys are recreated and values put back only where they are missing, so anything written
      // under those names after the run stays.
      for (size_t i = 1; i < records.size(); ++i) {
        const JournalRecord& r = records[i];
        const StoreKey k = KeyOf(hive, r.path);
        if (r.op == JournalRecord::Op::CreateKey) store.CreateKey(k.root, k.path);
        else if (r.op == JournalRecord::Op::SetValue && !store.QueryValue(k.root, k.path, r.name))
          store.SetValue(k.root, k.path, r.name, r.value);
      }
      break;
    // A created key is taken back only by the loop below, through the created top.
    case JournalRecord::Op::CreateKey:
      break;
  }
  if (created_top.empty()) return;
  // The keys the change created, deepest first, each only while empty.
  for (std::string path = change.path; !path.empty(); path = ParentKey(path)) {
    const StoreKey k = KeyOf(hive, path);
    if (!store.KeyExists(k.root, k.path) || !store.SubKeyNames(k.root, k.path).empty() ||
        !store.ValueNames(k.root, k.path).empty() || !store.DeleteKey(k.root, k.path))
      break;
    if (SameFold(path, created_top)) break;
  }
}

// Uses lstat, so a dangling symbolic link still counts as present.
bool Exists(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0;
}

// Moves `from` onto `to`: a rename, or across file systems a copy that
// keeps the dates and permissions.
bool MoveBack(const fs::path& from, const fs::path& to) {
  // Only EXDEV leads to the copy; any other rename error returns false. The copy takes the
  // source's access and modification times and its permission bits before the source is unlinked.
  if (::rename(from.c_str(), to.c_str()) == 0) return true;
  if (errno != EXDEV) return false;
  std::error_code ec;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  if (ec) return false;
  struct stat st {};
  if (::stat(from.c_str(), &st) == 0) {
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::utimensat(AT_FDCWD, to.c_str(), times, 0);
    ::chmod(to.c_str(), st.st_mode & 07777);
  }
  return ::unlink(from.c_str()) == 0;
}

// Undoes the records of a journal file (its bytes after the magic), last
// first. Returns the number of steps that failed.
int UndoRecords(const fs::path& prefix, std::string_view bytes) {
  // All frames are decoded first so that they can be walked backwards, undoing the latest change
  // first.
  std::vector<std::string_view> payloads;
  DecodeFrames(bytes, [&](std::string_view p) {
    payloads.push_back(p);
    return true;
  });
  // The store is opened only when a Registry record comes up: the machine's own store when its
  // prefix matches, otherwise a store on this prefix, which folds its journals when `own` goes out
  // of scope.
  std::optional<RegistryStore> own;
  RegistryStore* store = nullptr;
  auto registry = [&]() -> RegistryStore& {
    if (!store) {
      Machine& m = Machine::Current();
      if (m.Prefix() == prefix) store = &m.Registry();
      else store = &own.emplace(prefix);
    }
    return *store;
  };
  // Counts the NotMade paths not yet matched. Walking backwards, a NotMade is met before the
  // Created or DirMade it cancels, and each one cancels exactly one of them.
  std::multiset<std::string> not_made;
  int failed = 0;
  for (auto it = payloads.rbegin(); it != payloads.rend(); ++it) {
    Reader r{*it};
    const auto kind = static_cast<Kind>(r.U8());
    try {
      switch (kind) {
        case Kind::NotMade:
          not_made.insert(r.Str());
          break;
        case Kind::Created:
        case Kind::DirMade: {
          const fs::path p = r.Str();
          if (auto at = not_made.find(p.string()); at != not_made.end()) {
            not_made.erase(at);
            break;
          }
          if (kind == Kind::Created) {
            if (::unlink(p.c_str()) != 0 && errno != ENOENT) ++failed;
          } else if (::rmdir(p.c_str()) != 0 && errno != ENOENT && errno != ENOTEMPTY && errno != EEXIST) {
            ++failed;
          }
          break;
        }
        case Kind::Backup: {
          const fs::path original = r.Str();
          const fs::path backup = r.Str();
          // A missing backup means the rename after the record never happened, so there is nothing
          // to put back.
          if (Exists(backup)) {
            std::error_code ec;
            fs::create_directories(original.parent_path(), ec);
            if (!MoveBack(backup, original)) ++failed;
          }
          break;
        }
        case Kind::Moved: {
          const fs::path from = r.Str();
          const fs::path to = r.Str();
          // Moved back only while the destination still exists and the source name is free.
          if (Exists(to) && !Exists(from) && !MoveBack(to, from)) ++failed;
          break;
        }
        case Kind::DirRemoved: {
          const fs::path p = r.Str();
          // Recreated empty. Walking backwards, this comes before the Backup records of the files
          // deleted from the directory, which then move those files back in.
          if (!Exists(p) && ::mkdir(p.c_str(), 0777) != 0) ++failed;
          break;
        }
        case Kind::Registry: {
          // After the kind byte come the hive number, the created top (empty when the change
          // created nothing), and then journal records up to the end of the payload.
          const int hive = r.U8();
          const std::string top = r.Str();
          std::vector<JournalRecord> records;
          DecodeRecords(r.s, records);
          UndoRegistry(registry(), hive, top, records);
          break;
        }
      }
    } catch (const std::exception&) {
      ++failed;  // a damaged hive, a full disk: the rest is still undone
    }
  }
  return failed;
}

// Reads from offset 0, whatever the append position. It returns nullopt on a read error, an empty
// string when the magic is missing (an empty file, for one), and otherwise the bytes after the
// magic.
std::optional<std::string> ReadJournal(int fd) {
  std::string bytes;
  char buf[1 << 16];
  if (::lseek(fd, 0, SEEK_SET) != 0) return std::nullopt;
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    bytes.append(buf, static_cast<size_t>(n));
  }
  if (bytes.compare(0, kUndoMagic.size(), kUndoMagic) != 0) return std::string();
  return bytes.substr(kUndoMagic.size());
}

// Removes a run's directory: the journal, and whatever moved-aside file is
// still there (after a rollback none is).
void RemoveRunDirectory(const fs::path& dir) {
  std::error_code ec;
  fs::remove_all(dir, ec);
  // The rmdir fails, and the failure is ignored, while any other run directory is still there.
  const fs::path parent = dir.parent_path();
  ::rmdir(parent.c_str());  // the undo directory, once no run uses it
}

}  // namespace

UndoJournal::UndoJournal(fs::path prefix, fs::path dir, int fd)
    : prefix_(std::move(prefix)), dir_(std::move(dir)), fd_(fd) {
  struct stat st {};
  // BackupFor uses this device to decide whether a moved-aside file can be kept inside the run
  // directory.
  if (::stat(dir_.c_str(), &st) == 0) device_ = st.st_dev;
  SignalAtChange(kill_at_, kill_signal_);
}

std::unique_ptr<UndoJournal> UndoJournal::Begin(const fs::path& prefix) {
  // One directory per run, named from the process id and the start time in seconds; O_TRUNC
  // empties any journal already there under that name.
  const fs::path dir =
      prefix / kUndoDir / (std::to_string(::getpid()) + "-" + std::to_string(static_cast<long long>(std::time(nullptr))));
  std::error_code ec;
  fs::create_directories(dir, ec);
  const fs::path file = dir / kJournalName;
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) throw RegistryIoError("Cannot create the undo journal " + file.string() + ": " + std::strerror(errno));
  // The exclusive lock lasts until the descriptor is closed; RecoverInterrupted tests it to tell a
  // live run from a dead one.
  while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
  // If the magic cannot be written and fsynced, the run directory is removed and no journal is
  // registered.
  if (!WriteAll(fd, kUndoMagic) || ::fsync(fd) != 0) {
    const int err = errno;
    ::close(fd);
    fs::remove_all(dir, ec);
    throw RegistryIoError("Cannot write the undo journal " + file.string() + ": " + std::strerror(err));
  }
  // The directory entry of the journal must outlast a crash as well.
  if (const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  std::unique_ptr<UndoJournal> journal(new UndoJournal(prefix, dir, fd));
  // The owner must call Commit or Rollback: destroying the journal only closes the file and leaves
  // its records for RecoverInterrupted.
  ActiveSlot() = journal.get();
  return journal;
}

// Neither commits nor rolls back. Closing drops the lock, so an unfinished journal is undone by
// the next RecoverInterrupted on the prefix.
UndoJournal::~UndoJournal() {
  if (ActiveSlot() == this) ActiveSlot() = nullptr;
  if (fd_ >= 0) ::close(fd_);
}

UndoJournal* UndoJournal::Active() { return ActiveSlot(); }

// Afterwards fd_ is -1, so later appends are dropped and Rollback and Commit return at once.
void UndoJournal::Close() {
  if (ActiveSlot() == this) ActiveSlot() = nullptr;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void UndoJournal::Append(std::string_view payload) {
  std::string frame;
  AppendFrame(frame, payload);
  AppendFrames(frame, 1);
}

// A record goes out before the change it describes, so a kill right after the write can leave a
// record for a change that never happened; every undo step checks the current state first for that
// reason. A failed write throws RegistryIoError and leaves records_ as it was.
void UndoJournal::AppendFrames(std::string_view frames, int count) {
  if (fd_ < 0 || count == 0) return;
  if (!WriteAll(fd_, frames))
    throw RegistryIoError("Cannot write the undo journal in " + dir_.string() + ": " + std::strerror(errno));
  const int before = records_;
  records_ += count;
  // Fires on the batch that carries the count across kill_at_: with kill_at_ 3, a batch that takes
  // records_ from 2 to 4 raises the signal.
  if (before < kill_at_ && kill_at_ <= records_) ::raise(kill_signal_);
}

// Paths are kept as two 64-bit hashes of their bytes rather than as strings; a path counts as the
// run's when both hashes match.
UndoJournal::PathDigest UndoJournal::PathDigest::Of(std::string_view path) {
  // std::hash (a MurmurHash over the bytes) and FNV-1a: independent.
  uint64_t fnv = 14695981039346656037ull;
  for (const char c : path) fnv = (fnv ^ static_cast<uint8_t>(c)) * 1099511628211ull;
  return {std::hash<std::string_view>()(path), fnv};
}

// True for a path the run made, or one whose previous content it has already moved aside; later
// changes to such a path need no further record.
bool UndoJournal::Created(const fs::path& host) const { return created_.count(PathDigest::Of(host.native())) != 0; }

// On the journal's device the backup is "b<n>" inside the run directory and goes when that
// directory is removed. Otherwise it is a hidden sibling of the file, so the rename stays on one
// file system: "/m/a.txt" with n 3 becomes "/m/.a.txt.wenmoor-undo-<run>-3", where <run> is the
// name of the run directory.
fs::path UndoJournal::BackupFor(const fs::path& host, dev_t device) {
  const std::string n = std::to_string(++backups_);
  if (device == device_) return dir_ / ("b" + n);
  return host.parent_path() / ("." + host.filename().string() + ".wenmoor-undo-" + dir_.filename().string() + "-" + n);
}

// A missing path is logged as Created and left for the caller to make. An existing file is logged
// as Backup and then renamed aside, so the write makes a fresh file. In both cases the path is
// marked as the run's. The result is false only when the rename fails; undo then finds no backup
// and leaves that path alone.
bool UndoJournal::BeforeWrite(const fs::path& host) {
  if (Created(host)) return true;
  struct stat st {};
  if (::lstat(host.c_str(), &st) != 0) {
    Append(Payload(Kind::Created, host.string()));
    created_.insert(PathDigest::Of(host.native()));
    return true;
  }
  if (S_ISDIR(st.st_mode)) return true;  // the write itself fails
  const fs::path backup = BackupFor(host, st.st_dev);
  Append(Payload(Kind::Backup, host.string(), backup.string()));
  if (::rename(host.c_str(), backup.c_str()) != 0) return false;
  // Backups kept beside the file are remembered so that Commit can delete them; those inside the
  // run directory go with it.
  if (st.st_dev != device_) backed_up_.push_back(backup);
  created_.insert(PathDigest::Of(host.native()));
  return true;
}

// The run's own file, or a missing one, is left to the caller's unlink. An existing file is moved
// aside instead, and that move is the deletion, so Deleted means the path is already gone.
UndoJournal::Deletion UndoJournal::BeforeDelete(const fs::path& host) {
  if (Created(host)) return Deletion::Unlink;
  struct stat st {};
  if (::lstat(host.c_str(), &st) != 0) return Deletion::Unlink;  // the delete reports it
  const fs::path backup = BackupFor(host, st.st_dev);
  Append(Payload(Kind::Backup, host.string(), backup.string()));
  if (::rename(host.c_str(), backup.c_str()) != 0) return Deletion::Failed;
  if (st.st_dev != device_) backed_up_.push_back(backup);
  return Deletion::Deleted;
}

void UndoJournal::BeforeMove(const fs::path& from, const fs::path& to) {
  // Moving a file the run made passes its mark to the new name and logs that name as Created. Undo
  // then unlinks the new name, and the old name's Created step meets ENOENT, which does not count
  // as a failure.
  if (Created(from)) {
    // A file of the run under another name: still the run's.
    created_.erase(PathDigest::Of(from.native()));
    if (!Created(to)) {
      Append(Payload(Kind::Created, to.string()));
      created_.insert(PathDigest::Of(to.native()));
    }
    return;
  }
  Append(Payload(Kind::Moved, from.string(), to.string()));
}

void UndoJournal::BeforeMakeDirectory(const fs::path& host) {
  // Logged before the directory exists; a NotMade for the same path cancels this record during
  // undo.
  Append(Payload(Kind::DirMade, host.string()));
  created_.insert(PathDigest::Of(host.native()));
}

void UndoJournal::BeforeMakeFile(const fs::path& host) {
  Append(Payload(Kind::Created, host.string()));
  created_.insert(PathDigest::Of(host.native()));
}

void UndoJournal::NotMade(const fs::path& host) {
  // Unmarks the path and logs NotMade, which during undo cancels the nearest earlier Created or
  // DirMade of that path.
  created_.erase(PathDigest::Of(host.native()));
  Append(Payload(Kind::NotMade, host.string()));
}

void UndoJournal::BeforeRemoveDirectory(const fs::path& host) {
  // A directory the run made needs no record: undoing its DirMade already removes it.
  if (Created(host)) return;
  Append(Payload(Kind::DirRemoved, host.string()));
}

void UndoJournal::BeforeRegistryChange(const fs::path& prefix, const std::vector<RegistryRecord>& records) {
  // Changes to another prefix's registry are not journalled. All records of one call go out in one
  // AppendFrames, counting records.size() toward the test hook.
  if (prefix != prefix_) return;
  std::string frames, p;
  // The trees do not change while the records are made: the values of one
  // key (an uninstall list of many files) share one walk for the first key
  // missing.
  const RegistryRecord* walked = nullptr;
  std::string missing;
  for (const RegistryRecord& r : records) {
    const JournalRecord& record = *r.record;
    p.clear();
    p += static_cast<char>(Kind::Registry);
    p += static_cast<char>(r.hive);
    // Only CreateKey and SetValue can create keys, so only they carry a created top; the other
    // kinds store an empty one.
    const bool creates = record.op == JournalRecord::Op::CreateKey || record.op == JournalRecord::Op::SetValue;
    // The cached top is reused only for the same tree and the exact same path string.
    if (creates && !(walked && walked->tree == r.tree && walked->record->path == record.path)) {
      missing = FirstMissingKey(*r.tree, record.path);
      walked = &r;
    }
    PutStr(p, creates ? missing : std::string());
    AppendRecord(p, record);
    // A tree about to be deleted is snapshotted as it stands, so that undo can rebuild it.
    if (record.op == JournalRecord::Op::DeleteTree)
      if (const RegNode* node = r.tree->Find(record.path)) Snapshot(*node, p);
    AppendFrame(frames, p);
  }
  AppendFrames(frames, static_cast<int>(records.size()));
}

int UndoJournal::Rollback() {
  if (fd_ < 0) return 0;
  const int fd = fd_;
  // Cleared before the replay, so Active() no longer names this journal while its records are
  // being undone.
  if (ActiveSlot() == this) ActiveSlot() = nullptr;
  int failed = 0;
  // An unreadable journal counts as one failure. Either way the lock is dropped and the run
  // directory is removed, so the journal is never replayed a second time.
  if (const std::optional<std::string> bytes = ReadJournal(fd)) failed = UndoRecords(prefix_, *bytes);
  else ++failed;
  Close();
  RemoveRunDirectory(dir_);
  return failed;
}

void UndoJournal::Commit() {
  if (fd_ < 0) return;
  if (ActiveSlot() == this) ActiveSlot() = nullptr;
  // Beside the files, out of the journal's directory, are the moved-aside
  // files of other file systems; those in it go with it.
  for (const fs::path& b : backed_up_) ::unlink(b.c_str());
  Close();
  RemoveRunDirectory(dir_);
}

int UndoJournal::RecoverInterrupted(const fs::path& prefix) {
  // Run directories are taken in name order. A journal whose lock is held belongs to a live run,
  // including this process's own, because flock locks taken through separate open() calls
  // conflict. A journal that can be locked belongs to a run that ended without Commit or Rollback,
  // and it is undone. The count returned is of journals read and replayed, whether or not each
  // step succeeded.
  const fs::path root = prefix / kUndoDir;
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return 0;
  std::vector<fs::path> runs;
  for (const auto& entry : fs::directory_iterator(root, ec)) runs.push_back(entry.path());
  std::sort(runs.begin(), runs.end());
  int recovered = 0;
  for (const fs::path& dir : runs) {
    const fs::path file = dir / kJournalName;
    const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
      if (errno == ENOENT) RemoveRunDirectory(dir);  // killed before its journal existed
      continue;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);  // its run is alive
      continue;
    }
    // Active() returns null while the journal is replayed, and the previous journal is restored
    // when the scope ends.
    UndoPause pause;
    if (const std::optional<std::string> bytes = ReadJournal(fd)) {
      UndoRecords(prefix, *bytes);
      ++recovered;
    }
    ::close(fd);
    RemoveRunDirectory(dir);
  }
  return recovered;
}

// Pauses nest: each one restores the pointer it found, so they must end in the reverse order of
// their start.
UndoPause::UndoPause() : paused_(ActiveSlot()) { ActiveSlot() = nullptr; }
UndoPause::~UndoPause() { ActiveSlot() = paused_; }

}  // namespace wenmoor::platform
