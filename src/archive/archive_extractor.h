// Extract of TWnmrCompress: inflates the members named by FilesToProcess
// into ExtractDirectory, under the Overwrite rule, across the disk files of
// a spanned archive.
//
// A new file is written in place and removed again if its member fails; an
// existing file is replaced (by rename) only by a member that inflated into
// a temporary file beside it completely, to exactly its FileSize, so damaged
// data never costs the existing file.
// The zlib stream is read in blocks of 65,536 bytes. Output is reported in
// blocks of 4,096 bytes: before each, Abort is tested and pending messages
// are processed, and after it OnStatus fires. Inflating and writing go 64 KB
// at a time underneath (one zlib call and one write instead of sixteen),
// which leaves the reports exactly as they are.
// A member that the archive's prefetcher (member_prefetch.h) has inflated
// whole already is taken from memory instead, through the same blocks and
// reports; any other is inflated here, failures included.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace wenmoor {

class Inflater;
class TStream;
class TWnmrCompress;
struct TFileHeaderRec;

class ArchiveExtractor {
 public:
  explicit ArchiveExtractor(TWnmrCompress& owner);
  ~ArchiveExtractor();
  ArchiveExtractor(const ArchiveExtractor&) = delete;
  ArchiveExtractor& operator=(const ArchiveExtractor&) = delete;
  void Run();
  // TWnmrCompress::TestMember.
  void Test(int index);

  // The part of `name` after its last "\", "/" or ":": all that a stored
  // path may contribute to a target, so no member leaves its directory.
  static std::string FileNamePart(const std::string& name);

 private:
  void ExtractLine(const std::string& line);
  // ExtractDirectory + DestFileName, after reducing DestFileName to its
  // file-name part. A name that cannot be a file ("", ".", "..") fails with
  // "Cannot create the file %s".
  std::string Target();
  // Whether an existing target is to be replaced (fires OnReplace).
  bool MayReplace(const TFileHeaderRec& rec, std::string& target);
  // Writes member `index` into `temp`; true when its zlib stream ended. A
  // member written whole to a file gets its date there and then, through
  // the open file (dated_).
  bool InflateInto(int index, const TFileHeaderRec& rec, const std::string& temp, const std::string& target,
                   int64_t& size);
  // Writes the member to `out` with its progress reports: from `inflated`,
  // its bytes as inflated ahead, or else by inflating it here.
  bool Inflate(const TFileHeaderRec& rec, TStream& out, const std::vector<uint8_t>* inflated = nullptr);
  // Inflates up to kOutRun bytes of the member into `run`; fewer only where
  // its stream or its input on this disk ends.
  size_t InflateRun(const TFileHeaderRec& rec, Inflater& inflater, uint8_t* run);
  // Reads the next input block of the member; 0 at its end on this disk.
  int64_t Refill(const TFileHeaderRec& rec);

  TWnmrCompress& c_;
  // Blocks of 64 KB borrowed from the archive when first needed (a member
  // inflated ahead needs neither), and given back at the end.
  std::unique_ptr<uint8_t[]> in_;
  std::unique_ptr<uint8_t[]> out_;
  int64_t in_pos_ = 0;  // position of the next byte read from the input
  // The member's first bytes as inflated, to know a program without
  // reading the file back.
  char head_[4] = {};
  long head_size_ = 0;
  bool dated_ = false;
  int64_t written_ = 0;  // what the output took of the last member inflated
};

}  // namespace wenmoor
