// The emulated machine's registry: keys and values kept in the prefix's
// Wine-format hive files (system.reg, user.reg, userdef.reg).
//
// Contract
// - Paths are Windows key paths below a root, without a leading backslash,
//   compared without regard to case ("Software\\Microsoft\\Windows").
//   A leading backslash is tolerated and ignored.
// - A change is durable once the call that made it has returned: its bytes
//   are with the kernel (a crash of this process right after loses nothing).
//   Sync() additionally makes everything survive power loss (fsync).
// - The hive files are replaced atomically and are loadable at every instant;
//   keys and values this code never touched survive a rewrite unchanged.
// - Two processes sharing a prefix never lose each other's changes: a change
//   is made under a lock, after catching up with every change made by
//   another process, and a read sees every change that returned before it
//   began, in this process or another.
// - A hive that cannot be parsed raises RegistryFormatError naming the file
//   and line; such a hive is never overwritten.
// - Failures of the machine (disk full, permissions) raise RegistryIoError.
//   Ordinary misses (no such key or value) are reported through results.
// - A key nested deeper than 512 levels is refused with RegistryKeyTooDeep
//   by the change that would create it; nothing is written then.
//
// How (details in reg_hive_file.h and reg_journal.h)
// - Each hive file "X.reg" has a journal "X.reg.journal" beside it: a change
//   is one checksummed record appended with write(2). The journal is folded
//   into the hive file (new file, fsync, rename, fsync of the directory, then
//   the journal is emptied) when it outgrows the hive file, on Sync() and
//   when the store is destroyed. Loading replays the journal after the hive
//   file; a record torn by a crash is ignored and cut off.
// - A change counter shared by every store on the prefix: the first 8 bytes
//   of "<prefix>/.wenmoor-registry.lock", mapped into memory and used
//   atomically (a lock file left empty by an older version is extended under
//   the lock). A store remembers, per hive, the counter value at which it
//   last caught up with the files.
// - A read whose hives are current (the counter has not moved) answers from
//   memory: no lock, no system call. Otherwise it takes the lock (an flock
//   on that file) and catches up: a hive file replaced by another process
//   is reloaded, journal records appended by another process are replayed.
// - A change first looks at current hives: one that finds nothing to do
//   (creating a key that exists, deleting a value that is not there) takes
//   no lock. Otherwise, holding the lock, it catches up when the counter
//   moved, bumps the counter, and only then appends its record or replaces
//   a hive file: a writer that dies half-way still sends every reader back
//   to the files, where its torn record is cut off. While nobody else
//   writes, a change costs the lock and one write(2).
// - A hive that did not load (a hive file that does not parse) is looked at
//   under the lock on every operation, so that a repaired file is seen.
// - A child process made by fork() shares the counter but takes the lock
//   through its own descriptor (an flock is shared by descriptors of one
//   open file).
// - Decision: the counter is how a store learns that the files changed.
//   Files changed behind the stores' back (edited by hand, written by Wine
//   while a store is open, or by an older version of this code) are noticed
//   only once some store moves the counter, or by a store opened afterwards.
// - Destroying or syncing a store folds the hives it has read and any other
//   hive whose journal is not empty; a hive it never used is not loaded.
// - Wine itself reads only the hive files, and only when its server starts:
//   a prefix is complete for a Wine started later once the last store on it
//   has been destroyed or synced. While a wineserver serves the prefix (it
//   keeps the registry in memory and writes it back over the hive files),
//   every change is made through Wine's reg.exe too, before it is
//   journalled (wine_server.h; the details are at ReachWine in the source).
// - Value changes in the journal replay only where the value is as the
//   writer saw it (reg_journal.h): a journal left by a killed program never
//   undoes a later change that Wine wrote into the hive file meanwhile.
// - Symbolic-link keys ("#link") are kept and written back, but not followed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace wenmoor::platform {

// Where the classes (HKEY_CLASSES_ROOT) live in the machine's and in each
// user's hive.
inline constexpr std::string_view kClassesKey = "Software\\Classes";

// The predefined keys. ClassesRoot, CurrentConfig and Users are views onto
// parts of the stored hives, as Windows maps them; DynData is volatile
// (kept in memory, never written).
enum class RootKey : uint8_t {
  ClassesRoot,     // HKLM\Software\Classes (HKCU\Software\Classes wins on read)
  CurrentUser,     // user.reg
  LocalMachine,    // system.reg
  Users,           // ".Default" -> userdef.reg, "S-1-5-21-0-0-0-1000" -> user.reg
  CurrentConfig,   // HKLM\System\CurrentControlSet\Hardware Profiles\Current
  DynData,         // volatile
};

// Value kinds, numbered as Windows numbers them.
enum RegType : uint32_t {
  REG_NONE = 0,
  REG_SZ = 1,
  REG_EXPAND_SZ = 2,
  REG_BINARY = 3,
  REG_DWORD = 4,
  REG_DWORD_BIG_ENDIAN = 5,
  REG_LINK = 6,
  REG_MULTI_SZ = 7,
  REG_QWORD = 11,
};

// A value as Windows holds it: its kind and its bytes. String kinds hold
// UTF-16LE text with the terminating NUL, exactly as the API returns them,
// so values of any kind round-trip byte for byte.
struct RegValue {
  uint32_t type = REG_NONE;
  std::vector<uint8_t> data;

