#include "platform/win/registry_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <span>

#include "platform/win/process.h"
#include "platform/win/reg_hive_file.h"
#include "platform/win/reg_text.h"
#include "platform/win/regedit_file.h"
#include "platform/win/undo_journal.h"
#include "platform/win/wine_server.h"
#include "platform/win/wow64.h"

namespace wenmoor::platform {

namespace {

constexpr std::string_view kUserSid = "S-1-5-21-0-0-0-1000";
constexpr std::string_view kDefaultUser = ".Default";
constexpr std::string_view kCurrentConfig = "System\\CurrentControlSet\\Hardware Profiles\\Current";
constexpr std::string_view kLockName = ".wenmoor-registry.lock";

std::string Join(std::string_view base, std::string_view path) {
  std::string out;
  out.reserve(base.size() + 1 + path.size());
  out.append(base);
  for (std::string_view rest = path, part; NextKeyPart(rest, part);) {
    if (!out.empty()) out += '\\';
    out += part;
  }
  return out;
}

// Merges name lists (first list first), dropping names that differ only in case.
std::vector<std::string> MergeNames(const std::vector<std::vector<std::string>>& lists) {
  std::vector<std::string> out;
  std::vector<std::string> folds;
  for (const auto& list : lists) {
    for (const std::string& name : list) {
      std::string fold = FoldName(name);
      if (std::find(folds.begin(), folds.end(), fold) == folds.end()) {
        folds.push_back(std::move(fold));
        out.push_back(name);
      }
    }
  }
  if (lists.size() > 1) {
    // Keep the stored (sorted) order across both sources.
    std::vector<size_t> idx(out.size());
    for (size_t i = 0; i < idx.size(); ++i) idx[i] = i;
    std::sort(idx.begin(), idx.end(), [&](size_t a, size_t b) { return folds[a] < folds[b]; });
    std::vector<std::string> sorted;
    for (size_t i : idx) sorted.push_back(out[i]);
    out = std::move(sorted);
  }
  return out;
}

}  // namespace

// One place of the stores that a key of a root maps to.
struct Target {
  HiveFile* file = nullptr;  // nullptr for the volatile hive
  const RegHive* hive = nullptr;  // set once the hives are current
  std::string path;
};

// Where a (root, path) lives: the virtual root of HKEY_USERS, or one or two
// places in the hives (two for HKEY_CLASSES_ROOT: user first, then machine).
struct Resolved {
  bool users_root = false;
  std::vector<Target> targets;
};

// What a change has to do, decided on current hives: the records to write
// (none when the change finds nothing to do), each with the place it goes
// to, and the answer of the call. The records stand in one vector so that
// those of one hive go to its journal as they are.
struct Plan {
  bool result = false;
  std::vector<JournalRecord> records;
  std::vector<Target*> targets;  // of records[i]

  void Add(Target* t, JournalRecord record) {
    targets.push_back(t);
    records.push_back(std::move(record));
  }
};

// The option line of a hive file made new: the machine's architecture as
// its system.reg names it (a prefix made for 32 bits stays one), 64 bits
// for a machine that has none yet, as Wine makes them on a 64-bit host.
static std::string ArchLine(const std::filesystem::path& prefix) {
  return PrefixArch(prefix).value_or(Bitness::k64) == Bitness::k32 ? "#arch=win32" : "#arch=win64";
}

class RegistryStore::Impl {
 public:
  explicit Impl(std::filesystem::path prefix) : Impl(prefix, ArchLine(prefix)) {}
  // The architecture is looked up once (it reads system.reg) for the three hives.
  Impl(std::filesystem::path prefix, const std::string& arch)
      : prefix_(std::move(prefix)),
        system_(prefix_ / "system.reg", {";; All keys relative to REGISTRY\\\\Machine", arch}),
        user_(prefix_ / "user.reg", {";; All keys relative to REGISTRY\\\\User\\\\" + std::string(kUserSid), arch}),
        userdef_(prefix_ / "userdef.reg", {";; All keys relative to REGISTRY\\\\User\\\\.Default", arch}) {}

  ~Impl() {
    if (counter_) ::munmap(counter_, sizeof(uint64_t));
    if (lock_fd_ >= 0) ::close(lock_fd_);
  }

