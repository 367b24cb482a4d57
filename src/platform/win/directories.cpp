// File services: directories, listings, temporary names, disks and the
// Windows directories (declared in files.h).
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "platform/win/files.h"
#include "platform/win/host_files.h"
#include "platform/win/machine.h"
#include "platform/win/name_rules.h"
#include "platform/win/os_version.h"
#include "platform/win/paths.h"
#include "platform/win/undo_journal.h"
#include "platform/win/win_error.h"

namespace fs = std::filesystem;

namespace wenmoor::platform {

namespace {

// Maps a Windows-style path to a host path through the current machine's path map; when there is
// no mapping, callers return failure without setting an error of their own.
std::optional<fs::path> Host(std::string_view path) { return Machine::Current().Paths().ToHost(path); }

// mkdir(2), noted in the undo journal first when one is active (and the
// note withdrawn when nothing was made); errno tells why not.
bool MakeDirectory(const fs::path& host) {
  UndoJournal* undo = UndoJournal::Active();
  if (undo) undo->BeforeMakeDirectory(host);
  if (::mkdir(host.c_str(), 0777) == 0) return true;
  // errno is saved because NotMade may change it, and is restored so that callers can still read
  // why mkdir failed.
  const int err = errno;
  if (undo) undo->NotMade(host);
  errno = err;
  return false;
}

std::string WithBackslash(std::string s) {
  // Appends one backslash unless one is already there: "C:\temp" becomes "C:\temp\", and "C:\"
  // stays as it is.
  if (s.empty() || s.back() != '\\') s += '\\';
  return s;
}

// '*' any run of characters, '?' exactly one; both sides already folded.
bool Glob(std::string_view name, std::string_view mask) {
  // Matches greedily and backtracks to the last '*': star_m is the position of that star in the
  // mask, and star_n is how far into the name it reaches. Example: for "ab.txt" against "*.txt",
  // the star first matches nothing; each mismatch at '.' moves n to one past star_n, until the
  // star covers "ab".
  size_t n = 0, m = 0, star_m = std::string_view::npos, star_n = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || mask[m] == name[n])) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == '*') {
      star_m = m++;
      star_n = n;
    } else if (star_m != std::string_view::npos) {
      m = star_m + 1;
      n = ++star_n;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

}  // namespace

bool MatchesMask(std::string_view name, std::string_view mask) {
  const std::string n = FoldFileName(name);
  std::string m = FoldFileName(mask);
  // Both sides are folded first, so the comparison is case-insensitive as FoldFileName defines it;
  // "*" and "*.*" accept every name, including names without a dot.
  if (m == "*" || m == "*.*") return true;
  if (Glob(n, m)) return true;
  // DOS rules: "x.*" also matches "x" (no extension), "x." only names
  // without a dot.
  if (m.size() >= 2 && m.compare(m.size() - 2, 2, ".*") == 0 && n.find('.') == std::string::npos)
    return Glob(n, std::string_view(m).substr(0, m.size() - 2));
  // Example: "readme" matches "readme.*" by globbing against "readme", and matches "readme." the
  // same way; "readme.txt" does not match "readme.", because it has a dot.
  if (!m.empty() && m.back() == '.' && n.find('.') == std::string::npos)
    return Glob(n, std::string_view(m).substr(0, m.size() - 1));
  return false;
}

bool CreateDirectory(std::string_view path) {
  std::optional<fs::path> host = Host(path);
  if (!host) return false;
  if (!MakeDirectory(*host)) {
      // A missing parent, or a parent that is not a directory, maps to ERROR_PATH_NOT_FOUND; other
      // errno values go through FailFromErrno.
      if (errno == ENOENT || errno == ENOTDIR) return Fail(ERROR_PATH_NOT_FOUND);
    return FailFromErrno();
  }
  return true;
}

