// Runs a shell command line and collects what it printed and its exit
// status, for tests that run the real programs.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace wenmoor::testing {

struct CommandResult {
  int status = -1;     // the exit status; -1 when the command did not exit
  std::string output;  // standard output (redirect standard error into it with 2>&1)
};

inline CommandResult RunCommand(const std::string& command) {
  CommandResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) result.output.append(buf, n);
  const int raw = pclose(pipe);
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return result;
}

// Quotes `text` as one word for the shell.
inline std::string ShellQuote(const std::string& text) {
  std::string q = "'";
  for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs a shell command line on a pseudo-terminal (util-linux's `script`),
// as a person at a terminal runs it, with `typed` as what they type (all of
// it there from the start), without a display. `environment` is a list of
// assignments for `env`. The output is the terminal's: what the program
// wrote and the echo of what was typed.
inline CommandResult RunAtTerminal(const std::string& command, const std::string& typed,
                                   const std::string& environment = "") {
  return RunCommand("printf '%s' " + ShellQuote(typed) +
                    " | env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u WENMOOR_UI -u WENMOOR_ANSWERS " +
                    environment + " script -qec " + ShellQuote(command) + " /dev/null 2>&1");
}

}  // namespace wenmoor::testing
