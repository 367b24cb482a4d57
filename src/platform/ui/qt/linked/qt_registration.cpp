// The Qt backend linked into a program (the uninstaller, the tests):
// registered by name when the program starts.
#include "platform/ui/qt/qt_backend.h"

namespace wenmoor::qt {

WENMOOR_REGISTER_BACKEND(qt, [](const EnvLookup& env) -> std::unique_ptr<UiBackend> {
  return QtBackend::FromEnvironment(env);
});

}  // namespace wenmoor::qt
