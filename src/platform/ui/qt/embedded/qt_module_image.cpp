// The Qt backend carried as a module inside the program (backend_module.h):
// "qt" is registered at once, and the module is loaded the first time the
// backend is created. The image lies between the two symbols below, put
// there by qt_module_image.S.
#include <cstdint>
#include <span>

#include "platform/ui/backend_module.h"

extern "C" const uint8_t wenmoor_qt_module_begin[];
extern "C" const uint8_t wenmoor_qt_module_end[];

namespace wenmoor::qt {

WENMOOR_REGISTER_BACKEND(qt, ModuleBackendFactory("qt", std::span<const uint8_t>(wenmoor_qt_module_begin,
                                                                                 wenmoor_qt_module_end)));

}  // namespace wenmoor::qt
