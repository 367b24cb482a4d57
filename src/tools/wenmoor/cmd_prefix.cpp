// `wenmoor prefix`: create the emulated machine and look at its paths.
//
//   wenmoor prefix create [DIR]             the prefix DIR, or $WINEPREFIX (~/.wine)
//   wenmoor prefix path "C:\Program Files"  the host path behind a Windows path
//   wenmoor prefix winpath /home/me/x       the Windows path of a host path
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/win/machine.h"
#include "platform/win/paths.h"
#include "platform/win/prefix.h"
#include "platform/win/win_error.h"
#include "tools/wenmoor/command.h"

namespace wenmoor::tool {

namespace {

constexpr const char* kUsage =
    "usage: wenmoor prefix create [DIR]\n"
    "       wenmoor prefix path WINDOWS-PATH\n"
    "       wenmoor prefix winpath HOST-PATH\n";

int RunPrefix(const std::vector<std::string>& args) {
  if (args.empty()) throw UsageError("no action given (create, path or winpath)");
  const std::string& verb = args[0];
  constexpr size_t most = 2;
  if ((verb == "path" || verb == "winpath") && args.size() < 2) throw UsageError(verb + " needs a path");
  if ((verb == "create" || verb == "path" || verb == "winpath") && args.size() > most)
    throw UsageError("too many arguments for " + verb + ": '" + args[most] + "'");
  if (verb == "create") {
    const std::filesystem::path dir =
        args.size() == 2 ? std::filesystem::absolute(args[1]) : platform::Machine::DefaultPrefixPath();
    if (platform::CreatePrefix(dir)) std::printf("created %s\n", dir.c_str());
    else std::printf("%s exists; left as it is\n", dir.c_str());
    return 0;
  }
  if (verb == "path") {
    std::optional<std::filesystem::path> host = platform::Machine::Current().Paths().ToHost(args[1]);
    if (!host) {
      throw std::runtime_error(args[1] + ": " + platform::FormatMessage(platform::GetLastError()));
    }
    std::printf("%s\n", host->c_str());
    return 0;
  }
  if (verb == "winpath") {
    std::printf("%s\n", platform::Machine::Current().Paths().ToWindows(args[1]).c_str());
    return 0;
  }
  throw UsageError("'" + verb + "' is no action of prefix (create, path or winpath)");
}

}  // namespace

WENMOOR_COMMAND("prefix", "Create the emulated machine and map its paths", kUsage, RunPrefix)

}  // namespace wenmoor::tool
