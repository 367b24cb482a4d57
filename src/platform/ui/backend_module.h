// A user-interface backend that a program carries as a shared module and
// loads only when the backend is chosen.
//
// The Qt backend pulls in Qt and the forty-odd libraries below it; mapping
// and linking them costs every start of a setup program several
// milliseconds, and most runs (silent ones, the console) never show a
// window. So the setup programs carry that backend as a module image inside
// themselves (a setup program is shipped as one file: vendors copy it, the
// builder packs it into setup.1, and the loading program starts it from a
// temporary directory), and register a factory that loads the image the
// first time the backend is created.
//
// The module links against the program that loads it: the program exports
// the symbols the module uses (the framework's classes, the registries), so
// that both share one copy of every object. The module exports one function
// with C linkage, kBackendModuleEntry, of type BackendModuleEntry, that
// hands out its backend's factory.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/ui/backend.h"

namespace wenmoor {

using BackendModuleEntry = void (*)(BackendFactory* factory);
inline constexpr const char* kBackendModuleEntry = "wenmoor_backend_module_factory";

// A factory for the backend `name` whose module is `image` (the bytes of a
// shared object, which must live as long as the program). The first call
// loads the module (once per process; a failure is kept and raised again)
// and asks it for its factory; every call then makes a backend with it.
// A module that cannot be loaded (a library of its own missing on this
// machine) raises EBackendUnavailable with the loader's reason.
BackendFactory ModuleBackendFactory(std::string name, std::span<const uint8_t> image);

}  // namespace wenmoor
