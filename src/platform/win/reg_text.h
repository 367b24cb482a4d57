// Text helpers of the registry: UTF-8 <-> UTF-16 conversion, the case folding
// that orders and matches key and value names, and the string escapes of
// Wine's hive files.
//
// Conversions are lossless in both directions: UTF-16 text with unpaired
// surrogates survives as three-byte sequences (the "WTF-8" convention), and a
// byte that is not part of valid UTF-8 is taken as the Latin-1 character of
// that number, so nothing read from a file is ever dropped.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wenmoor::platform {

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// The name with its letters in lower case, as the registry compares names:
// two names are the same when their folds are equal, and siblings are kept
// in the byte order of their folds, which is the order Wine writes ("_x"
// before "ab", "a" before "a b" before "ab").
std::string FoldName(std::string_view utf8);

// The value of each character as a hexadecimal digit; -1 for a character
// that is not one. A table: a hive holds hundreds of thousands of digits.
inline constexpr std::array<int8_t, 256> kHexDigitValues = [] {
  std::array<int8_t, 256> values{};
  for (int c = 0; c < 256; ++c) {
    values[static_cast<size_t>(c)] = c >= '0' && c <= '9'   ? static_cast<int8_t>(c - '0')
                                     : c >= 'a' && c <= 'f' ? static_cast<int8_t>(c - 'a' + 10)
                                     : c >= 'A' && c <= 'F' ? static_cast<int8_t>(c - 'A' + 10)
                                                            : int8_t{-1};
  }
  return values;
}();
inline int HexDigitValue(char c) { return kHexDigitValues[static_cast<uint8_t>(c)]; }
// A space or a tab: what the registry's text formats skip between tokens.
inline bool IsSpaceOrTab(char c) { return c == ' ' || c == '\t'; }

// Appends s in Wine's escaped form: backslash and every character of
// `also_escape` get a backslash; control characters become \n, \t, ... or
// octal; characters above 127 become \xHHHH. The caller writes the quotes.
// `next` is the unit that will follow `s` when a long text is escaped
// piece by piece (0: nothing follows), since an escape's length depends on
// the character after it.
void AppendEscaped(std::string& out, std::u16string_view s, std::string_view also_escape, char16_t next = 0);

// Reads escaped text from `text` starting at `pos` up to the first unescaped
// `terminator`, which is consumed. Accepts Wine's escapes (\\ \" \n \r \t \a
// \b \e \f \v, octal \0..\377, \x with one to four hex digits) and raw UTF-8.
// Returns false when the terminator is missing; `pos` then is unspecified.
bool ReadEscaped(std::string_view text, size_t& pos, char terminator, std::u16string& out);

// How escaped text read by ReadEscapedUtf8 / ReadEscapedUtf16Le was written.
enum class EscapedText {
  Missing,   // no terminator: nothing is read
  AsWritten, // printable ASCII escaped exactly as AppendEscaped(..., also_escape) escapes it
  Other,     // anything else ReadEscaped accepts
};

// ReadEscaped with the text appended to `out` as UTF-8 (as Utf16ToUtf8 of
// what ReadEscaped reads), or as UTF-16LE bytes without a terminating NUL.
// Text of printable ASCII escaped as AppendEscaped escapes it, which is
// what almost every name and string of a hive file is, is copied without a
// detour through UTF-16.
EscapedText ReadEscapedUtf8(std::string_view text, size_t& pos, char terminator, std::string_view also_escape,
                            std::string& out);
EscapedText ReadEscapedUtf16Le(std::string_view text, size_t& pos, char terminator, std::string_view also_escape,
                               std::vector<uint8_t>& out);

}  // namespace wenmoor::platform
