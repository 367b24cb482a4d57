// Holders of files: this process's table and the other processes' /proc.
#include "platform/win/file_in_use.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace wenmoor::platform {

namespace {

struct Entry {
  uint64_t ticket;
  FileId file;
  uint32_t access;
  uint32_t share;
};

struct Table {
  std::mutex mutex;
  std::vector<Entry> entries;
  uint64_t next_ticket = 1;
};

Table& TheTable() {
  static Table* table = new Table;  // never destroyed: streams may close during exit
  return *table;
}

bool IsNumber(const char* s) {
  if (!*s) return false;
  for (; *s; ++s)
    if (*s < '0' || *s > '9') return false;
  return true;
}

// The files asked about and which of them a process was found to hold.
class Search {
 public:
  explicit Search(const std::vector<FileRef>& files) : files_(files), held_(files.size(), false), left_(files.size()) {}

  bool Done() const { return left_ == 0; }
  std::vector<bool> Held() && { return std::move(held_); }

  // Marks the files that the process runs, has open or maps.
  void Process(const std::string& pid) {
    Runs(pid);
    if (!Done()) Descriptors(pid);
    if (!Done()) Maps(pid);
  }

 private:
  // Marks the files that are this device and inode; `host` (when given)
  // also marks a file of that inode and path on another device number.
  void Mark(dev_t dev, ino_t ino, const char* host = nullptr) {
    for (size_t i = 0; i < files_.size(); ++i) {
      if (held_[i] || files_[i].id.ino != ino) continue;
      if (files_[i].id.dev == dev || (host && files_[i].host == host)) {
        held_[i] = true;
        --left_;
      }
    }
  }

  // Following /proc/<pid>/exe stats the file as its own path does, while
  // the device numbers in maps are those of the layer below on stacked file
  // systems (overlayfs).
  void Runs(const std::string& pid) {
    struct stat st {};
    const std::string exe = "/proc/" + pid + "/exe";
    if (::stat(exe.c_str(), &st) == 0) Mark(st.st_dev, st.st_ino);
  }

  void Descriptors(const std::string& pid) {
    const std::string dir = "/proc/" + pid + "/fd";
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return;  // gone, or not ours to see
    DIR* d = ::fdopendir(dfd);
    if (!d) {
      ::close(dfd);
      return;
    }
    while (!Done()) {
      const dirent* e = ::readdir(d);
      if (!e) break;
      if (!IsNumber(e->d_name)) continue;
      struct stat st {};
      // Following the link stats the open file itself, deleted or not.
      if (::fstatat(dfd, e->d_name, &st, 0) != 0) {
        // Whether the links may be followed is decided for the process, not
        // for each descriptor: one refusal means that all are refused.
        if (errno == EACCES || errno == EPERM) break;
        continue;
      }
      Mark(st.st_dev, st.st_ino);
    }
    ::closedir(d);
  }

  bool Asked(unsigned long long inode) const {
    for (size_t i = 0; i < files_.size(); ++i)
      if (!held_[i] && files_[i].id.ino == inode) return true;
    return false;
  }

  void Maps(const std::string& pid) {
    const std::string path = "/proc/" + pid + "/maps";
    FILE* f = std::fopen(path.c_str(), "re");
    if (!f) return;
    char* line = nullptr;
    size_t cap = 0;
    while (!Done() && ::getline(&line, &cap, f) > 0) {
      // address perms offset major:minor inode [path]; most lines are other
      // files, passed over once their inode number is read.
      const char* p = line;
      for (int field = 0; field < 4 && p; ++field) {
        p = std::strchr(p, ' ');
        if (p) ++p;
      }
      if (!p) continue;
      char* end = nullptr;
      const unsigned long long inode = std::strtoull(p, &end, 10);
      if (inode == 0 || !Asked(inode)) continue;
      unsigned major_no = 0, minor_no = 0;
      if (std::sscanf(line, "%*s %*s %*s %x:%x", &major_no, &minor_no) != 2) continue;
      std::string name(end);
      while (!name.empty() && (name.back() == '\n' || name.back() == ' ')) name.pop_back();
      name.erase(0, name.find_first_not_of(' '));
      Mark(makedev(major_no, minor_no), static_cast<ino_t>(inode), name.c_str());
    }
    std::free(line);
    std::fclose(f);
  }

