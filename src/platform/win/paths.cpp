// Windows paths <-> host paths. See paths.h for the rules and costs.
#include "platform/win/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <set>
#include <system_error>
#include <thread>
#include <unordered_set>

#include "platform/win/file_time.h"
#include "platform/win/name_rules.h"
#include "platform/win/wow64.h"
#include "platform/win/process.h"
#include "platform/win/win_error.h"

namespace fs = std::filesystem;

namespace wenmoor::platform {

// A cached listing of one host directory.
//
// Invariant, for a watched listing (`wd` >= 0): `names` is what readdir()
// gave, changed by every notice drained since; the watch was added before
// the directory was read, so no change falls between the two.
// Invariant, for an unwatched one: `names` is what readdir() gave when the
// directory's mtime was `mtime`. Because file systems stamp mtime with a
// coarse clock, a change in the same tick as the listing would go unnoticed;
// a listing taken less than kRacyWindow after the mtime is therefore "racy"
// and is trusted only after a check (see FindEntry).
struct PathMap::Listing {
  int wd = -1;
  struct timespec mtime {};
  struct timespec listed_at {};
  std::unordered_set<std::string> names;
  // FoldFileName(name) -> the names with that fold; case twins are rare,
  // and the smallest answers, so that the answer does not depend on the
  // order readdir() gives.
  std::unordered_map<std::string, std::set<std::string>> by_fold;
  std::map<std::string, std::string> short_of;            // name -> short name, filled lazily
  std::unordered_map<std::string, std::string> by_short;  // FoldFileName(short) -> name
  bool shorts_ready = false;

  bool Racy() const {
    if (wd >= 0) return false;
    const int64_t listed = int64_t{listed_at.tv_sec} * 1'000'000'000 + listed_at.tv_nsec;
    const int64_t changed = int64_t{mtime.tv_sec} * 1'000'000'000 + mtime.tv_nsec;
    return listed - changed < kRacyWindowNs;
  }
  // The entry that `name` means: itself, else the first of its case twins,
  // else the long name of a short name.
  std::optional<std::string> Match(const std::string& name) {
    if (names.count(name)) return name;
    const std::string fold = FoldFileName(name);
    if (auto it = by_fold.find(fold); it != by_fold.end()) return *it->second.begin();
    if (name.find('~') != std::string::npos) {
      MakeShortNames();
      if (auto it = by_short.find(fold); it != by_short.end()) return it->second;
    }
    return std::nullopt;
  }
  void MakeShortNames() {
    if (shorts_ready) return;
    short_of = AssignShortNames(std::vector<std::string>(names.begin(), names.end()));
    for (const auto& [name, short_name] : short_of) by_short.emplace(FoldFileName(short_name), name);
    shorts_ready = true;
  }
  void Add(const std::string& name) {
    if (!names.insert(name).second) return;
    by_fold[FoldFileName(name)].insert(name);
    ForgetShortNames();
  }
  void Remove(const std::string& name) {
    if (names.erase(name) == 0) return;
    const auto twins = by_fold.find(FoldFileName(name));
    twins->second.erase(name);
    if (twins->second.empty()) by_fold.erase(twins);
    ForgetShortNames();
  }
  void ForgetShortNames() {
    if (!shorts_ready) return;
    short_of.clear();
    by_short.clear();
    shorts_ready = false;
  }
  static constexpr int64_t kRacyWindowNs = 1'000'000'000;
};

namespace {
// What a watch reports: the entries that come and go, and the directory's own end.
constexpr uint32_t kWatchedEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;
}  // namespace

// The inotify instance of one process, and which listing each watch feeds.
class PathMap::Watcher {
 public:
  // `watch` false: a watcher that never watches (listings checked by mtime).
  explicit Watcher(bool watch = true)
      : fd_(watch ? ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC) : -1), forks_(ForkCount()) {}
  ~Watcher() {
    if (fd_ < 0) return;
    // Closing an instance that holds watches waits in the kernel until the
    // watches are retired, a grace period of several milliseconds, and it
    // does so on every way out of the program too. Nothing needs that wait,
    // so a thread of its own pays it while the program goes on (at exit,
    // with the registry's last write). A child of fork() only lets go of its
    // parent's instance, which costs nothing.
    if (Usable() && !dirs_.empty()) {
      try {
        std::thread([fd = fd_] { ::close(fd); }).detach();
        return;
      } catch (const std::system_error&) {
      }
    }
    ::close(fd_);
  }
  Watcher(const Watcher&) = delete;
  Watcher& operator=(const Watcher&) = delete;

