/*
 * Keeps an archive's member headers in memory: it builds a header from a source file's facts,
 * converts a header to and from its 176 stored bytes, and holds the owned list with a
 * case-insensitive name index. Reading walks the preamble and then the NextHeaderPos chain through
 * one StreamWindow, so neighbouring headers come out of a shared read. The name index is built on
 * the first IndexOf and then extended by each Add, so Clear must drop it together with the items.
 */
#include "archive/file_header.h"

#include <cstdint>
#include <cstring>

#include "archive/archive_errors.h"
#include "archive/overwrite_check.h"
#include "archive/stream_window.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/strings.h"
#include "platform/rtl/sysutils.h"
#include "platform/win/file_stream.h"

namespace wenmoor {

// When there is no ";", find returns npos and substr keeps the whole line; "a.txt;3" gives
// "a.txt".
std::string_view PathOfLine(std::string_view line) { return line.substr(0, line.find(';')); }

void TFileHeader::LoadFromFile(std::string_view line) {
  SourcePath = std::string(PathOfLine(line));
  // A member stored under a cut path could never be found by its path: no
  // installation could extract it. Refused here, where the file is named.
  if (SourcePath.size() > TFileHeaderRec::kFileNameCapacity)
    throw EWnmrCompress(archive_msg::kPathTooLong, SourcePath, static_cast<int>(TFileHeaderRec::kFileNameCapacity));
  Rec.FileName = SourcePath;
  SourceFacts facts;
  try {
    facts = ReadSourceFacts(SourcePath);
  } catch (const Exception&) {
    throw EWnmrCompress(archive_msg::kCannotOpenFile, Rec.FileName);
  }
  // FileSize is int32, so the size is checked before the cast; a 3 GB file would otherwise wrap to
  // a negative size.
  if (facts.size > INT32_MAX) throw EWnmrCompress(archive_msg::kTooLarge, Rec.FileName);
  Rec.FileSize = static_cast<int32_t>(facts.size);
  Rec.FileDate = facts.date;
  Rec.FileVersion = CutToCapacity(facts.file_version, TFileHeaderRec::kFileVersionCapacity);
}

void TFileHeader::ReadFromStream(TStream& stream) {
  TFileHeaderRec::Bytes bytes;
  if (stream.Read(bytes.data(), TFileHeaderRec::kSize) != TFileHeaderRec::kSize)
    throw EWnmrCompress(archive_msg::kHeadersCorrupt);
  Decode(bytes);
}

void TFileHeader::Decode(const TFileHeaderRec::Bytes& bytes) {
  Rec = TFileHeaderRec::Decode(bytes);
  FromArchive = true;
}

void TFileHeader::WriteToStream(TStream& stream) const {
  TFileHeaderRec::Bytes bytes = Rec.Encode();
  if (stream.Write(bytes.data(), TFileHeaderRec::kSize) != TFileHeaderRec::kSize)
    throw EWnmrCompress(archive_msg::kHeadersWrite);
}

TFileHeaders::~TFileHeaders() { Clear(); }

TFileHeader& TFileHeaders::GetFileHeaders(int index) const {
  if (index < 0 || index >= Count()) throw EWnmrCompress(archive_msg::kHeaderIndex, index);
  return *items_[static_cast<size_t>(index)];
}

void TFileHeaders::Add(std::unique_ptr<TFileHeader> header) {
  if (!header || IsBlank(header->Rec.FileName)) throw EWnmrCompress(archive_msg::kInvalidHeader);
  items_.push_back(std::move(header));
  // Before the first lookup nothing is indexed; afterwards each new item is entered so that index_
  // and first_of_name_ stay in step with items_.
  if (index_built_) IndexMember(items_.size() - 1);
}

void TFileHeaders::Clear() {
  while (!items_.empty()) items_.pop_back();
  index_.clear();
  first_of_name_.clear();
  index_built_ = false;
  last_found_ = 0;
}

void TFileHeaders::AddFiles(const TStrings& files, bool append) {
  if (!append) Clear();
  for (int i = 0; i < files.Count(); ++i) {
    auto header = std::make_unique<TFileHeader>();
    header->LoadFromFile(files[i]);
    header->Rec.FileNumber = i + 1;
    Add(std::move(header));
  }
}

void TFileHeaders::IndexMember(size_t i) const {
  // try_emplace keeps the first index stored for a name, and its flag is true only for a new name;
  // names "A", "a", "B" give index_ {"A"→0, "B"→2} and flags true, false, true.
  first_of_name_.push_back(index_.try_emplace(items_[i]->Rec.FileName, static_cast<int>(i)).second);
}

int TFileHeaders::IndexOf(std::string_view name) const {
  if (!index_built_) {
    index_.clear();
    first_of_name_.clear();
    for (size_t i = 0; i < items_.size(); ++i) IndexMember(i);
    index_built_ = true;
  }
  const std::string_view path = PathOfLine(name);
  const size_t next = last_found_ + 1;
  // The next member is taken only when it is the first of its name, so a duplicate still resolves
  // to the first index, as index_ would; after finding 4, a lookup of member 5's name skips the
  // hash.
  if (next < items_.size() && first_of_name_[next] && TextEqual{}(items_[next]->Rec.FileName, path)) {
    last_found_ = next;
    return static_cast<int>(next);
  }
  const auto it = index_.find(path);
  if (it == index_.end()) return -1;
  last_found_ = static_cast<size_t>(it->second);
  return it->second;
}

void TFileHeaders::ReadFromStream(TStream& stream, int64_t offset) {
  Clear();
  StreamWindow window;
  const std::span<const uint8_t> preamble = window.At(stream, offset, TFileHeaderRec::kPreambleSize);
  if (preamble.size() < TFileHeaderRec::kPreambleSize) throw EWnmrCompress(archive_msg::kHeaderCount);
  // A negative count runs no iterations and leaves an empty list.
  const int32_t file_count = GetInt32(preamble.data());
  Spanned = preamble[4] != 0;

  int64_t pos = offset + TFileHeaderRec::kPreambleSize;
  for (int32_t i = 0; i < file_count; ++i) {
    const std::span<const uint8_t> stored = window.At(stream, pos, TFileHeaderRec::kSize);
    if (stored.size() < TFileHeaderRec::kSize) throw EWnmrCompress(archive_msg::kHeadersCorrupt);
    TFileHeaderRec::Bytes bytes;
    std::memcpy(bytes.data(), stored.data(), bytes.size());
    auto header = std::make_unique<TFileHeader>();
    header->Decode(bytes);
    // Every writer puts the next header at least one header further on.
    // Anything else is a loop or an overlap; refusing it also bounds the
    // walk by the size of the stream whatever FileCount claims.
    const int64_t next = offset + header->Rec.NextHeaderPos;
    const bool last = i + 1 == file_count;
    Add(std::move(header));
    // The check comes after Add, so the offending header stays in the list; with offset 0 the
    // first header is at 5 and the next must be at 181 or later. The last header's link is never
    // followed and not checked.
    if (!last && next < pos + TFileHeaderRec::kSize) throw EWnmrCompress(archive_msg::kHeadersCorrupt);
    pos = next;
  }
}

void TFileHeaders::WriteToStream(TStream& stream) {
  uint8_t preamble[TFileHeaderRec::kPreambleSize];
  PutInt32(preamble, Count());
  preamble[4] = Spanned ? 1 : 0;
  // The preamble always goes to position 0 of the stream, whatever offset the archive was read at.
  if (stream.Seek(0, soBeginning) != 0 ||
      stream.Write(preamble, sizeof preamble) != static_cast<int64_t>(sizeof preamble))
    throw EWnmrCompress(archive_msg::kHeadersWrite);
  if (!Spanned) return;
  for (auto& header : items_) {
    // With the preamble at 0, the first header is at 5 and gets 181, the second 357, and so on.
    header->Rec.NextHeaderPos = static_cast<int32_t>(stream.Position() + TFileHeaderRec::kSize);
    header->WriteToStream(stream);
  }
}

}  // namespace wenmoor
