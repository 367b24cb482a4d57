/*
 * Writes the collected log lines, each ending in CR LF, to kFileName in the log directory. When no
 * directory is set or it does not exist, the system temp directory is used instead. InstallLog
 * hands out one process-wide instance.
 */
#include "app/install_log.h"

#include <exception>

#include "platform/rtl/sysutils.h"
#include "platform/win/file_stream.h"
#include "platform/win/files.h"
#include "platform/win/undo_journal.h"

namespace quarry {

using namespace wenmoor;

// Returns the written path, or an empty string when any std::exception stops the write, so callers
// never see an exception from it.
std::string TInstallLog::Save() const noexcept {
  try {
    std::string dir = log_dir_;
    if (dir.empty() || !platform::DirectoryExists(ExcludeTrailingBackslash(dir))) dir = platform::GetTempPath();
    const std::string path = IncludeTrailingBackslash(dir) + kFileName;
    std::string text;
    for (const std::string& line : lines_) text += line + "\r\n";
    // The log tells why an installation failed: taking the run back keeps it.
    platform::UndoPause keep;
    TFileStream out(path, fmCreate);
    out.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
    return path;
  } catch (const std::exception&) {
    return {};
  }
}

TInstallLog& InstallLog() {
  // A function-local static: built on the first call and shared by every later caller.
  static TInstallLog log;
  return log;
}

}  // namespace quarry