  // Not in a child of fork(): the instance would be its parent's.
  bool Usable() const { return fd_ >= 0 && forks_ == ForkCount(); }
  size_t Watches() const { return dirs_.size(); }
  // A watch on `dir` for `id`; -1 when none can be had.
  int Watch(const fs::path& dir, const DirId& id) {
    if (!Usable()) return -1;
    const int wd = ::inotify_add_watch(fd_, dir.c_str(), kWatchedEvents);
    if (wd >= 0) dirs_[wd] = id;
    return wd;
  }
  void Unwatch(int wd) {
    if (dirs_.erase(wd) && Usable()) ::inotify_rm_watch(fd_, wd);
  }
  // Calls on_change(id, event) for each queued notice; false when the queue
  // overflowed (some notices are lost).
  template <class F>
  bool Drain(F&& on_change) {
    if (!Usable() || dirs_.empty()) return true;
    // Asked first, because the answer is mostly "nothing" and asking is
    // cheaper than a read that finds nothing.
    int queued = 0;
    if (::ioctl(fd_, FIONREAD, &queued) == 0 && queued == 0) return true;
    alignas(struct inotify_event) char buffer[16384];
    constexpr ssize_t kLargestEvent = sizeof(struct inotify_event) + NAME_MAX + 1;
    bool complete = true;
    for (ssize_t n = sizeof buffer; n > static_cast<ssize_t>(sizeof buffer) - kLargestEvent;) {
      // A read takes every notice queued when it is made, as far as they
      // fit: one that leaves room for more has emptied the queue.
      n = ::read(fd_, buffer, sizeof buffer);
      if (n <= 0) break;  // EAGAIN: nothing more queued
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
        if (event->mask & IN_Q_OVERFLOW) {
          complete = false;
          continue;
        }
        const auto it = dirs_.find(event->wd);
        if (it == dirs_.end()) continue;
        const DirId id = it->second;
        if (event->mask & IN_IGNORED) dirs_.erase(it);  // the kernel dropped the watch
        on_change(id, *event);
      }
    }
    return complete;
  }

 private:
  int fd_;
  uint64_t forks_;  // ForkCount() when made
  std::unordered_map<int, DirId> dirs_;
};