  // The prefix's lock file, taken at most once per operation and released
  // when the operation ends.
  class FileLock {
   public:
    explicit FileLock(Impl& impl) : impl_(impl) {}
    ~FileLock() {
      if (held_) impl_.UnlockFile();
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    void Take() {
      if (held_) return;
      impl_.LockFile();
      held_ = true;
    }
    bool Held() const { return held_; }

   private:
    Impl& impl_;
    bool held_ = false;
  };

  Resolved Resolve(RootKey root, std::string_view path) {
    Resolved r;
    switch (root) {
      case RootKey::LocalMachine:
        r.targets.push_back({&system_, nullptr, Join("", path)});
        break;
      case RootKey::CurrentUser:
        r.targets.push_back({&user_, nullptr, Join("", path)});
        break;
      case RootKey::ClassesRoot:
        r.targets.push_back({&user_, nullptr, Join(kClassesKey, path)});
        r.targets.push_back({&system_, nullptr, Join(kClassesKey, path)});
        break;
      case RootKey::CurrentConfig:
        r.targets.push_back({&system_, nullptr, Join(kCurrentConfig, path)});
        break;
      case RootKey::DynData:
        r.targets.push_back({nullptr, &dyn_, Join("", path)});
        break;
      case RootKey::Users: {
        std::string_view after_first = path, first_part;
        if (!NextKeyPart(after_first, first_part)) {
          r.users_root = true;
          break;
        }
        const std::string rest = Join("", after_first);
        const std::string first = FoldName(first_part);
        if (first == FoldName(kDefaultUser)) r.targets.push_back({&userdef_, nullptr, rest});
        if (first == FoldName(kUserSid)) r.targets.push_back({&user_, nullptr, rest});
        break;
      }
    }
    return r;
  }

  // Points the targets at their trees, catching up under the lock unless
  // every tree is current (then no lock and no system call). Returns the
  // change counter the trees are current at.
  uint64_t MakeCurrent(Resolved& r, FileLock& lock) {
    if (!lock.Held() && counter_) {
      const uint64_t changes = Changes();
      bool current = true;
      for (Target& t : r.targets) {
        if (t.file) current = current && (t.hive = t.file->Current(changes)) != nullptr;
      }
      if (current) return changes;
    }
    lock.Take();
    const uint64_t changes = Changes();
    for (Target& t : r.targets) {
      if (t.file) t.hive = &t.file->CatchUp(changes);
    }
    return changes;
  }

  // Runs `read` on current hives.
  template <class Read>
  auto Query(RootKey root, std::string_view path, Read read) {
    std::lock_guard<std::mutex> guard(mutex_);
    FileLock lock(*this);
    Resolved r = Resolve(root, path);
    MakeCurrent(r, lock);
    return read(r);
  }

  // Plans the change on current hives; when it has records to write, takes
  // the lock (planning again if the hives had moved meanwhile), bumps the
  // counter and writes them.
  template <class Planner>
  bool Change(RootKey root, std::string_view path, Planner plan) {
    std::lock_guard<std::mutex> guard(mutex_);
    FileLock lock(*this);
    Resolved r = Resolve(root, path);
    const uint64_t planned_at = MakeCurrent(r, lock);
    Plan p = plan(r);
    for (const JournalRecord& record : p.records) CheckKeyDepth(record.path);
    const auto on_disk = [](const Target* t) { return t->file != nullptr; };
    if (std::none_of(p.targets.begin(), p.targets.end(), on_disk)) {
      for (const JournalRecord& record : p.records) ApplyRecord(dyn_, record);
      return p.result;
    }
    // The plan stands when the counter has not moved since it was made: the
    // trees are as they were then.
    if (!lock.Held()) {
      lock.Take();
      if (Changes() != planned_at) {
        MakeCurrent(r, lock);
        p = plan(r);
        if (p.records.empty()) return p.result;  // another process did it meanwhile
      }
    }
    if (UndoJournal* undo = UndoJournal::Active()) {
      // How to take the change back is written down before it is made.
      std::vector<UndoJournal::RegistryRecord> undo_records;
      undo_records.reserve(p.records.size());
      for (size_t i = 0; i < p.records.size(); ++i) {
        const HiveFile* file = p.targets[i]->file;
        if (!file) continue;
        const int hive = file == &system_ ? 0 : file == &user_ ? 1 : 2;
        undo_records.push_back({hive, p.targets[i]->hive, &p.records[i]});
      }
      undo->BeforeRegistryChange(prefix_, undo_records);
    }
    ReachWine(p);
    Commit([&] {
      // The records of one hive go to its journal with one write.
      for (size_t i = 0; i < p.records.size();) {
        HiveFile* file = p.targets[i]->file;
        size_t end = i + 1;
        while (end < p.records.size() && p.targets[end]->file == file) ++end;
        const std::span<const JournalRecord> run(p.records.data() + i, end - i);
        if (file) {
          file->Append(run);
        } else {
          for (const JournalRecord& record : run) ApplyRecord(dyn_, record);
        }
        i = end;
      }
    });
    return p.result;
  }

