// The command line of the loading program (setup.exe): the switches that
// people who ship installers expect of it. The install program behind it
// keeps its own command line; what is chosen here reaches it through its
// environment (WENMOOR_UI, WENMOOR_ANSWERS, WENMOOR_TRANSCRIPT,
// WENMOOR_STRICT), so that a run started by hand with those variables and
// one started by setup.exe behave the same.
//
//   /?  /H  /HELP  -h  --help       this help
//   /S  /SILENT  --silent           no window, no question: every form and box
//                                   gets its default answer
//   /ANSWERS=FILE  --answers FILE   silent, with the answers of FILE
//   /LOG=FILE  --log FILE           the transcript of the silent run into FILE
//   /STRICT  --strict               an answer-file section that answered
//                                   nothing fails the run
//   /V  /VERSION  --version         the version
//   *TODISK (any *word)             the loader's own: copy onto floppies
//
// Switches are compared without regard to case; "/NAME=VALUE",
// "/NAME:VALUE", "--name=VALUE" and "--name VALUE" are the same. File
// names are host paths; a relative one is taken from the directory the
// user started setup.exe in.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace wenmoor {

struct SetupSwitches {
  bool help = false;
  bool version = false;
  bool silent = false;
  bool strict = false;
  bool to_disk = false;                 // *TODISK
  std::optional<std::string> answers;   // as given
  std::optional<std::string> log;       // as given
};

// A command line the loading program cannot take; what() says why.
class ESetupSwitch : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Raises ESetupSwitch for an unknown switch, a missing or empty file name,
// or a plain argument (setup.exe takes none).
SetupSwitches ParseSetupSwitches(const std::vector<std::string>& args);

// The help text of setup.exe, for `program` (its file name).
std::string SetupSwitchesHelp(const std::string& program);

// The environment the install program is to run with: name and value of
// each variable to set. A relative path (from the switches, or from
// WENMOOR_ANSWERS and WENMOOR_TRANSCRIPT already in the environment, which
// `env` reads) is made absolute against `start_directory`, because the
// install program runs in a temporary directory of its own.
std::vector<std::pair<std::string, std::string>> SetupEnvironment(
    const SetupSwitches& switches, const std::filesystem::path& start_directory,
    const std::function<std::optional<std::string>(const char*)>& env);

// The arguments that carry the user interface of this run to a later
// start of the install program that nobody watches: its resumption after a
// restart, which the machine starts with no terminal and none of this
// run's environment. A silent run (`silent`) passes on
// "*WENMOOR_UI=headless" and the answer file (absolute), transcript
// (absolute) and strictness of its environment; any other run nothing, so
// that its resumption chooses afresh. The install program ignores
// arguments that start with "*"; its start takes these into its
// environment (AdoptInterfaceArguments).
std::vector<std::string> InterfaceArguments(bool silent);
// Sets the variables of the "*WENMOOR_UI=...", "*WENMOOR_ANSWERS=...",
// "*WENMOOR_TRANSCRIPT=..." and "*WENMOOR_STRICT=..." arguments among
// `args` in the process's environment; other arguments are left alone.
void AdoptInterfaceArguments(const std::vector<std::string>& args);

}  // namespace wenmoor
