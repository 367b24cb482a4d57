/*
 * Decodes and re-encodes the stored forms of pictures and icons. TPicture's binary Data wraps a
 * class-name prefix and a length around a BMP file, which TBitmap checks and then keeps byte for
 * byte together with its dimensions. TIcon checks an ICO directory and keeps the whole file. Every
 * setter validates fully before it replaces anything, so a rejected value leaves the object as it
 * was. Assign copies between bitmaps and pictures and falls back to TPersistent's refusal for any
 * other source.
 */
#include "platform/rtl/picture.h"

#include <string>

#include "platform/rtl/exceptions.h"

namespace wenmoor {

namespace {
// Little-endian reads with no bounds checks; each caller first makes sure the bytes exist.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t Le16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }
}  // namespace

void TBitmap::LoadFromBmp(std::vector<uint8_t> bmp) {
  // BITMAPFILEHEADER (14 bytes) then at least a BITMAPCOREHEADER (12 bytes).
  if (bmp.size() < 26 || bmp[0] != 'B' || bmp[1] != 'M') throw EInvalidGraphic("Bitmap image is not valid");
  // Offset 14 holds the size of the info header, which fixes its layout. A size of 12 is the core
  // header with 16-bit fields; 40 or more has a signed 32-bit width and height at 18 and 22 and
  // the bit count at 28.
  uint32_t header = Le32(bmp, 14);
  int w = 0, h = 0, bpp = 0;
  if (header == 12) {
    w = Le16(bmp, 18);
    h = Le16(bmp, 20);
    bpp = Le16(bmp, 24);
  } else if (header >= 40 && bmp.size() >= 14 + 40) {
    w = static_cast<int32_t>(Le32(bmp, 18));
    h = static_cast<int32_t>(Le32(bmp, 22));
    bpp = Le16(bmp, 28);
  } else {
    throw EInvalidGraphic("Bitmap image is not valid");
  }
  // A negative height marks a top-down bitmap, and only its magnitude is kept.
  if (h < 0) h = -h;
  if (w <= 0 || h <= 0 || w > 65535 || h > 65535) throw EInvalidGraphic("Bitmap image is not valid");
  // The members change only after every check has passed.
  bmp_ = std::move(bmp);
  width_ = w;
  height_ = h;
  bpp_ = bpp;
}

void TBitmap::Clear() {
  bmp_.clear();
  width_ = height_ = bpp_ = 0;
}

void TBitmap::Assign(const TPersistent& source) {
  if (auto* b = dynamic_cast<const TBitmap*>(&source)) {
    bmp_ = b->bmp_;
    width_ = b->width_;
    height_ = b->height_;
    bpp_ = b->bpp_;
    return;
  }
  // A picture source contributes its bitmap.
  if (auto* p = dynamic_cast<const TPicture*>(&source)) return Assign(p->Bitmap());
  TPersistent::Assign(source);
}

std::vector<uint8_t> TPicture::Data() const {
  if (bitmap_.Empty()) return {};
  static const std::string kClass = "TBitmap";
  std::vector<uint8_t> out;
  // For a 1000-byte BMP the output is 7, "TBitmap", E8 03 00 00 and then the 1000 bytes: 1012
  // bytes in all.
  out.push_back(static_cast<uint8_t>(kClass.size()));
  out.insert(out.end(), kClass.begin(), kClass.end());
  uint32_t n = static_cast<uint32_t>(bitmap_.Bmp().size());
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(n >> (8 * i)));
  out.insert(out.end(), bitmap_.Bmp().begin(), bitmap_.Bmp().end());
  return out;
}

void TPicture::SetData(const std::vector<uint8_t>& data) {
  if (data.empty()) {
    bitmap_.Clear();
    Changed();
    return;
  }
  size_t name_len = data[0];
  // The length byte, the name and the 4-byte size must all be present before any of them is read.
  if (data.size() < 1 + name_len + 4) throw EInvalidGraphic("Bitmap image is not valid");
  std::string cls(data.begin() + 1, data.begin() + 1 + static_cast<std::ptrdiff_t>(name_len));
  // The class name is compared exactly, case included.
  if (cls != "TBitmap") throw EInvalidGraphic("Unknown picture file extension (%s)", cls);
  size_t at = 1 + name_len;
  uint32_t size = Le32(data, at);
  at += 4;
  // Comparing size with the remaining count, rather than at + size with data.size(), keeps a huge
  // size from wrapping around. Any bytes after the bitmap are ignored.
  if (size > data.size() - at) throw EInvalidGraphic("Bitmap image is not valid");
  bitmap_.LoadFromBmp(std::vector<uint8_t>(data.begin() + static_cast<std::ptrdiff_t>(at),
                                           data.begin() + static_cast<std::ptrdiff_t>(at + size)));
  Changed();
}

void TPicture::Assign(const TPersistent& source) {
  if (auto* p = dynamic_cast<const TPicture*>(&source)) {
    // Assigning a picture to itself skips the copy but still raises OnChange.
    if (p != this) bitmap_.Assign(p->bitmap_);
    return Changed();
  }
  if (auto* b = dynamic_cast<const TBitmap*>(&source)) {
    bitmap_.Assign(*b);
    return Changed();
  }
  TPersistent::Assign(source);
}

void TIcon::SetData(const std::vector<uint8_t>& data) {
  if (data.empty()) return Clear();
  // ICONDIR: reserved 0, type 1 (icon), the number of images; then one
  // 16-byte entry per image, each naming a stretch of the file.
  constexpr size_t kDirSize = 6, kEntrySize = 16;
  // Requires reserved 0, type 1 and at least one image.
  if (data.size() < kDirSize || Le16(data, 0) != 0 || Le16(data, 2) != 1 || Le16(data, 4) == 0)
    throw EInvalidGraphic("Icon image is not valid");
  const size_t count = Le16(data, 4);
  if (data.size() < kDirSize + count * kEntrySize) throw EInvalidGraphic("Icon image is not valid");
  for (size_t i = 0; i < count; ++i) {
    const size_t entry = kDirSize + i * kEntrySize;
    // Read into 64-bit values so that offset + size cannot wrap. Each image must start past the
    // directory and end within the file.
    const uint64_t size = Le32(data, entry + 8), offset = Le32(data, entry + 12);
    if (size == 0 || offset < kDirSize + count * kEntrySize || offset + size > data.size())
      throw EInvalidGraphic("Icon image is not valid");
  }
  // Stored only once every entry has passed. The reported size comes from the first entry's width
  // and height bytes, at offsets 6 and 7.
  ico_ = data;
  // A width or height byte of 0 means 256 pixels.
  width_ = data[kDirSize] ? data[kDirSize] : 256;
  height_ = data[kDirSize + 1] ? data[kDirSize + 1] : 256;
}

void TIcon::Clear() {
  ico_.clear();
  width_ = height_ = 0;
}

void TIcon::Assign(const TPersistent& source) {
  if (auto* icon = dynamic_cast<const TIcon*>(&source)) {
    ico_ = icon->ico_;
    width_ = icon->width_;
    height_ = icon->height_;
    return;
  }
  TPersistent::Assign(source);
}

// TBitmap declares no properties of its own; it is stored through TPicture's Data.
WENMOOR_REGISTER_CLASS(TBitmap) {}
WENMOOR_REGISTER_CLASS(TPicture) { c.Binary("Data", &T::Data, &T::SetData); }
WENMOOR_REGISTER_CLASS(TIcon) { c.Binary("Data", &T::Data, &T::SetData); }

}  // namespace wenmoor