  // Folds every hive with pending changes: those this store has read, and
  // any other whose journal holds something (left by a store that could not
  // fold it). A hive file that does not parse has nothing pending (it is
  // never written) and is skipped; its error belongs to the operations that
  // use it. With `quiet` (the destructor), I/O failures are swallowed too: a
  // journal left behind is replayed later.
  void FoldAll(bool quiet) {
    std::lock_guard<std::mutex> guard(mutex_);
    FileLock lock(*this);
    try {
      lock.Take();
    } catch (const std::exception&) {
      if (!quiet) throw;
      return;
    }
    try {
      if (const std::optional<pid_t> server = wine_.Running(); server && server != wine_synced_) {
        BringWineUpToDate();
        wine_synced_ = server;
      }
    } catch (const std::exception&) {
      // Folding now would take from the journals what the server lacks.
      if (!quiet) throw;
      return;
    }
    for (HiveFile* f : {&system_, &user_, &userdef_}) {
      try {
        if (!f->Loaded() && !f->JournalOnDisk()) continue;
        f->CatchUp(Changes());
        if (f->JournalBytes() > 0) Commit([&] { f->Fold(); });
      } catch (const RegistryFormatError&) {
      } catch (const std::exception&) {
        if (!quiet) throw;
      }
    }
  }

  // Wine. While a wineserver serves the prefix, the registry it keeps in
  // memory is the one Wine's programs see, and it overwrites the hive files
  // with it when it saves. So every change is made there too, through
  // Wine's reg.exe, before it goes to the journal: once the call has
  // returned, Wine's programs see it, and the server's next save keeps it.
  // A failure to reach Wine fails the call with nothing changed.
  //
  // A server that this store has not seen before may lack records of the
  // journals: those written before it started (it read only the hive files)
  // and those of a program killed before it could send them. It gets them
  // first (BringWineUpToDate), value by value only where it still holds
  // what the record replaced: where it holds something else, Wine has
  // changed the value since, and Wine's change is the later one.
  //
  // Decision: the server is looked for at every change (a few system calls)
  // rather than once, since Wine's programs come and go while an
  // installation runs. What a server holds but has not saved yet is not
  // read: reads come from the hive files, as before.

  // With the lock held, before the plan's records are committed.
  void ReachWine(const Plan& p) {
    const std::optional<pid_t> server = wine_.Running();
    if (!server) {
      wine_synced_.reset();
      return;
    }
    if (server != wine_synced_) {
      BringWineUpToDate();
      wine_synced_ = server;
    }
    std::vector<RegeditEntry> entries;
    for (size_t i = 0; i < p.records.size(); ++i) {
      if (p.targets[i]->file) entries.push_back(WineEntry(*p.targets[i]->file, p.records[i]));
    }
    if (!entries.empty()) wine_.Import(WriteRegeditFile(entries));
  }

