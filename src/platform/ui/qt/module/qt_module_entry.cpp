// The entry point of the Qt backend as a module (backend_module.h): the
// setup programs carry the module and load it when a window is wanted.
#include "platform/ui/backend_module.h"
#include "platform/ui/qt/qt_backend.h"

extern "C" void wenmoor_backend_module_factory(wenmoor::BackendFactory* factory) {
  *factory = [](const wenmoor::EnvLookup& env) -> std::unique_ptr<wenmoor::UiBackend> {
    return wenmoor::qt::QtBackend::FromEnvironment(env);
  };
}

static_assert(std::string_view(wenmoor::kBackendModuleEntry) == "wenmoor_backend_module_factory",
              "the entry point is looked up by this name");