namespace {

// Beyond these, the caches start afresh (a process walking a whole disk
// would otherwise keep a listing and a watch for every directory).
constexpr size_t kMaxCachedListings = 4096;
constexpr size_t kMaxWatches = 8192;

bool LExists(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0;
}

// "C:\\..." or "C:/...": a path that does not depend on the working directory.
bool IsAbsolute(std::string_view win_path) {
  return win_path.size() > 2 && win_path[1] == ':' && (win_path[2] == '\\' || win_path[2] == '/');
}

char UpperDrive(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::string WinPath::ToString() const {
  std::string s(1, drive);
  s += ":\\";
  for (size_t i = 0; i < components.size(); ++i) {
    if (i) s += '\\';
    s += components[i];
  }
  return s;
}

PathMap::PathMap(fs::path prefix) : prefix_(std::move(prefix)) {}
PathMap::~PathMap() = default;

void PathMap::LoadDrives() const {
  cwd_windows_.clear();
  drives_.clear();
  resolved_roots_.clear();
  drives_loaded_ = true;
  ForgetAnswers();
  ReadDosDevices();
  for (const auto& [letter, root] : drives_) {
    std::error_code ec;
    fs::path resolved = fs::weakly_canonical(root, ec);
    resolved_roots_[letter] = ec ? root : resolved;
  }
}

void PathMap::ReadDosDevices() const {
  const fs::path dosdevices = prefix_ / "dosdevices";
  std::error_code ec;
  if (!fs::is_directory(dosdevices, ec)) {
    // Wine makes these two when it starts in a prefix without them.
    drives_['C'] = (prefix_ / "drive_c").lexically_normal();
    drives_['Z'] = "/";
    return;
  }
  for (const fs::directory_entry& e : fs::directory_iterator(dosdevices, ec)) {
    const std::string name = e.path().filename().string();
    if (name.size() != 2 || name[1] != ':' || !IsLetter(name[0])) continue;  // "c::" is a raw device
    fs::path target = e.path();
    std::error_code link_ec;
    if (fs::is_symlink(e.symlink_status(link_ec))) {
      fs::path t = fs::read_symlink(e.path(), link_ec);
      if (link_ec) continue;
      target = t.is_absolute() ? t : dosdevices / t;
    }
    drives_[UpperDrive(name[0])] = target.lexically_normal();
  }
}

const fs::path* PathMap::FindDrive(char letter) const {
  letter = UpperDrive(letter);
  if (!drives_loaded_) LoadDrives();
  auto it = drives_.find(letter);
  if (it == drives_.end()) {
    LoadDrives();  // perhaps added since
    it = drives_.find(letter);
    if (it == drives_.end()) return nullptr;
  }
  return &it->second;
}

std::optional<fs::path> PathMap::DriveRoot(char letter) const {
  const fs::path* root = FindDrive(letter);
  return root ? std::optional<fs::path>(*root) : std::nullopt;
}

std::string PathMap::Drives() const {
  if (!drives_loaded_) LoadDrives();
  std::string letters;
  for (const auto& [letter, root] : drives_) letters += letter;
  return letters;
}

std::optional<WinPath> PathMap::Parse(std::string_view input) const {
  std::string s(input);
  std::replace(s.begin(), s.end(), '/', '\\');
  // The NT and long-path forms of a drive path: \\?\C:\x and \??\C:\x.
  if (s.rfind("\\\\?\\", 0) == 0 || s.rfind("\\??\\", 0) == 0) s.erase(0, 4);
  if (s.empty() || s.rfind("\\\\", 0) == 0) {  // nothing, or UNC / device paths
    SetLastError(ERROR_PATH_NOT_FOUND);
    return std::nullopt;
  }
  WinPath result;
  std::string_view rest = s;
  if (s.size() >= 2 && s[1] == ':' && IsLetter(s[0])) {
    result.drive = UpperDrive(s[0]);
    rest.remove_prefix(2);
    if (rest.empty() || rest[0] != '\\') {
      // "C:dir": relative to the current directory when it is on that drive.
      const std::optional<WinPath> cwd = Parse(CurrentDirectory());
      if (cwd && cwd->drive == result.drive) result.components = cwd->components;
    }
  } else {
    const std::optional<WinPath> cwd = Parse(CurrentDirectory());
    if (!cwd) return std::nullopt;
    result.drive = cwd->drive;
    if (rest[0] != '\\') result.components = cwd->components;
  }
  result.components.reserve(result.components.size() + static_cast<size_t>(std::count(rest.begin(), rest.end(), '\\')));
  for (size_t start = 0; start <= rest.size();) {
    size_t end = rest.find('\\', start);
    if (end == std::string_view::npos) end = rest.size();
    std::string_view part = rest.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!result.components.empty()) result.components.pop_back();
      continue;
    }
    // Win32 normalisation: a segment loses one final dot ("dir." is "dir").
    if (part.size() > 1 && part.back() == '.' && part[part.size() - 2] != '.') part.remove_suffix(1);
    if (!IsValidComponent(part)) {
      SetLastError(ERROR_INVALID_NAME);
      return std::nullopt;
    }
    result.components.emplace_back(part);
  }
  // ... and the last one all trailing dots and blanks. Done after ".." is
  // folded, so that the full path of a full path is itself.
  while (!result.components.empty()) {
    std::string& last = result.components.back();
    while (!last.empty() && (last.back() == '.' || last.back() == ' ')) last.pop_back();
    if (!last.empty()) break;
    result.components.pop_back();
  }
  return result;
}

