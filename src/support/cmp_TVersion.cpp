#include "support/cmp_TVersion.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <vector>

#include "platform/rtl/sysutils.h"
#include "platform/ui/forms.h"
#include "platform/win/file_stream.h"
#include "platform/win/files.h"
#include "support/pe_resource_locator.h"
#include "support/pe_version_reader.h"
#include "support/version_compare.h"

namespace wenmoor {

WENMOOR_REGISTER_CLASS(TVersionResource) {
  c.Prop("FileName", &T::FileName, &T::SetFileName);
  c.Prop("Language", &T::Language, &T::SetLanguage).Default(lnUSEnglish);
  c.Prop("CharacterSet", &T::CharacterSet, &T::SetCharacterSet).Default(csMultilingual);
  c.Object("VersionInfo", &T::VersionInfo);
}

namespace {

// Indexed by TLanguage and TCharacterSet.
constexpr uint16_t kLanguageIds[] = {
    1025, 1026, 1027, 1028, 1029, 1030, 1031, 1032, 1033, 1034, 1035, 1036, 1037, 1038, 1039,
    1040, 1041, 1042, 1043, 1044, 1045, 1046, 1047, 1048, 1049, 1050, 1051, 1052, 1053, 1054,
    1055, 1056, 1057, 2052, 2055, 2057, 2058, 2060, 2064, 2067, 2068, 2070, 2074, 3084, 4108,
};
static_assert(std::size(kLanguageIds) == lnSwissFrench + 1);

constexpr uint16_t kCodePages[] = {0, 932, 949, 950, 1200, 1250, 1251, 1252, 1253, 1254, 1255, 1256};
static_assert(std::size(kCodePages) == csArabic + 1);

// A PE file larger than this is not looked at: Windows cannot load one either.
constexpr int64_t kMaxImageSize = int64_t{1} << 30;
// The headers and section table lie in the first pages of any real image.
constexpr int64_t kHeaderBytes = int64_t{1} << 20;

// A file's bytes laid out as in the file, of which only the parts loaded
// are read: the rest stays zero. The memory comes from calloc, which for a
// block this size maps fresh zero pages without touching them, so that a
// gigabyte image whose version resource is a few kilobytes costs those
// kilobytes and the headers, not a gigabyte.
class PartlyReadFile {
 public:
  PartlyReadFile(TFileStream& in, int64_t size)
      : in_(in), bytes_(static_cast<uint8_t*>(std::calloc(static_cast<size_t>(size), 1))),
        size_(static_cast<size_t>(size)) {
    if (!bytes_) throw std::bad_alloc();
  }
  std::span<const uint8_t> Bytes() const { return {bytes_.get(), size_}; }
  void Load(size_t offset, size_t length) {
    in_.SetPosition(static_cast<int64_t>(offset));
    in_.ReadBuffer(bytes_.get() + offset, static_cast<int64_t>(length));
  }
  // Loads the bytes that `part`, a view of Bytes(), covers.
  void Load(std::span<const uint8_t> part) { Load(static_cast<size_t>(part.data() - bytes_.get()), part.size()); }

