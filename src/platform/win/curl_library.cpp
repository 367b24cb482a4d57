/*
 * Opens libcurl with dlopen on first use and binds each function the platform layer calls into one
 * CurlLibrary table. Load runs once, inside a function-local static, so CurlLoaded and Curl share
 * one result. A missing library or any unresolved symbol leaves that result empty, and Curl
 * dereferences it without checking, which is why CurlLoaded must be asked first.
 */
#include "platform/win/curl_library.h"

#include <dlfcn.h>

#include <optional>

namespace wenmoor::platform {
namespace {

// The library's soname: its interface number has stayed 4 since 2006.
constexpr const char* kSoname = "libcurl.so.4";

template <class F>
bool Bind(void* handle, const char* name, F& slot) {
  // dlsym returns an untyped pointer; the cast gives it the type the matching field declares
  // through decltype, so callers get the library's own signatures.
  slot = reinterpret_cast<F>(::dlsym(handle, name));
  return slot != nullptr;
}

std::optional<CurlLibrary> Load() {
  // Never closed: the library's global state lives as long as the process.
  void* handle = ::dlopen(kSoname, RTLD_NOW | RTLD_LOCAL);
  if (!handle) return std::nullopt;
  CurlLibrary c{};
  // The && chain stops at the first symbol not found, so one absent function rejects the whole
  // library rather than leaving a null slot in the table.
  const bool all = Bind(handle, "curl_global_init", c.global_init) &&
                   Bind(handle, "curl_easy_init", c.easy_init) &&
                   Bind(handle, "curl_easy_cleanup", c.easy_cleanup) &&
                   Bind(handle, "curl_easy_setopt", c.easy_setopt) &&
                   Bind(handle, "curl_easy_getinfo", c.easy_getinfo) &&
                   Bind(handle, "curl_easy_pause", c.easy_pause) &&
                   Bind(handle, "curl_easy_header", c.easy_header) &&
                   Bind(handle, "curl_multi_init", c.multi_init) &&
                   Bind(handle, "curl_multi_cleanup", c.multi_cleanup) &&
                   Bind(handle, "curl_multi_add_handle", c.multi_add_handle) &&
                   Bind(handle, "curl_multi_remove_handle", c.multi_remove_handle) &&
                   Bind(handle, "curl_multi_perform", c.multi_perform) &&
                   Bind(handle, "curl_multi_poll", c.multi_poll) &&
                   Bind(handle, "curl_multi_info_read", c.multi_info_read) &&
                   Bind(handle, "curl_slist_append", c.slist_append) &&
                   Bind(handle, "curl_slist_free_all", c.slist_free_all);
  if (!all) return std::nullopt;
  return c;
}

const std::optional<CurlLibrary>& Library() {
  static const std::optional<CurlLibrary> library = Load();
  return library;
}

}  // namespace

bool CurlLoaded() { return Library().has_value(); }

const CurlLibrary& Curl() { return *Library(); }

}  // namespace wenmoor::platform
