// TFileStream over the machine's files.
#include "platform/win/file_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/win/file_in_use.h"
#include "platform/win/file_time.h"
#include "platform/win/machine.h"
#include "platform/win/paths.h"
#include "platform/win/undo_journal.h"
#include "platform/win/win_error.h"

namespace wenmoor {

using namespace platform;

namespace {

// The component library's share modes as CreateFile takes them; the
// compatibility mode shares nothing, as it does there.
uint32_t ShareOf(uint16_t mode) {
  switch (mode & 0x00F0) {
    case fmShareDenyWrite: return FILE_SHARE_READ;
    case fmShareDenyRead: return FILE_SHARE_WRITE;
    case fmShareDenyNone: return FILE_SHARE_READ | FILE_SHARE_WRITE;
    default: return 0;  // fmShareCompat, fmShareExclusive
  }
}

uint32_t AccessOf(uint16_t mode, bool create) {
  if (create) return GENERIC_READ | GENERIC_WRITE;
  switch (mode & 0x000F) {
    case fmOpenWrite: return GENERIC_WRITE;
    case fmOpenReadWrite: return GENERIC_READ | GENERIC_WRITE;
    default: return GENERIC_READ;
  }
}

[[noreturn]] void Raise(bool create, std::string_view path, uint32_t code) {
  SetLastError(code);
  if (create) throw EFCreateError("Cannot create file \"%s\". %s", path, SysErrorMessage(code));
  throw EFOpenError("Cannot open file \"%s\". %s", path, SysErrorMessage(code));
}

uint32_t OpenError(int err, const std::string& host) {
  if (err == ENOENT) {
    struct stat st {};
    const std::string parent = host.substr(0, host.find_last_of('/'));
    return ::stat(parent.c_str(), &st) == 0 ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
  }
  return err == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(err);
}

// Reads until `count` bytes, the end of the file or an error: at the file's
// position, or at `at` without moving it.
int64_t ReadFully(int fd, void* buffer, int64_t count, std::optional<int64_t> at = std::nullopt) {
  auto* out = static_cast<char*>(buffer);
  int64_t done = 0;
  while (done < count) {
    const auto want = static_cast<size_t>(count - done);
    const ssize_t n = at ? ::pread(fd, out + done, want, static_cast<off_t>(*at + done)) : ::read(fd, out + done, want);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

}  // namespace

TFileStream::TFileStream(std::string_view win_path, uint16_t mode) : file_name_(win_path) {
  const bool create = (mode & fmCreate) == fmCreate;
  const uint32_t access = AccessOf(mode, create);
  const uint32_t share = ShareOf(mode);
  std::optional<platform::PathMap::HostLookup> found = Machine::Current().Paths().LookUp(win_path);
  if (!found) Raise(create, win_path, GetLastError());
  const std::string& host = found->path;
  UndoJournal* undo = create ? UndoJournal::Active() : nullptr;

  // A file that the lookup found absent is made exclusively: the journal
  // then needs no look of its own to tell a new file from one to move
  // aside (an installation creates thousands, most in directories it has
  // just made), and one that appeared since the lookup is not truncated.
  // Such a file is then taken as an existing one, below.
  if (undo && found->exists == std::optional<bool>(false)) {
    undo->BeforeMakeFile(host);
    fd_ = ::open(host.c_str(), O_CLOEXEC | O_RDWR | O_CREAT | O_EXCL, 0666);
    if (fd_ < 0) {
      const int err = errno;
      undo->NotMade(host);
      if (err != EEXIST) Raise(create, win_path, OpenError(err, host));
      found->exists.reset();
    }
  }

  // What Windows refuses that open() would allow: a directory, writing a
  // read-only file (the super-user may write anything), and the share
  // modes of this process's streams.
  auto refusal = [&](const struct stat& st) -> uint32_t {
    if (S_ISDIR(st.st_mode)) return ERROR_ACCESS_DENIED;
    if ((access & GENERIC_WRITE) && (st.st_mode & 0222) == 0) return ERROR_ACCESS_DENIED;
    if (OpenFileTable::Conflicts(FileId{st.st_dev, st.st_ino}, access, share)) return ERROR_SHARING_VIOLATION;
    return ERROR_SUCCESS;
  };
  // A stream that may write is checked before the file is touched, so
  // that a refused fmCreate does not truncate it; one that only reads is
  // checked on the file it opened, which saves asking for the file twice.
  const bool reads_only = !create && !(access & GENERIC_WRITE);
  if (fd_ < 0) {
    if (!reads_only)
      if (const std::optional<struct stat> existing = found->Status())
        if (const uint32_t refused = refusal(*existing)) Raise(create, win_path, refused);

    if (undo && !undo->BeforeWrite(host)) Raise(create, win_path, ErrorFromErrno(errno));
    int flags = O_CLOEXEC;
    if (create) flags |= O_RDWR | O_CREAT | O_TRUNC;
    else if (access == GENERIC_WRITE) flags |= O_WRONLY;
    else if (access & GENERIC_WRITE) flags |= O_RDWR;
    else flags |= O_RDONLY;
    fd_ = ::open(host.c_str(), flags, 0666);
    if (fd_ < 0) Raise(create, win_path, OpenError(errno, host));
  }

  if (::fstat(fd_, &opened_) != 0) {
    const int err = errno;
    ::close(fd_);
    fd_ = -1;
    Raise(create, win_path, ErrorFromErrno(err));
  }
  if (reads_only)
    if (const uint32_t refused = refusal(opened_)) {
      ::close(fd_);
      fd_ = -1;
      Raise(create, win_path, refused);
    }
  open_id_ = OpenFileTable::Add(FileId{opened_.st_dev, opened_.st_ino}, access, share);
}

bool TFileStream::SetFileDate(TDateTime local_time) {
  if (::futimens(fd_, WriteTimeOnly(local_time).times) == 0) return true;
  SetLastError(ErrorFromErrno(errno));
  return false;
}

bool TFileStream::Unchanged(const struct stat& now) const {
  return now.st_dev == opened_.st_dev && now.st_ino == opened_.st_ino && now.st_size == opened_.st_size &&
         SameTime(now.st_mtim, opened_.st_mtim) && SameTime(now.st_ctim, opened_.st_ctim);
}

bool TFileStream::StillNamedBy(std::string_view win_path) const {
  platform::PathMap& paths = Machine::Current().Paths();
  // Taken before the look below, so that a change in between shows at the
  // next call.
  const std::optional<platform::PathMap::NameStamp> stamp = paths.StampOf(win_path);
  if (stamp && named_ && named_->stamp == *stamp && named_->win_path == win_path) {
    struct stat now {};
    return ::fstat(fd_, &now) == 0 && Unchanged(now);
  }
  named_.reset();
  std::optional<platform::PathMap::HostLookup> found = paths.LookUp(win_path);
  const std::optional<struct stat> now = found ? found->Status() : std::nullopt;
  if (!now || !Unchanged(*now)) return false;
  // A symbolic link may come to lead elsewhere without a notice in its
  // directory: its name is looked at in full every time.
  struct stat entry {};
  if (stamp && ::lstat(found->path.c_str(), &entry) == 0 && !S_ISLNK(entry.st_mode))
    named_ = Named{std::string(win_path), *stamp};
  return true;
}

PositionalReader::PositionalReader(int fd) : fd_(::fcntl(fd, F_DUPFD_CLOEXEC, 0)) {}

PositionalReader::~PositionalReader() {
  if (fd_ >= 0) ::close(fd_);
}

int64_t PositionalReader::ReadAt(int64_t pos, void* buffer, int64_t count) const {
  return ReadFully(fd_, buffer, count, pos);
}

std::unique_ptr<PositionalReader> TFileStream::NewPositionalReader() const {
  auto reader = std::make_unique<PositionalReader>(fd_);
  if (!reader->Valid()) return nullptr;
  return reader;
}

TFileStream::~TFileStream() {
  if (open_id_) OpenFileTable::Remove(open_id_);
  if (fd_ >= 0) ::close(fd_);  // never retried: see close(2) on EINTR
}

int64_t TFileStream::Read(void* buffer, int64_t count) { return ReadFully(fd_, buffer, count); }

int64_t TFileStream::Write(const void* buffer, int64_t count) {
  const auto* in = static_cast<const char*>(buffer);
  int64_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(fd_, in + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n < 0) SetLastError(ErrorFromErrno(errno));
      break;
    }
    done += n;
  }
  return done;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  const int whence = origin == soBeginning ? SEEK_SET : origin == soCurrent ? SEEK_CUR : SEEK_END;
  const off_t pos = ::lseek(fd_, static_cast<off_t>(offset), whence);
  if (pos < 0) {
    SetLastError(errno == EINVAL ? ERROR_NEGATIVE_SEEK : ErrorFromErrno(errno));
    return -1;
  }
  return pos;
}

TDateTime TFileStream::LastWriteTimeWhenOpened() const { return UnixTimeToDateTime(opened_.st_mtim); }

int64_t TFileStream::Size() {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return -1;
  return st.st_size;
}

void TFileStream::SetSize(int64_t size) {
  const int64_t pos = Position();
  if (size < 0 || ::ftruncate(fd_, static_cast<off_t>(size)) != 0) throw EWriteError("Stream write error");
  if (pos > size) Seek(size, soBeginning);
}

std::string ReadWholeFile(std::string_view win_path) {
  TFileStream in(win_path, fmOpenRead | fmShareDenyWrite);
  std::string text(static_cast<size_t>(in.Size()), '\0');
  in.ReadBuffer(text.data(), static_cast<int64_t>(text.size()));
  return text;
}

void WriteWholeFile(std::string_view win_path, std::string_view text) {
  TFileStream out(win_path, fmCreate);
  out.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}

}  // namespace wenmoor