  // With the lock held: sends the server the journals' records it lacks.
  void BringWineUpToDate() {
    std::vector<RegeditEntry> entries;
    for (HiveFile* f : {&system_, &user_, &userdef_}) {
      if (!f->Loaded() && !f->JournalOnDisk()) continue;
      try {
        f->CatchUp(Changes());
      } catch (const RegistryFormatError&) {
        continue;  // a hive file that does not parse is never written, and its journal never replayed
      }
      const std::vector<JournalRecord> records = f->PendingRecords();
      if (records.empty()) continue;
      // The server's values of the keys the records change, to replay the
      // records on as the hive files' replay does.
      RegHive server;
      std::vector<std::string> exported;
      for (const JournalRecord& r : records) {
        if (!r.conditional) continue;
        const std::string fold = FoldName(r.path);
        if (std::find(exported.begin(), exported.end(), fold) != exported.end()) continue;
        exported.push_back(fold);
        const RegeditEntry key = WineEntry(*f, {JournalRecord::Op::CreateKey, 0, r.path, {}, {}});
        for (const RegeditEntry& e : wine_.Export(key.root, key.path)) {
          if (e.kind != RegeditEntry::Kind::SetValue) continue;
          const std::string below = Join("", std::string_view(e.path).substr(key.path.size() - r.path.size()));
          server.SetValue(below, e.name, e.value, 0);
        }
      }
      for (const JournalRecord& r : records) {
        if (ApplyRecord(server, r)) entries.push_back(WineEntry(*f, r));
      }
    }
    if (!entries.empty()) wine_.Import(WriteRegeditFile(entries));
  }

  // A record of a hive file as an entry of a .reg file: the key as Wine's
  // programs name it.
  RegeditEntry WineEntry(const HiveFile& file, const JournalRecord& r) const {
    RegeditEntry e;
    if (&file == &userdef_) {
      e.root = RootKey::Users;
      e.path = Join(kDefaultUser, r.path);
    } else {
      e.root = &file == &user_ ? RootKey::CurrentUser : RootKey::LocalMachine;
      e.path = r.path;
    }
    e.name = r.name;
    e.value = r.value;
    switch (r.op) {
      case JournalRecord::Op::CreateKey: e.kind = RegeditEntry::Kind::CreateKey; break;
      case JournalRecord::Op::DeleteTree: e.kind = RegeditEntry::Kind::DeleteKey; break;
      case JournalRecord::Op::SetValue: e.kind = RegeditEntry::Kind::SetValue; break;
      case JournalRecord::Op::DeleteValue: e.kind = RegeditEntry::Kind::DeleteValue; break;
    }
    return e;
  }

  std::optional<Stamp> CurrentStamp() {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!counter_) return std::nullopt;
    return Stamp{serial_, Changes()};
  }

  std::filesystem::path prefix_;
  WineServer wine_{prefix_};
  std::optional<pid_t> wine_synced_;  // the server that holds every record of the journals
  HiveFile system_;
  HiveFile user_;
  HiveFile userdef_;
  RegHive dyn_;

 private:
  static uint64_t NextSerial() {
    static std::atomic<uint64_t> stores{0};
    return ++stores;
  }

  // The change counter shared by every store on the prefix; the lock file's
  // first 8 bytes, mapped by the first LockFile().
  uint64_t Changes() const { return std::atomic_ref<uint64_t>(*counter_).load(std::memory_order_acquire); }

  // With the lock held: moves the counter, then lets `write` grow a journal
  // or replace a hive file. The counter moves first, so that a writer dying
  // half-way still sends every reader back to the files. Trees that were
  // current stay current: the only change since is this one, and `write`
  // applied it.
  template <class Write>
  void Commit(Write write) {
    const uint64_t before = Changes();
    const uint64_t after = std::atomic_ref<uint64_t>(*counter_).fetch_add(1, std::memory_order_acq_rel) + 1;
    write();
    for (HiveFile* f : {&system_, &user_, &userdef_}) f->Advance(before, after);
  }

  void LockFile() {
    // A child of fork() opens its own lock file description: an flock held
    // through the parent's one would not exclude the parent.
    if (lock_fd_ >= 0 && forks_ != ForkCount()) {
      ::close(lock_fd_);  // the parent's description: its flock is the parent's too
      lock_fd_ = -1;
    }
    if (lock_fd_ < 0) {
      std::error_code ec;
      std::filesystem::create_directories(prefix_, ec);
      const auto path = prefix_ / std::string(kLockName);
      forks_ = ForkCount();
      lock_fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
      if (lock_fd_ < 0) {
        throw RegistryIoError("Cannot open the registry lock " + path.string() + ": " + std::strerror(errno));
      }
    }
    while (::flock(lock_fd_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        throw RegistryIoError("Cannot lock the registry of " + prefix_.string() + ": " + std::strerror(errno));
      }
    }
    if (!counter_) {
      try {
        MapCounter();
      } catch (...) {
        UnlockFile();
        throw;
      }
    }
  }