 private:
  struct Free {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  TFileStream& in_;
  std::unique_ptr<uint8_t, Free> bytes_;
  size_t size_;
};

}  // namespace

std::optional<PeVersionInfo> ReadVersionInfo(const std::string& path) {
  if (IsBlank(path)) return std::nullopt;
  try {
    TFileStream in(path, fmOpenRead | fmShareDenyNone);
    return ReadVersionInfo(in);
  } catch (const Exception&) {
    return std::nullopt;  // unreadable: no version information, as documented
  }
}

std::optional<PeVersionInfo> ReadVersionInfo(TFileStream& in) {
  try {
    const int64_t size = in.Size();
    if (size < 2 || size > kMaxImageSize) return std::nullopt;
    // Most files an installer meets are no programs: look at the "MZ"
    // before anything else.
    uint8_t mz[2];
    in.SetPosition(0);
    in.ReadBuffer(mz, 2);
    if (mz[0] != 'M' || mz[1] != 'Z') return std::nullopt;
    // Then only what the resource's lookup reads, in the order it reads it.
    PartlyReadFile file(in, size);
    file.Load(0, static_cast<size_t>(std::min(size, kHeaderBytes)));
    const auto directory = PeResourceLocator::ResourceDirectory(file.Bytes());
    if (!directory) return std::nullopt;
    file.Load(*directory);
    const auto resource = PeResourceLocator::FindFirst(file.Bytes(), PeResourceLocator::kRtVersion);
    if (!resource) return std::nullopt;
    file.Load(resource->data);
    return PeVersionReader::Read(file.Bytes());
  } catch (const Exception&) {
    return std::nullopt;  // unreadable: no version information, as documented
  } catch (const std::bad_alloc&) {
    return std::nullopt;  // too large to hold: the same
  }
}

namespace {

std::string FileVersionOf(const std::string& path) {
  TVersionResource& reader = TVersionResource::Shared();
  reader.SetFileName(path);
  return reader.VersionInfo()->FileVersion();
}

bool DestExists(const std::string& dest) { return !IsBlank(dest) && platform::FileExists(dest); }

// The decision table. The candidate's version and date are asked for only
// when the rule needs them.
TFileCompareResult Decide(TOverwriteType overwrite, const std::string& dest,
                          const std::function<std::string()>& candidate_version,
                          const std::function<std::optional<TDateTime>()>& candidate_date) {
  switch (overwrite) {
    case owAlways:
      return fcNewer;
    case owAsk:
      return fcAsk;
    case owNever:
      return DestExists(dest) ? fcOlder : fcNewer;
    case owVersion:
    case owDate:
    case owVersionDate:
      break;
  }
  // With no existing file there is nothing to keep. Without this, a
  // candidate that has no version resource would compare "same" as a
  // missing file under owVersion, and the file would never be installed.
  if (!DestExists(dest)) return fcNewer;

  if (overwrite == owVersion || overwrite == owVersionDate) {
    const std::string dest_version = FileVersionOf(dest);
    switch (CompareVersions(candidate_version(), dest_version)) {
      case 1:
        return fcNewer;
      case 2:
        return fcOlder;
      default:
        if (overwrite == owVersion) return fcSame;
        break;  // owVersionDate: equal versions, so the dates decide
    }
  }

  // Both sides at the same resolution: a candidate's date may carry a finer
  // one than the file it is compared with can (a list written by an older
  // build), and must not look newer for it.
  std::optional<TDateTime> candidate = candidate_date();
  const std::optional<TDateTime> existing = TVersionResource::FileDate(dest);
  if (!candidate || !existing) return fcError;
  *candidate = platform::AtDosResolution(*candidate);
  if (*candidate > *existing) return fcNewer;
  if (*candidate < *existing) return fcOlder;
  return fcSame;
}

ComponentPtr<TVersionResource>& SharedSlot() {
  static ComponentPtr<TVersionResource> shared;
  return shared;
}

}  // namespace

uint16_t LanguageId(TLanguage language) { return kLanguageIds[language]; }
uint16_t CodePage(TCharacterSet character_set) { return kCodePages[character_set]; }

TVersionResource::TVersionResource(TComponent* owner)
    : TComponent(owner),
      file_name_(TApplication::Instance().ExeName()),
      version_info_(std::make_unique<TVersionInfo>()) {
  ReadResource();
}

TVersionResource::~TVersionResource() = default;

void TVersionResource::SetFileName(const std::string& file_name) {
  file_name_ = file_name;
  ReadResource();
}

void TVersionResource::SetLanguage(TLanguage language) {
  language_ = language;
  ReadResource();
}

void TVersionResource::SetCharacterSet(TCharacterSet character_set) {
  character_set_ = character_set;
  ReadResource();
}

void TVersionResource::ReadResource() { Fill(ReadVersionInfo(file_name_)); }

void TVersionResource::SetFileName(const std::string& file_name, TFileStream& in) {
  file_name_ = file_name;
  Fill(ReadVersionInfo(in));
}

void TVersionResource::Fill(const std::optional<PeVersionInfo>& info) {
  version_info_->Clear();
  if (info) version_info_->Fill(*info, PeVersionInfo::TableKey(LanguageId(language_), CodePage(character_set_)));
}

int TVersionResource::CompareVersions(std::string_view a, std::string_view b) {
  return wenmoor::CompareVersions(a, b);
}

TFileCompareResult TVersionResource::IsFileNewerByName(const std::string& source, const std::string& dest,
                                                       TOverwriteType overwrite) {
  return Decide(
      overwrite, dest, [&] { return FileVersionOf(source); }, [&] { return FileDate(source); });
}

TFileCompareResult TVersionResource::IsFileNewer(const std::string& source_version, const std::string& dest,
                                                 TOverwriteType overwrite, TDateTime source_date) {
  return Decide(
      overwrite, dest, [&] { return source_version; },
      [&]() -> std::optional<TDateTime> { return source_date; });
}

std::optional<TDateTime> TVersionResource::FileDate(const std::string& path) {
  try {
    TFileStream open_for_reading(path, fmOpenRead | fmShareDenyNone);
    const std::optional<TDateTime> date = platform::GetFileDate(path);
    if (!date) return std::nullopt;
    return platform::AtDosResolution(*date);
  } catch (const Exception&) {
    return std::nullopt;
  }
}

TVersionResource& TVersionResource::Shared() {
  auto& shared = SharedSlot();
  if (!shared) shared = CreateUnowned<TVersionResource>();
  return *shared;
}

void TVersionResource::FreeShared() { SharedSlot().reset(); }

}  // namespace wenmoor
