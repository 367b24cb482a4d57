// Windows paths on the emulated machine, and the host paths behind them.
//
// Windows side: "C:\Program Files\Qry", "c:/program files/qry",
// "\\?\C:\x", "\dir" (root of the current drive), "dir\x" (relative to the
// current directory). Drive letters map through <prefix>/dosdevices/<x>:,
// symbolic links as Wine keeps them (c: -> ../drive_c, z: -> /); a prefix
// without dosdevices/ gets those two implicitly.
//
// Resolution (ToHost): "." and ".." are folded first, as GetFullPathName
// does. Then each component that exists on disk is taken with the case it
// has there, found without regard to case (as Windows and Wine do); a short
// (8.3) name as Wine gives it (PROG~FBU for "Program Files", name_rules.h)
// is found too. The first component that does
// not exist, and everything after it, is kept with the case given, so that
// a new file or directory is created as the caller spelled it.
//
// Cost of a lookup. A name in a known directory (below) is answered from
// the directory's listing. Otherwise the whole path is first tried as
// spelled with one stat(), which costs one system call. A path that
// does not exist as spelled but whose directory does (a file about to be
// created) costs one more stat() of that directory and a look into its
// cached listing. Otherwise the components are walked: an exact-case hit
// costs one lstat(); a miss looks the name up in a cached listing of the
// directory (a hash of the case-folded names).
//
// Listings are kept by the directory's identity (device and inode) and kept
// in step with the disk by inotify: the kernel queues a notice for every
// entry that any process adds, removes or renames in a watched directory,
// and the queue is drained before a listing is used, so a listing never has
// to be read twice. A directory that is moved or removed, or a queue that
// overflowed, drops the listings concerned. Where inotify cannot be had (no
// instance, or over the watch limit) a listing is checked against its
// directory's mtime instead and read again when it changed; a listing taken
// within a second of its directory's last change is then checked again on a
// miss (file systems stamp mtime with a coarse clock). A child made by
// fork() shares its parent's inotify instance, so it starts afresh with one
// of its own rather than read notices meant for the parent.
//
// Known directories. Installing a file looks up its not-yet-existing path
// several times (the in-use check, the overwrite check, the stream), and
// each stat() walks every component in the kernel. So the map also keeps
// host directory paths that it has walked itself, component by component
// (each opened without following links, and watched): such a path leads to
// the same directory until an entry on the way is removed, renamed or
// replaced, or a directory on the way goes, and each of those queues a
// notice that forgets the path and everything below it. A new name in a
// known directory is then looked up without any system call but the read
// of the notices, and an existing one with a single stat(); the last name
// found absent, and the last path found a known directory, are answered
// again without a look until the next notice. A path through a symbolic
// link, or through a directory that could not be watched, is never known
// (what lies behind is not watched): it is looked up the ordinary way. What
// the notices cannot tell, and the map therefore does not notice, is a file
// system mounted over a directory on the way, or one made unreadable by a
// change of permissions; the system calls that follow a lookup then fail
// with their own errors.
// bench/paths_bench.cpp measures lookups and filling a directory.
//
// Host side (ToWindows): a host path under a mapped drive is seen through
// the drive with the longest matching root (so paths under drive_c are
// C:\..., not Z:\prefix\drive_c\...); one outside every drive through Z:\.
//
// File-system redirection: for a 32-bit program on a machine with two
// views (wow64.h), C:\windows\system32 is C:\windows\syswow64 (and
// C:\windows\sysnative the real system32) in every lookup of a file:
// ToHost, LookUp, LongPathName, ShortPathName and what is built on them.
// FullPath (GetFullPathName) leaves the name as given, as Windows does;
// NativePath gives the name that every program of the machine, of either
// bitness, understands for the same file.
//
// Contract: no exceptions for bad input; an unusable path answers nullopt
// and leaves ERROR_PATH_NOT_FOUND (unmapped drive, UNC path) or
// ERROR_INVALID_NAME (a component with < > " | ? * or control characters)
// as the last error (win_error.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unordered_map>
#include <vector>

namespace wenmoor::platform {

// A Windows path taken apart: "C:\a\b" -> drive 'C', components {a, b}.
struct WinPath {
  char drive = 0;  // upper-case letter
  std::vector<std::string> components;

