/*
 * Copies the compressed bytes of every member of CompressedFile, unchanged, into a chain of disk
 * files, and rewrites each header's byte positions and disk numbers to where those bytes landed.
 * Run writes the header block at the head of the first file, so the members start after it, then
 * streams each member through CopyMember in blocks of 8,192 bytes. When a write falls short,
 * BeginNextDisk closes the file, asks OnNewDisk for the next location and carries the remainder
 * there. Finally disk 1 is reopened and the header block is written again with the new positions;
 * on every exit the headers are marked unloaded and the input is closed.
 */
#include "archive/archive_splitter.h"

#include <algorithm>
#include <limits>

#include "archive/archive_compressor.h"
#include "archive/cmp_TWnmrCompress.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/application.h"
#include "platform/win/file_stream.h"
#include "platform/win/files.h"

namespace wenmoor {
namespace {
constexpr int64_t kBlock = 8192;
constexpr int kMaxDisk = 255;  // disk numbers are stored in one byte
}  // namespace

// One 8,192-byte block serves every member in turn.
ArchiveSplitter::ArchiveSplitter(TWnmrCompress& owner) : c_(owner), block_(kBlock) {}
ArchiveSplitter::~ArchiveSplitter() = default;

std::unique_ptr<TStream> ArchiveSplitter::Create(const std::string& path) {
  const std::string dir = ExtractFileDir(path);
  // Missing directories on the way to the disk file are created first.
  if (!dir.empty()) platform::ForceDirectories(dir);
  try {
    return c_.CreateOutput(path);
  } catch (const Exception&) {
    ThrowCannotCreate(path);
  }
}

void ArchiveSplitter::Run(const std::string& dest_dir, const std::string& disk_file_name) {
  c_.abort_ = false;
  // The list is rewritten to describe the spanned copy; it no longer
  // describes CompressedFile afterwards, whatever happens.
  c_.append_state_.reset();
  // The destructor runs on success and on any exception alike, so the next operation rereads the
  // headers from CompressedFile instead of using the rewritten list.
  struct Unload {
    TWnmrCompress& c;
    ~Unload() {
      c.headers_loaded_ = false;
      c.SetInput(nullptr);
    }
  } unload{c_};

  if (!c_.headers_loaded_) c_.ReadHeaders();
  // Disk numbering starts at 1, and Spanned is set before the header block is first written, so
  // both writes of it carry the flag.
  c_.current_disk_ = 1;
  c_.headers_->Spanned = true;
  c_.ResetTotals();

  try {
    c_.SetInput(std::make_unique<TFileStream>(c_.compressed_file_, fmOpenRead | fmShareDenyNone));
  } catch (const Exception&) {
    throw EWnmrCompress(archive_msg::kCannotOpenArchive, c_.compressed_file_);
  }
  dest_dir_ = dest_dir;
  disk_file_name_ = ExtractFileName(disk_file_name);
  last_disk_path_ = TWnmrCompress::JoinPath(dest_dir_, disk_file_name_);
  output_ = Create(last_disk_path_);
  c_.headers_->WriteToStream(*output_);
  // From here out_pos_ counts bytes in the current disk file only.
  out_pos_ = output_->Position();

  for (int i = 0; i < c_.headers_->Count(); ++i) CopyMember(c_.headers_->GetFileHeaders(i));
  output_.reset();

  // Back to disk 1 for the final header block; it may have to be asked for.
  std::string first = last_disk_path_;
  // The name comes from the last disk's path, so disk 1 is looked for in the last directory used,
  // with extension ".1", and OnNewDisk is asked for it if it is not there.
  std::unique_ptr<TFileStream> disk1 = c_.OpenDiskFile(first, 1, true, fmOpenReadWrite | fmShareDenyWrite);
  c_.headers_->WriteToStream(*disk1);
}

void ArchiveSplitter::CopyMember(TFileHeader& header) {
  TFileHeaderRec& rec = header.Rec;
  c_.FillStatsFromHeader(header);
  // Header positions are relative to offset_ and LastBytePos is inclusive: FirstBytePos 100,
  // LastBytePos 199 and offset 0 give start 100, end 200, 100 bytes.
  const int64_t start = int64_t{c_.offset_} + rec.FirstBytePos;
  const int64_t end = int64_t{c_.offset_} + rec.LastBytePos + 1;  // exclusive
  // A position past the int32 range could not be stored back into FirstBytePos.
  if (start < 0 || out_pos_ > std::numeric_limits<int32_t>::max())
    throw EWnmrCompress(archive_msg::kHeadersCorrupt);
  int64_t in_pos = c_.input_->Seek(start, soBeginning);
  // The member's new start is where the current disk file stands now, even if its bytes later
  // spill onto further disks.
  rec.FirstBytePos = static_cast<int32_t>(out_pos_);
  rec.FirstDisk = static_cast<uint8_t>(c_.current_disk_);

  int64_t done = 0;
  while (in_pos < end) {
    if (c_.abort_) throw EwcAborted(archive_msg::kAborted);
    const int64_t want = std::min(kBlock, end - in_pos);
    const int64_t got = c_.input_->Read(block_.data(), want);
    // Data that ends before its header says is a damaged archive; without
    // this the copy would wait forever for bytes that are not there.
    if (got <= 0) throw EWnmrCompress(archive_msg::kHeadersCorrupt);
    in_pos += got;
    // Pending messages are handled between blocks, so a cancel sets abort_ and stops the copy at
    // the next block.
    ProcessMessages();
    WriteBlock(block_.data(), got);
    done += got;
    c_.total_bytes_done_ += got;
    // Progress is counted in compressed bytes, because the copy never inflates.
    c_.SetProgress(done, rec.CompressedSize, c_.total_compressed_);
    c_.FireStatus();
  }
  // After a spill, out_pos_ is relative to the new disk file, so this position and LastDisk both
  // describe that file.
  rec.LastBytePos = static_cast<int32_t>(out_pos_ - 1);
  rec.LastDisk = static_cast<uint8_t>(c_.current_disk_);
}

void ArchiveSplitter::WriteBlock(const uint8_t* data, int64_t count) {
  // A negative result from Write counts as nothing written.
  const int64_t written = std::max<int64_t>(output_->Write(data, count), 0);
  out_pos_ += written;
  // A short write means the disk is full; only the bytes not taken go on to the next disk.
  if (written < count) BeginNextDisk(data + written, count - written);
}

void ArchiveSplitter::BeginNextDisk(const uint8_t* rest, int64_t count) {
  output_.reset();
  // Disk 255 is the last number a byte can hold, so no further disk may be started.
  if (c_.current_disk_ == kMaxDisk) throw EWnmrCompress(archive_msg::kDiskTooSmall);
  ++c_.current_disk_;
  if (!c_.OnNewDisk) throw EWnmrCompress(archive_msg::kNoNewDiskHandler);
  std::string path = dest_dir_;
  c_.OnNewDisk(&c_, c_.current_disk_, path);
  if (c_.abort_) throw EwcAborted(archive_msg::kAborted);  // the user cancelled the request
  // The directory the handler returned becomes the base for every later disk.
  dest_dir_ = path;  // this and every later disk
  last_disk_path_ =
      TWnmrCompress::JoinPath(dest_dir_, ChangeFileExt(disk_file_name_, "." + std::to_string(c_.current_disk_)));
  output_ = Create(last_disk_path_);
  const int64_t written = std::max<int64_t>(output_->Write(rest, count), 0);
  out_pos_ = written;
  // The remainder is at most one block, so a fresh disk that cannot take it is reported as too
  // small instead of asking again.
  if (written < count) throw EWnmrCompress(archive_msg::kDiskTooSmall);
}

}  // namespace wenmoor
