/*
 * Hashes with nettle and turns the 32-byte digest into 64 lower-case hex digits. Sha256Hex feeds
 * all bytes in one update; Sha256OfFile streams the file through the same context block by block;
 * both end in Finish.
 */
#include "support/sha256.h"

#include <nettle/sha2.h>

#include <array>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "platform/win/file_stream.h"

namespace wenmoor {
namespace {

// Reads ask for at most 256 KiB, so memory stays one block whatever the file's size.
constexpr int64_t kReadBlock = 256 * 1024;

std::string Hex(const std::array<uint8_t, SHA256_DIGEST_SIZE>& digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(kSha256HexChars);
  for (uint8_t b : digest) {
    // High nibble first: byte 0xA5 gives "a" then "5".
    text += kDigits[b >> 4];
    text += kDigits[b & 0xF];
  }
  return text;
}

std::string Finish(sha256_ctx& ctx) {
  std::array<uint8_t, SHA256_DIGEST_SIZE> digest{};
  sha256_digest(&ctx, digest.size(), digest.data());
  return Hex(digest);
}

}  // namespace

std::string Sha256Hex(std::string_view bytes) {
  sha256_ctx ctx;
  sha256_init(&ctx);
  sha256_update(&ctx, bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()));
  return Finish(ctx);
}

std::string Sha256OfFile(const std::string& path) {
  TFileStream in(path, fmOpenRead | fmShareDenyWrite);
  sha256_ctx ctx;
  sha256_init(&ctx);
  std::vector<uint8_t> block(static_cast<size_t>(kReadBlock));
  for (;;) {
    const int64_t got = in.Read(block.data(), kReadBlock);
    if (got < 0) throw EReadError("Stream read error");
    // A zero-byte read ends the loop; an empty file gives the digest of no bytes.
    if (got == 0) break;
    sha256_update(&ctx, static_cast<size_t>(got), block.data());
  }
  return Finish(ctx);
}

bool IsSha256Hex(std::string_view text) {
  if (text.size() != kSha256HexChars) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

}  // namespace wenmoor
