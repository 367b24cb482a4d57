/*
 * Keeps a registry of named user-interface backend factories and picks the one a run uses.
 * Factories enter it through RegisterBackend, and detail::RegisterBuiltInBackends adds the
 * built-in ones before any listing, creation or choice. ChooseBackend reads the environment only
 * through an EnvLookup and tries WENMOOR_UI, then a display, then an answer file, then the
 * terminal. CreateBackend runs the chosen factory and turns an unknown name or a null result into
 * EBackendUnavailable.
 */
#include "platform/ui/backend.h"

#include <cstdlib>
#include <map>

#include "platform/rtl/sysutils.h"
#include "platform/ui/application.h"
#include "platform/win/console.h"

namespace wenmoor {
namespace {

// A function-local static, so registrars that run during static initialization in other files find
// the map already built; std::less<> lets a string_view look up a name without making a string.
std::map<std::string, BackendFactory, std::less<>>& Registry() {
  static std::map<std::string, BackendFactory, std::less<>> registry;
  return registry;
}

constexpr const char* kHeadless = "headless";
constexpr const char* kQt = "qt";
constexpr const char* kConsole = "console";
constexpr const char* kNobody = "none";

// Sorted because the map is ordered, e.g. "console, headless, none, qt" when those four are
// registered.
std::string KnownNames() {
  std::string names;
  for (const std::string& n : RegisteredBackends()) names += (names.empty() ? "" : ", ") + n;
  return names;
}

}  // namespace

// Each call copies the variable's value at that moment into a string the caller owns.
EnvLookup ProcessEnvironment() {
  return [](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    if (!v) return std::nullopt;
    return std::string(v);
  };
}

// A name registered again replaces the earlier factory.
void RegisterBackend(std::string name, BackendFactory factory) { Registry()[std::move(name)] = std::move(factory); }

bool IsBackendRegistered(std::string_view name) { return Registry().count(name) > 0; }

std::vector<std::string> RegisteredBackends() {
  detail::RegisterBuiltInBackends();
  std::vector<std::string> names;
  for (const auto& [name, factory] : Registry()) names.push_back(name);
  return names;
}

std::unique_ptr<UiBackend> CreateBackend(std::string_view name, const EnvLookup& env) {
  detail::RegisterBuiltInBackends();
  auto it = Registry().find(name);
  if (it == Registry().end())
    throw EBackendUnavailable("There is no user interface named \"%s\" (known: %s)", name, KnownNames());
  std::unique_ptr<UiBackend> backend = it->second(env);
  // A factory that answers null counts as one that cannot start.
  if (!backend) throw EBackendUnavailable("The user interface \"%s\" cannot start", name);
  return backend;
}

bool DisplayAvailable(const EnvLookup& env) {
  auto set = [&](const char* name) {
    std::optional<std::string> v = env(name);
    return v && !v->empty();
  };
  std::optional<std::string> platform = env("QT_QPA_PLATFORM");
  return set("DISPLAY") || set("WAYLAND_DISPLAY") || (platform && *platform == "offscreen");
}

std::unique_ptr<UiBackend> ChooseBackend(const EnvLookup& env, const std::function<void(const std::string&)>& notice,
                                         std::optional<bool> person_at_terminal) {
  detail::RegisterBuiltInBackends();
  // Blanks are trimmed and the case folded for matching, so " Qt " selects "qt"; the error message
  // still shows the value as written.
  std::string wanted = Trim(env("WENMOOR_UI").value_or(""));
  if (!wanted.empty()) {
    // What was asked for, or nothing: falling back to another backend could
    // turn a run meant to be watched into a silent one.
    const std::string name = LowerCase(wanted);
    if (!IsBackendRegistered(name))
      throw EBackendUnavailable("WENMOOR_UI=%s names no user interface of this program (known: %s)", wanted,
                                KnownNames());
    try {
      return CreateBackend(name, env);
    } catch (const EUiBackendError&) {
      throw;  // the backend's own complaint (a bad answer file) says it all
    } catch (const std::exception& e) {
      throw EBackendUnavailable("The user interface \"%s\" (WENMOOR_UI) cannot start: %s", name, e.what());
    }
  }
  // A Qt that fails to start only produces a notice, and the choice falls through to the answer
  // file and the terminal; without a registered Qt this step is skipped.
  if (DisplayAvailable(env) && IsBackendRegistered(kQt)) {
    try {
      return CreateBackend(kQt, env);
    } catch (const std::exception& e) {
      if (notice) notice(Format("wenmoor: the Qt user interface cannot start (%s)", e.what()));
    }
  }
  // An answer file is a request for the silent operator.
  if (std::optional<std::string> answers = env("WENMOOR_ANSWERS"); answers && !answers->empty())
    return CreateBackend(kHeadless, env);
  if (person_at_terminal.value_or(platform::PersonAtTerminal()) && IsBackendRegistered(kConsole))
    return CreateBackend(kConsole, env);
  // "none" and "headless" are not checked with IsBackendRegistered; CreateBackend raises if they
  // are missing.
  return CreateBackend(kNobody, env);
}

// The first measurement may choose and create the backend through TApplication::Backend.
TSize TextExtent(const TFont& font, std::string_view text, int wrap_width) {
  return TApplication::Instance().Backend().MeasureText(font, text, wrap_width);
}

}  // namespace wenmoor