bool ForceDirectories(std::string_view path) {
  PathMap& paths = Machine::Current().Paths();
  if (paths.IsKnownDirectory(path)) return true;  // the usual case: there already, and no system call
  std::optional<PathMap::HostLookup> found = paths.LookUp(path);
  if (!found) return false;
  // An existing directory needs nothing done. An existing non-directory falls through and fails at
  // the is_directory test below.
  if (found->exists == true && S_ISDIR(found->st.st_mode)) return true;
  const std::optional<fs::path> host = fs::path(std::move(found->path));
  std::error_code ec;
  if (UndoJournal::Active()) {
    // One directory at a time, each noted before it is made, top down.
    std::vector<fs::path> missing;
    // Walks up from the target and collects each absent component until it reaches an existing
    // ancestor or the root; symlink_status is used, so a dangling link counts as present.
    for (fs::path p = *host; !p.empty() && !fs::exists(fs::symlink_status(p, ec)); p = p.parent_path()) {
      missing.push_back(p);
      // At the root, parent_path returns the path itself, so the walk stops here.
      if (p == p.parent_path()) break;
    }
    // Directories are made top down, so each parent exists before its child; the results are not
    // checked here, and only the is_directory test below decides.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) MakeDirectory(*it);
  } else {
    fs::create_directories(*host, ec);
  }
  if (fs::is_directory(*host)) return true;
  // ENOTDIR or EEXIST means a component is a file and is reported as ERROR_PATH_NOT_FOUND; with no
  // error code recorded, the result is also ERROR_PATH_NOT_FOUND.
  return ec ? Fail(ec.value() == ENOTDIR || ec.value() == EEXIST ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(ec.value()))
            : Fail(ERROR_PATH_NOT_FOUND);
}

bool RemoveDirectory(std::string_view path) {
  std::optional<fs::path> host = Host(path);
  if (!host) return false;
  struct stat st {};
  // lstat is used, so a symbolic link to a directory is not treated as a directory and gets
  // ERROR_DIRECTORY.
  if (::lstat(host->c_str(), &st) != 0) return Fail(errno == ENOENT ? ERROR_FILE_NOT_FOUND : ErrorFromErrno(errno));
  if (!S_ISDIR(st.st_mode)) return Fail(ERROR_DIRECTORY);
  if (UndoJournal* undo = UndoJournal::Active()) undo->BeforeRemoveDirectory(*host);
  if (::rmdir(host->c_str()) == 0) return true;
  // POSIX lets rmdir report a non-empty directory as either ENOTEMPTY or EEXIST; both map to
  // ERROR_DIR_NOT_EMPTY.
  if (errno == ENOTEMPTY || errno == EEXIST) return Fail(ERROR_DIR_NOT_EMPTY);
  return FailFromErrno();
}

