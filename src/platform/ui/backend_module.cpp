#include "platform/ui/backend_module.h"

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>

namespace wenmoor {
namespace {

// Opens the image as a shared object. The image is handed to the dynamic
// loader through an anonymous memory file, which nothing else sees and
// which goes away with the process: no temporary file to write, to trust
// or to clean up after a kill.
void* OpenImage(const std::string& name, std::span<const uint8_t> image, std::string& error) {
  const int fd = ::memfd_create(("wenmoor-" + name).c_str(), MFD_CLOEXEC);
  if (fd < 0) {
    error = std::string("cannot make room for it: ") + std::strerror(errno);
    return nullptr;
  }
  size_t done = 0;
  while (done < image.size()) {
    const ssize_t n = ::write(fd, image.data() + done, image.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = std::string("cannot write it out: ") + std::strerror(errno);
      ::close(fd);
      return nullptr;
    }
    done += static_cast<size_t>(n);
  }
  // Never closed: the backend's code and Qt's global state live as long as
  // the process.
  void* handle = ::dlopen(("/proc/self/fd/" + std::to_string(fd)).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) error = ::dlerror();
  ::close(fd);  // the mapping keeps what it needs
  return handle;
}

struct LoadedModule {
  std::once_flag once;
  std::optional<BackendFactory> factory;
  std::string error;
};

void Load(const std::string& name, std::span<const uint8_t> image, LoadedModule& module) {
  void* handle = OpenImage(name, image, module.error);
  if (!handle) return;
  auto entry = reinterpret_cast<BackendModuleEntry>(::dlsym(handle, kBackendModuleEntry));
  if (!entry) {
    module.error = std::string("the module has no ") + kBackendModuleEntry;
    return;
  }
  BackendFactory factory;
  entry(&factory);
  if (!factory) {
    module.error = "the module gave no backend";
    return;
  }
  module.factory = std::move(factory);
}

}  // namespace

BackendFactory ModuleBackendFactory(std::string name, std::span<const uint8_t> image) {
  auto module = std::make_shared<LoadedModule>();
  return [name = std::move(name), image, module](const EnvLookup& env) -> std::unique_ptr<UiBackend> {
    std::call_once(module->once, [&] { Load(name, image, *module); });
    if (!module->factory)
      throw EBackendUnavailable("the module of the user interface \"%s\" cannot be loaded (%s)", name,
                                module->error);
    return (*module->factory)(env);
  };
}

}  // namespace wenmoor