  // "C:\a\b"; the root is "C:\".
  std::string ToString() const;
};

class PathMap {
 public:
  explicit PathMap(std::filesystem::path prefix);
  ~PathMap();
  PathMap(const PathMap&) = delete;
  PathMap& operator=(const PathMap&) = delete;

  // The full form of `win_path` (drive, components, no "." or ".."),
  // relative paths taken against CurrentDirectory(). nullopt for paths that
  // name no drive location (UNC, empty, bad characters); see the contract.
  std::optional<WinPath> Parse(std::string_view win_path) const;
  // GetFullPathName: Parse(...)->ToString(), with case as given.
  std::optional<std::string> FullPath(std::string_view win_path) const;
  // FullPath with the file-system redirection of the running program
  // applied: the path a 64-bit program names the same file by (for what is
  // left for the machine's restart, done by 64-bit programs).
  std::optional<std::string> NativePath(std::string_view win_path) const;

  // The host path behind `win_path` (see Resolution above).
  std::optional<std::filesystem::path> ToHost(std::string_view win_path);
  // The same, with what the lookup learnt of the path on its way, so that a
  // caller asking whether it exists needs no system call of its own:
  // `exists` is true with `st` filled by stat() (links followed), false when
  // the path was found missing, and nullopt when the lookup cannot tell.
  struct HostLookup {
    std::string path;  // (text: a std::filesystem::path would take it apart into components)
    std::optional<bool> exists;
    struct ::stat st {};
    // stat() of the path (links followed); nullopt when it does not exist.
    // A system call only when the lookup could not tell.
    std::optional<struct ::stat> Status() const;
  };
  std::optional<HostLookup> LookUp(std::string_view win_path);
  // The Windows path of a host path (made absolute against the process's
  // working directory first).
  std::string ToWindows(const std::filesystem::path& host) const;

  // The host directory behind a drive letter (not resolved through links);
  // nullopt when the letter is not mapped.
  std::optional<std::filesystem::path> DriveRoot(char letter) const;
  // The mapped letters, upper-case, in order.
  std::string Drives() const;

  // The process's working directory, seen as a Windows path ("Z:\home\me");
  // SetCurrentDirectory changes it (false and the last error on failure).
  std::string CurrentDirectory() const;
  bool SetCurrentDirectory(std::string_view win_path);
  // The directory of the running program, as a Windows path, without a
  // trailing backslash.
  std::string ProgramDirectory() const;

  // GetShortPathName: the existing path with every component in its short
  // (8.3) form. A name that is already an 8.3 name stays as it is; others
  // get the short name Wine gives them (name_rules.h): "Program Files" ->
  // "PROG~FBU". A redirected directory appears as the one it leads to
  // (see File-system redirection). nullopt (ERROR_FILE_NOT_FOUND /
  // ERROR_PATH_NOT_FOUND) when the path does not exist.
  std::optional<std::string> ShortPathName(std::string_view win_path);
  // GetLongPathName: the existing path with every component as stored (a
  // redirected directory as the one it leads to).
  std::optional<std::string> LongPathName(std::string_view win_path);

  // Whether `win_path` names an existing directory whose path the map
  // knows (see Known directories), learning it now if it can. Costs no
  // system call but the read of the notices once known. false means "not
  // known to be one", which covers a path through a symbolic link: ask
  // DirectoryExists to be sure.
  bool IsKnownDirectory(std::string_view win_path);

  // Where a name leads, as far as the change notices tell: two equal stamps
  // of one path, taken at two moments, mean that its directory was reached
  // the same way both times and that no entry of that directory was added,
  // removed or renamed in between, so that the name led to the same entry
  // throughout (what that entry holds, or where it leads if it is a
  // symbolic link, the notices do not tell). Costs no system call but the
  // read of the notices. nullopt when the path's directory is not a known
  // one.
  struct NameStamp {
    uint64_t dir_dev = 0, dir_ino = 0;
    uint64_t notices = 0;  // the serial of the directory's last notice
    bool operator==(const NameStamp&) const = default;
  };
  std::optional<NameStamp> StampOf(std::string_view win_path);

  // Forgets every cached directory listing and known directory (the cache
  // notices changes by itself; this is for tests and benchmarks).
  void ClearCache();
  // Whether listings are kept in step by change notices (false: by mtime).
  bool WatchesDirectories();
  // From now on, no directory is watched: listings are checked by mtime and
  // no path is known. For a program that has done its lookups and only
  // waits (the loading program, while the install program runs), so that
  // it holds no watches that the kernel must retire when it ends.
  void StopWatching();

