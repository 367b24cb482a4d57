// RegValue and the store's error classes.
#include "platform/win/reg_text.h"
#include "platform/win/registry_store.h"

namespace wenmoor::platform {

namespace {

// Appends the text as UTF-16LE units, low byte first, then a two-byte NUL terminator, so "A"
// appends 41 00 00 00; the reserve counts that terminator unit.
void AppendUtf16Le(std::vector<uint8_t>& out, std::string_view utf8) {
  const std::u16string units = Utf8ToUtf16(utf8);
  out.reserve(out.size() + 2 * (units.size() + 1));
  for (char16_t c : units) {
    out.push_back(static_cast<uint8_t>(c & 0xFF));
    out.push_back(static_cast<uint8_t>(c >> 8));
  }
  out.push_back(0);
  out.push_back(0);
}

// Pairs bytes into little-endian units; an odd trailing byte is dropped, so 5 bytes give 2 units.
// Embedded NUL units are kept for the callers to split or cut on.
std::u16string Utf16Units(const std::vector<uint8_t>& data) {
  std::u16string text(data.size() / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  }
  return text;
}

}  // namespace

RegValue RegValue::String(std::string_view utf8, uint32_t type) {
  RegValue v;
  v.type = type;
  AppendUtf16Le(v.data, utf8);
  return v;
}

RegValue RegValue::DWord(uint32_t n) {
  RegValue v;
  v.type = REG_DWORD;
  v.data = {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16),
            static_cast<uint8_t>(n >> 24)};
  return v;
}

RegValue RegValue::Binary(std::vector<uint8_t> bytes, uint32_t type) {
  RegValue v;
  v.type = type;
  v.data = std::move(bytes);
  return v;
}

// Each item carries its own NUL and one more NUL unit closes the list, so {"a","b"} gives 61 00 00
// 00 62 00 00 00 00 00, and an empty list gives just 00 00.
RegValue RegValue::MultiString(const std::vector<std::string>& utf8) {
  RegValue v;
  v.type = REG_MULTI_SZ;
  for (const std::string& s : utf8) AppendUtf16Le(v.data, s);
  v.data.push_back(0);
  v.data.push_back(0);
  return v;
}

// Text ends at the first NUL unit, so the terminator and anything after it are dropped;
// REG_EXPAND_SZ reads exactly like REG_SZ.
std::optional<std::string> RegValue::AsString() const {
  if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
  std::u16string text = Utf16Units(data);
  const size_t nul = text.find(u'\0');
  if (nul != std::u16string::npos) text.resize(nul);
  return Utf16ToUtf8(text);
}

std::optional<uint32_t> RegValue::AsDWord() const {
  // A REG_BINARY of exactly four bytes also reads as a little-endian number: 2a 00 00 00 gives 42.
  if ((type != REG_DWORD && type != REG_BINARY) || data.size() != 4) return std::nullopt;
  return static_cast<uint32_t>(data[0] | (data[1] << 8) | (data[2] << 16)) |
         (static_cast<uint32_t>(data[3]) << 24);
}

// Items are NUL-separated; the first empty item ends the walk. Data without a final NUL still
// yields its last item, because end then falls back to the text's size.
std::optional<std::vector<std::string>> RegValue::AsMultiString() const {
  if (type != REG_MULTI_SZ) return std::nullopt;
  std::vector<std::string> items;
  const std::u16string text = Utf16Units(data);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(u'\0', start);
    if (end == std::u16string::npos) end = text.size();
    if (end == start) break;  // the empty string that ends the list
    items.push_back(Utf16ToUtf8(std::u16string_view(text).substr(start, end - start)));
    start = end + 1;
  }
  return items;
}

// The message reads "file:line: reason", e.g. "a.reg:3: unrecognised line", while the three parts
// stay available separately.
RegistryFormatError::RegistryFormatError(std::string file, int line, std::string reason)
    : std::runtime_error(file + ":" + std::to_string(line) + ": " + reason),
      file_(std::move(file)),
      line_(line),
      reason_(std::move(reason)) {}

}  // namespace wenmoor::platform
