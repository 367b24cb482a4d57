/*
 * Runs one Compress of TWnmrCompress. Run opens or creates the archive, loads the existing members
 * when appending and writes the header list. CompressMember then writes each new member in index
 * order as a header, its deflated data and the same header rewritten with final sizes. A
 * MemberDeflatePool deflates a member when it claims it; otherwise the calling thread's own
 * Deflater does. complete_ and complete_end_ track the last fully written member: RollBack cuts
 * the file back to it after a failure, and RememberForAppend stores it in the component's append
 * state for the next append.
 */
#include "archive/archive_compressor.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "archive/cmp_TWnmrCompress.h"
#include "archive/member_deflate_pool.h"
#include "archive/zlib_stream.h"
#include "platform/ui/application.h"
#include "platform/win/machine.h"
#include "platform/rtl/sysutils.h"
#include "platform/win/file_stream.h"
#include "platform/win/files.h"

namespace wenmoor {
namespace {

// Positions and sizes are stored as int32, so no archive byte may lie beyond this offset.
constexpr int64_t kMaxPosition = std::numeric_limits<int32_t>::max();
// Members start right after the preamble; an archive with no members ends here.
constexpr int64_t kFirstHeaderAt = TFileHeaderRec::kPreambleSize;

}  // namespace

ArchiveCompressor::ArchiveCompressor(TWnmrCompress& owner) : c_(owner) {}
ArchiveCompressor::~ArchiveCompressor() = default;

void ArchiveCompressor::Run(TlzhCommand command, int file_id) {
  c_.abort_ = false;
  c_.operation_ = TWnmrCompress::Operation::Compressing;
  c_.headers_->Spanned = false;
  c_.offset_ = 0;
  // Whatever happens now changes the list; it is trusted again only when
  // this run ends well.
  std::unique_ptr<ArchiveAppendState> state = std::move(c_.append_state_);
  try {
    // Only lzcOnlyAdd on an existing file appends. Any other command recreates the archive, making
    // its folder first.
    bool append = command == lzcOnlyAdd && platform::FileExists(c_.compressed_file_);
    if (!append) platform::ForceDirectories(ExtractFileDir(c_.compressed_file_));
    OpenArchive(append);
    // An empty file holds no archive yet: it is begun like a new one.
    if (append && archive_->Size() == 0) append = false;

    if (append) {
      // The header list is filled from the file, or reused, before the new files are added behind
      // it, so first_new_ marks where the new ones begin.
      complete_end_ = LoadExistingMembers(std::move(state));
      complete_ = c_.headers_->Count();
      first_new_ = complete_;
      c_.headers_->AddFiles(*c_.files_to_process_, true);
    } else {
      c_.headers_->AddFiles(*c_.files_to_process_, false);
      complete_end_ = kFirstHeaderAt;
      complete_ = 0;
    }
    // When appending, file_size_sum_ already holds the old members' sizes. Here the new members'
    // header sizes are added; CompressMember later corrects each to the bytes actually read.
    for (int i = first_new_; i < c_.headers_->Count(); ++i)
      file_size_sum_ += c_.headers_->GetFileHeaders(i).Rec.FileSize;
    // The last existing header sits kSize bytes before its first data byte. It is kept so the
    // append state is right even if no member completes.
    if (complete_ > 0) last_header_at_ = c_.headers_->GetFileHeaders(complete_ - 1).Rec.FirstBytePos - TFileHeaderRec::kSize;

    c_.headers_->WriteToStream(*archive_);
    // Only from here on does RollBack have a FileCount to restore.
    preamble_written_ = true;
    // From here position_ mirrors the stream's write position, and WriteArchive advances it.
    position_ = archive_->Seek(complete_end_, soBeginning);

    c_.ResetTotals(file_size_sum_, compressed_sum_);
    c_.total_compressed_ = 0;
    c_.stats_.TotalCompressed = 0;
    StartPool();
    for (int i = complete_; i < c_.headers_->Count(); ++i) CompressMember(i, file_id);
    // The pool is destroyed before the append state is recorded and before the archive closes.
    pool_.reset();
    RememberForAppend();
  } catch (...) {
    pool_.reset();  // no worker reads a source or makes a block from here on
    // RollBack needs the open stream, so it runs before archive_ is released.
    RollBack();
    archive_.reset();
    c_.files_to_process_->Clear();
    c_.dest_file_ = nullptr;
    c_.headers_loaded_ = false;
    c_.operation_ = TWnmrCompress::Operation::None;
    throw;
  }
  // The same cleanup as the failure path: the file list is emptied and the component returns to no
  // operation.
  archive_.reset();
  c_.files_to_process_->Clear();
  c_.dest_file_ = nullptr;
  c_.headers_loaded_ = false;
  c_.operation_ = TWnmrCompress::Operation::None;
}

void ArchiveCompressor::OpenArchive(bool append) {
  try {
    archive_ = std::make_unique<TFileStream>(c_.compressed_file_,
                                             append ? fmOpenReadWrite | fmShareDenyWrite : fmCreate | fmShareDenyWrite);
  } catch (const Exception&) {
    // Any stream exception becomes the archive's cannot-create message, followed by the system's
    // reason.
    ThrowCannotCreate(c_.compressed_file_);
  }
}

int64_t ArchiveCompressor::LoadExistingMembers(std::unique_ptr<ArchiveAppendState> state) {
  TFileHeaders& list = *c_.headers_;
  const int64_t size = archive_->Size();
  // The stored state is reused only for the same archive path (compared case-insensitively), the
  // same file size and the same member count. Any mismatch falls through to a full read.
  bool reuse = state && SameText(state->path, c_.compressed_file_) && state->end == size &&
               state->count == list.Count();
  if (reuse) {
    uint8_t preamble[TFileHeaderRec::kPreambleSize];
    TFileHeaderRec::Bytes last{};
    archive_->SetPosition(0);
    // The preamble must still begin with that FileCount and have a zero byte at offset 4.
    reuse = archive_->Read(preamble, sizeof preamble) == static_cast<int64_t>(sizeof preamble) &&
            GetInt32(preamble) == state->count && preamble[4] == 0;
    if (reuse && state->count > 0) {
      // The last header's bytes on disk must equal the encoded copy taken when the state was
      // saved.
      archive_->SetPosition(state->last_header_at);
      reuse = archive_->Read(last.data(), TFileHeaderRec::kSize) == TFileHeaderRec::kSize &&
              last == state->last_header;
    }
  }
  if (reuse) {
    file_size_sum_ = state->file_size_sum;
    compressed_sum_ = state->compressed_sum;
    return state->end;
  }

  // This is a full read from offset 0, and the sums then cover every existing member.
  list.ReadFromStream(*archive_, 0);
  for (int i = 0; i < list.Count(); ++i) {
    file_size_sum_ += list.GetFileHeaders(i).Rec.FileSize;
    compressed_sum_ += list.GetFileHeaders(i).Rec.CompressedSize;
  }
  // Members are appended behind the last one's data. A spanned disk file
  // holds data behind its header block, and a chain that ends outside the
  // file is a damaged archive: adding to either would destroy members.
  if (list.Spanned) throw EWnmrCompress(archive_msg::kCannotAddToSpanned, c_.compressed_file_);
  // With no members, the data starts at kFirstHeaderAt; otherwise it starts at the last member's
  // NextHeaderPos, which CompressMember sets to that member's end.
  const int64_t end = list.Count() == 0 ? kFirstHeaderAt : list.GetFileHeaders(list.Count() - 1).Rec.NextHeaderPos;
  // For example, a NextHeaderPos of 5000 in a 4000-byte file throws instead of appending past the
  // end.
  if (end < kFirstHeaderAt || end > size) throw EWnmrCompress(archive_msg::kHeadersCorrupt);
  return end;
}

void ArchiveCompressor::CompressMember(int index, int file_id) {
  TFileHeader& header = c_.headers_->GetFileHeaders(index);
  TFileHeaderRec& rec = header.Rec;
  // A worker that has the source open deflates it; otherwise it is opened
  // here, and a source that cannot be opened is reported here.
  int pooled_index = -1;
  // pooled_index is the member's index inside the claiming pool, which for the ahead pool can
  // differ from `index`.
  MemberDeflatePool* const pooled = ClaimPooled(header, index, pooled_index);
  std::unique_ptr<TFileStream> source;
  if (!pooled) {
    try {
      source = std::make_unique<TFileStream>(SourcePath(header), fmOpenRead | fmShareDenyNone);
    } catch (const Exception&) {
      throw EWnmrCompress(archive_msg::kCannotOpenFile, rec.FileName);
    }
  }

  const int64_t header_at = position_;
  // The header must fit below the int32 limit before its FirstBytePos can be stored.
  if (header_at + TFileHeaderRec::kSize > kMaxPosition)
    throw EWnmrCompress(archive_msg::kTooLarge, c_.compressed_file_);
  rec.FirstBytePos = static_cast<int32_t>(header_at + TFileHeaderRec::kSize);
  // The header goes out now with the sizes known so far so the data can follow it; it is rewritten
  // with final values below.
  auto bytes = rec.Encode();
  WriteArchive(bytes.data(), TFileHeaderRec::kSize);
  c_.dest_file_ = archive_.get();

  c_.FillStatsFromHeader(header);
  c_.stats_.CompressedSize = 0;
  c_.OnBeforeAdding(&c_, c_.stats_);

  // Each block is written, then reported, the same way whoever made it.
  int64_t bytes_read = 0;
  int64_t compressed = 0;
  // Each block advances the archive position, the compressed count and bytes_read, which is the
  // running total the block carries. Only full blocks report status here; the member's last report
  // follows once it ends.
  auto emit = [&](const DeflatedBlock& block) {
    WriteArchive(block.data, block.size);
    compressed += block.size;
    bytes_read = block.bytes_read;
    if (block.full) c_.AddStatus(bytes_read, compressed);
  };
  if (pooled) {
    // The callback runs on this thread between blocks: it stops on the abort flag and processes
    // pending messages.
    pooled->Drain(pooled_index, emit, [this] {
      if (c_.abort_) throw EwcAborted(archive_msg::kAborted);
      ProcessMessages();
    });
  } else {
    // StartPool fixes the level for the whole run, so one Deflater made on first need serves every
    // member.
    if (!deflater_) deflater_ = std::make_unique<Deflater>(level_);
    DeflateSource(
        *deflater_, in_, out_, [&](uint8_t* buffer, int64_t count) { return source->Read(buffer, count); }, emit);
  }

  c_.stats_.CompressedSize = SaturateInt32(compressed);
  c_.stats_.FileRatio = Percent(compressed, c_.stats_.FileSize);
  c_.stats_.FileDone = true;
  c_.AddStatus(bytes_read, compressed);
  // FileDone is set only for this member's final report.
  c_.stats_.FileDone = false;
  c_.dest_file_ = nullptr;
  c_.total_compressed_ += compressed;
  c_.stats_.TotalCompressed = SaturateInt32(c_.total_compressed_);
  compressed_sum_ += compressed;
  // This replaces the header's estimate with the real size: a source that grew from 100 to 120
  // bytes adds 20.
  file_size_sum_ += bytes_read - rec.FileSize;  // the size now known for certain

  // The member's size is what was actually compressed: a source that
  // changed since its header was filled must not give a member that can
  // never pass the size check.
  if (bytes_read > kMaxPosition) throw EWnmrCompress(archive_msg::kTooLarge, rec.FileName);
  rec.FileSize = static_cast<int32_t>(bytes_read);
  // position_ is now one past the last data byte. With FirstBytePos 1176 and 300 data bytes,
  // LastBytePos is 1475, CompressedSize is 300 and NextHeaderPos is 1476. Empty data gives a
  // CompressedSize of 0.
  rec.LastBytePos = static_cast<int32_t>(position_ - 1);
  rec.NextHeaderPos = static_cast<int32_t>(position_);
  rec.CompressedSize = rec.LastBytePos - rec.FirstBytePos + 1;
  rec.FileID = file_id;
  // Only ids inside the table map to this member; any other id is kept in the header alone.
  if (file_id >= 0 && file_id < TWnmrCompress::kFileIDCount)
    c_.file_id_table_[static_cast<size_t>(file_id)] = index;

  const int64_t end = position_;
  // Seeks back to rewrite the header with its final values, then returns to the end so the next
  // member follows.
  archive_->SetPosition(header_at);
  position_ = header_at;
  bytes = rec.Encode();
  WriteArchive(bytes.data(), TFileHeaderRec::kSize);
  archive_->SetPosition(end);
  position_ = end;
  c_.stats_.Header = rec;

  // Only now does the member count as complete for RollBack and the append state.
  complete_ = index + 1;
  complete_end_ = end;
  last_header_at_ = header_at;
  c_.OnAfterAdding(&c_, c_.stats_);
}

std::string ArchiveCompressor::SourcePath(const TFileHeader& header) {
  // An empty SourcePath means the member's stored name is the file to read.
  return header.SourcePath.empty() ? header.Rec.FileName : header.SourcePath;
}

std::vector<std::string> ArchiveCompressor::HostPaths(const std::vector<std::string>& win_paths) {
  std::vector<std::string> host_paths(win_paths.size());
  platform::PathMap& paths = platform::Machine::Current().Paths();
  // Empty paths and paths without a mapping stay empty in the result, and ClaimPooled treats an
  // empty one as not pooled.
  for (size_t i = 0; i < win_paths.size(); ++i)
    if (!win_paths[i].empty())
      if (const std::optional<platform::PathMap::HostLookup> found = paths.LookUp(win_paths[i]))
        host_paths[i] = found->path;
  return host_paths;
}

void ArchiveCompressor::StartPool() {
  // The level is the one the run starts with, for every member.
  level_ = c_.compression_level_;
  // The component's ahead pool is used only if it was made at this run's level; otherwise the run
  // may make its own pool.
  if (c_.ahead_ && c_.ahead_->Level() == level_) {
    ahead_ = c_.ahead_.get();
    return;
  }
  const int first = complete_;
  const int count = c_.headers_->Count() - first;
  // No pool is made for fewer than two new members or when Workers reports none, so CompressMember
  // deflates on this thread.
  if (count < 2 || MemberDeflatePool::Workers(c_.compress_threads_) == 0) return;
  // The vector spans every member so that pool indices equal list indices; the entries of existing
  // members stay empty.
  std::vector<std::string> sources(static_cast<size_t>(c_.headers_->Count()));
  for (int i = first; i < c_.headers_->Count(); ++i)
    sources[static_cast<size_t>(i)] = SourcePath(c_.headers_->GetFileHeaders(i));
  pool_ = std::make_unique<MemberDeflatePool>(HostPaths(sources), level_, c_.compress_threads_, first);
}

MemberDeflatePool* ArchiveCompressor::ClaimPooled(const TFileHeader& header, int index, int& pooled_index) {
  if (pool_) {
    pooled_index = index;
    // A member the pool does not claim is deflated on this thread.
    return pool_->Claim(index) ? pool_.get() : nullptr;
  }
  if (!ahead_) return nullptr;
  const std::vector<std::string> host = HostPaths({SourcePath(header)});
  // The ahead pool is matched by host path, since its indices are its own.
  pooled_index = host[0].empty() ? -1 : ahead_->IndexOf(host[0]);
  return pooled_index >= 0 && ahead_->Claim(pooled_index, true) ? ahead_ : nullptr;
}

void ArchiveCompressor::WriteArchive(const void* data, int64_t count) {
  if (count == 0) return;
  // Rejects writes that would end past the int32 range. A write ending exactly at kMaxPosition + 1
  // still fits, because its last byte is at kMaxPosition.
  if (position_ + count > kMaxPosition + 1) throw EWnmrCompress(archive_msg::kTooLarge, c_.compressed_file_);
  const int64_t written = archive_->Write(data, count);
  // position_ counts what was written even on a short write, keeping it in step with the stream
  // before the disk-full exception.
  position_ += std::max<int64_t>(written, 0);
  if (written != count) throw EwcDiskFull(archive_msg::kDiskFull);
}

void ArchiveCompressor::RollBack() noexcept {
  // There is nothing to restore before the preamble exists.
  if (!archive_ || !preamble_written_) return;
  try {
    uint8_t count[4];
    // FileCount goes back to the completed members, and the file is cut where the last of them
    // ends, dropping any partial member.
    PutInt32(count, complete_);
    archive_->SetPosition(0);
    archive_->Write(count, sizeof count);
    archive_->SetSize(complete_end_);
  } catch (...) {
    // Best effort: the failure that brought us here is what gets reported.
  }
}

void ArchiveCompressor::RememberForAppend() {
  auto state = std::make_unique<ArchiveAppendState>();
  state->path = c_.compressed_file_;
  state->end = complete_end_;
  state->count = c_.headers_->Count();
  state->file_size_sum = file_size_sum_;
  state->compressed_sum = compressed_sum_;
  // An empty archive stores no last header, so LoadExistingMembers skips that comparison.
  if (state->count > 0) {
    TFileHeader& last = c_.headers_->GetFileHeaders(state->count - 1);
    state->last_header_at = last_header_at_;
    state->last_header = last.Rec.Encode();
  }
  // The members written now are members of the archive from here on.
  for (int i = first_new_; i < c_.headers_->Count(); ++i) c_.headers_->GetFileHeaders(i).FromArchive = true;
  c_.append_state_ = std::move(state);
}

}  // namespace wenmoor
