// The journal of a hive: changes appended since the hive file was last
// written, so that a change costs one small write instead of rewriting a
// file of megabytes.
//
// File layout ("system.reg.journal" beside "system.reg"):
//
//   magic    8 bytes  "WMRJRNL1"
//   record*  u32 payload length, u32 CRC-32 of the payload, payload
//
// All integers are little-endian. A payload is
//
//   u8 op, u64 time (FILETIME), str path, then for SetValue: str name,
//   u32 type, str data; for DeleteValue: str name      (str = u32 length + bytes)
//   and for the conditional forms of both (ops 5 and 6): u8 whether the value
//   existed before, and if it did its u32 type and str data
//
// Every operation is idempotent and carries its own time: replaying a
// journal, or a prefix of it, again on top of a hive that already holds its
// effects gives the same hive. That is what makes the order "rename the new
// hive file, then empty the journal" safe when a process dies in between.
//
// Value changes are conditional: a record carries the value as it was
// before the change and is replayed only where the value is still that one
// (or already what the record made it).
// Wine is the reason: a journal left by a killed program is replayed by the
// next one, and if Wine has changed the same value in the hive file
// meanwhile, Wine's change is the later one and must stay. Where the hive
// holds what the journal's writer saw, the replay gives exactly its result;
// replayed twice, the second replay finds the new value and leaves it. Records
// of older versions (ops 3 and 4) are replayed unconditionally, as before.
//
// A record that is cut short or fails its checksum ends the journal: it is
// the tail of a write that was interrupted (the writer holds the prefix lock,
// so only a dead writer leaves one), and it was never reported as done.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/reg_hive.h"

namespace wenmoor::platform {

inline constexpr std::string_view kJournalMagic = "WMRJRNL1";

struct JournalRecord {
  enum class Op : uint8_t { CreateKey = 1, DeleteTree = 2, SetValue = 3, DeleteValue = 4 };
  Op op = Op::CreateKey;
  uint64_t time = 0;
  std::string path;
  std::string name;
  RegValue value;
  // Value changes only: whether the record holds the value it replaces
  // (conditional replay), and that value (nullopt: there was none).
  bool conditional = false;
  std::optional<RegValue> before = std::nullopt;

  bool operator==(const JournalRecord&) const = default;
};

// Appends the record framed for the journal (length, checksum, payload) to
// `out`: the records of one change are encoded straight into the bytes of
// its one write.
void AppendRecord(std::string& out, const JournalRecord& record);
// The framed record alone.
std::string EncodeRecord(const JournalRecord& record);

// The framing alone, for other journals of the same shape: `payload`
// with its length and checksum.
void AppendFrame(std::string& out, std::string_view payload);
// Calls `take` with the payload of each whole, valid frame of `bytes`, in
// order, until it answers false. Returns the number of bytes taken by the
// frames it accepted; anything after that is a torn tail.
size_t DecodeFrames(std::string_view bytes, const std::function<bool(std::string_view)>& take);

// Decodes the framed records of `bytes` (the journal after its magic),
// appending them to `out`. Returns the number of bytes taken by whole,
// valid records; anything after that is a torn tail.
size_t DecodeRecords(std::string_view bytes, std::vector<JournalRecord>& out);

// A value change made on `hive`: conditional, with the value it replaces.
JournalRecord ValueChange(const RegHive& hive, JournalRecord::Op op, uint64_t time, std::string path,
                          std::string name, RegValue value = {});

// Applies the record; false when a conditional record finds the value
// neither as it was before the change nor as the change left it (changed by
// someone else since), and so leaves it.
bool ApplyRecord(RegHive& hive, const JournalRecord& record);

}  // namespace wenmoor::platform
