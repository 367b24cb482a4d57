#include "archive/member_reuse.h"

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "archive/file_header.h"
#include "archive/zlib_stream.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/win/file_stream.h"
#include "platform/win/files.h"

namespace wenmoor {
namespace {

// zlib's FLEVEL (the top two bits of the header's second byte) for the
// levels whose class is their own; nothing for the others.
std::optional<int> LevelClass(TCompressionLevel level) {
  switch (level) {
    case colDefault: return 2;
    case colMax: return 3;
    default: return std::nullopt;
  }
}

// Whether the `length` bytes at `start` of `archive` inflate to exactly the
// rest of `source`.
bool InflatesToSource(TStream& archive, int64_t start, int64_t length, TStream& source) {
  std::vector<uint8_t> packed(static_cast<size_t>(kDeflateBlock)), plain(static_cast<size_t>(kDeflateBlock)),
      original(static_cast<size_t>(kDeflateBlock));
  Inflater inflater;
  z_stream& z = inflater.Z();
  archive.Seek(start, soBeginning);
  int64_t left = length;
  while (!inflater.Ended()) {
    if (z.avail_in == 0) {
      if (left == 0) return false;  // the stream goes on beyond the member
      const int64_t n = archive.Read(packed.data(), std::min(left, kDeflateBlock));
      if (n <= 0) return false;
      left -= n;
      z.next_in = packed.data();
      z.avail_in = static_cast<uInt>(n);
    }
    z.next_out = plain.data();
    z.avail_out = static_cast<uInt>(plain.size());
    inflater.Inflate();
    const auto made = static_cast<int64_t>(plain.size() - z.avail_out);
    if (made > 0 && (source.Read(original.data(), made) != made || std::memcmp(plain.data(), original.data(), static_cast<size_t>(made)) != 0))
      return false;
  }
  uint8_t more = 0;
  return left == 0 && z.avail_in == 0 && source.Read(&more, 1) == 0;
}

}  // namespace

bool CopyUnchangedMember(const std::string& archive, const TFileHeaderRec& rec, TCompressionLevel level,
                         TStream& source, const std::function<void(const DeflatedBlock&)>& emit) {
  const std::optional<int> level_class = LevelClass(level);
  if (!level_class || archive.empty() || !platform::FileExists(archive)) return false;
  std::unique_ptr<TFileStream> in;
  int64_t start = 0, length = 0;
  bool same = false;
  try {
    in = std::make_unique<TFileStream>(archive, fmOpenRead | fmShareDenyWrite);
    TFileHeaders headers;
    headers.ReadFromStream(*in, 0);
    if (headers.Spanned) return false;
    for (int i = 0; i < headers.Count(); ++i) {
      const TFileHeaderRec& old = headers.GetFileHeaders(i).Rec;
      if (!SameText(old.FileName, rec.FileName) || old.FileSize != rec.FileSize || old.FileDate != rec.FileDate ||
          old.CompressedSize < 2 || int64_t{old.LastBytePos} - old.FirstBytePos + 1 != old.CompressedSize)
        continue;
      start = old.FirstBytePos;
      length = old.CompressedSize;
      uint8_t zlib_header[2];
      in->Seek(start, soBeginning);
      if (in->Read(zlib_header, 2) != 2 || (zlib_header[1] >> 6) != *level_class) return false;
      same = InflatesToSource(*in, start, length, source);
      break;
    }
  } catch (const std::exception&) {
    // A damaged or unreadable earlier archive is no reason to fail: the
    // member is deflated anew.
    same = false;
  }
  if (!same) {
    source.Seek(0, soBeginning);
    return false;
  }
  std::vector<uint8_t> block(static_cast<size_t>(kDeflateBlock));
  in->Seek(start, soBeginning);
  for (int64_t copied = 0;;) {
    const int64_t n = in->Read(block.data(), std::min(kDeflateBlock, length - copied));
    if (n < 0 || (n == 0 && copied < length)) throw EReadError("Stream read error");
    copied += n;
    const bool full = n == kDeflateBlock;
    // Progress as deflating reports it: the share of the source behind the output.
    const int64_t done = full ? rec.FileSize * copied / length : rec.FileSize;
    emit({block.data(), n, done, full});
    if (!full) break;
  }
  return true;
}

}  // namespace wenmoor
