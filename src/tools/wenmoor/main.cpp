// `wenmoor`: the tool for people who build and debug installations.
// Sub-commands in the style of git: wenmoor <command> [arguments].
//
// Every command answers the same way: help (`wenmoor --help`,
// `wenmoor help COMMAND`, `wenmoor COMMAND --help`) on standard output with
// exit status 0; an error as one line "wenmoor COMMAND: reason" on standard
// error with exit status 1.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "platform/win/wow64.h"
#include "tools/wenmoor/command.h"

namespace wenmoor::tool {

std::map<std::string, Command>& Commands() {
  static std::map<std::string, Command> commands;
  return commands;
}

namespace {

void Usage() {
  std::printf("usage: wenmoor <command> [arguments]\n"
              "       wenmoor <command> --help\n"
              "       wenmoor --version\n\ncommands:\n");
  for (const auto& [name, cmd] : Commands()) std::printf("  %-10s %s\n", name.c_str(), cmd.summary.c_str());
  std::printf("\nThe emulated machine is the prefix named by WINEPREFIX (default ~/.wine).\n");
}

int Fail(const std::string& program, const std::string& reason, const std::string& help) {
  std::fprintf(stderr, "%s: %s\n", program.c_str(), reason.c_str());
  std::fprintf(stderr, "Try '%s' for more information.\n", help.c_str());
  return 1;
}

}  // namespace

}  // namespace wenmoor::tool

int main(int argc, char** argv) {
  using namespace wenmoor::tool;
  // A developer's tool, like the 64-bit reg.exe of a 64-bit machine: it
  // sees the registry and the files as stored (wow64.h).
  wenmoor::platform::SetProgramBitness(wenmoor::platform::Bitness::k64);
  const std::vector<std::string> argv_(argv + 1, argv + argc);
  if (argv_.empty()) return Fail("wenmoor", "no command given", "wenmoor --help");
  const std::string& name = argv_[0];
  if (IsHelpSwitch(name) || name == "help") {
    if (name == "help" && argv_.size() > 1) {
      auto it = Commands().find(argv_[1]);
      if (it == Commands().end())
        return Fail("wenmoor", "'" + argv_[1] + "' is not a command", "wenmoor --help");
      std::fputs(it->second.usage.c_str(), stdout);
      return 0;
    }
    Usage();
    return 0;
  }
  if (name == "--version" || name == "-V" || name == "version") {
    std::printf("wenmoor %s\n", WENMOOR_VERSION);
    return 0;
  }
  auto it = Commands().find(name);
  if (it == Commands().end()) return Fail("wenmoor", "'" + name + "' is not a command", "wenmoor --help");
  const std::vector<std::string> args(argv_.begin() + 1, argv_.end());
  const std::string program = "wenmoor " + name;
  if (args.size() == 1 && IsHelpSwitch(args[0])) {
    std::fputs(it->second.usage.c_str(), stdout);
    return 0;
  }
  try {
    return it->second.run(args);
  } catch (const UsageError& e) {
    return Fail(program, e.what(), program + " --help");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), e.what());
    return 1;
  }
}
