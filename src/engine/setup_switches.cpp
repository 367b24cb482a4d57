/*
 * Turns the loader's command line into SetupSwitches, builds its help text, and carries the chosen
 * interface on to the install program. ParseSetupSwitches walks the arguments once, matching each
 * name against the kSwitches table. SetupEnvironment then turns the parsed switches, plus
 * variables already in the environment, into name and value pairs with absolute paths. For a later
 * unattended start, InterfaceArguments packs the current WENMOOR variables into "*NAME=value"
 * arguments, and AdoptInterfaceArguments unpacks them into the environment again, so both must
 * agree on the "*NAME=" form.
 */
#include "engine/setup_switches.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <utility>

#include "platform/win/console.h"

namespace wenmoor {
namespace {

// Each character goes through unsigned char because std::tolower is undefined for negative values
// other than EOF.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

enum class Switch { Help, Version, Silent, Strict, Answers, Log };

struct Known {
  const char* name;  // without its lead-in, in lower case
  Switch what;
  bool takes_file;
};

// Several names map to one Switch, and takes_file decides whether a value is required or
// forbidden; Find compares whole names, so an abbreviation such as "/hel" is unknown.
constexpr Known kSwitches[] = {
    {"?", Switch::Help, false},          {"h", Switch::Help, false},       {"help", Switch::Help, false},
    {"v", Switch::Version, false},       {"version", Switch::Version, false},
    {"s", Switch::Silent, false},        {"silent", Switch::Silent, false},
    {"strict", Switch::Strict, false},   {"answers", Switch::Answers, true}, {"log", Switch::Log, true},
};

const Known* Find(const std::string& name) {
  for (const Known& k : kSwitches)
    if (name == k.name) return &k;
  return nullptr;
}

// Example: start "/s" and "x/../a.ini" give "/s/a.ini" in the platform's separators; an absolute
// path skips the join but is still normalised.
std::string Absolute(const std::string& path, const std::filesystem::path& start) {
  const std::filesystem::path p(path);
  return (p.is_absolute() ? p : start / p).lexically_normal().string();
}

}  // namespace

// Switches are applied in order, so a repeated /LOG keeps the last file; the first bad argument
// stops the whole parse with ESetupSwitch.
SetupSwitches ParseSetupSwitches(const std::vector<std::string>& args) {
  SetupSwitches s;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // "*" words are checked before lead-ins are parsed, so they never reach the plain-argument
    // error; only *todisk, in any case, sets a field.
    if (!arg.empty() && arg[0] == '*') {
      if (Lower(arg) == "*todisk") s.to_disk = true;
      continue;  // the loader's own words; unknown ones are ignored, as ever
    }
    // "/name", "-name", "--name", each with "=value" (or ":value" after /).
    size_t lead = 0;
    // Example: "--log" gives lead 2 and body "log", "-s" gives lead 1, and a lone "-" or "/" stays
    // at 0 and is refused. A bare "--" gets an empty body and is reported as unknown.
    if (arg.rfind("--", 0) == 0) lead = 2;
    else if (arg.size() > 1 && (arg[0] == '/' || arg[0] == '-')) lead = 1;
    if (lead == 0)
      throw ESetupSwitch("\"" + arg + "\" is no switch (setup takes switches only)");
    std::string body = arg.substr(lead);
    std::optional<std::string> value;
    size_t cut = body.find('=');
    // After "--" only "=" separates a value, so "--log:x" looks up the name "log:x" and fails. "="
    // is searched first, so "/log=a:b" keeps "a:b" whole.
    if (cut == std::string::npos && lead == 1 && body != "?") cut = body.find(':');
    if (cut != std::string::npos) {
      value = body.substr(cut + 1);
      body = body.substr(0, cut);
    }
    // Single-dash long names are the dash form of the slash switches
    // (-silent as /silent); a single-letter one after "--" is not a switch.
    const Known* known = lead == 2 && body.size() == 1 ? nullptr : Find(Lower(body));
    if (!known) throw ESetupSwitch("unknown switch \"" + arg + "\"");
    if (!known->takes_file && value) throw ESetupSwitch("the switch \"" + arg + "\" takes no value");
    if (known->takes_file && !value) {
      // A separate next argument is taken as the value only after "--"; "/log" or "-log" with no
      // value is an error. The pre-increment makes the loop skip the argument that was used.
      if (lead != 2 || i + 1 == args.size()) throw ESetupSwitch("the switch \"" + arg + "\" needs a file name");
      value = args[++i];
    }
    // Catches "/log=" and "--log=" as well as an empty next argument.
    if (known->takes_file && value->empty()) throw ESetupSwitch("the switch \"" + arg + "\" needs a file name");
    switch (known->what) {
      case Switch::Help: s.help = true; break;
      case Switch::Version: s.version = true; break;
      case Switch::Silent: s.silent = true; break;
      case Switch::Strict: s.strict = true; break;
      case Switch::Answers:
        s.answers = *value;
        // An answer file forces a silent run, whatever order the switches came in.
        s.silent = true;
        break;
      case Switch::Log: s.log = *value; break;
    }
  }
  return s;
}

