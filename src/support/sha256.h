// SHA-256 digests of files and bytes, as lower-case hexadecimal text (the
// form sha256sum prints). The hashing itself is nettle's.
#pragma once

#include <string>
#include <string_view>

namespace wenmoor {

inline constexpr size_t kSha256HexChars = 64;

// The digest of `bytes`.
std::string Sha256Hex(std::string_view bytes);
// The digest of the file at the Windows path `path`, read in blocks.
// Raises EFOpenError when it cannot be opened, EReadError when a read fails.
std::string Sha256OfFile(const std::string& path);
// Whether `text` has the form of a digest: 64 hexadecimal digits.
bool IsSha256Hex(std::string_view text);

}  // namespace wenmoor
