/*
 * Finds out whether a wineserver serves a prefix by looking at the lock file in its server
 * directory, and runs Wine's reg.exe against the prefix to import or export registry keys. Running
 * works out the "server-<dev>-<ino>" name once, keeps it in mutable members, and then tries the
 * possible roots in order. Import and Export each make an ExchangeFile below the prefix's C: drive
 * and pass its Windows path to RunReg. RunReg spawns wine with a rebuilt environment and waits for
 * it. The exchange file is removed when the call ends, whether it returns or throws.
 */
#include "platform/win/wine_server.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

extern char** environ;

namespace wenmoor::platform {

namespace {

namespace fs = std::filesystem;

// The name of the private temporary directory that Debian's Wine writes
// into "<prefix>/wineserver" ("wine-AbC123"); empty when there is none.
// Read with plain system calls: the store asks at every change.
std::string PrivateDirectoryName(const fs::path& prefix) {
  // One read of up to 256 bytes; what it returns is taken as the whole name.
  const int fd = ::open((prefix / "wineserver").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  char buf[256];
  const ssize_t n = ::read(fd, buf, sizeof buf);
  ::close(fd);
  if (n <= 0) return {};
  std::string name(buf, static_cast<size_t>(n));
  // When the content is all whitespace, find_last_not_of gives npos and npos + 1 wraps to 0, so
  // everything is erased and the check below returns empty.
  name.erase(name.find_last_not_of("\r\n \t") + 1);
  // Refusing slashes, "." and ".." keeps the name one component below the temporary root.
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return {};
  return name;
}

// The pid holding a write lock on `lock`, if anyone does.
std::optional<pid_t> LockHolder(const fs::path& lock) {
  const int fd = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  // The value-initialised l_start and l_len of zero cover the whole file; F_GETLK only reports who
  // would block a write lock, without taking one, and leaves l_type F_UNLCK when nobody would.
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  std::optional<pid_t> holder;
  if (::fcntl(fd, F_GETLK, &fl) == 0 && fl.l_type != F_UNLCK) holder = fl.l_pid;
  ::close(fd);
  return holder;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A file below the prefix's C: drive for reg.exe to read or write, removed
// when it goes out of scope.
class ExchangeFile {
 public:
  explicit ExchangeFile(const fs::path& prefix) {
    const fs::path dir = prefix / "drive_c" / "windows" / "temp";
    std::error_code ec;
    fs::create_directories(dir, ec);
    std::string name = (dir / "wenmoor-reg-XXXXXX").string();
    // mkstemp fills in the XXXXXX in place and creates the file exclusively; the descriptor is
    // closed at once, since reg.exe and Import reopen the file by name.
    const int fd = ::mkstemp(name.data());
    if (fd < 0) throw RegistryIoError("Cannot create a file in " + dir.string() + ": " + std::strerror(errno));
    ::close(fd);
    host_ = name;
    // The same file as Windows programs see it, through C:\windows\temp, which is
    // drive_c/windows/temp of the prefix.
    windows_ = "C:\\windows\\temp\\" + host_.filename().string();
  }
  ~ExchangeFile() {
    std::error_code ec;
    fs::remove(host_, ec);
  }
  ExchangeFile(const ExchangeFile&) = delete;
  ExchangeFile& operator=(const ExchangeFile&) = delete;

  const fs::path& Host() const { return host_; }
  const std::string& Windows() const { return windows_; }

 private:
  fs::path host_;
  std::string windows_;
};

}  // namespace

WineServer::WineServer(fs::path prefix) : prefix_(std::move(prefix)) {}

std::optional<pid_t> WineServer::Running() const {
  if (server_dir_.empty()) {
    // The prefix's identity does not change while it exists: worked out once.
    struct stat st {};
    if (::stat(prefix_.c_str(), &st) != 0) return std::nullopt;
    char dir[64];
    // For example, st_dev 0x803 and st_ino 0x1a2b give "server-803-1a2b". Two 16-digit hex numbers
    // plus the fixed text take 40 characters, well inside 64.
    std::snprintf(dir, sizeof dir, "server-%llx-%llx", static_cast<unsigned long long>(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    server_dir_ = dir;
    default_root_ = fs::path("/tmp") / (".wine-" + std::to_string(::getuid()));
  }
  // Debian's private directory is tried under TMPDIR (when set and not empty), then under /tmp,
  // before the default root.
  if (const std::string name = PrivateDirectoryName(prefix_); !name.empty()) {
    if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp)
      if (std::optional<pid_t> pid = LockHolder(fs::path(tmp) / name / server_dir_ / "lock")) return pid;
    if (std::optional<pid_t> pid = LockHolder(fs::path("/tmp") / name / server_dir_ / "lock")) return pid;
  }
  return LockHolder(default_root_ / server_dir_ / "lock");
}

std::string WineServer::WineProgram() {
  for (const char* name : {"WINE", "WINELOADER"}) {
    // A variable is used only when it names an executable; otherwise the search goes on.
    if (const char* value = std::getenv(name); value && *value && ::access(value, X_OK) == 0) return value;
  }
  if (const char* path = std::getenv("PATH")) {
    std::istringstream dirs(path);
    for (std::string dir; std::getline(dirs, dir, ':');) {
      // An empty PATH entry is skipped here rather than taken as the current directory.
      if (dir.empty()) continue;
      const fs::path candidate = fs::path(dir) / "wine";
      if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
  }
  return "/usr/bin/wine";
}

int WineServer::RunReg(const std::vector<std::string>& args) const {
  const std::string wine = WineProgram();
  std::vector<std::string> argv_text{wine, "reg"};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<std::string> env_text;
  for (char** e = environ; *e; ++e) {
    const std::string_view entry(*e);
    // Dropping any inherited WINEPREFIX or WINEDEBUG makes the two appended below the only ones.
    if (entry.starts_with("WINEPREFIX=") || entry.starts_with("WINEDEBUG=")) continue;
    env_text.emplace_back(entry);
  }
  env_text.push_back("WINEPREFIX=" + prefix_.string());
  env_text.push_back("WINEDEBUG=-all");
  std::vector<char*> envp;
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  // reg.exe's own messages are of no use to our user; its status says it all.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  // posix_spawn does not search PATH, so `wine` must be the path WineProgram found.
  const int rc = ::posix_spawn(&pid, wine.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw RegistryIoError("Cannot run " + wine + " for the prefix " + prefix_.string() + ": " + std::strerror(rc));
  int status = 0;
  // waitpid interrupted by a signal is retried; any other failure is thrown.
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) throw RegistryIoError("Cannot wait for " + wine + ": " + std::strerror(errno));
  }
  // A child killed by a signal maps to 128 plus its number (SIGKILL, 9, gives 137), so Import
  // still sees a nonzero status.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void WineServer::Import(const std::string& reg_file) const {
  ExchangeFile file(prefix_);
  {
    std::ofstream out(file.Host(), std::ios::binary | std::ios::trunc);
    out.write(reg_file.data(), static_cast<std::streamsize>(reg_file.size()));
    if (!out.flush()) throw RegistryIoError("Cannot write " + file.Host().string());
  }
  if (const int status = RunReg({"import", file.Windows()}); status != 0) {
    throw RegistryIoError("Wine's reg import failed (status " + std::to_string(status) + ") for the prefix " +
                          prefix_.string());
  }
}

std::vector<RegeditEntry> WineServer::Export(RootKey root, const std::string& path) const {
  ExchangeFile file(prefix_);
  // An empty path exports the root key itself.
  const std::string key = RootKeyName(root) + (path.empty() ? "" : "\\" + path);
  // reg.exe fails the export of a key that does not exist: only then is
  // its file left empty.
  RunReg({"export", key, file.Windows(), "/y"});
  std::string bytes = ReadFile(file.Host());
  if (bytes.empty()) return {};
  return ParseRegeditFile(std::move(bytes), file.Host().string());
}

}  // namespace wenmoor::platform