std::string SetupSwitchesHelp(const std::string& program) {
  return "usage: " + program +
         " [switches]\n"
         "\n"
         "Installs the product. With a display it shows its windows; without one, it asks its\n"
         "questions on the terminal; without either it stops unless asked for a silent run.\n"
         "\n"
         "  /?, /HELP, --help             show this help\n"
         "  /S, /SILENT, --silent         install silently: every page and box gets its default answer\n"
         "  /ANSWERS=FILE, --answers FILE install silently with the answers in FILE\n"
         "  /LOG=FILE, --log FILE         write the transcript of a silent run to FILE (default:\n"
         "                                standard error)\n"
         "  /STRICT, --strict             fail the run when a section of the answer file answered\n"
         "                                nothing\n"
         "  /V, /VERSION, --version       show the version\n"
         "  *TODISK                       copy the installation onto the disks of drive A:\n"
         "\n"
         "Switches may be written /NAME, -NAME or --name, in any case. Relative file names are\n"
         "taken from the current directory. Exit status: 0 completed, 1 failed, 2 aborted by the\n"
         "user, 3 a restart is pending.\n"
         "\n"
         "Environment: WENMOOR_UI chooses the user interface (qt, console or headless);\n"
         "WENMOOR_ANSWERS, WENMOOR_TRANSCRIPT and WENMOOR_STRICT=1 do what /ANSWERS, /LOG and\n"
         "/STRICT do.\n";
}

// A switch value wins over the variable already in the environment, and an empty value of either
// is dropped. WENMOOR_UI is returned only for a silent run, and WENMOOR_STRICT only comes from the
// switch, never from env.
std::vector<std::pair<std::string, std::string>> SetupEnvironment(
    const SetupSwitches& switches, const std::filesystem::path& start_directory,
    const std::function<std::optional<std::string>(const char*)>& env) {
  std::vector<std::pair<std::string, std::string>> vars;
  if (switches.silent) vars.emplace_back("WENMOOR_UI", "headless");
  auto path = [&](const char* name, const std::optional<std::string>& given) {
    std::optional<std::string> value = given ? given : env(name);
    if (value && !value->empty()) vars.emplace_back(name, Absolute(*value, start_directory));
  };
  path("WENMOOR_ANSWERS", switches.answers);
  path("WENMOOR_TRANSCRIPT", switches.log);
  if (switches.strict) vars.emplace_back("WENMOOR_STRICT", "1");
  return vars;
}

namespace {
constexpr const char* kInterfaceVariables[] = {"WENMOOR_UI", "WENMOOR_ANSWERS", "WENMOOR_TRANSCRIPT",
                                               "WENMOOR_STRICT"};
}  // namespace

// Reads the process environment directly rather than through a callback, and makes paths absolute
// against the current working directory rather than a given start directory.
std::vector<std::string> InterfaceArguments(bool silent) {
  std::vector<std::string> args;
  if (!silent) return args;
  args.push_back("*WENMOOR_UI=headless");
  for (const char* name : {"WENMOOR_ANSWERS", "WENMOOR_TRANSCRIPT"}) {
    const char* value = std::getenv(name);
    if (!value || !*value) continue;
    std::error_code ec;
    // When the path cannot be made absolute, the value is passed on as it stands.
    const std::filesystem::path absolute = std::filesystem::absolute(value, ec);
    args.push_back(std::string("*") + name + "=" + (ec ? std::string(value) : absolute.lexically_normal().string()));
  }
  // The strict value is passed on as set, not reduced to "1".
  if (const char* strict = std::getenv("WENMOOR_STRICT"); strict && *strict)
    args.push_back(std::string("*WENMOOR_STRICT=") + strict);
  return args;
}

void AdoptInterfaceArguments(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    for (const char* name : kInterfaceVariables) {
      const std::string prefix = std::string("*") + name + "=";
      // A prefix with nothing after it sets nothing; each prefix ends in "=", so an argument
      // matches at most one name.
      if (arg.size() > prefix.size() && arg.compare(0, prefix.size(), prefix) == 0)
        platform::SetEnvironmentVariable(name, arg.substr(prefix.size()));
    }
  }
}

}  // namespace wenmoor