  static RegValue String(std::string_view utf8, uint32_t type = REG_SZ);
  static RegValue DWord(uint32_t v);
  static RegValue Binary(std::vector<uint8_t> bytes, uint32_t type = REG_BINARY);
  static RegValue MultiString(const std::vector<std::string>& utf8);

  // The text of a REG_SZ / REG_EXPAND_SZ value (UTF-8, up to the first NUL);
  // nullopt for other kinds.
  std::optional<std::string> AsString() const;
  // The number of a REG_DWORD value (or a 4-byte REG_BINARY); nullopt otherwise.
  std::optional<uint32_t> AsDWord() const;
  std::optional<std::vector<std::string>> AsMultiString() const;

  bool operator==(const RegValue&) const = default;
};

class RegistryFormatError : public std::runtime_error {
 public:
  RegistryFormatError(std::string file, int line, std::string reason);
  const std::string& File() const { return file_; }
  int Line() const { return line_; }
  const std::string& Reason() const { return reason_; }

 private:
  std::string file_;
  int line_;
  std::string reason_;
};

class RegistryIoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A key nested deeper than the registry allows (kMaxKeyDepth levels below
// the hive's root, as on Windows). Raised by the call that would create it,
// before anything is written: a key that deep could not be loaded again.
class RegistryKeyTooDeep : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

class RegistryStore {
 public:
  // Opens the hives of the prefix directory (files that do not exist yet are
  // empty hives, created on the first write). A hive is parsed on the first
  // operation that needs it; a parse failure raises RegistryFormatError then,
  // and again on every later operation on that hive until the file changes.
  explicit RegistryStore(std::filesystem::path prefix);
  // Folds pending journals into the hive files; never throws (a journal it
  // could not fold is replayed by the next store on the prefix).
  ~RegistryStore();
  RegistryStore(const RegistryStore&) = delete;
  RegistryStore& operator=(const RegistryStore&) = delete;

  const std::filesystem::path& Prefix() const;

  bool KeyExists(RootKey root, std::string_view path);
  // Creates the key and its missing parents; true when the key exists afterwards.
  bool CreateKey(RootKey root, std::string_view path);
  // Deletes a key that has no subkeys, with its values (as RegDeleteKey on
  // the NT family); false when it does not exist or still has subkeys.
  bool DeleteKey(RootKey root, std::string_view path);
  // Deletes a key with everything below it; false when it does not exist.
  bool DeleteTree(RootKey root, std::string_view path);

  // Names as stored (original case), in stored order; empty when the key is missing.
  std::vector<std::string> SubKeyNames(RootKey root, std::string_view path);
  std::vector<std::string> ValueNames(RootKey root, std::string_view path);

  // The empty name is the key's default value ("@" in the files).
  std::optional<RegValue> QueryValue(RootKey root, std::string_view path, std::string_view name);
  enum class MissingKey { Create, Fail };
  // Creates the key when missing (with MissingKey::Fail: false and no
  // change when the key does not exist, as a write through the handle of a
  // deleted key); false also when the key cannot exist (a volatile root
  // aside, that is never for a valid path).
  bool SetValue(RootKey root, std::string_view path, std::string_view name, const RegValue& value,
                MissingKey missing = MissingKey::Create);
  // Sets several values of one key (created when missing) as one change:
  // one lock and one write(2) for them all.
  bool SetValues(RootKey root, std::string_view path, const std::vector<std::pair<std::string, RegValue>>& values);
  bool DeleteValue(RootKey root, std::string_view path, std::string_view name);

  // Where the reads of this store stand. While the stamp stays the same,
  // every read answers as it did: no store on the prefix has changed the
  // registry meanwhile (changes made behind the stores' back aside, see
  // above). Stamps of two stores never compare equal. Nullopt until the
  // store has first looked at the files.
  struct Stamp {
    uint64_t store = 0;
    uint64_t changes = 0;
    bool operator==(const Stamp&) const = default;
  };
  std::optional<Stamp> CurrentStamp();

  // Flushes everything to the hive files and fsyncs them: after Sync
  // returns, the state survives power loss. Called at the moments that must
  // survive a crash of the machine (a RunOnce registration, the end of a run).
  // A hive file that does not parse has nothing pending and is skipped;
  // RegistryIoError when a hive file cannot be written.
  void Sync();

  // What the destructor does for the files, without freeing anything: folds
  // pending journals into the hive files, quietly (a journal it could not
  // fold is replayed by the next store on the prefix).
  void FoldPending() noexcept;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

// A value worked out from the registry alone (the Windows version, a
// folder the registry names), kept while the registry stays as it was read:
// asked for again and again (by every script object, or for every file),
// it is read again only once a store has changed the registry, or when
// another store is asked.
template <class T>
class RegistryMemo {
 public:
  template <class Read>
  const T& Get(RegistryStore& registry, Read&& read) {
    // The stamp is taken before the read, so that a change during the read
    // makes the next call read again.
    const std::optional<RegistryStore::Stamp> stamp = registry.CurrentStamp();
    if (!stamp || stamp != read_at_) {
      read_at_.reset();
      value_ = read(registry);
      read_at_ = stamp;
    }
    return value_;
  }

 private:
  std::optional<RegistryStore::Stamp> read_at_;
  T value_{};
};

}  // namespace wenmoor::platform
