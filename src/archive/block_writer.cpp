/*
 * Copies incoming bytes into the caller's 64 KB buffer and hands the buffer to the stream only
 * when it is full or Flush is called, while Reserve and Commit let a producer fill the buffer in
 * place.
 */
#include "archive/block_writer.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/rtl/stream.h"

namespace wenmoor {

BlockWriter::BlockWriter(TStream& out, uint8_t* buffer, std::function<void()> on_short_write)
    : out_(out), on_short_write_(std::move(on_short_write)), buffer_(buffer) {}

void BlockWriter::Write(const uint8_t* data, size_t count) {
  while (count > 0) {
    const size_t n = std::min(count, kBlock - used_);
    std::memcpy(buffer_ + used_, data, n);
    used_ += n;
    data += n;
    count -= n;
    if (used_ == kBlock) Flush();
  }
}

uint8_t* BlockWriter::Reserve(size_t count) {
  // A full flush happens first when room is short, so the returned region always holds `count`
  // bytes for any count up to kBlock.
  if (kBlock - used_ < count) Flush();
  return buffer_ + used_;
}

void BlockWriter::Flush() {
  if (used_ == 0) return;
  const auto want = static_cast<int64_t>(used_);
  // used_ is cleared before writing, so after a short write the untaken bytes are discarded, not
  // retried.
  used_ = 0;
  const int64_t took = out_.Write(buffer_, want);
  if (took > 0) written_ += took;
  if (took != want) on_short_write_();
}

}  // namespace wenmoor
