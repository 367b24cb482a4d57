#include "platform/rtl/typeinfo.h"

#include <algorithm>
#include <cctype>

namespace wenmoor {

namespace {
// ASCII folding, as the "C" locale folds: identifiers are ASCII, and this
// runs for every name lookup, so it avoids a library call per character.
char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

std::string FoldText(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = FoldAscii(c);
  return out;
}

bool LessText(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(FoldAscii(a[i]));
    const auto y = static_cast<unsigned char>(FoldAscii(b[i]));
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

size_t TextHash::operator()(std::string_view s) const {
  // FNV-1a over the folded bytes: equal under SameText, equal hash.
  uint64_t h = 14695981039346656037ull;
  for (char c : s) {
    h ^= static_cast<unsigned char>(FoldAscii(c));
    h *= 1099511628211ull;
  }
  return static_cast<size_t>(h);
}

EnumInfo::EnumInfo(std::string_view type_name, std::string_view names) : type_name_(type_name) {
  std::string current;
  for (char c : names) {
    if (c == ',') {
      names_.push_back(current);
      current.clear();
    } else if (!std::isspace(static_cast<unsigned char>(c))) {
      current.push_back(c);
    }
  }
  if (!current.empty()) names_.push_back(current);
}

const std::string& EnumInfo::Name(int ordinal) const {
  static const std::string empty;
  return ordinal >= 0 && ordinal < Count() ? names_[static_cast<size_t>(ordinal)] : empty;
}

int EnumInfo::ValueOf(std::string_view ident) const {
  for (size_t i = 0; i < names_.size(); ++i)
    if (SameText(names_[i], ident)) return static_cast<int>(i);
  return -1;
}

}  // namespace wenmoor
