#include "archive/archive_extractor.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <optional>

#include "archive/block_writer.h"
#include "archive/cmp_TWnmrCompress.h"
#include "archive/overwrite_check.h"
#include "archive/zlib_stream.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/application.h"
#include "platform/win/file_stream.h"
#include "platform/win/executable.h"
#include "platform/win/files.h"

namespace wenmoor {
namespace {

constexpr int64_t kInBlock = BlockWriter::kBlock;  // a block of the archive's (TakeBlock)
constexpr size_t kOutBlock = 4096;            // one progress report each
constexpr size_t kOutRun = BlockWriter::kBlock;  // inflated in one go (16 blocks)

// The TDateTime range of years 1 to 9999; anything else in a header is
// damage and never reaches the platform's date conversion.
bool IsPlausibleDate(double d) { return std::isfinite(d) && d >= -693593.0 && d <= 2958466.0; }

// A member dated 0 carries no date: older archives stored 0 for a source
// whose date DOS could not hold. Its file keeps the date of its writing;
// extraction never gives a file a date its source did not have.
bool CarriesDate(const TFileHeaderRec& rec) { return rec.FileDate != 0; }

// Removes the file being written unless the member made it into place.
class TempFile {
 public:
  explicit TempFile(std::string path) : path_(std::move(path)) {}
  ~TempFile() {
    if (!path_.empty()) platform::DeleteFile(path_);
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  const std::string& Path() const { return path_; }
  void Release() { path_.clear(); }

 private:
  std::string path_;
};

// Takes every byte and keeps only their count: the output of a test.
class CountingStream : public TStream {
 public:
  int64_t Read(void*, int64_t) override { return 0; }
  int64_t Write(const void*, int64_t count) override {
    size_ += std::max<int64_t>(count, 0);
    return std::max<int64_t>(count, 0);
  }
  int64_t Seek(int64_t, TSeekOrigin) override { return size_; }
  int64_t Size() override { return size_; }
  void SetSize(int64_t size) override { size_ = size; }