std::vector<FindData> FindFiles(std::string_view pattern) {
  std::string p(pattern);
  // Forward slashes count as backslashes before the split: "C:\dir\*.txt" gives directory
  // "C:\dir\" and mask "*.txt", and a bare "*.txt" searches ".".
  std::replace(p.begin(), p.end(), '/', '\\');
  const size_t sep = p.find_last_of('\\');
  std::string dir = sep == std::string::npos ? std::string(".") : p.substr(0, sep + 1);
  const std::string mask = sep == std::string::npos ? p : p.substr(sep + 1);
  if (mask.empty()) {  // "C:\dir\" names no file, as FindFirstFile has it
    SetLastError(ERROR_FILE_NOT_FOUND);
    return {};
  }
  std::optional<fs::path> host = Host(dir);
  struct stat dst {};
  if (!host || ::stat(host->c_str(), &dst) != 0 || !S_ISDIR(dst.st_mode)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return {};
  }
  std::vector<std::string> names;
  if (DIR* d = ::opendir(host->c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(d);
  } else {
    FailFromErrno();
    return {};
  }
  // Short names are assigned over the whole listing before any filtering, so the mask may match
  // either a name's long form or its short form.
  const std::map<std::string, std::string> shorts = AssignShortNames(names);
  std::vector<std::pair<std::string, FindData>> found;
  for (const std::string& name : names) {
    const std::string& short_name = shorts.at(name);
    if (!MatchesMask(name, mask) && !MatchesMask(short_name, mask)) continue;
    const fs::path entry = *host / name;
    struct stat st {};
    if (::stat(entry.c_str(), &st) != 0) continue;  // a dangling link, or gone meanwhile
    FindData data;
    data.name = name;
    data.short_name = short_name;
    data.attributes = HostFileAttributes(entry, st);
    data.size = S_ISDIR(st.st_mode) ? 0 : static_cast<int64_t>(st.st_size);
    data.last_write = UnixTimeToDateTime(st.st_mtim);
    // The sort key is the folded name, a NUL, then the exact name: the order is case-insensitive,
    // and names that differ only in case keep a fixed order.
    found.emplace_back(FoldFileName(name) + '\0' + name, std::move(data));
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<FindData> result;
  for (auto& [key, data] : found) result.push_back(std::move(data));
  // An empty result, whether nothing matched or the directory holds no entries, sets
  // ERROR_FILE_NOT_FOUND.
  if (result.empty()) SetLastError(ERROR_FILE_NOT_FOUND);
  return result;
}

std::string GetTempPath() {
  Machine& m = Machine::Current();
  std::string dir;
  // The first non-empty of TMP, TEMP and USERPROFILE is used; with none set, the temp directory
  // under the Windows directory is used. The result is then made absolute and created if missing.
  for (const char* name : {"TMP", "TEMP", "USERPROFILE"}) {
    dir = m.EnvironmentVariable(name);
    if (!dir.empty()) break;
  }
  if (dir.empty()) dir = GetWindowsDirectory() + "\\temp";
  if (std::optional<std::string> full = m.Paths().FullPath(dir)) dir = *full;
  ForceDirectories(dir);
  return WithBackslash(dir);
}

namespace {

// "<dir>\<prefix><hex><extension>" for the first free number from one taken
// from the clock, as Windows does; `make` creates the host file or
// directory exclusively (false with errno on failure), which reserves the
// name atomically.
std::optional<std::string> ReserveTempName(const std::string& dir, std::string_view prefix, const char* extension,
                                           const std::function<bool(const fs::path&)>& make) {
  if (!DirectoryExists(dir)) {
    SetLastError(ERROR_DIRECTORY);
    return std::nullopt;
  }
  // Only the first three characters of the prefix are used, so "setup" becomes "set".
  const std::string base = WithBackslash(dir) + std::string(prefix.substr(0, 3));
  const auto ticks = std::chrono::steady_clock::now().time_since_epoch();
  // Starts from the low 16 bits of the millisecond clock. The loop tries each of the 65536 values
  // once, wrapping from 0xFFFF to 0 and skipping 0, so when every name is taken the result is
  // ERROR_FILE_EXISTS.
  uint32_t n = static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(ticks).count()) & 0xFFFF;
  for (uint32_t tries = 0; tries < 0x10000; ++tries, n = (n + 1) & 0xFFFF) {
    if (n == 0) continue;
    char hex[16];
    // Example: n = 0x1A2B with ".tmp" gives "1A2B.tmp", so prefix "set" yields "set1A2B.tmp".
    std::snprintf(hex, sizeof hex, "%X%s", n, extension);
    const std::string name = base + hex;
    std::optional<fs::path> host = Host(name);
    if (!host) return std::nullopt;
    if (make(*host)) return name;
    // Only a name collision moves on to the next number; any other error ends the search.
    if (errno != EEXIST) {
      FailFromErrno();
      return std::nullopt;
    }
  }
  SetLastError(ERROR_FILE_EXISTS);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> GetTempFileName(std::string_view dir, std::string_view prefix, uint32_t unique) {
  std::optional<std::string> full = Machine::Current().Paths().FullPath(dir);
  if (!full) return std::nullopt;
  // A nonzero unique number only builds the name from its low 16 bits, and nothing is created or
  // checked; 0x12345 gives "<prefix>2345.tmp".
  if (unique != 0) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X.tmp", unique & 0xFFFF);
    return WithBackslash(*full) + std::string(prefix.substr(0, 3)) + hex;
  }
  return ReserveTempName(*full, prefix, ".tmp", [](const fs::path& host) {
    UndoJournal* undo = UndoJournal::Active();
    if (undo) undo->BeforeMakeFile(host);
    // O_CREAT|O_EXCL fails with EEXIST when the name is taken, which is what reserves the name;
    // the file is left empty and closed.
    const int fd = ::open(host.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) {
      const int err = errno;
      if (undo) undo->NotMade(host);
      errno = err;
      return false;
    }
    ::close(fd);
    return true;
  });
}

std::optional<std::string> CreateTempDirectory(std::string_view dir, std::string_view prefix) {
  std::optional<std::string> full = Machine::Current().Paths().FullPath(dir);
  if (!full) return std::nullopt;
  return ReserveTempName(*full, prefix, "", [](const fs::path& host) { return MakeDirectory(host); });
}

std::optional<DiskSpace> GetDiskFreeSpaceEx(std::string_view path) {
  std::optional<fs::path> host = Host(path);
  if (!host) return std::nullopt;
  struct statvfs vfs {};
  if (::statvfs(host->c_str(), &vfs) != 0) {
    FailFromErrno();
    return std::nullopt;
  }
  DiskSpace space;
  // Each count is multiplied in 64 bits by the fragment size; f_bavail counts the blocks open to
  // unprivileged users, while f_bfree also includes reserved blocks.
  space.free_to_caller = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
  space.total = static_cast<uint64_t>(vfs.f_blocks) * vfs.f_frsize;
  space.total_free = static_cast<uint64_t>(vfs.f_bfree) * vfs.f_frsize;
  return space;
}

std::optional<std::string> SearchPath(std::string_view name, std::string_view extension) {
  Machine& m = Machine::Current();
  PathMap& paths = m.Paths();
  std::string file(name);
  const size_t slash = file.find_last_of("\\/");
  const size_t dot = file.find_last_of('.');
  // The extension is added only when there is no dot or the last dot lies in a directory part:
  // "dir.d\tool" gets it, and "tool.exe" does not.
  if (!extension.empty() && (dot == std::string::npos || (slash != std::string::npos && dot < slash)))
    file += extension;
  auto found = [&](const std::string& candidate) -> std::optional<std::string> {
    if (!FileExists(candidate)) return std::nullopt;
    return paths.FullPath(candidate);
  };
  // A name with a path separator or a drive colon is checked only as given, without any directory
  // search.
  if (file.find_first_of("\\/:") != std::string::npos) {
    if (std::optional<std::string> hit = found(file)) return hit;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return std::nullopt;
  }
  // The search order is the program directory, the current directory, the system directory, the
  // Windows directory, then each non-empty PATH entry; the first existing file wins and is
  // returned as a full path.
  std::vector<std::string> dirs = {paths.ProgramDirectory(), paths.CurrentDirectory(), GetSystemDirectory(),
                                   GetWindowsDirectory()};
  const std::string path_var = m.EnvironmentVariable("PATH");
  // The <= bound lets the entry after the final ';' be read; empty entries, such as those from
  // ";;", are skipped.
  for (size_t start = 0; start <= path_var.size();) {
    size_t end = path_var.find(';', start);
    if (end == std::string::npos) end = path_var.size();
    if (end > start) dirs.push_back(path_var.substr(start, end - start));
    start = end + 1;
  }
  for (const std::string& dir : dirs)
    if (std::optional<std::string> hit = found(WithBackslash(dir) + file)) return hit;
  SetLastError(ERROR_FILE_NOT_FOUND);
  return std::nullopt;
}

std::string GetWindowsDirectory() {
  std::string dir = Machine::Current().EnvironmentVariable("SystemRoot");
  while (dir.size() > 3 && dir.back() == '\\') dir.pop_back();
  return dir;
}

std::string GetSystemDirectory() {
  OsVersionInfo version;
  // Windows 9x keeps its system files in "system" and later versions in "system32"; the choice
  // follows the version that GetVersionEx reports.
  const bool nine_x = GetVersionEx(version) && version.IsWin9x();
  return GetWindowsDirectory() + (nine_x ? "\\system" : "\\system32");
}

}  // namespace wenmoor::platform
