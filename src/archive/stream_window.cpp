/*
 * At serves a 64 KB buffer and refills it at the asked position whenever fewer than `need` bytes
 * lie between that position and the buffer's end.
 */
#include "archive/stream_window.h"

#include "platform/rtl/stream.h"

namespace wenmoor {

std::span<const uint8_t> StreamWindow::At(TStream& stream, int64_t pos, size_t need) {
  if (pos < 0) return {};
  // With start_ 0 and size_ 65536, pos 65000 with need 600 refills, since 65000 > 64936.
  if (pos < start_ || pos - start_ > static_cast<int64_t>(size_) - static_cast<int64_t>(need)) {
    if (!bytes_) bytes_ = std::make_unique_for_overwrite<uint8_t[]>(kSize);
    size_ = 0;
    start_ = pos;
    if (stream.Seek(pos, soBeginning) != pos) return {};
    while (size_ < kSize) {
      const int64_t n = stream.Read(bytes_.get() + size_, static_cast<int64_t>(kSize - size_));
      if (n <= 0) break;
      size_ += static_cast<size_t>(n);
    }
  }
  const auto at = static_cast<size_t>(pos - start_);
  return {bytes_.get() + at, size_ - at};
}

}  // namespace wenmoor