  const std::vector<FileRef>& files_;
  std::vector<bool> held_;
  size_t left_;
};

}  // namespace

uint64_t OpenFileTable::Add(FileId file, uint32_t access, uint32_t share) {
  Table& t = TheTable();
  std::lock_guard lock(t.mutex);
  const uint64_t ticket = t.next_ticket++;
  t.entries.push_back({ticket, file, access, share});
  return ticket;
}

void OpenFileTable::Remove(uint64_t ticket) noexcept {
  Table& t = TheTable();
  std::lock_guard lock(t.mutex);
  for (auto it = t.entries.begin(); it != t.entries.end(); ++it) {
    if (it->ticket == ticket) {
      t.entries.erase(it);
      return;
    }
  }
}

bool OpenFileTable::Conflicts(FileId file, uint32_t access, uint32_t share) {
  Table& t = TheTable();
  std::lock_guard lock(t.mutex);
  for (const Entry& e : t.entries) {
    if (!(e.file == file)) continue;
    // The new handle must share what the open one does, and the open one
    // must share what the new one does.
    if ((access & GENERIC_READ) && !(e.share & FILE_SHARE_READ)) return true;
    if ((access & GENERIC_WRITE) && !(e.share & FILE_SHARE_WRITE)) return true;
    if ((e.access & GENERIC_READ) && !(share & FILE_SHARE_READ)) return true;
    if ((e.access & GENERIC_WRITE) && !(share & FILE_SHARE_WRITE)) return true;
  }
  return false;
}

bool OpenFileTable::BlocksDelete(FileId file) {
  Table& t = TheTable();
  std::lock_guard lock(t.mutex);
  for (const Entry& e : t.entries)
    if (e.file == file && !(e.share & FILE_SHARE_DELETE)) return true;
  return false;
}

void OpenFileTable::ForgetAllAfterFork() noexcept {
  // After fork() only this thread exists; the mutex may have been copied
  // locked by a thread that is gone, so it is rebuilt rather than taken.
  Table& t = TheTable();
  new (&t.mutex) std::mutex();
  t.entries.clear();
}

bool HeldByOtherProcess(FileId file, const std::filesystem::path& host) {
  return HeldByOtherProcesses({FileRef{file, host}})[0];
}

std::vector<bool> HeldByOtherProcesses(const std::vector<FileRef>& files) {
  Search search(files);
  if (search.Done()) return std::move(search).Held();
  const std::string self = std::to_string(::getpid());
  DIR* proc = ::opendir("/proc");
  if (!proc) return std::move(search).Held();
  while (!search.Done()) {
    const dirent* e = ::readdir(proc);
    if (!e) break;
    if (!IsNumber(e->d_name) || self == e->d_name) continue;
    search.Process(e->d_name);
  }
  ::closedir(proc);
  return std::move(search).Held();
}

bool FileInUse(FileId file, const std::filesystem::path& host) { return FilesInUse({FileRef{file, host}})[0]; }

std::vector<bool> FilesInUse(const std::vector<FileRef>& files) {
  // This process's own handles answer without /proc; the rest are asked
  // about together.
  std::vector<bool> in_use(files.size(), false);
  std::vector<FileRef> others;
  std::vector<size_t> at;
  for (size_t i = 0; i < files.size(); ++i) {
    if (OpenFileTable::BlocksDelete(files[i].id)) {
      in_use[i] = true;
    } else {
      others.push_back(files[i]);
      at.push_back(i);
    }
  }
  const std::vector<bool> held = HeldByOtherProcesses(others);
  for (size_t k = 0; k < at.size(); ++k) in_use[at[k]] = held[k];
  return in_use;
}

}  // namespace wenmoor::platform