std::optional<std::string> PathMap::FullPath(std::string_view win_path) const {
  std::optional<WinPath> p = Parse(win_path);
  if (!p) return std::nullopt;
  return p->ToString();
}

std::optional<WinPath> PathMap::ParseForFiles(std::string_view win_path) const {
  std::optional<WinPath> p = Parse(win_path);
  if (!p || ProgramBitness() != Bitness::k32) return p;
  if (!two_views_) two_views_ = HasTwoViews(prefix_);
  if (*two_views_) RedirectSystemDirectory(p->drive, p->components);
  return p;
}

std::optional<std::string> PathMap::NativePath(std::string_view win_path) const {
  std::optional<WinPath> p = ParseForFiles(win_path);
  if (!p) return std::nullopt;
  return p->ToString();
}

void PathMap::DropListing(const DirId& id) {
  const auto it = listings_.find(id);
  if (it == listings_.end()) return;
  // The watch is the directory's, not the listing's: a known path may
  // still need it.
  if (watcher_ && it->second->wd >= 0 && !known_paths_.count(id)) watcher_->Unwatch(it->second->wd);
  listings_.erase(it);
}

void PathMap::CatchUpWithNotices() {
  if (!watcher_) return;
  if (!watcher_->Usable() && !stopped_watching_) {
    // A child of fork(): the instance is its parent's. Start afresh.
    ClearCache();
    watcher_ = std::make_unique<Watcher>();
    return;
  }
  const bool complete = watcher_->Drain([this](const DirId& id, const struct inotify_event& event) {
    // A new entry can only make a name present: the last directory found
    // known stays one (an installation is told of every file it makes, and
    // would otherwise walk its directory's path again for the next file).
    if (event.mask == IN_CREATE || event.mask == (IN_CREATE | IN_ISDIR)) last_absent_.reset();
    else ForgetAnswers();
    last_notice_[id] = ++notice_serial_;
    if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) {
      DropListing(id);
      ForgetKnownThrough(id, std::nullopt);
      return;
    }
    if (event.len == 0) return;
    const std::string_view name = event.name;  // NUL-padded
    // A path through this entry may now lead elsewhere, or nowhere. (A new
    // entry cannot change where a known path leads: the path was walked
    // with its entries spelled exactly, and they existed.)
    if (event.mask & (IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO)) ForgetKnownThrough(id, name);
    const auto it = listings_.find(id);
    if (it == listings_.end()) return;
    if (event.mask & (IN_CREATE | IN_MOVED_TO)) it->second->Add(std::string(name));
    else if (event.mask & (IN_DELETE | IN_MOVED_FROM)) it->second->Remove(std::string(name));
  });
  if (!complete) ClearCache();
}

