/*
 * String and Windows file-name helpers. Trimming treats every byte at or below the space as blank.
 * Case folding and comparison change ASCII letters only. Integer parsing takes the whole trimmed
 * text as decimal. The file-name functions split at the last backslash or colon, and a dot after
 * that split marks the extension.
 */
#include "platform/rtl/sysutils.h"

#include <algorithm>
#include <charconv>

#include "platform/rtl/exceptions.h"

namespace wenmoor {
namespace {

// What the Trim family takes off: blanks and control characters.
bool Trimmed(char c) { return static_cast<unsigned char>(c) <= ' '; }

// The ASCII letters to upper case, any other byte as it is.
char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

// Trimmed compares bytes unsigned, so bytes from 0x80 up (non-ASCII text) are never taken for
// blanks.
std::string TrimLeft(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && Trimmed(s[i])) ++i;
  return std::string(s.substr(i));
}

std::string TrimRight(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && Trimmed(s[n - 1])) --n;
  return std::string(s.substr(0, n));
}

std::string Trim(std::string_view s) {
  size_t first = 0;
  // The end is trimmed first and the front scan stops at end, so an all-blank string gives ""
  // without the two scans crossing.
  size_t end = s.size();
  while (end > 0 && Trimmed(s[end - 1])) --end;
  while (first < end && Trimmed(s[first])) ++first;
  return std::string(s.substr(first, end - first));
}

bool IsBlank(std::string_view s) { return std::all_of(s.begin(), s.end(), Trimmed); }

std::string UpperCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = UpperAscii(c);
  return out;
}

std::string LowerCase(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Only the ASCII letters are folded, to upper case (which puts '_' after
// the letters), whatever the C library's locale: the rule for identifiers
// and file names is the same on every machine.
int CompareText(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // Equal bytes skip the folding. Otherwise the result is the difference of the upper-cased
    // bytes: "abc" against "ABD" gives 'C' - 'D' = -1. A proper prefix compares lower by the
    // difference in length.
    if (a[i] == b[i]) continue;
    const int x = static_cast<unsigned char>(UpperAscii(a[i]));
    const int y = static_cast<unsigned char>(UpperAscii(b[i]));
    if (x != y) return x - y;
  }
  return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

size_t PosText(std::string_view needle, std::string_view haystack) {
  // An empty needle is found at position 0.
  if (needle.empty()) return 0;
  for (size_t i = 0; i + needle.size() <= haystack.size(); ++i)
    if (CompareText(haystack.substr(i, needle.size()), needle) == 0) return i;
  return std::string_view::npos;
}

std::string IntToStr(int64_t v) { return std::to_string(v); }

int64_t StrToIntDef(std::string_view s, int64_t def) {
  std::string t = Trim(s);
  if (t.empty()) return def;
  int64_t v = 0;
  // std::from_chars takes an optional '-' but no '+' and no hex prefix. Out-of-range values, or
  // characters after the number, give def.
  auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || ptr != t.data() + t.size()) return def;
  return v;
}

int64_t StrToInt(std::string_view s) {
  std::string t = Trim(s);
  int64_t v = 0;
  auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // Empty, partly numeric or out-of-range text throws, and the message shows the untrimmed input.
  if (t.empty() || ec != std::errc() || ptr != t.data() + t.size())
    throw EConvertError("'%s' is not a valid integer value", std::string(s));
  return v;
}

namespace {
// Index just after the last "\" or ":" (the start of the name part).
size_t NameStart(std::string_view f) {
  // ':' also counts as a separator, so "C:name" has the name "name" and the path "C:".
  size_t i = f.find_last_of("\\:");
  return i == std::string_view::npos ? 0 : i + 1;
}
}  // namespace

std::string ExtractFilePath(std::string_view f) { return std::string(f.substr(0, NameStart(f))); }

std::string ExtractFileDir(std::string_view f) {
  // "C:\dir\x" gives "C:\dir", while "C:\x" gives "C:\" and "\x" gives "\".
  size_t i = NameStart(f);
  // Keep the backslash of a root ("C:\") and of a lone "\".
  if (i > 0 && f[i - 1] == '\\' && !(i == 1 || (i >= 2 && f[i - 2] == ':'))) --i;
  return std::string(f.substr(0, i));
}

std::string ExtractFileName(std::string_view f) { return std::string(f.substr(NameStart(f))); }

std::string ExtractFileExt(std::string_view f) {
  // Only a dot after the last separator starts an extension: "C:\a.b\c" has none, and "x.tar.gz"
  // has ".gz".
  size_t i = f.find_last_of("\\:.");
  if (i == std::string_view::npos || f[i] != '.') return {};
  return std::string(f.substr(i));
}

std::string ChangeFileExt(std::string_view f, std::string_view ext) {
  size_t i = f.find_last_of("\\:.");
  // With no extension present, ext is simply appended, so "C:\a" with ".txt" becomes "C:\a.txt".
  if (i == std::string_view::npos || f[i] != '.') i = f.size();
  return std::string(f.substr(0, i)) + std::string(ext);
}

std::string ExtractFileDrive(std::string_view f) {
  if (f.size() >= 2 && f[1] == ':') return std::string(f.substr(0, 2));
  if (f.size() >= 2 && f[0] == '\\' && f[1] == '\\') {
    size_t server_end = f.find('\\', 2);
    // "\\server" on its own is returned whole, and "\\server\share\dir" gives "\\server\share".
    if (server_end == std::string_view::npos) return std::string(f);
    size_t share_end = f.find('\\', server_end + 1);
    return std::string(f.substr(0, share_end == std::string_view::npos ? f.size() : share_end));
  }
  return {};
}

bool IsFullDrivePath(std::string_view path) {
  if (path.size() < 3) return false;
  const char letter = path[0];
  const bool is_letter = (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
  // Either a backslash or a forward slash may follow the colon.
  return is_letter && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
}

std::string IncludeTrailingBackslash(std::string_view s) {
  std::string out(s);
  if (out.empty() || out.back() != '\\') out.push_back('\\');
  return out;
}

std::string ExcludeTrailingBackslash(std::string_view s) {
  std::string out(s);
  // Removes at most one backslash, so "C:\\" becomes "C:\".
  if (!out.empty() && out.back() == '\\') out.pop_back();
  return out;
}

}  // namespace wenmoor
