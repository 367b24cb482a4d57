/*
 * Asks isatty about the standard descriptors and sets environment variables with setenv, reporting
 * any setenv failure as ERROR_INVALID_PARAMETER through the last error.
 */
#include "platform/win/console.h"

#include <stdlib.h>
#include <unistd.h>

#include "platform/win/win_error.h"

namespace wenmoor::platform {

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

bool PersonAtTerminal() { return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1; }

bool SetEnvironmentVariable(const std::string& name, const std::string& value) {
  if (::setenv(name.c_str(), value.c_str(), 1) == 0) return true;
  SetLastError(ERROR_INVALID_PARAMETER);
  return false;
}

}  // namespace wenmoor::platform
