/*
 * Turns registry changes into journal bytes and back, and replays them onto a hive. AppendRecord
 * writes eight placeholder bytes, then the payload, then overwrites the placeholder with the
 * payload's length and CRC-32. DecodeFrames checks each frame's header and checksum, stopping at
 * the first bad one, and DecodeRecords parses each accepted payload with DecodePayload, whose
 * Cursor checks every field against the bytes left. ValueChange records a value's current state
 * from the hive before a change. ApplyRecord uses that state to skip a conditional record whose
 * value has been changed by someone else since.
 */
#include "platform/win/reg_journal.h"

#include <zlib.h>

#include <algorithm>
#include <functional>

namespace wenmoor::platform {

namespace {

// Far above any real record; a larger length can only be damage.
constexpr uint32_t kMaxPayload = 64u << 20;

// Lowest byte first: 0x01020304 appends the bytes 04 03 02 01.
void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void PutU64(std::string& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A string is its u32 length followed by its raw bytes with no terminator: "ab" becomes 02 00 00
// 00 'a' 'b'.
void PutStr(std::string& out, std::string_view s) {
  PutU32(out, static_cast<uint32_t>(s.size()));
  out += s;
}

// zlib's crc32 started from 0, so the checksum covers the payload alone.
uint32_t Crc(std::string_view s) {
  return static_cast<uint32_t>(
      crc32(0L, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}

// Reads from a payload; every read checks the bounds and clears `ok` when
// the payload ends early.
struct Cursor {
  std::string_view s;
  bool ok = true;

  // A short read returns 0, clears `ok` and consumes nothing; decoders read every field and test
  // `ok` once at the end.
  uint64_t Int(int bytes) {
    if (s.size() < static_cast<size_t>(bytes)) return ok = false, 0;
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(static_cast<uint8_t>(s[i])) << (8 * i);
    s.remove_prefix(static_cast<size_t>(bytes));
    return v;
  }
  // A length larger than the bytes left fails the same way, so a damaged length cannot read past
  // the payload.
  std::string_view Str() {
    const uint64_t n = Int(4);
    if (!ok || s.size() < n) return ok = false, std::string_view();
    std::string_view r = s.substr(0, n);
    s.remove_prefix(n);
    return r;
  }
};

// The conditional forms of SetValue and DeleteValue in the file.
constexpr uint8_t kConditional = 2;

bool IsValueOp(JournalRecord::Op op) { return op == JournalRecord::Op::SetValue || op == JournalRecord::Op::DeleteValue; }

// Ops 5 and 6 become 3 and 4 with `conditional` set, and anything outside 1 to 4 is rejected.
// Leftover bytes also reject the record, which ends the journal in DecodeRecords.
bool DecodePayload(std::string_view payload, JournalRecord& r) {
  Cursor c{payload};
  auto op = static_cast<uint8_t>(c.Int(1));
  if (op == 5 || op == 6) {
    r.conditional = true;
    op = static_cast<uint8_t>(op - kConditional);
  }
  if (op < 1 || op > 4) return false;
  r.op = static_cast<JournalRecord::Op>(op);
  r.time = c.Int(8);
  r.path = std::string(c.Str());
  if (r.op == JournalRecord::Op::SetValue || r.op == JournalRecord::Op::DeleteValue) {
    r.name = std::string(c.Str());
  }
  if (r.op == JournalRecord::Op::SetValue) {
    r.value.type = static_cast<uint32_t>(c.Int(4));
    std::string_view data = c.Str();
    r.value.data.assign(data.begin(), data.end());
  }
  // A flag byte of 0 leaves `before` as nullopt, meaning the value did not exist before the
  // change.
  if (r.conditional && c.Int(1) != 0) {
    RegValue& before = r.before.emplace();
    before.type = static_cast<uint32_t>(c.Int(4));
    std::string_view data = c.Str();
    before.data.assign(data.begin(), data.end());
  }
  return c.ok && c.s.empty();
}

}  // namespace

void AppendRecord(std::string& out, const JournalRecord& r) {
  // Room for the whole record at once; growing geometrically, so that the
  // records of a large change are not copied over and over.
  const size_t before_size = r.before ? 8 + r.before->data.size() : 0;
  // Upper bound: 8 frame bytes, 1 op, 8 time, three u32 lengths, the strings, a 4-byte type, 1
  // flag, and 8 more for the before value's type and length.
  const size_t most = 8 + 1 + 8 + 3 * 4 + r.path.size() + r.name.size() + 4 + r.value.data.size() + 1 + before_size;
  if (out.capacity() - out.size() < most) out.reserve(std::max(out.size() + most, 2 * out.capacity()));
  const size_t frame = out.size();
  out.append(8, '\0');  // length and checksum, filled in once the payload is there
  // Only value ops are written with the conditional flag; a CreateKey marked conditional is
  // encoded as a plain one.
  const bool conditional = r.conditional && IsValueOp(r.op);
  out += static_cast<char>(static_cast<uint8_t>(r.op) + (conditional ? kConditional : 0));
  PutU64(out, r.time);
  PutStr(out, r.path);
  if (r.op == JournalRecord::Op::SetValue || r.op == JournalRecord::Op::DeleteValue) PutStr(out, r.name);
  if (r.op == JournalRecord::Op::SetValue) {
    PutU32(out, r.value.type);
    PutStr(out, std::string_view(reinterpret_cast<const char*>(r.value.data.data()), r.value.data.size()));
  }
  if (conditional) {
    out += static_cast<char>(r.before ? 1 : 0);
    if (r.before) {
      PutU32(out, r.before->type);
      PutStr(out, std::string_view(reinterpret_cast<const char*>(r.before->data.data()), r.before->data.size()));
    }
  }
  // The payload starts after the eight placeholder bytes; `head` is built in its own string and
  // then overwrites the placeholder in place.
  const std::string_view payload = std::string_view(out).substr(frame + 8);
  std::string head;
  PutU32(head, static_cast<uint32_t>(payload.size()));
  PutU32(head, Crc(payload));
  out.replace(frame, 8, head);
}

std::string EncodeRecord(const JournalRecord& r) {
  std::string framed;
  AppendRecord(framed, r);
  return framed;
}

void AppendFrame(std::string& out, std::string_view payload) {
  PutU32(out, static_cast<uint32_t>(payload.size()));
  PutU32(out, Crc(payload));
  out += payload;
}

// Example: 20 bytes holding one frame with a 10-byte payload (18 bytes) plus 2 stray bytes return
// 18, since 2 bytes cannot hold a header.
size_t DecodeFrames(std::string_view bytes, const std::function<bool(std::string_view)>& take) {
  size_t pos = 0;
  while (bytes.size() - pos >= 8) {
    Cursor head{bytes.substr(pos, 8)};
    const auto len = static_cast<uint32_t>(head.Int(4));
    const auto crc = static_cast<uint32_t>(head.Int(4));
    // Comparing against the bytes left after the header, rather than adding `len` to `pos`, keeps
    // the check from wrapping on a huge length.
    if (len > kMaxPayload || bytes.size() - pos - 8 < len) break;
    std::string_view payload = bytes.substr(pos + 8, len);
    if (Crc(payload) != crc || !take(payload)) break;
    pos += 8 + len;
  }
  return pos;
}

size_t DecodeRecords(std::string_view bytes, std::vector<JournalRecord>& out) {
  return DecodeFrames(bytes, [&](std::string_view payload) {
    JournalRecord r;
    if (!DecodePayload(payload, r)) return false;
    out.push_back(std::move(r));
    return true;
  });
}

namespace {

std::optional<RegValue> CurrentValue(const RegHive& hive, std::string_view path, std::string_view name) {
  const RegNode* node = hive.Find(path);
  const RegNamedValue* v = node ? node->FindValue(name) : nullptr;
  if (!v) return std::nullopt;
  return v->value;
}

}  // namespace

// `before` is read from the hive as it stands, so this must be called before the change is applied
// to it.
JournalRecord ValueChange(const RegHive& hive, JournalRecord::Op op, uint64_t time, std::string path,
                          std::string name, RegValue value) {
  JournalRecord r{op, time, std::move(path), std::move(name), std::move(value)};
  r.conditional = true;
  r.before = CurrentValue(hive, r.path, r.name);
  return r;
}

bool ApplyRecord(RegHive& hive, const JournalRecord& r) {
  if (r.conditional && IsValueOp(r.op)) {
    // Where the value is what the record left, applying it again changes
    // nothing but the key's time, which it sets as the first time.
    const std::optional<RegValue> current = CurrentValue(hive, r.path, r.name);
    // Example: the record set B where A was. A hive holding A or B applies it, but one holding C
    // returns false and keeps C.
    const bool left = r.op == JournalRecord::Op::SetValue ? current == r.value : !current;
    if (current != r.before && !left) return false;
  }
  switch (r.op) {
    case JournalRecord::Op::CreateKey:
      hive.Create(r.path, r.time);
      break;
    case JournalRecord::Op::DeleteTree:
      hive.DeleteTree(r.path, r.time);
      break;
    case JournalRecord::Op::SetValue:
      hive.SetValue(r.path, r.name, r.value, r.time);
      break;
    case JournalRecord::Op::DeleteValue:
      hive.DeleteValue(r.path, r.name, r.time);
      break;
  }
  return true;
}

}  // namespace wenmoor::platform