PathMap::Listing* PathMap::CachedListing(const fs::path& dir, bool force_rescan, bool* scanned,
                                         const struct ::stat* dir_stat) {
  struct stat st {};
  if (dir_stat) {
    st = *dir_stat;
  } else if (::stat(dir.c_str(), &st) != 0) {
    return nullptr;
  }
  if (!S_ISDIR(st.st_mode)) return nullptr;
  const DirId id{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  CatchUpWithNotices();
  auto it = listings_.find(id);
  if (it != listings_.end() && !force_rescan &&
      (it->second->wd >= 0 || SameTime(it->second->mtime, st.st_mtim)))
    return it->second.get();
  if (scanned) *scanned = true;
  DropListing(id);
  StartAfreshWhenFull();

  auto listing = std::make_unique<Listing>();
  // Watched before it is read, so that no change falls between the two.
  listing->wd = watcher_->Watch(dir, id);
  listing->mtime = st.st_mtim;
  clock_gettime(CLOCK_REALTIME, &listing->listed_at);
  DIR* d = ::opendir(dir.c_str());
  if (!d) {
    if (listing->wd >= 0) watcher_->Unwatch(listing->wd);
    return nullptr;
  }
  while (const dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    listing->Add(name);
  }
  ::closedir(d);
  Listing* raw = listing.get();
  listings_[id] = std::move(listing);
  return raw;
}

std::optional<std::string> PathMap::FindEntry(const fs::path& dir, const std::string& name,
                                              const struct ::stat* dir_stat) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    bool scanned = false;
    Listing* listing = CachedListing(dir, attempt > 0, &scanned, attempt == 0 ? dir_stat : nullptr);
    if (!listing) return std::nullopt;
    const std::optional<std::string> found = listing->Match(name);
    if (scanned || !listing->Racy()) return found;  // read just now, or kept in step: as current as it gets
    // A racy listing may have missed a change made in the same clock tick:
    // trust a hit only when the entry is still there, and rescan on a miss.
    if (found && LExists(dir / *found)) return found;
  }
  return std::nullopt;
}

std::optional<struct stat> PathMap::HostLookup::Status() const {
  if (exists) return *exists ? std::optional<struct stat>(st) : std::nullopt;
  struct stat now {};
  if (::stat(path.c_str(), &now) != 0) return std::nullopt;
  return now;
}

std::optional<fs::path> PathMap::ToHost(std::string_view win_path) {
  std::optional<HostLookup> found = LookUp(win_path);
  if (!found) return std::nullopt;
  return fs::path(std::move(found->path));
}

namespace {

// Joined as text: this is done for every file an installation touches.
// (Components never hold '/': Parse turned it into '\\'.)
std::string Join(std::string dir, std::string_view name) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir += name;
}

// The host path of `components` under `root`, spelled as given; `parent_end`
// gets the length of its directory's part.
std::string Spell(const fs::path& root, const std::vector<std::string>& components, size_t* parent_end = nullptr) {
  std::string spelled = root.native();
  for (const std::string& c : components) {
    if (parent_end) *parent_end = spelled.size();
    spelled = Join(std::move(spelled), c);
  }
  return spelled;
}

}  // namespace

