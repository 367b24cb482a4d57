// setup.exe's command line from any bytes: one argument per line. It is
// either taken or refused with ESetupSwitch, never anything else; what it
// takes gives an environment of absolute file names whatever the start
// directory, and a silent run for every answer file.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/setup_switches.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> args;
  for (size_t start = 0;;) {
    const size_t end = text.find('\n', start);
    args.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  wenmoor::SetupSwitches switches;
  try {
    switches = wenmoor::ParseSetupSwitches(args);
  } catch (const wenmoor::ESetupSwitch& e) {
    if (std::string(e.what()).empty()) std::abort();
    return 0;
  }
  if (switches.answers && (switches.answers->empty() || !switches.silent)) std::abort();
  if (switches.log && switches.log->empty()) std::abort();
  const auto env = wenmoor::SetupEnvironment(switches, "/start/here", [](const char* name) -> std::optional<std::string> {
    return std::string(name) == "WENMOOR_TRANSCRIPT" ? std::optional<std::string>("relative/log.txt") : std::nullopt;
  });
  for (const auto& [name, value] : env) {
    if (name == "WENMOOR_ANSWERS" || name == "WENMOOR_TRANSCRIPT") {
      if (value.empty() || value[0] != '/') std::abort();
    }
  }
  return 0;
}
