/*
 * Small parsers for an HTTP download answer: the announced length, whether the final status is a
 * failure, where a partial answer starts, and the old-style not-found page. They share TrimBlanks
 * and ParseDecimal, which return -1 for any malformed number, and each caller maps that to 0,
 * false or nullopt.
 */
#include "net/http_response.h"

#include <algorithm>

namespace wenmoor {
namespace {

constexpr size_t kNotFoundProbeChars = 30;

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  // CR and LF are removed only at the end, where a header value may still hold its line end.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

// A decimal number of at most 18 digits (so it cannot overflow); -1 for
// anything else.
int64_t ParseDecimal(std::string_view s) {
  if (s.empty() || s.size() > 18) return -1;
  int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}

}  // namespace

int64_t ParseContentLength(std::string_view value) {
  return std::max<int64_t>(ParseDecimal(TrimBlanks(value)), 0);
}

bool LooksLikeNotFoundPage(const char* block, size_t size) {
  std::string_view probe(block, std::min(size, kNotFoundProbeChars));
  // The search stops at the first zero byte, so binary data after it cannot supply a "404".
  probe = probe.substr(0, probe.find('\0'));
  // Upper-casing cannot create or remove digits, so "404" is sought as is.
  return probe.find("404") != std::string_view::npos;
}

bool IsFailureStatus(std::string_view status_code) {
  const int64_t code = ParseDecimal(TrimBlanks(status_code));
  // A non-number gives -1 and so is no failure; "206" passes, and "304" and "404" fail.
  return code >= 300;
}

std::optional<int64_t> ContentRangeStart(std::string_view value) {
  value = TrimBlanks(value);
  constexpr std::string_view kUnit = "bytes ";
  if (value.substr(0, kUnit.size()) != kUnit) return std::nullopt;
  value.remove_prefix(kUnit.size());
  const size_t dash = value.find('-');
  const size_t slash = value.find('/');
  if (dash == std::string_view::npos || slash == std::string_view::npos || slash < dash) return std::nullopt;
  const int64_t first = ParseDecimal(value.substr(0, dash));
  const int64_t last = ParseDecimal(value.substr(dash + 1, slash - dash - 1));
  if (first < 0 || last < first) return std::nullopt;
  return first;
}

}  // namespace wenmoor
