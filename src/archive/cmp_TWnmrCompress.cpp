/*
 * A component that keeps an archive's state (the header list, a file-ID-to-index table, cached
 * size totals, progress stats, the open input stream, spare 64 KB blocks and a member prefetcher)
 * and hands compressing, extracting, testing, splitting and copying to helper objects that work on
 * that state. The header list is read lazily and is read again whenever headers_loaded_ has been
 * cleared. Guarded turns aborts raised inside an operation into OnAborted or a rethrow with abort_
 * set. Disk files of a spanned archive are found by changing the extension to the disk number, and
 * OnNewDisk is asked whenever one is missing.
 */
#include "archive/cmp_TWnmrCompress.h"

#include "archive/archive_compressor.h"
#include "archive/archive_extractor.h"
#include "archive/archive_splitter.h"
#include "archive/block_writer.h"
#include "archive/member_deflate_pool.h"
#include "archive/member_prefetch.h"
#include "archive/plain_file_copier.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/application.h"
#include "platform/win/file_stream.h"
#include "platform/win/files.h"

namespace wenmoor {

// The published properties and events, with the defaults that need not be stored.
WENMOOR_REGISTER_CLASS(TWnmrCompress) {
  c.Prop("Abort", &T::Abort, &T::SetAbort).Default(false);
  c.Prop("CompressedFile", &T::CompressedFile, &T::SetCompressedFile);
  c.Prop("CompressionLevel", &T::CompressionLevel, &T::SetCompressionLevel).Default(colMax);
  c.Prop("ExtractDirectory", &T::ExtractDirectory, &T::SetExtractDirectory);
  c.Object("FilesToProcess", &T::FilesToProcess);
  c.Prop("Offset", &T::Offset, &T::SetOffset).Default(0);
  c.Prop("Overwrite", &T::Overwrite, &T::SetOverwrite).Default(owAlways);
  c.Event("OnAborted", &T::OnAborted);
  c.Event("OnAfterAdding", &T::OnAfterAdding);
  c.Event("OnBeforeAdding", &T::OnBeforeAdding);
  c.Event("OnAfterExtracting", &T::OnAfterExtracting);
  c.Event("OnBeforeExtracting", &T::OnBeforeExtracting);
  c.Event("OnFullDisk", &T::OnFullDisk);
  c.Event("OnListing", &T::OnListing);
  c.Event("OnNewDisk", &T::OnNewDisk);
  c.Event("OnReplace", &T::OnReplace);
  c.Event("OnStatus", &T::OnStatus);
}

TWnmrCompress::TWnmrCompress(TComponent* owner)
    : TComponent(owner),
      files_to_process_(std::make_unique<TStringList>()),
      headers_(std::make_unique<TFileHeaders>()) {
  // Every file ID starts out mapped to no member.
  file_id_table_.fill(kNoMember);
}

TWnmrCompress::~TWnmrCompress() = default;

void TWnmrCompress::SetCompressedFile(const std::string& value) {
  // The comparison ignores case, and an unchanged name leaves the open input alone.
  if (SameText(value, compressed_file_)) return;
  // The disk files of one spanned archive differ only in their extension.
  if (headers_loaded_ && !SameText(ChangeFileExt(value, ".1"), ChangeFileExt(compressed_file_, ".1")))
    headers_loaded_ = false;
  compressed_file_ = value;
  // The input is closed even when the headers are kept.
  CloseArchive();
}

void TWnmrCompress::SetFilesToProcess(TStrings& list) {
  // The walk goes backwards so that each deletion shifts only entries already visited; blank lines
  // are removed from the caller's list itself, not only from the copy.
  for (int i = list.Count() - 1; i >= 0; --i)
    if (IsBlank(list[i])) list.Delete(i);
  files_to_process_->Assign(list);
}

// EwcAborted is caught first and ends in OnAborted with nothing rethrown; a plain EAbort is
// swallowed only under AbortedAndEAbort; anything else sets abort_ and propagates.
void TWnmrCompress::Guarded(QuietAbort quiet, const std::function<void()>& body) {
  try {
    body();
  } catch (const EwcAborted&) {
    OnAborted(this);
  } catch (const EAbort&) {
    if (quiet == QuietAbort::AbortedAndEAbort) return;
    abort_ = true;
    throw;
  } catch (...) {
    abort_ = true;
    throw;
  }
}

void TWnmrCompress::Compress(TlzhCommand command, int file_id) {
  // Cached totals are dropped, since compressing changes the list.
  read_totals_.reset();
  CloseArchive();
  Guarded(QuietAbort::AbortedAndEAbort, [&] { ArchiveCompressor(*this).Run(command, file_id); });
}

void TWnmrCompress::CompressAhead(const std::vector<std::string>& sources) {
  ahead_.reset();
  // Any earlier pool is discarded even when no new one is started (no sources, or zero workers).
  if (sources.empty() || MemberDeflatePool::Workers(compress_threads_) == 0) return;
  ahead_ = std::make_unique<MemberDeflatePool>(ArchiveCompressor::HostPaths(sources), compression_level_,
                                               compress_threads_, 0);
}

void TWnmrCompress::Extract() {
  Guarded(QuietAbort::AbortedAndEAbort, [&] { ArchiveExtractor(*this).Run(); });
}

// Not guarded: every exception from testing reaches the caller and abort_ is not touched.
void TWnmrCompress::TestMember(int index) { ArchiveExtractor(*this).Test(index); }

void TWnmrCompress::SplitToDisks(const std::string& dest_dir, const std::string& disk_file_name) {
  CloseArchive();
  // With AbortedOnly, an EAbort from splitting sets abort_ and is rethrown.
  Guarded(QuietAbort::AbortedOnly, [&] { ArchiveSplitter(*this).Run(dest_dir, disk_file_name); });
}

void TWnmrCompress::CopyFile(const std::string& source, const std::string& dest) {
  PlainFileCopier(*this).Run(source, dest);
}

void TWnmrCompress::ReadHeaders() {
  std::unique_ptr<TFileStream> in;
  try {
    if (platform::FileExists(compressed_file_))
      in = std::make_unique<TFileStream>(compressed_file_, fmOpenRead | fmShareDenyNone);
  } catch (const Exception&) {
    in.reset();
  }
  // A missing file and a failed open both end in the same "cannot open" error.
  if (!in) throw EWnmrCompress(archive_msg::kCannotOpenArchive, compressed_file_);
  // The list is about to be replaced: what Compress knew of it is gone.
  append_state_.reset();
  read_totals_.reset();
  headers_loaded_ = false;
  // Everything derived from the old list is cleared before reading, so a failed read leaves no
  // stale IDs and headers_loaded_ false.
  file_id_table_.fill(kNoMember);
  try {
    headers_->ReadFromStream(*in, offset_);
  } catch (const Exception&) {
    throw EWnmrCompress(archive_msg::kHeadersCorrupt);
  }
  for (int i = 0; i < headers_->Count(); ++i) {
    const int id = headers_->GetFileHeaders(i).Rec.FileID;
    // IDs outside 0..kFileIDCount-1 get no entry, and where two members share an ID the later
    // index wins.
    if (id >= 0 && id < kFileIDCount) file_id_table_[static_cast<size_t>(id)] = i;
  }
  // The totals are summed once here and reused by ResetTotals.
  read_totals_ = SumTotals();
  headers_loaded_ = true;
}

void TWnmrCompress::LoadHeadersIfNeeded() {
  if (!headers_loaded_ && MayLoadHeaders()) ReadHeaders();
}

int TWnmrCompress::FileCount() {
  LoadHeadersIfNeeded();
  return headers_->Count();
}

void TWnmrCompress::GetFileStats(int index, TlzhFileStats& stats) {
  LoadHeadersIfNeeded();
  // An index outside the list throws; the totals are also reset as a side effect.
  if (index < 0 || index >= headers_->Count()) throw EWnmrCompress(archive_msg::kStatsIndex, index);
  ResetTotals();
  FillStatsFromHeader(headers_->GetFileHeaders(index));
  stats = stats_;
}

int TWnmrCompress::IndexOfFileID(int file_id) {
  // An out-of-range ID returns -1 without loading the headers.
  if (file_id < 0 || file_id >= kFileIDCount) return -1;
  LoadHeadersIfNeeded();
  return file_id_table_[static_cast<size_t>(file_id)];
}

void TWnmrCompress::List() {
  LoadHeadersIfNeeded();
  ResetTotals();
  for (int i = 0; i < headers_->Count(); ++i) {
    FillStatsFromHeader(headers_->GetFileHeaders(i));
    OnListing(this, stats_);
  }
}

void TWnmrCompress::DoFullDisk() {
  // Without a handler a full disk is an error.
  if (!OnFullDisk) throw EwcDiskFull(archive_msg::kDiskFull);
  OnFullDisk(this);
}

void TWnmrCompress::AddStatus(int64_t file_bytes_read, int64_t compressed) {
  // The abort flag is checked before pending messages are processed, so a cancel raised while
  // processing them is seen at the next report.
  if (abort_) throw EwcAborted(archive_msg::kAborted);
  ProcessMessages();
  if (!dest_file_) throw EWnmrCompress(archive_msg::kNilDestFile);
  // Only the growth since the last report is added: a previous 4,096 and now 8,192 add 4,096 to
  // the total.
  total_bytes_done_ += file_bytes_read - file_bytes_done_;
  stats_.CompressedSize = SaturateInt32(compressed);
  SetProgress(file_bytes_read, stats_.FileSize, total_file_size_);
  FireStatus();
}

void TWnmrCompress::FillStatsFromHeader(const TFileHeader& header) {
  stats_.FileName = header.Rec.FileName;
  stats_.FileSize = header.Rec.FileSize;
  stats_.CompressedSize = header.Rec.CompressedSize;
  stats_.Header = header.Rec;
  stats_.FilePercent = 0;
  stats_.FileBytesDone = 0;
  file_bytes_done_ = 0;
  stats_.FileDone = false;
  stats_.FileRatio = Percent(header.Rec.CompressedSize, header.Rec.FileSize);
}

std::pair<int64_t, int64_t> TWnmrCompress::SumTotals() const {
  int64_t file_size_sum = 0, compressed_sum = 0;
  for (int i = 0; i < headers_->Count(); ++i) {
    file_size_sum += headers_->GetFileHeaders(i).Rec.FileSize;
    compressed_sum += headers_->GetFileHeaders(i).Rec.CompressedSize;
  }
  return {file_size_sum, compressed_sum};
}

void TWnmrCompress::ResetTotals() {
  // Cached totals are used when present, otherwise the current list is summed.
  const auto [file_size_sum, compressed_sum] = read_totals_ ? *read_totals_ : SumTotals();
  ResetTotals(file_size_sum, compressed_sum);
}

void TWnmrCompress::ResetTotals(int64_t file_size_sum, int64_t compressed_sum) {
  total_bytes_done_ = 0;
  total_file_size_ = file_size_sum;
  total_compressed_ = compressed_sum;
  stats_.TotalBytesDone = 0;
  stats_.TotalPercent = 0;
  stats_.FileDone = false;
  // The stats fields are 32-bit, so larger totals are clamped rather than wrapped.
  stats_.TotalFileSize = SaturateInt32(total_file_size_);
  stats_.TotalCompressed = SaturateInt32(total_compressed_);
  stats_.TotalRatio = Percent(total_compressed_, total_file_size_);
}

void TWnmrCompress::SetProgress(int64_t file_bytes_done, int64_t file_whole, int64_t total_whole) {
  file_bytes_done_ = file_bytes_done;
  stats_.FileBytesDone = SaturateInt32(file_bytes_done);
  stats_.FilePercent = Percent(file_bytes_done, file_whole);
  stats_.TotalBytesDone = SaturateInt32(total_bytes_done_);
  stats_.TotalPercent = Percent(total_bytes_done_, total_whole);
}

std::string TWnmrCompress::JoinPath(const std::string& dir, const std::string& name) {
  // An empty directory yields the bare name, and a trailing backslash is not doubled: "C:\a" and
  // "b" give "C:\a\b".
  if (dir.empty() || dir.back() == '\\') return dir + name;
  return dir + "\\" + name;
}

std::string TWnmrCompress::DiskFileName(const std::string& name, int disk, bool spanned) {
  // "arc.wz" on disk 3 becomes "arc.3"; unspanned names pass through unchanged.
  return spanned ? ChangeFileExt(name, "." + std::to_string(disk)) : name;
}

std::unique_ptr<TFileStream> TWnmrCompress::OpenDiskFile(std::string& name, int disk, bool spanned, uint16_t mode) {
  // `name` is both input and output: the caller gets back the path actually opened.
  name = DiskFileName(name, disk, spanned);
  // A missing disk is asked for; four answers that do not supply it end
  // the attempt.
  constexpr int kAsks = 4;
  // Up to four answers from OnNewDisk are tried; when the fifth check still finds no file, the
  // attempt fails.
  for (int asked = 0; !platform::FileExists(name); ++asked) {
    if (asked == kAsks) throw EWnmrCompress(archive_msg::kCannotOpenArchive, name);
    if (!OnNewDisk) throw EWnmrCompress(archive_msg::kWrongDisk, disk);
    // The handler gets the current directory and may change it; the file name itself is kept.
    std::string path = ExcludeTrailingBackslash(ExtractFileDir(name));
    OnNewDisk(this, disk, path);
    // A Cancel in the disk request is the user's abort, not a wrong disk.
    if (abort_) throw EwcAborted(archive_msg::kAborted);
    name = JoinPath(path, ExtractFileName(name));
  }
  try {
    return std::make_unique<TFileStream>(name, mode);
  } catch (const Exception&) {
    throw EWnmrCompress(archive_msg::kCannotOpenArchive, name);
  }
}

void TWnmrCompress::OpenInputDisk(int disk) {
  // Members are extracted one call at a time: the archive stays open from
  // one to the next while its name still leads to the same, unchanged file
  // (a disk may have been changed, or the archive replaced, in between).
  const std::string name = DiskFileName(compressed_file_, disk, headers_->Spanned);
  if (input_ && input_->FileName() == name && input_->StillNamedBy(name)) {
    // The stored name follows the disk in use, so the next disk name is derived from it.
    compressed_file_ = name;
    return;
  }
  // The old disk is closed before the next one is opened or asked for.
  SetInput(nullptr);
  SetInput(OpenDiskFile(compressed_file_, disk, headers_->Spanned, fmOpenRead | fmShareDenyNone));
}

void TWnmrCompress::SetInput(std::unique_ptr<TFileStream> input) {
  input_ = std::move(input);
  // A new or closed input invalidates the buffered window and whatever the prefetcher holds.
  input_window_.Clear();
  if (prefetch_) prefetch_->Forget();
}

std::unique_ptr<uint8_t[]> TWnmrCompress::TakeBlock() {
  // The new block's contents are left uninitialized; every user writes before reading.
  if (spare_blocks_.empty()) return std::make_unique_for_overwrite<uint8_t[]>(BlockWriter::kBlock);
  std::unique_ptr<uint8_t[]> block = std::move(spare_blocks_.back());
  spare_blocks_.pop_back();
  return block;
}

void TWnmrCompress::GiveBackBlock(std::unique_ptr<uint8_t[]> block) {
  // At most two spares are kept; further blocks and null ones are freed here.
  if (block && spare_blocks_.size() < 2) spare_blocks_.push_back(std::move(block));
}

namespace {

// A member's stream in the input file, for the prefetcher; length 0 for one
// that does not lie whole in one file (spread over disks, or with impossible
// positions).
MemberPrefetch::Member PrefetchableMember(const TFileHeaderRec& rec, int offset) {
  const int64_t start = int64_t{offset} + rec.FirstBytePos;
  // FirstBytePos 10 and LastBytePos 19 give a length of 10.
  const int64_t length = int64_t{rec.LastBytePos} - rec.FirstBytePos + 1;
  if (rec.FirstDisk != rec.LastDisk || start < 0 || length <= 0) return {};
  return {start, length, rec.FileSize};
}

}  // namespace

std::optional<std::vector<uint8_t>> TWnmrCompress::Prefetched(int index, const TFileHeaderRec& rec) {
  const MemberPrefetch::Member member = PrefetchableMember(rec, offset_);
  // An empty result tells the caller to inflate the member itself.
  if (!input_ || member.length == 0) return std::nullopt;
  if (!prefetch_) prefetch_ = std::make_unique<MemberPrefetch>();
  if (!prefetch_->Following()) {
    // The members on the same disk as this one: the others are in other files.
    std::vector<MemberPrefetch::Member> members(static_cast<size_t>(headers_->Count()));
    for (int i = 0; i < headers_->Count(); ++i) {
      const TFileHeaderRec& other = headers_->GetFileHeaders(i).Rec;
      if (other.FirstDisk == rec.FirstDisk) members[static_cast<size_t>(i)] = PrefetchableMember(other, offset_);
    }
    // The prefetcher reads through its own positional reader, not through input_'s current
    // position.
    prefetch_->Follow(input_->NewPositionalReader(), std::move(members));
  }
  return prefetch_->Take(index, member);
}

void TWnmrCompress::CloseArchive() { SetInput(nullptr); }

std::unique_ptr<TStream> TWnmrCompress::CreateOutput(const std::string& path) {
  return std::make_unique<TFileStream>(path, fmCreate);
}

}  // namespace wenmoor
