/*
 * Builds the cannot-create and cannot-open exceptions: the formatted archive message for the path,
 * then a cause. Cause falls back to the operating system's text for the last error when no cause
 * is given.
 */
#include "archive/archive_errors.h"

#include "platform/rtl/format.h"
#include "platform/win/win_error.h"

namespace wenmoor {
namespace {

std::string Cause(std::string cause) {
  return cause.empty() ? platform::FormatMessage(platform::GetLastError()) : cause;
}

}  // namespace

void ThrowCannotCreate(const std::string& path, std::string cause) {
  throw EWnmrCompress("%s: %s", Format(archive_msg::kCannotCreate, path), Cause(std::move(cause)));
}

void ThrowCannotOpenFile(const std::string& path, std::string cause) {
  throw EWnmrCompress("%s: %s", Format(archive_msg::kCannotOpenFile, path), Cause(std::move(cause)));
}

}  // namespace wenmoor
