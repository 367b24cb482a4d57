// The program's standard streams and environment, as far as tools need to
// know them.
#pragma once

#include <string>

namespace wenmoor::platform {

// Whether standard error is a terminal (a person watching), so that a tool
// may draw progress there; false for a file or a pipe.
bool StandardErrorIsTerminal();
// Whether standard input and standard output are both a terminal: a
// person who can be asked, and who sees the question.
bool PersonAtTerminal();

// Sets a variable of this process's environment, which the programs it
// starts inherit. False (with the last error) when it cannot.
bool SetEnvironmentVariable(const std::string& name, const std::string& value);

}  // namespace wenmoor::platform