 private:
  struct Listing;
  class Watcher;
  struct DirId {
    uint64_t dev = 0, ino = 0;
    bool operator==(const DirId&) const = default;
  };
  struct DirIdHash {
    size_t operator()(const DirId& id) const { return std::hash<uint64_t>()(id.ino * 31 + id.dev); }
  };
  // Parse, with the running program's file-system redirection applied.
  std::optional<WinPath> ParseForFiles(std::string_view win_path) const;
  // The entry of `dir` that `name` means (exact, case-folded or short
  // name), or nullopt when there is none. `dir_stat`, when given, is a
  // stat() of `dir` made just now.
  std::optional<std::string> FindEntry(const std::filesystem::path& dir, const std::string& name,
                                       const struct ::stat* dir_stat = nullptr);
  // The listing of `dir`, read again when it changed or when forced;
  // `scanned` tells whether it was read by this call.
  Listing* CachedListing(const std::filesystem::path& dir, bool force_rescan, bool* scanned = nullptr,
                         const struct ::stat* dir_stat = nullptr);
  // Starts the caches afresh when a process walking a whole disk has filled
  // them; makes sure there is a watcher.
  void StartAfreshWhenFull();
  // Applies the queued change notices to the listings and known
  // directories.
  void CatchUpWithNotices();
  void DropListing(const DirId& id);

  // A host path walked by the map itself. `stop` marks one that the walk
  // cannot go through: a symbolic link (what it leads to is not watched),
  // or a directory that could not be watched (no watches left).
  struct Known {
    DirId id;
    bool stop = false;
  };

  // The known directory `dir` (an absolute host path without a trailing
  // '/'), walked now from its longest known ancestor if need be; null when
  // it does not lead to a directory, or not to one that can be known.
  const Known* Learn(std::string_view dir);
  // Forgets `path` and every known path below it.
  void ForgetKnown(const std::string& path);
  // Forgets what leads through the entry `name` of the directory `id`, or
  // (with no name) through the directory itself.
  void ForgetKnownThrough(const DirId& id, std::optional<std::string_view> name);
  void LoadDrives() const;
  // The host directory behind a drive letter, or null (no copy made).
  const std::filesystem::path* FindDrive(char letter) const;
  void ReadDosDevices() const;

  std::filesystem::path prefix_;
  mutable std::optional<bool> two_views_;  // HasTwoViews(prefix_), asked once
  // Drive letter -> host directory. Read once; re-read when a letter that
  // is not known is asked for, so drives added later are seen.
  mutable std::map<char, std::filesystem::path> drives_;
  mutable std::map<char, std::filesystem::path> resolved_roots_;  // drives_ with links resolved
  mutable bool drives_loaded_ = false;
  std::unordered_map<DirId, std::unique_ptr<Listing>, DirIdHash> listings_;
  // Known directories by host path, ordered so that the paths below one
  // form a range; and the known paths of each directory.
  std::map<std::string, Known, std::less<>> known_;
  std::unordered_multimap<DirId, std::string, DirIdHash> known_paths_;
  std::unique_ptr<Watcher> watcher_;  // null until the first listing
  bool stopped_watching_ = false;
  // For StampOf: the serial of the last notice about each directory, and
  // the serial at which the caches last started afresh (what came before
  // is not known, so a directory without a notice since counts from there).
  std::unordered_map<DirId, uint64_t, DirIdHash> last_notice_;
  uint64_t notice_serial_ = 0, fresh_since_ = 0;
  // The last lookup that found a name absent from a known directory, and
  // the last path found a known directory. An installation asks about a
  // file it is about to make, and about its directory, several times over
  // (the in-use check, the overwrite check, the stream); the answers hold
  // until a notice arrives, or the drives are read again. Absolute paths
  // only: a relative one depends on the working directory.
  struct Absent {
    std::string win_path;
    HostLookup result;
  };
  mutable std::optional<Absent> last_absent_;
  mutable std::optional<std::string> last_known_dir_;
  void ForgetAnswers() const;
  // The working directory as last seen, and its Windows form.
  mutable std::string cwd_host_, cwd_windows_;
};

}  // namespace wenmoor::platform
