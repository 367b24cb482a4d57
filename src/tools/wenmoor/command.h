// Sub-commands of the `wenmoor` tool register themselves by name, with a
// one-line summary and their usage text:
//
//   int RunReg(const std::vector<std::string>& args);   // args after "reg"
//   WENMOOR_COMMAND("reg", "Query and edit the emulated registry", kRegUsage, RunReg)
//
// A command returns the exit status: 0 on success, 1 on failure after one
// clear line on standard error. A command line it cannot take raises
// UsageError with the reason; the tool names itself, the command and the
// reason, and points to the command's help. `wenmoor COMMAND --help` (or
// -h, /?) prints the usage on standard output for every command.
#pragma once

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace wenmoor::tool {

using CommandFn = std::function<int(const std::vector<std::string>& args)>;

struct Command {
  std::string summary;
  std::string usage;  // lines that begin "usage: wenmoor COMMAND ...", each ending in a line break
  CommandFn run;
};

// A command line that the command cannot take; what() says why.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::map<std::string, Command>& Commands();

struct CommandRegistrar {
  CommandRegistrar(const std::string& name, const std::string& summary, const std::string& usage, CommandFn run) {
    Commands()[name] = Command{summary, usage, std::move(run)};
  }
};

// Whether an argument asks for help.
inline bool IsHelpSwitch(const std::string& arg) { return arg == "-h" || arg == "--help" || arg == "/?"; }

}  // namespace wenmoor::tool

#define WENMOOR_COMMAND_CAT2(a, b) a##b
#define WENMOOR_COMMAND_CAT(a, b) WENMOOR_COMMAND_CAT2(a, b)
#define WENMOOR_COMMAND(name, summary, usage, fn) \
  static ::wenmoor::tool::CommandRegistrar WENMOOR_COMMAND_CAT(wenmoor_command_, __LINE__)(name, summary, usage, fn);
