// The net side of file-related objects: where their archive lies on a
// server and on the user's disk.
#include <map>
#include <optional>
#include <string_view>
#include <utility>

#include "archive/cmp_TWnmrCompress.h"
#include "engine/cmp_TInstall.h"
#include "net/cmp_TNetInstallLocation.h"
#include "net/download_digests.h"
#include "platform/rtl/sysutils.h"
#include "registry/routines_Registry.h"
#include "script/cmp_TCustomInstallFile.h"
#include "script/cmp_TFileContainer.h"
#include "script/downloaded_archive.h"
#include "script/script_exceptions.h"
#include "support/routines_API.h"
#include "support/routines_Strings.h"
#include "archive/lzh_file_stats.h"
#include "platform/win/files.h"
#include "script/event_parameters.h"

namespace wenmoor {

namespace {

// The empty file reserved for a downloaded archive's name: its name with
// the extension ".tmp". Taken for one only when it is that: an empty file
// of CreateTempFileName's prefix.
std::optional<std::string> ReservedNameOf(const std::string& archive) {
  const std::string reserved = ChangeFileExt(archive, ".tmp");
  const std::string_view prefix = kTempFilePrefix;
  if (CompareText(ExtractFileName(reserved).substr(0, prefix.size()), prefix) != 0) return std::nullopt;
  if (platform::GetFileSize(reserved).value_or(-1) != 0) return std::nullopt;
  return reserved;
}

// The archives checked in this process, with the size and date they had
// then: an archive is inflated once, not at every question about it.
std::map<std::string, std::pair<int64_t, TDateTime>>& VerifiedArchives() {
  static std::map<std::string, std::pair<int64_t, TDateTime>> verified;
  return verified;
}

std::pair<int64_t, TDateTime> Identity(const std::string& path) {
  return {platform::GetFileSize(path).value_or(-1), platform::GetFileDate(path).value_or(0)};
}

}  // namespace

void VerifyDownloadedArchive(TFileRelated& object, const std::string& path) {
  if (const auto it = VerifiedArchives().find(path); it != VerifiedArchives().end() && it->second == Identity(path))
    return;
  const std::string remote = object.Name() + ".1";
  // The digest first: of a substituted archive it says what happened.
  if (object.EffectiveNetLocation())
    CheckDownloadDigest(DigestKey(object.GetNetDirectory(), remote), remote, path);
  try {
    ComponentPtr<TWnmrCompress> archive = CreateUnowned<TWnmrCompress>();
    archive->SetCompressedFile(path);
    archive->ReadHeaders();
    if (archive->FileCount() == 0) throw EWnmrCompress("it holds no file");
    for (int i = 0; i < archive->FileCount(); ++i) archive->TestMember(i);
    archive->CloseArchive();
  } catch (const EAbort&) {
    throw;
  } catch (const std::exception& e) {
    throw EDownloadedArchive("The archive %s from the server is damaged (%s). Nothing from it was installed.", remote,
                             e.what());
  }
  VerifiedArchives()[path] = Identity(path);
}

void TFileRelated::DeleteDownloadedArchive(const std::string& path) {
  if (IsBlank(path)) return;
  platform::DeleteFile(path);
  if (const std::optional<std::string> reserved = ReservedNameOf(path)) platform::DeleteFile(*reserved);
}

void TFileRelated::StoreLocalArchive(const std::string& path) {
  if (IsBlank(Name()) || IsBlank(path)) return;
  try {
    WriteRegistryString(hkLocalMachine, CurrentRecordKey() + "\\" + Name(), "LocalFile", path);
  } catch (const Exception&) {
    // Remembering the download is a convenience: without it the archive is
    // fetched again next time.
  }
}

bool TFileRelated::IsArchiveDownloaded() {
  if (!IsBlank(LocalArchive())) return true;
  std::string ignored;
  return FindLocalArchive(ignored);
}

TCustomNetInstallLocation* TFileRelated::EffectiveNetLocation() const {
  if (NetLocation()) return NetLocation();
  if (dynamic_cast<const TCustomInstallFile*>(this)) {
    auto* container = dynamic_cast<TFileContainer*>(Container());
    if (!container) return nullptr;
    return container->NetLocation() ? container->NetLocation() : CurrentNetLocation();
  }
  return CurrentNetLocation();
}

std::string TFileRelated::GetNetDirectory() const {
  TCustomNetInstallLocation* location = EffectiveNetLocation();
  if (!location) throw IEFileRel_NoNetLocation("Could not find a net install location for %s", Name());
  const TLoginInformation& login = *location->LoginInformation();
  std::string directory;
  if (!IsBlank(login.Directory())) directory = MakeSafeFileName(login.Directory());
  else directory = login.Protocol() == ipFTP ? "FTP Root directory" : "HTTP Root directory";
  return MakeSafeFileName(login.Hostname()) + "\\" + directory;
}

void TFileRelated::DataReceived(const std::string& file_name, int bytes, int total_bytes, int file_size,
                                const char* buffer) {
  TDownloadStatusParameter parameter;
  parameter.Bytes = bytes;
  parameter.FileName = file_name;
  parameter.FileSize = file_size;
  parameter.TotalBytes = total_bytes;
  parameter.PercentDone = file_size == 0 ? 0 : Percent(total_bytes, file_size);
  if (auto* container = dynamic_cast<TFileContainer*>(this))
    container->OnDataReceived(this, file_name, bytes, total_bytes, file_size, buffer);
  NotifyHelpers(this, kNotifyDownloadProgress, &parameter);
  if (Container()) Container()->DoInformationEventControl(this, kReportDownloadProgress, &parameter);
}

void TFileRelated::DownloadArchive() {
  if (std::string local; FindLocalArchive(local)) {
    SetLocalArchive(local);
    return;
  }
  TCustomNetInstallLocation* location = EffectiveNetLocation();
  if (!location) throw Exception("Could not find a net install location for %s", Name());
  if (!location->LoginInformation()->IsValid()) {
    if (NetLocation())
      throw IEFileRelated(
          "%s could not install itself because the TNetLocation component's properties, in the NetLocation "
          "property, have not been filled in",
          Name());
    throw IEFileRelated(
        "%s could not install itself because the LoginInformation property of the TInstall component has not been "
        "properly filled in",
        Name());
  }
  // The reserved empty file stays with the archive (DeleteDownloadedArchive).
  SetLocalArchive(ChangeFileExt(CreateTempFileName(true), ".1"));
  location->OnDataReceived.Assign(
      [this](TObject*, const std::string& name, int bytes, int total, int size, const char* buffer) {
        DataReceived(name, bytes, total, size, buffer);
      });
  // A download that did not complete leaves nothing that could be taken
  // for the archive later: no file, no LocalArchive naming one (which
  // IsArchiveDownloaded would believe), and no reserved name.
  auto forget_download = [&] {
    DeleteDownloadedArchive(LocalArchive());
    SetLocalArchive("");
  };
  try {
    location->Download(Name() + ".1", LocalArchive());
  } catch (...) {
    location->OnDataReceived.Clear();
    forget_download();
    if (DownloadAborted()) throw EAIUserAbort();
    throw;
  }
  location->OnDataReceived.Clear();
  if (DownloadAborted()) {
    forget_download();
    throw EAIUserAbort();
  }
  // Only an archive that is whole and the one the distribution was built
  // with is recorded: anything else would be taken up by every later run.
  try {
    VerifyDownloadedArchive(*this, LocalArchive());
  } catch (...) {
    forget_download();
    throw;
  }
  if (!IsDesigning()) StoreLocalArchive(LocalArchive());
}

void TCustomInstallFile::TakeListedInfo(int64_t size, TDateTime date, const std::string& version) {
  size_ = size;
  file_date_ = date;
  file_version_ = version;
}

}  // namespace wenmoor