std::optional<PathMap::HostLookup> PathMap::LookUp(std::string_view win_path) {
  CatchUpWithNotices();
  if (last_absent_ && last_absent_->win_path == win_path) return last_absent_->result;
  const std::optional<WinPath> p = ParseForFiles(win_path);
  if (!p) return std::nullopt;
  const fs::path* root = FindDrive(p->drive);
  if (!root) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return std::nullopt;
  }
  HostLookup result;
  size_t parent_end = 0;
  std::string spelled = Spell(*root, p->components, &parent_end);

  if (!p->components.empty()) {
    // The usual case: a name in a known directory, whose listing answers.
    const std::string parent = spelled.substr(0, parent_end);
    if (const Known* known = Learn(parent)) {
      const DirId id = known->id;  // (reading a listing may start the caches afresh)
      auto it = listings_.find(id);
      if (it == listings_.end() && CachedListing(parent, false)) it = listings_.find(id);
      if (it != listings_.end() && it->second->wd >= 0) {
        const std::string& last = p->components.back();
        const std::optional<std::string> entry = it->second->Match(last);
        result.path = Join(parent, entry ? *entry : last);
        if (!entry) {
          result.exists = false;
          if (IsAbsolute(win_path)) last_absent_ = Absent{std::string(win_path), result};
        } else if (::stat(result.path.c_str(), &result.st) == 0) result.exists = true;
        return result;
      }
    }
  }

  if (::stat(spelled.c_str(), &result.st) == 0) {  // exists as spelled: one system call
    result.path = std::move(spelled);
    result.exists = true;
    return result;
  }
  if (errno == ENOENT && !p->components.empty()) {
    // The common miss: a new name in a directory that exists as spelled.
    const fs::path parent = spelled.substr(0, parent_end);
    struct stat dir_st {};
    if (::stat(parent.c_str(), &dir_st) == 0 && S_ISDIR(dir_st.st_mode)) {
      const std::string& last = p->components.back();
      const std::optional<std::string> entry = FindEntry(parent, last, &dir_st);
      result.path = Join(parent.native(), entry ? *entry : last);
      if (!entry) result.exists = false;
      return result;
    }
  }

  fs::path host = *root;
  size_t i = 0;
  for (; i < p->components.size(); ++i) {
    const std::string& c = p->components[i];
    if (LExists(host / c)) {
      host /= c;
      continue;
    }
    std::optional<std::string> entry = FindEntry(host, c);
    if (!entry) break;
    host /= *entry;
  }
  for (; i < p->components.size(); ++i) host /= p->components[i];  // new: as given
  result.path = host.native();
  return result;
}

std::string PathMap::ToWindows(const fs::path& host) const {
  std::error_code ec;
  fs::path abs = host.is_absolute() ? host : fs::current_path(ec) / host;
  abs = abs.lexically_normal();
  if (!drives_loaded_) LoadDrives();

  // The path and its drives' roots may each be spelled through links
  // (dosdevices/c:/x, or a prefix under a linked directory): compare the
  // literal and the resolved forms, and take the deepest root that holds
  // the path; on a tie the literal spelling wins.
  char best_drive = 0;
  size_t best_depth = 0;
  fs::path best_rest;
  const fs::path resolved = fs::weakly_canonical(abs, ec);
  std::vector<fs::path> spellings = {abs};
  if (!ec && resolved != abs) spellings.push_back(resolved);
  for (const fs::path& path : spellings) {
    for (const auto& [letter, root] : drives_) {
      for (const fs::path& r : {root, resolved_roots_[letter]}) {
        fs::path rel = path.lexically_relative(r);
        if (rel.empty() || *rel.begin() == "..") continue;
        const auto depth = static_cast<size_t>(std::distance(r.begin(), r.end()));
        if (best_drive == 0 || depth > best_depth) {
          best_drive = letter;
          best_depth = depth;
          best_rest = rel;
        }
      }
    }
  }
  if (best_drive == 0) {  // no Z: drive: still give a usable name
    best_drive = 'Z';
    best_rest = abs.relative_path();
  }
  std::string out(1, best_drive);
  out += ":\\";
  bool first = true;
  for (const fs::path& part : best_rest) {
    const std::string s = part.string();
    if (s.empty() || s == ".") continue;
    if (!first) out += '\\';
    out += s;
    first = false;
  }
  return out;
}

std::string PathMap::CurrentDirectory() const {
  // getcwd() gives the directory's real path, which maps to the same
  // Windows path until the drives are read again: remembered.
  char buffer[PATH_MAX];
  const std::string cwd = ::getcwd(buffer, sizeof buffer) ? buffer : "/";
  if (cwd != cwd_host_ || cwd_windows_.empty()) {
    cwd_windows_ = ToWindows(cwd);
    cwd_host_ = cwd;
  }
  return cwd_windows_;
}

bool PathMap::SetCurrentDirectory(std::string_view win_path) {
  const std::optional<fs::path> host = ToHost(win_path);
  if (!host) return false;
  if (::chdir(host->c_str()) != 0) {
    SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
    return false;
  }
  return true;
}

std::string PathMap::ProgramDirectory() const {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ToWindows(ec ? fs::path("/") : exe.parent_path());
}