  // With the lock held. A lock file made by an older version is empty: it
  // is extended (zeros: counter 0) before it is mapped, never shrunk.
  void MapCounter() {
    const auto path = prefix_ / std::string(kLockName);
    struct stat st {};
    if (::fstat(lock_fd_, &st) != 0) {
      throw RegistryIoError("Cannot examine the registry lock " + path.string() + ": " + std::strerror(errno));
    }
    if (st.st_size < static_cast<off_t>(sizeof(uint64_t)) && ::ftruncate(lock_fd_, sizeof(uint64_t)) != 0) {
      throw RegistryIoError("Cannot extend the registry lock " + path.string() + ": " + std::strerror(errno));
    }
    void* map = ::mmap(nullptr, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, lock_fd_, 0);
    if (map == MAP_FAILED) {
      throw RegistryIoError("Cannot map the registry lock " + path.string() + ": " + std::strerror(errno));
    }
    counter_ = static_cast<uint64_t*>(map);
  }

  void UnlockFile() {
    if (lock_fd_ >= 0) ::flock(lock_fd_, LOCK_UN);
  }

  static_assert(std::atomic_ref<uint64_t>::is_always_lock_free, "the counter is shared between processes");

  const uint64_t serial_ = NextSerial();  // tells this store's stamps from another's
  std::mutex mutex_;
  int lock_fd_ = -1;
  uint64_t forks_ = 0;            // ForkCount() when lock_fd_ was opened
  uint64_t* counter_ = nullptr;   // in the shared mapping of the lock file
};

RegistryStore::RegistryStore(std::filesystem::path prefix) : impl_(std::make_unique<Impl>(std::move(prefix))) {}

RegistryStore::~RegistryStore() { FoldPending(); }

void RegistryStore::FoldPending() noexcept { impl_->FoldAll(/*quiet=*/true); }

const std::filesystem::path& RegistryStore::Prefix() const { return impl_->prefix_; }

bool RegistryStore::KeyExists(RootKey root, std::string_view path) {
  return impl_->Query(root, path, [](const Resolved& r) {
    if (r.users_root) return true;
    return std::any_of(r.targets.begin(), r.targets.end(), [](const Target& t) { return t.hive->Find(t.path); });
  });
}

bool RegistryStore::CreateKey(RootKey root, std::string_view path) {
  return impl_->Change(root, path, [](Resolved& r) {
    Plan p;
    if (r.users_root) return p.result = true, p;
    if (r.targets.empty()) return p;
    p.result = true;
    for (const Target& t : r.targets) {
      if (t.hive->Find(t.path)) return p;
    }
    // A new key of HKEY_CLASSES_ROOT goes to the machine's classes.
    Target& t = r.targets.back();
    p.Add(&t, {JournalRecord::Op::CreateKey, FileTimeNow(), t.path, {}, {}});
    return p;
  });
}

bool RegistryStore::DeleteKey(RootKey root, std::string_view path) {
  return impl_->Change(root, path, [](Resolved& r) {
    Plan p;
    bool found = false;
    for (const Target& t : r.targets) {
      const RegNode* node = t.hive->Find(t.path);
      if (!node) continue;
      if (!node->subkeys.empty() || !node->parent) return p;
      found = true;
    }
    if (!found) return p;
    p.result = true;
    const uint64_t now = FileTimeNow();
    for (Target& t : r.targets) {
      if (t.hive->Find(t.path)) p.Add(&t, {JournalRecord::Op::DeleteTree, now, t.path, {}, {}});
    }
    return p;
  });
}

bool RegistryStore::DeleteTree(RootKey root, std::string_view path) {
  return impl_->Change(root, path, [](Resolved& r) {
    Plan p;
    const uint64_t now = FileTimeNow();
    for (Target& t : r.targets) {
      const RegNode* node = t.hive->Find(t.path);
      if (!node || !node->parent) continue;
      p.Add(&t, {JournalRecord::Op::DeleteTree, now, t.path, {}, {}});
      p.result = true;
    }
    return p;
  });
}

std::vector<std::string> RegistryStore::SubKeyNames(RootKey root, std::string_view path) {
  return impl_->Query(root, path, [](const Resolved& r) {
    if (r.users_root) return std::vector<std::string>{std::string(kDefaultUser), std::string(kUserSid)};
    std::vector<std::vector<std::string>> lists;
    for (const Target& t : r.targets) {
      if (const RegNode* node = t.hive->Find(t.path)) {
        auto& names = lists.emplace_back();
        for (const auto& [fold, sub] : node->subkeys) names.push_back(sub->name);
      }
    }
    return MergeNames(lists);
  });
}

std::vector<std::string> RegistryStore::ValueNames(RootKey root, std::string_view path) {
  return impl_->Query(root, path, [](const Resolved& r) {
    std::vector<std::vector<std::string>> lists;
    for (const Target& t : r.targets) {
      if (const RegNode* node = t.hive->Find(t.path)) {
        auto& names = lists.emplace_back();
        for (const auto& [fold, v] : node->values) names.push_back(v.name);
      }
    }
    return MergeNames(lists);
  });
}

std::optional<RegValue> RegistryStore::QueryValue(RootKey root, std::string_view path, std::string_view name) {
  return impl_->Query(root, path, [name](const Resolved& r) -> std::optional<RegValue> {
    for (const Target& t : r.targets) {
      if (const RegNode* node = t.hive->Find(t.path)) {
        if (const RegNamedValue* v = node->FindValue(name)) return v->value;
      }
    }
    return std::nullopt;
  });
}

namespace {

// Where values written to the key go: HKEY_CLASSES_ROOT writes to the
// user's classes only where the key is the user's. Null for no place.
Target* ValueTarget(Resolved& r) {
  if (r.targets.empty()) return nullptr;
  if (r.targets.size() > 1 && r.targets.front().hive->Find(r.targets.front().path)) return &r.targets.front();
  return &r.targets.back();
}

}  // namespace

bool RegistryStore::SetValue(RootKey root, std::string_view path, std::string_view name, const RegValue& value,
                             MissingKey missing) {
  return impl_->Change(root, path, [&](Resolved& r) {
    Plan p;
    Target* t = ValueTarget(r);
    if (!t) return p;
    if (missing == MissingKey::Fail && !t->hive->Find(t->path)) return p;
    p.Add(t, ValueChange(*t->hive, JournalRecord::Op::SetValue, FileTimeNow(), t->path, std::string(name), value));
    p.result = true;
    return p;
  });
}

bool RegistryStore::SetValues(RootKey root, std::string_view path,
                              const std::vector<std::pair<std::string, RegValue>>& values) {
  return impl_->Change(root, path, [&](Resolved& r) {
    Plan p;
    Target* t = ValueTarget(r);
    if (!t) return p;
    const uint64_t now = FileTimeNow();
    std::map<std::string, size_t> planned;  // fold of a name -> its latest record
    for (const auto& [name, value] : values) {
      JournalRecord record = ValueChange(*t->hive, JournalRecord::Op::SetValue, now, t->path, name, value);
      // A name given twice replaces what the change itself set first.
      const auto [at, first] = planned.try_emplace(FoldName(name), p.records.size());
      if (!first) {
        record.before = p.records[at->second].value;
        at->second = p.records.size();
      }
      p.Add(t, std::move(record));
    }
    p.result = true;
    return p;
  });
}

bool RegistryStore::DeleteValue(RootKey root, std::string_view path, std::string_view name) {
  return impl_->Change(root, path, [name](Resolved& r) {
    Plan p;
    const uint64_t now = FileTimeNow();
    for (Target& t : r.targets) {
      const RegNode* node = t.hive->Find(t.path);
      if (!node || !node->FindValue(name)) continue;
      p.Add(&t, ValueChange(*t.hive, JournalRecord::Op::DeleteValue, now, t.path, std::string(name)));
      p.result = true;
    }
    return p;
  });
}

std::optional<RegistryStore::Stamp> RegistryStore::CurrentStamp() { return impl_->CurrentStamp(); }

void RegistryStore::Sync() { impl_->FoldAll(/*quiet=*/false); }

}  // namespace wenmoor::platform
