// Name comparison and short names.
#include "platform/win/name_rules.h"

#include <clocale>
#include <cstdint>
#include <cwctype>
#include <locale.h>
#include <wctype.h>

namespace wenmoor::platform {

namespace {

// Decodes one UTF-8 sequence at `i`; answers false (and leaves `i`) for an
// invalid one, so that the caller copies the byte as it is.
bool DecodeUtf8(std::string_view s, size_t& i, char32_t& cp) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  int len = 0;
  if (b0 < 0x80) {
    cp = b0;
    len = 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    cp = b0 & 0x1F;
    len = 2;
  } else if ((b0 & 0xF0) == 0xE0) {
    cp = b0 & 0x0F;
    len = 3;
  } else if ((b0 & 0xF8) == 0xF0) {
    cp = b0 & 0x07;
    len = 4;
  } else {
    return false;
  }
  if (i + static_cast<size_t>(len) > s.size()) return false;
  for (int k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
    if ((b & 0xC0) != 0x80) return false;
    cp = cp << 6 | (b & 0x3F);
  }
  static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kLeast[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;  // overlong, or no character
  i += static_cast<size_t>(len);
  return true;
}

void EncodeUtf8(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

char32_t UpperCase(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 0x20;  // Latin-1
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x17F) {  // Latin Extended-A: pairs upper/lower
    const bool odd_pairs = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    if (odd_pairs) return (c % 2 == 0) ? c - 1 : c;
    return (c % 2 == 1) ? c - 1 : c;
  }
  if (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) return c - 0x20;  // Greek
  if (c == 0x3AC) return 0x386;                                  // Greek with tonos
  if (c >= 0x3AD && c <= 0x3AF) return c - 0x25;
  if (c == 0x3CC) return 0x38C;
  if (c == 0x3CD || c == 0x3CE) return c - 0x3F;
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;                 // Cyrillic
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  return c;
}

// The UTF-16 code units of a UTF-8 name, as Wine's file system layer
// converts the host's names; a byte that starts no valid sequence stands
// for U+FFFD.
std::u16string Utf16Units(std::string_view name) {
  std::u16string out;
  out.reserve(name.size());
  size_t i = 0;
  while (i < name.size()) {
    char32_t cp = 0;
    if (!DecodeUtf8(name, i, cp)) {
      out += u'\uFFFD';
      ++i;
    } else if (cp >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

// Lower case of one code unit by Unicode's simple mapping, as Wine's
// towlower has it (the process's own locale may be "C", which folds ASCII only).
char16_t LowerUnit(char16_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? static_cast<char16_t>(c + 32) : c;
  if (c >= 0xD800 && c <= 0xDFFF) return c;  // a half of a pair has no case
  static const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  if (!utf8) return c;
  const wint_t lower = ::towlower_l(static_cast<wint_t>(c), utf8);
  return lower <= 0xFFFF ? static_cast<char16_t>(lower) : c;
}

// Characters that cannot stand in a short name Wine makes (besides
// anything beyond ASCII): those DOS refuses, and "~" and "." that the
// short name's own form uses. A host file name may also hold control
// characters, ":" and the backslash, which Wine shows as characters beyond ASCII;
// they too become "_", so that every short name made is one.
bool IsInvalidShortChar(char16_t c) {
  return c < 0x20 || c > 0x7F ||
         std::u16string_view(u"*?<>|\"+=,;[] \u00E5~.:/\\").find(c) != std::u16string_view::npos;
}

}  // namespace

std::string FoldFileName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  size_t i = 0;
  while (i < name.size()) {
    const auto b = static_cast<unsigned char>(name[i]);
    if (b < 0x80) {  // the common case, kept fast
      out += (b >= 'a' && b <= 'z') ? static_cast<char>(b - 32) : static_cast<char>(b);
      ++i;
      continue;
    }
    char32_t cp = 0;
    if (DecodeUtf8(name, i, cp)) {
      EncodeUtf8(UpperCase(cp), out);
    } else {
      out += name[i];
      ++i;
    }
  }
  return out;
}

bool IsValidComponent(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 32) return false;
    if (std::string_view("<>:\"|?*\\/").find(c) != std::string_view::npos) return false;
  }
  return true;
}

bool IsShortName(std::string_view name) {
  if (name.empty() || name.size() > 12) return false;
  if (name[0] == '.') return name == "." || name == "..";
  size_t dot = std::string_view::npos;
  for (size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c > 0x7F || std::string_view("*?<>|\"+=,;[] :/\\").find(static_cast<char>(c)) != std::string_view::npos)
      return false;
    if (c == '.') {
      if (dot != std::string_view::npos) return false;
      dot = i;
    }
  }
  if (dot == std::string_view::npos) return name.size() <= 8;
  return dot <= 8 && name.size() - dot > 1 && name.size() - dot < 5;
}

std::string HashedShortName(std::string_view name) {
  static constexpr char kHashChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
  const std::u16string units = Utf16Units(name);
  if (units.empty()) return std::string();
  const size_t n = units.size();
  // The hash of the name folded to lower case: the short name does not
  // depend on the case in which the long name was written.
  uint16_t hash = 0xbeef;
  for (size_t i = 0; i + 1 < n; ++i)
    hash = static_cast<uint16_t>((hash << 3) ^ (hash >> 5) ^ LowerUnit(units[i]) ^ (LowerUnit(units[i + 1]) << 8));
  hash = static_cast<uint16_t>((hash << 3) ^ (hash >> 5) ^ LowerUnit(units[n - 1]));

  // The extension starts at the last dot that is neither the first nor the
  // last character.
  size_t ext = std::u16string::npos;
  for (size_t i = 1; i + 1 < n; ++i)
    if (units[i] == u'.') ext = i;

  std::string out;
  const auto put = [&out](char16_t c) {
    out += IsInvalidShortChar(c) ? '_' : static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  };
  size_t i = 0;
  for (; i < 4 && i < n && i != ext; ++i) put(units[i]);
  out.append(5 - i, '~');
  out += kHashChars[(hash >> 10) & 0x1f];
  out += kHashChars[(hash >> 5) & 0x1f];
  out += kHashChars[hash & 0x1f];
  if (ext != std::u16string::npos) {
    out += '.';
    for (size_t e = ext + 1; e < n && e <= ext + 3; ++e) put(units[e]);
  }
  return out;
}

std::map<std::string, std::string> AssignShortNames(const std::vector<std::string>& names) {
  std::map<std::string, std::string> result;
  for (const std::string& n : names) result.emplace(n, IsShortName(n) ? n : HashedShortName(n));
  return result;
}

}  // namespace wenmoor::platform