std::optional<std::string> PathMap::ShortPathName(std::string_view win_path) {
  const std::optional<std::string> long_path = LongPathName(win_path);
  if (!long_path) return std::nullopt;
  const std::optional<WinPath> p = Parse(*long_path);
  fs::path host = *DriveRoot(p->drive);
  WinPath out{p->drive, {}};
  for (const std::string& c : p->components) {
    Listing* listing = CachedListing(host, false);
    if (!listing) {
      SetLastError(ERROR_PATH_NOT_FOUND);
      return std::nullopt;
    }
    listing->MakeShortNames();
    auto it = listing->short_of.find(c);
    out.components.push_back(it != listing->short_of.end() ? it->second : c);
    host /= c;
  }
  std::string result = out.ToString();
  if (!out.components.empty() && (win_path.back() == '\\' || win_path.back() == '/')) result += '\\';
  return result;
}

std::optional<std::string> PathMap::LongPathName(std::string_view win_path) {
  const std::optional<WinPath> p = ParseForFiles(win_path);
  if (!p) return std::nullopt;
  std::optional<fs::path> root = DriveRoot(p->drive);
  if (!root) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return std::nullopt;
  }
  fs::path host = *root;
  WinPath out{p->drive, {}};
  for (size_t i = 0; i < p->components.size(); ++i) {
    const std::string& c = p->components[i];
    std::optional<std::string> entry = LExists(host / c) ? std::optional<std::string>(c) : FindEntry(host, c);
    if (!entry) {
      SetLastError(i + 1 == p->components.size() ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
      return std::nullopt;
    }
    host /= *entry;
    out.components.push_back(*entry);
  }
  struct stat st {};
  if (::stat(host.c_str(), &st) != 0) {  // a dangling link
    SetLastError(ERROR_FILE_NOT_FOUND);
    return std::nullopt;
  }
  std::string result = out.ToString();
  if (!out.components.empty() && (win_path.back() == '\\' || win_path.back() == '/')) result += '\\';
  return result;
}

