// PendingFileRenameOperations, read and written byte for byte.
#include "platform/win/pending_renames.h"

#include <algorithm>
#include <iterator>

#include "platform/win/machine.h"
#include "platform/win/paths.h"
#include "platform/win/reg_text.h"

namespace wenmoor::platform {

namespace {
// Converts the PendingFileRenameOperations value between its raw UTF-16LE bytes, a flat list of
// strings and a list of PendingRename pairs, and reads, appends to, rewrites or deletes that value
// through a RegistryStore. Reading goes from bytes to strings to pairs. Writing goes from pairs to
// strings, putting the NT prefix back on each path, and then to bytes. The bytes are handled here,
// not by a multi-string reader, so that empty strings in the middle of the list, which stand for
// delete targets, survive.
constexpr std::string_view kNtPrefix = "\\??\\";

std::string StripNtPrefix(std::string s) {
  // rfind from position 0 can only match at the very start, so this is a starts-with test; a path
  // without the prefix comes back unchanged.
  if (s.rfind(kNtPrefix, 0) == 0) s.erase(0, kNtPrefix.size());
  return s;
}
}  // namespace

std::vector<std::string> DecodeMultiSz(const std::vector<uint8_t>& data) {
  // Two bytes make one little-endian code unit, so an odd last byte is dropped; bytes 0x41, 0x00
  // give u'A'.
  std::u16string text(data.size() / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  // Every string ends with a NUL; a last string without one still counts.
  std::vector<std::string> items;
  size_t start = 0;
  while (start < text.size()) {
    // Each NUL closes one item, so empty strings between NULs are kept, and the list's closing NUL
    // yields a final empty item: "a\0\0" gives {"a", ""}.
    size_t end = text.find(u'\0', start);
    if (end == std::u16string::npos) end = text.size();
    items.push_back(Utf16ToUtf8(std::u16string_view(text).substr(start, end - start)));
    start = end + 1;
  }
  return items;
}

std::vector<uint8_t> EncodeMultiSz(const std::vector<std::string>& items) {
  std::vector<uint8_t> out;
  auto put = [&out](char16_t c) {
    out.push_back(static_cast<uint8_t>(c & 0xFF));
    out.push_back(static_cast<uint8_t>(c >> 8));
  };
  for (const std::string& item : items) {
    for (char16_t c : Utf8ToUtf16(item)) put(c);
    put(u'\0');
  }
  put(u'\0');  // the empty string that ends the list
  return out;
}

std::vector<PendingRename> ParsePendingRenames(const std::vector<std::string>& items) {
  std::vector<PendingRename> renames;
  // Items are taken two at a time, and i + 1 < size drops a lone trailing source: {"a", "b", "c"}
  // gives one pair.
  for (size_t i = 0; i + 1 < items.size(); i += 2) {
    if (items[i].empty()) break;  // the end of the list
    PendingRename r;
    r.source = StripNtPrefix(items[i]);
    std::string target = items[i + 1];
    // The "!" stands before the NT prefix, so it is removed first and the prefix after it.
    if (!target.empty() && target[0] == '!') {
      r.replace_existing = true;
      target.erase(0, 1);
    }
    r.target = StripNtPrefix(target);
    renames.push_back(std::move(r));
  }
  return renames;
}

std::vector<std::string> FormatPendingRenames(const std::vector<PendingRename>& renames) {
  std::vector<std::string> items;
  for (const PendingRename& r : renames) {
    items.push_back(std::string(kNtPrefix) + r.source);
    // An empty target is written as an empty item with neither "!" nor prefix, which
    // ParsePendingRenames reads back as a delete; the list's closing empty string is left to
    // EncodeMultiSz.
    if (r.target.empty()) {
      items.emplace_back();
    } else {
      items.push_back((r.replace_existing ? "!" : "") + std::string(kNtPrefix) + r.target);
    }
  }
  return items;
}

std::vector<PendingRename> ReadPendingRenames(RegistryStore& registry) {
  std::optional<RegValue> v = registry.QueryValue(RootKey::LocalMachine, kSessionManagerKey, kPendingRenamesValue);
  if (!v || (v->type != REG_MULTI_SZ && v->type != REG_SZ && v->type != REG_EXPAND_SZ)) return {};
  return ParsePendingRenames(DecodeMultiSz(v->data));
}

void AddPendingRename(RegistryStore& registry, const PendingRename& rename) {
  // The pairs recorded so far are kept as they are stored (whatever their
  // spelling); only the end of the list moves behind the new pair.
  std::vector<std::string> items;
  std::optional<RegValue> v = registry.QueryValue(RootKey::LocalMachine, kSessionManagerKey, kPendingRenamesValue);
  // Only a REG_MULTI_SZ value is carried over; a value of any other type is replaced by the new
  // pair alone.
  if (v && v->type == REG_MULTI_SZ) items = DecodeMultiSz(v->data);
  // keep advances over whole pairs with a non-empty source, so it stops at the closing empty
  // string or before a lone source; {"a", "", "c", "d", ""} gives keep 4, and the resize drops the
  // tail before the new pair is appended.
  size_t keep = 0;
  while (keep + 1 < items.size() && !items[keep].empty()) keep += 2;
  items.resize(keep);
  for (std::string& item : FormatPendingRenames({rename})) items.push_back(std::move(item));
  registry.SetValue(RootKey::LocalMachine, kSessionManagerKey, kPendingRenamesValue,
                    RegValue::Binary(EncodeMultiSz(items), REG_MULTI_SZ));
}

void ClearPendingRenames(RegistryStore& registry) {
  registry.DeleteValue(RootKey::LocalMachine, kSessionManagerKey, kPendingRenamesValue);
}

std::vector<PendingRename> WithdrawPendingRenames(RegistryStore& registry, std::string_view target) {
  std::vector<PendingRename> renames = ReadPendingRenames(registry);
  // The list holds native names (MoveFileEx writes them so): a 32-bit
  // program's system32 is syswow64 there.
  const std::string fold = FoldName(Machine::Current().Paths().NativePath(target).value_or(std::string(target)));
  // Operations with an empty target (deletes) never match; both sides go through FoldName before
  // comparing.
  const auto aimed = [&](const PendingRename& r) { return !r.target.empty() && FoldName(r.target) == fold; };
  std::vector<PendingRename> withdrawn;
  std::copy_if(renames.begin(), renames.end(), std::back_inserter(withdrawn), aimed);
  // With nothing matched, the value is not rewritten at all.
  if (withdrawn.empty()) return withdrawn;
  renames.erase(std::remove_if(renames.begin(), renames.end(), aimed), renames.end());
  // When no operation remains, the value is deleted instead of being written as an empty list.
  if (renames.empty()) {
    ClearPendingRenames(registry);
  } else {
    registry.SetValue(RootKey::LocalMachine, kSessionManagerKey, kPendingRenamesValue,
                      RegValue::Binary(EncodeMultiSz(FormatPendingRenames(renames)), REG_MULTI_SZ));
  }
  return withdrawn;
}

}  // namespace wenmoor::platform
