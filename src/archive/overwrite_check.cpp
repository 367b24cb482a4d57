#include "archive/overwrite_check.h"

#include "platform/rtl/exceptions.h"
#include "platform/win/file_stream.h"
#include "support/cmp_TVersion.h"

namespace wenmoor {

// The decisions and the version strings are those of the shared version
// reader, so that an archive member and a plain file are judged alike.

SourceFacts ReadSourceFacts(const std::string& win_path) {
  TFileStream in(win_path, fmOpenRead | fmShareDenyNone);
  SourceFacts facts;
  facts.size = in.Size();
  facts.date = platform::AtDosResolution(in.LastWriteTimeWhenOpened());
  TVersionResource& reader = TVersionResource::Shared();
  reader.SetFileName(win_path, in);
  facts.file_version = reader.VersionInfo()->FileVersion();
  return facts;
}

std::optional<TDateTime> FileDosDate(std::string_view win_path) {
  return TVersionResource::FileDate(std::string(win_path));
}

TFileCompareResult DecideOverwrite(std::string_view source_version, TDateTime source_date, std::string_view dest,
                                   TOverwriteType overwrite) {
  return TVersionResource::IsFileNewer(std::string(source_version), std::string(dest), overwrite, source_date);
}

TFileCompareResult DecideOverwriteByName(std::string_view source, std::string_view dest, TOverwriteType overwrite) {
  return TVersionResource::IsFileNewerByName(std::string(source), std::string(dest), overwrite);
}

}  // namespace wenmoor
