// TFileStream: a stream over a file of the emulated machine, opened by its
// Windows path, with the component library's open and share modes.
//
//   TFileStream out("C:\\dir\\a.txt", fmCreate);
//   TFileStream in("C:\\dir\\a.txt", fmOpenRead | fmShareDenyWrite);
//
// Contract
// - The constructor opens the file or raises: EFCreateError
//   "Cannot create file \"%s\". %s" for fmCreate, EFOpenError
//   "Cannot open file \"%s\". %s" otherwise, with the path as given and the
//   system's text for the error (SysErrorMessage). The Windows error code is
//   also left as the last error.
// - fmCreate creates the file or truncates an existing one (read-only files
//   refuse with "Access is denied"); it may be combined with a share mode.
// - Share modes are honoured between the streams of this process, as
//   Windows honours them between handles: opening a file against the share
//   mode of an open stream, or with a share mode that an open stream's
//   access contradicts, fails with ERROR_SHARING_VIOLATION. A file held by
//   a stream counts as in use for DeleteFile (files.h).
// - Read/Write/Seek raise EReadError/EWriteError only through the TStream
//   helpers (ReadBuffer, WriteBuffer); Write on a disk that is full writes
//   short. The destructor closes the file and never throws.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/rtl/stream.h"
#include "platform/win/file_time.h"
#include "platform/win/paths.h"

namespace wenmoor {

// Open modes (low nibble), share modes (next nibble); fmCreate stands alone
// or with a share mode.
enum : uint16_t {
  fmOpenRead = 0x0000,
  fmOpenWrite = 0x0001,
  fmOpenReadWrite = 0x0002,
  fmShareCompat = 0x0000,
  fmShareExclusive = 0x0010,
  fmShareDenyWrite = 0x0020,
  fmShareDenyRead = 0x0030,
  fmShareDenyNone = 0x0040,
  fmCreate = 0xFF00,
};

// Reads of an open file at positions, for another thread: through a
// descriptor of its own (so it outlives the stream it came from) and
// without moving any stream's position.
class PositionalReader {
 public:
  // Duplicates `fd`; Valid() is false when that fails.
  explicit PositionalReader(int fd);
  ~PositionalReader();
  PositionalReader(const PositionalReader&) = delete;
  PositionalReader& operator=(const PositionalReader&) = delete;
  bool Valid() const { return fd_ >= 0; }
  // Up to `count` bytes at `pos`; fewer only at the end of the file or on a
  // read error.
  int64_t ReadAt(int64_t pos, void* buffer, int64_t count) const;

 private:
  int fd_;
};

class TFileStream : public TStream {
 public:
  TFileStream(std::string_view win_path, uint16_t mode);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override;
  // Truncates or extends; raises EWriteError "Stream write error" on failure.
  void SetSize(int64_t size) override;

  // The path as given to the constructor.
  const std::string& FileName() const { return file_name_; }
  // Whether `win_path` still names the file this stream opened, unchanged
  // since (same file, size and times): one look at the path, so that a
  // reader may keep a file open between uses instead of opening it again.
  // While the change notices say that the name has led to the same entry
  // since the last look, the look is at the open file alone.
  bool StillNamedBy(std::string_view win_path) const;
  // Sets the file's last-write time (local time, as SetFileDate does)
  // through the open file; false with the last error on failure.
  bool SetFileDate(TDateTime local_time);
  // The file's last-write time (local) as it was when opened: the date of
  // what is read through this stream, without asking the file system again.
  TDateTime LastWriteTimeWhenOpened() const;
  // A reader of this open file for another thread; null when none can be made.
  std::unique_ptr<PositionalReader> NewPositionalReader() const;

 private:
  // Whether `now` is the file as it was when opened.
  bool Unchanged(const struct stat& now) const;

  std::string file_name_;
  int fd_ = -1;
  struct stat opened_ {};  // the file as it was when opened
  // The name that StillNamedBy last found leading to this file, and where
  // it led then.
  struct Named {
    std::string win_path;
    platform::PathMap::NameStamp stamp;
  };
  mutable std::optional<Named> named_;
  uint64_t open_id_ = 0;  // entry in the table of this process's open files
};

// The whole content of a file (opened for reading, denying writers), and a
// file made anew with `text`; the stream's errors when they fail.
std::string ReadWholeFile(std::string_view win_path);
void WriteWholeFile(std::string_view win_path, std::string_view text);

}  // namespace wenmoor
