// Which machines have two views and which programs see the 32-bit one (see wow64.h).
#include "platform/win/wow64.h"

#include <atomic>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>

#include "platform/win/name_rules.h"

namespace fs = std::filesystem;

namespace wenmoor::platform {

namespace {

std::atomic<Bitness>& BitnessSlot() {
  static std::atomic<Bitness> bitness{Bitness::k32};
  return bitness;
}

struct ViewsCache {
  std::mutex mutex;
  std::map<std::string, bool, std::less<>> two_views;  // by prefix path
  std::atomic<uint64_t> forgotten{0};                  // how many times an entry was dropped
};

ViewsCache& Cache() {
  static auto* cache = new ViewsCache();  // used by exit handlers: never freed
  return *cache;
}

bool SameName(std::string_view a, std::string_view b) { return FoldFileName(a) == FoldFileName(b); }

}  // namespace

Bitness ProgramBitness() { return BitnessSlot().load(std::memory_order_relaxed); }

void SetProgramBitness(Bitness bitness) { BitnessSlot().store(bitness, std::memory_order_relaxed); }

std::optional<Bitness> PrefixArch(const fs::path& prefix) {
  std::ifstream in(prefix / "system.reg", std::ios::binary);
  if (!in) return std::nullopt;
  // The option lines stand before the first key; Wine writes "#arch" as
  // the first of them, a few lines into the file.
  std::string line;
  for (int n = 0; n < 64 && std::getline(in, line); ++n) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') break;
    if (line == "#arch=win64") return Bitness::k64;
    if (line == "#arch=win32") return Bitness::k32;
  }
  return Bitness::k32;
}

bool HasTwoViews(const fs::path& prefix) {
  ViewsCache& cache = Cache();
  // Asked for every registry operation of a program: the last answer of
  // this thread is kept, good until an entry is dropped.
  struct Last {
    std::string prefix;
    uint64_t forgotten = 0;
    bool two = false;
  };
  thread_local std::optional<Last> last;
  const uint64_t forgotten = cache.forgotten.load(std::memory_order_acquire);
  if (last && last->forgotten == forgotten && last->prefix == prefix.native()) return last->two;
  const std::string key = prefix.lexically_normal().string();
  {
    std::lock_guard lock(cache.mutex);
    if (auto it = cache.two_views.find(key); it != cache.two_views.end()) {
      last = Last{prefix.native(), forgotten, it->second};
      return it->second;
    }
  }
  std::error_code ec;
  const bool two = PrefixArch(prefix) == Bitness::k64 &&
                   fs::is_directory(prefix / "drive_c" / "windows" / "syswow64", ec);
  std::lock_guard lock(cache.mutex);
  cache.two_views[key] = two;
  last = Last{prefix.native(), forgotten, two};
  return two;
}

void ForgetMachineViews(const fs::path& prefix) {
  ViewsCache& cache = Cache();
  std::lock_guard lock(cache.mutex);
  cache.two_views.erase(prefix.lexically_normal().string());
  cache.forgotten.fetch_add(1, std::memory_order_release);
}

bool SeesWow64View(const fs::path& prefix) { return ProgramBitness() == Bitness::k32 && HasTwoViews(prefix); }

bool RedirectSystemDirectory(char drive, std::vector<std::string>& components) {
  if (drive != 'C' || components.size() < 2 || !SameName(components[0], "windows")) return false;
  if (SameName(components[1], "system32")) {
    components[1] = "syswow64";
    return true;
  }
  if (SameName(components[1], "sysnative")) {
    components[1] = "system32";
    return true;
  }
  return false;
}

}  // namespace wenmoor::platform