 private:
  int64_t size_ = 0;
};

// The messages of the archive are kept as they are; the cause follows them.
// zlib says only "error" of damaged data: which member of which archive.
[[noreturn]] void ThrowDamaged(const TFileHeaderRec& rec, const std::string& archive) {
  throw EWnmrCompress("%s: the compressed data of %s in %s is damaged", archive_msg::kZlib, rec.FileName, archive);
}

// Runs `inflate`, naming the member and the archive when zlib finds the
// data damaged.
template <class F>
auto NamingDamage(const TFileHeaderRec& rec, const std::string& archive, F&& inflate) {
  try {
    return std::forward<F>(inflate)();
  } catch (const EWnmrCompress& e) {
    if (e.Message() == archive_msg::kZlib) ThrowDamaged(rec, archive);
    throw;
  }
}

}  // namespace

ArchiveExtractor::ArchiveExtractor(TWnmrCompress& owner) : c_(owner) {}

ArchiveExtractor::~ArchiveExtractor() {
  c_.GiveBackBlock(std::move(in_));
  c_.GiveBackBlock(std::move(out_));
}

std::string ArchiveExtractor::FileNamePart(const std::string& name) {
  const size_t cut = name.find_last_of("\\/:");
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

void ArchiveExtractor::Run() {
  c_.abort_ = false;
  c_.operation_ = TWnmrCompress::Operation::Extracting;
  // Handlers may change FilesToProcess while it is worked through.
  const std::vector<std::string> lines = c_.files_to_process_->Items();
  auto finish = [&] {
    c_.files_to_process_->Clear();
    c_.dest_file_name_.clear();
    c_.dest_file_ = nullptr;
    c_.operation_ = TWnmrCompress::Operation::None;
  };
  try {
    c_.LoadHeadersIfNeeded();
    c_.current_disk_ = 0;
    c_.ResetTotals();
    for (const std::string& line : lines) ExtractLine(line);
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

void ArchiveExtractor::Test(int index) {
  c_.abort_ = false;
  c_.operation_ = TWnmrCompress::Operation::Extracting;
  struct Finish {
    TWnmrCompress& c;
    ~Finish() {
      c.dest_file_ = nullptr;
      c.operation_ = TWnmrCompress::Operation::None;
    }
  } finish{c_};
  c_.LoadHeadersIfNeeded();
  const TFileHeaderRec rec = c_.headers_->GetFileHeaders(index).Rec;
  c_.ResetTotals();
  c_.FillStatsFromHeader(c_.headers_->GetFileHeaders(index));
  c_.OpenInputDisk(rec.FirstDisk == 0 ? 1 : rec.FirstDisk);
  c_.current_disk_ = rec.FirstDisk;
  CountingStream out;
  c_.dest_file_ = &out;
  const int64_t start = int64_t{c_.offset_} + rec.FirstBytePos;
  if (start < 0) throw EWnmrCompress(archive_msg::kHeadersCorrupt);
  in_pos_ = start;
  const bool ended = NamingDamage(rec, c_.compressed_file_, [&] { return Inflate(rec, out); });
  c_.stats_.FileDone = true;
  c_.FireStatus();
  if (out.Size() != rec.FileSize) throw EWnmrCompress(archive_msg::kSizeMismatch, rec.FileName);
  if (!ended) ThrowDamaged(rec, c_.compressed_file_);
}

std::string ArchiveExtractor::Target() {
  c_.dest_file_name_ = FileNamePart(c_.dest_file_name_);
  std::string target = TWnmrCompress::JoinPath(c_.extract_directory_, c_.dest_file_name_);
  const std::string trimmed = Trim(c_.dest_file_name_);
  if (trimmed.empty() || trimmed == "." || trimmed == "..") ThrowCannotCreate(target, "the member has no file name");
  return target;
}

bool ArchiveExtractor::MayReplace(const TFileHeaderRec& rec, std::string& target) {
  switch (DecideOverwrite(rec.FileVersion, rec.FileDate, target, c_.overwrite_)) {
    case fcError: throw EWnmrCompress(archive_msg::kCompareFailed);
    case fcSame:
    case fcOlder: return false;
    case fcNewer:
    case fcAsk: break;
  }
  if (c_.OnReplace) {
    c_.OnReplace(&c_, c_.stats_);
    target = Target();
  }
  return true;
}

void ArchiveExtractor::ExtractLine(const std::string& line) {
  const int index = c_.headers_->IndexOf(line);
  if (index < 0) throw EWnmrCompress(archive_msg::kNotInArchive, line, c_.compressed_file_);
  // A copy: handlers may reload the list while this member is worked on.
  const TFileHeaderRec rec = c_.headers_->GetFileHeaders(index).Rec;
  c_.FillStatsFromHeader(c_.headers_->GetFileHeaders(index));

  if (IsBlank(c_.dest_file_name_)) c_.dest_file_name_ = FileNamePart(rec.FileName);
  c_.OnBeforeExtracting(&c_, c_.stats_);
  std::string target = Target();

  const std::string looked_at = target;
  const bool exists = platform::FileExists(target);
  if (exists && !MayReplace(rec, target)) {
    c_.stats_.FileDone = true;
    c_.FireStatus();
    c_.OnAfterExtracting(&c_, c_.stats_);
    // The name was meant for this member only.
    c_.dest_file_name_.clear();
    return;
  }

  c_.OpenInputDisk(rec.FirstDisk == 0 ? 1 : rec.FirstDisk);
  c_.current_disk_ = rec.FirstDisk;
  const std::string dir = ExtractFileDir(target);
  if (!dir.empty()) platform::ForceDirectories(dir);
  // A new file is written in place and removed again if the member fails.
  // An existing file is replaced only by a complete member: the member goes
  // to a temporary file beside it first. (Replacing costs more, since the
  // machine checks that no program holds the file, so it is not done for
  // new files.)
  const bool replacing = target == looked_at ? exists : platform::FileExists(target);  // OnReplace may rename
  std::string write_to = target;
  if (replacing) {
    // A read-only target refuses to be replaced, as it refuses to be created.
    const uint32_t attributes = platform::GetFileAttributes(target);
    if (attributes != platform::INVALID_FILE_ATTRIBUTES && (attributes & platform::FILE_ATTRIBUTE_READONLY))
      ThrowCannotCreate(target, "the file is read-only");
    std::optional<std::string> temp_name =
        platform::GetTempFileName(dir.empty() ? platform::GetTempPath() : dir, "wmx", 0);
    if (!temp_name) ThrowCannotCreate(target);
    write_to = *temp_name;
  }
  TempFile temp(write_to);

  int64_t size = 0;
  const bool ended =
      NamingDamage(rec, c_.compressed_file_, [&] { return InflateInto(index, rec, temp.Path(), target, size); });
  c_.stats_.FileDone = true;
  c_.FireStatus();
  if (size != rec.FileSize) throw EWnmrCompress(archive_msg::kSizeMismatch, rec.FileName);
  if (!ended) ThrowDamaged(rec, c_.compressed_file_);
  if (CarriesDate(rec) &&
      (!IsPlausibleDate(rec.FileDate) || !(dated_ || platform::SetFileDate(temp.Path(), rec.FileDate))))
    throw EWnmrCompress(archive_msg::kCannotSetDate);
  // The archive keeps no permissions: a program among the members must run.
  if (platform::IsHostProgramMagic(head_, head_size_) && !platform::MarkExecutable(temp.Path()))
    ThrowCannotCreate(target);
  if (replacing && !platform::MoveFileEx(temp.Path(), target, platform::MOVEFILE_REPLACE_EXISTING))
    ThrowCannotCreate(target);
  temp.Release();
  c_.OnAfterExtracting(&c_, c_.stats_);
  c_.dest_file_name_.clear();
}

bool ArchiveExtractor::InflateInto(int index, const TFileHeaderRec& rec, const std::string& temp,
                                   const std::string& target, int64_t& size) {
  std::unique_ptr<TStream> out;
  try {
    out = c_.CreateOutput(temp);
  } catch (const Exception&) {
    ThrowCannotCreate(target);
  }
  c_.dest_file_ = out.get();
  const int64_t start = int64_t{c_.offset_} + rec.FirstBytePos;
  if (start < 0) throw EWnmrCompress(archive_msg::kHeadersCorrupt);
  in_pos_ = start;
  const std::optional<std::vector<uint8_t>> inflated = c_.Prefetched(index, rec);
  const bool ended = Inflate(rec, *out, inflated ? &*inflated : nullptr);
  c_.dest_file_ = nullptr;
  size = written_;  // the file was made empty: what it took is its size
  dated_ = false;
  if (auto* file = dynamic_cast<TFileStream*>(out.get());
      file && ended && size == rec.FileSize && CarriesDate(rec) && IsPlausibleDate(rec.FileDate))
    dated_ = file->SetFileDate(rec.FileDate);
  return ended;
}

int64_t ArchiveExtractor::Refill(const TFileHeaderRec& rec) {
  int64_t want = kInBlock;
  if (c_.current_disk_ == rec.LastDisk) {
    // On the member's last disk nothing behind its last byte is read.
    const int64_t end = int64_t{c_.offset_} + rec.LastBytePos + 1;
    want = std::clamp<int64_t>(end - in_pos_, 0, kInBlock);
  }
  if (want == 0) return 0;
  const std::span<const uint8_t> held = c_.input_window_.At(*c_.input_, in_pos_);
  // Copied out: the window is the archive's, and the handlers called while
  // this member is inflated may use the archive for other members.
  const int64_t n = std::min(want, static_cast<int64_t>(held.size()));
  if (n <= 0) return 0;
  if (!in_) in_ = c_.TakeBlock();
  std::memcpy(in_.get(), held.data(), static_cast<size_t>(n));
  in_pos_ += n;
  return n;
}

size_t ArchiveExtractor::InflateRun(const TFileHeaderRec& rec, Inflater& inflater, uint8_t* run) {
  z_stream& z = inflater.Z();
  z.next_out = run;
  z.avail_out = kOutRun;
  while (z.avail_out > 0 && !inflater.Ended()) {
    if (z.avail_in == 0) {
      const int64_t n = Refill(rec);
      if (n == 0) break;
      z.next_in = in_.get();
      z.avail_in = static_cast<uInt>(n);
    }
    const uInt in_before = z.avail_in, out_before = z.avail_out;
    inflater.Inflate();
    if (z.avail_in == in_before && z.avail_out == out_before && !inflater.Ended())
      throw EWnmrCompress(archive_msg::kZlib);  // no progress: cannot happen with sound zlib data
  }
  return kOutRun - z.avail_out;
}

bool ArchiveExtractor::Inflate(const TFileHeaderRec& rec, TStream& out, const std::vector<uint8_t>* inflated) {
  std::optional<Inflater> inflater;
  if (!inflated) inflater.emplace();
  size_t handed = 0;  // of `inflated`
  auto ended = [&] { return inflater ? inflater->Ended() : handed == inflated->size(); };
  head_size_ = 0;
  if (!out_) out_ = c_.TakeBlock();
  BlockWriter writer(out, out_.get(), [this] { c_.DoFullDisk(); });
  int disks_left = rec.LastDisk - c_.current_disk_ + 1;
  int64_t done = 0;
  while (disks_left > 0) {
    // a. A run of output blocks straight into the writer's buffer. It ends
    // early only where the input on this disk ends, exactly where a single
    // block would have ended, so the blocks reported below are the blocks
    // of 4,096 bytes that one block at a time would give.
    uint8_t* const run = writer.Reserve(kOutRun);
    size_t have = 0;
    if (inflater) {
      have = InflateRun(rec, *inflater, run);
    } else {
      have = std::min(kOutRun, inflated->size() - handed);
      std::memcpy(run, inflated->data() + handed, have);
      handed += have;
    }
    if (done == 0 && have > 0) {
      head_size_ = static_cast<long>(std::min(have, sizeof head_));
      std::memcpy(head_, run, static_cast<size_t>(head_size_));
    }
    if (have > 0) {
      // A member that grows beyond its size is damaged (or hostile); it is
      // stopped here rather than allowed to fill the disk.
      if (done + static_cast<int64_t>(have) > rec.FileSize)
        throw EWnmrCompress(archive_msg::kSizeMismatch, rec.FileName);
      writer.Commit(have);
      for (size_t at = 0; at < have; at += kOutBlock) {
        // b. Cancel and user-interface work between blocks.
        if (c_.abort_) throw EwcAborted(archive_msg::kAborted);
        ProcessMessages();
        // c. Report the block.
        const auto block = static_cast<int64_t>(std::min(kOutBlock, have - at));
        done += block;
        c_.total_bytes_done_ += block;
        c_.SetProgress(done, rec.FileSize, c_.total_file_size_);
        c_.FireStatus();
      }
      continue;
    }
    if (c_.abort_) throw EwcAborted(archive_msg::kAborted);
    ProcessMessages();
    // d. No output: the stream is complete, or its data goes on on the next disk.
    if (ended()) break;
    if (c_.current_disk_ < rec.LastDisk) {
      ++c_.current_disk_;
      c_.OpenInputDisk(c_.current_disk_);
      in_pos_ = 0;
    }
    --disks_left;
  }
  writer.Flush();
  written_ = writer.Written();
  return ended();
}

}  // namespace wenmoor
