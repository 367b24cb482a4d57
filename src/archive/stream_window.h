// Reads of a stream at positions, through a window of its bytes. An
// archive's headers lie between its members, and its members mostly a few
// hundred bytes apart: read one by one, each would cost a seek and a read
// of the file. A window is read whole, so the ones behind come out of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace wenmoor {

class TStream;

class StreamWindow {
 public:
  static constexpr size_t kSize = 65536;

  // The bytes of `stream` from `pos` on that the window holds, at least
  // `need` of them (1 to kSize): when it holds fewer, a new window is
  // read at `pos`. Shorter only at the stream's end; empty for a position
  // the stream cannot seek to.
  std::span<const uint8_t> At(TStream& stream, int64_t pos, size_t need = 1);
  // Forgets what was read (the stream changed).
  void Clear() { size_ = 0; }

 private:
  std::unique_ptr<uint8_t[]> bytes_;  // kSize bytes, once needed
  int64_t start_ = 0;
  size_t size_ = 0;
};

}  // namespace wenmoor
