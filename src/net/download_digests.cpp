/*
 * Reads the SHA-256 list that sits beside the running program, parses it into a map, and compares
 * a downloaded file's digest with the map's entry for that file. DigestKey builds the
 * "host/dir/name" key from a net directory and a remote name. ParseDigestList turns the list's
 * text into a map whose keys ignore ASCII case, and InstalledDigestList loads and parses the file
 * again at each call. CheckDownloadDigest joins these steps and raises EDownloadDigest when the
 * key is missing or the digest differs.
 */
#include "net/download_digests.h"

#include <algorithm>

#include "platform/rtl/sysutils.h"
#include "platform/ui/application.h"
#include "platform/win/file_stream.h"
#include "platform/win/files.h"
#include "support/sha256.h"

namespace wenmoor {
namespace {

// Only A–Z are folded; every other byte, non-ASCII ones included, compares as it is.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Digests are stored lower-case, so "AB12…" and "ab12…" for one path hold the same value and are
// not refused as a conflict.
std::string LowerHex(std::string_view hex) {
  std::string out(hex);
  std::transform(out.begin(), out.end(), out.begin(), LowerAscii);
  return out;
}

// Longest list accepted: far more than any distribution's files.
constexpr int64_t kMaxListBytes = 16 << 20;

}  // namespace

// With this ordering in the map, "Host/Dir/A.CAB" and "host/dir/a.cab" are one key for both
// emplace and find.
bool CaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return LowerAscii(x) < LowerAscii(y); });
}

// Example: "host\dir" with "Files.1" gives "host/dir/Files.1", and "host\dir\" gives the same
// because the slash is added only when missing; an empty directory gives just the remote name.
std::string DigestKey(std::string_view net_directory, std::string_view remote_name) {
  std::string key(net_directory);
  std::replace(key.begin(), key.end(), '\\', '/');
  if (!key.empty() && key.back() != '/') key += '/';
  return key + std::string(remote_name);
}

DigestList ParseDigestList(std::string_view text, const std::string& file_name) {
  DigestList list;
  int line_number = 0;
  while (!text.empty()) {
    ++line_number;
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without LF makes end npos, so the whole rest is consumed and the loop ends.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // One CR is stripped so CRLF text parses; a line that held only CR is then skipped, but
    // line_number has already counted it.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    auto fail = [&](const char* what) { throw EDigestList("%s, line %d: %s", file_name, line_number, what); };
    if (line.size() < kSha256HexChars || !IsSha256Hex(line.substr(0, kSha256HexChars)))
      fail("a line must start with a SHA-256 digest of 64 hexadecimal digits");
    // substr stops at the end, so a line of exactly 64 digits gives an empty mode and is refused
    // here.
    const std::string_view mode = line.substr(kSha256HexChars, 2);
    if (mode != "  " && mode != " *") fail("the digest must be followed by two spaces (or a space and \"*\") and a path");
    const std::string path(line.substr(kSha256HexChars + 2));
    if (path.empty()) fail("the path is missing");
    if (std::any_of(path.begin(), path.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
      fail("the path holds a control character");
    const std::string digest = LowerHex(line.substr(0, kSha256HexChars));
    // The same path listed again with the same digest is kept once; the path's case is ignored
    // through the map's comparison.
    const auto [it, added] = list.emplace(path, digest);
    if (!added && it->second != digest) fail("the path is listed before with another digest");
  }
  return list;
}

std::string FormatDigestList(const DigestList& list) {
  std::string text;
  // Always writes two spaces, so entries read from " *" lines come back in text mode, sorted
  // without regard to case.
  for (const auto& [path, digest] : list) text += digest + "  " + path + "\n";
  return text;
}

std::optional<DigestList> InstalledDigestList() {
  const std::string& program = TApplication::Instance().ExeName();
  // An empty ExeName leaves no directory to look in, which is treated like having no list.
  if (program.empty()) return std::nullopt;
  const std::string path = ExtractFilePath(program) + kDigestListName;
  if (!platform::FileExists(path)) return std::nullopt;
  std::string text;
  try {
    TFileStream in(path, fmOpenRead | fmShareDenyWrite);
    const int64_t size = in.Size();
    // The size is checked before resize, so a damaged file cannot force a huge allocation; 16 <<
    // 20 is 16 MiB.
    if (size > kMaxListBytes) throw EDigestList("%s: the list is larger than any distribution needs", path);
    text.resize(static_cast<size_t>(size));
    in.ReadBuffer(text.data(), size);
  } catch (const EDigestList&) {
    // The size error already names the path; rethrowing keeps the handler below from wrapping it a
    // second time.
    throw;
  } catch (const std::exception& e) {
    throw EDigestList("%s: %s", path, e.what());
  }
  // Parsing runs outside the try, so its EDigestList, with the line number, reaches the caller
  // unchanged.
  return ParseDigestList(text, path);
}

void CheckDownloadDigest(const std::string& key, const std::string& remote_name, const std::string& local_path) {
  const std::optional<DigestList> list = InstalledDigestList();
  if (!list) return;
  const auto it = list->find(key);
  if (it == list->end())
    throw EDownloadDigest(
        "The file %s from the server is not one of the files of this installation (its list %s does not name it). "
        "Nothing from it was installed.",
        remote_name, kDigestListName);
  // The file is hashed only after its key is found, so an unlisted file is refused without being
  // read.
  const std::string actual = Sha256OfFile(local_path);
  if (actual != it->second)
    throw EDownloadDigest(
        "The file %s from the server is not the one this installation was built with: its SHA-256 digest is %s, "
        "but %s was expected. Nothing from it was installed.",
        remote_name, actual, it->second);
}

}  // namespace wenmoor