const PathMap::Known* PathMap::Learn(std::string_view dir) {
  if (const auto it = known_.find(dir); it != known_.end()) return it->second.stop ? nullptr : &it->second;
  // Only plain absolute paths: no trailing '/', no empty, "." or ".."
  // components (a path is known by its spelling).
  if (dir.empty() || dir[0] != '/' || (dir.size() > 1 && dir.back() == '/') ||
      dir.find("//") != std::string_view::npos || dir.find("/./") != std::string_view::npos ||
      dir.find("/../") != std::string_view::npos || dir.ends_with("/.") || dir.ends_with("/.."))
    return nullptr;
  StartAfreshWhenFull();
  if (!watcher_->Usable()) return nullptr;

  // Each directory on the way is opened without following links, so that
  // its identity and its watch are those of one and the same directory.
  auto learn_one = [this](const std::string& path) -> const Known* {
    const int fd = ::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    const Known* learnt = nullptr;
    if (::fstat(fd, &st) == 0) {
      if (S_ISLNK(st.st_mode)) {
        known_[path] = Known{{}, true};
      } else if (S_ISDIR(st.st_mode)) {
        const DirId id{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
        if (watcher_->Watch("/proc/self/fd/" + std::to_string(fd), id) >= 0) {
          learnt = &(known_[path] = Known{id, false});
          known_paths_.emplace(id, path);
        } else {
          known_[path] = Known{{}, true};  // so that the next lookup does not try again
        }
      }
    }
    ::close(fd);
    return learnt;
  };
  if (dir == "/") return learn_one("/");
  // From the longest known ancestor down.
  size_t from = dir.size();
  const Known* known = nullptr;
  while (from > 0) {
    from = dir.rfind('/', from - 1);
    const std::string_view ancestor = dir.substr(0, from == 0 ? 1 : from);
    if (const auto it = known_.find(ancestor); it != known_.end()) {
      if (it->second.stop) return nullptr;
      known = &it->second;
      break;
    }
  }
  if (!known && !(known = learn_one("/"))) return nullptr;
  while (from < dir.size()) {
    const size_t end = std::min(dir.find('/', from + 1), dir.size());
    if (!(known = learn_one(std::string(dir.substr(0, end))))) return nullptr;
    from = end;
  }
  return known;
}

void PathMap::ForgetKnown(const std::string& path) {
  auto forget = [this](std::map<std::string, Known, std::less<>>::iterator it) {
    if (!it->second.stop) {
      auto [first, last] = known_paths_.equal_range(it->second.id);
      for (; first != last; ++first) {
        if (first->second == it->first) {
          known_paths_.erase(first);
          break;
        }
      }
    }
    return known_.erase(it);
  };
  if (path == "/") {
    known_.clear();
    known_paths_.clear();
    return;
  }
  if (const auto it = known_.find(path); it != known_.end()) forget(it);
  // Below it: the paths that begin with "<path>/" ('0' follows '/').
  for (auto it = known_.lower_bound(path + '/'); it != known_.end() && it->first < path + '0';) it = forget(it);
}

void PathMap::ForgetKnownThrough(const DirId& id, std::optional<std::string_view> name) {
  std::vector<std::string> doomed;
  for (auto [it, last] = known_paths_.equal_range(id); it != last; ++it)
    doomed.push_back(name ? Join(it->second, *name) : it->second);
  for (const std::string& path : doomed) ForgetKnown(path);
}

bool PathMap::IsKnownDirectory(std::string_view win_path) {
  CatchUpWithNotices();
  if (last_known_dir_ && *last_known_dir_ == win_path) return true;
  const std::optional<WinPath> p = ParseForFiles(win_path);
  if (!p) return false;
  const fs::path* root = FindDrive(p->drive);
  if (!root) return false;
  if (!Learn(Spell(*root, p->components))) return false;
  if (IsAbsolute(win_path)) last_known_dir_ = std::string(win_path);
  return true;
}

std::optional<PathMap::NameStamp> PathMap::StampOf(std::string_view win_path) {
  CatchUpWithNotices();
  const std::optional<WinPath> p = ParseForFiles(win_path);
  if (!p || p->components.empty()) return std::nullopt;
  const fs::path* root = FindDrive(p->drive);
  if (!root) return std::nullopt;
  size_t parent_end = 0;
  const std::string spelled = Spell(*root, p->components, &parent_end);
  const Known* known = Learn(std::string_view(spelled).substr(0, parent_end));
  if (!known) return std::nullopt;
  const auto it = last_notice_.find(known->id);
  return NameStamp{known->id.dev, known->id.ino, it == last_notice_.end() ? fresh_since_ : it->second};
}

void PathMap::ForgetAnswers() const {
  last_absent_.reset();
  last_known_dir_.reset();
}

void PathMap::StartAfreshWhenFull() {
  if (listings_.size() >= kMaxCachedListings || known_.size() >= kMaxCachedListings ||
      last_notice_.size() >= kMaxWatches || (watcher_ && watcher_->Watches() >= kMaxWatches))
    ClearCache();
  if (!watcher_) watcher_ = std::make_unique<Watcher>(!stopped_watching_);
}

void PathMap::ClearCache() {
  ForgetAnswers();
  last_notice_.clear();
  fresh_since_ = ++notice_serial_;
  listings_.clear();
  known_.clear();
  known_paths_.clear();
  watcher_.reset();  // closing the instance drops every watch at once
}

void PathMap::StopWatching() {
  ClearCache();
  stopped_watching_ = true;
}

bool PathMap::WatchesDirectories() {
  if (!watcher_) watcher_ = std::make_unique<Watcher>(!stopped_watching_);
  return watcher_->Usable();
}

}  // namespace wenmoor::platform
