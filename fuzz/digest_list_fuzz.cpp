// The digest list unpacked from setup.1 beside the install program: any
// text is either read into entries that write back to an equal list, or
// refused with EDigestList; nothing else may happen.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "net/download_digests.h"
#include "support/sha256.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace wenmoor;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  DigestList list;
  try {
    list = ParseDigestList(text, "netfiles.sha256");
  } catch (const EDigestList&) {
    return 0;
  }
  for (const auto& [path, digest] : list)
    if (path.empty() || !IsSha256Hex(digest)) std::abort();
  if (ParseDigestList(FormatDigestList(list), "again") != list) std::abort();
  return 0;
}
