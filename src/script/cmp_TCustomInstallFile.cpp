/*
 * Implements the install file component. Its property setters store values directly while loading
 * and otherwise go through ChangeFileProperties, which rechecks the file and derives the dependent
 * defaults. SetState runs one of the operations (build-time compress or copy, install-time
 * extraction through DoProcess), and each operation reports progress upward and ends with state_
 * back at ifsNone. A process-wide bitset gives each file an identifier in 0..1999 that names its
 * archive member: constructors take the lowest free one, the first Loaded wipes those and re-marks
 * the stored ones, and destructors release them. Operations use the shared archive component
 * unless the file's archive differs from the install's or was downloaded; then they use a private
 * one.
 */
#include "script/cmp_TCustomInstallFile.h"

#include <algorithm>
#include <iterator>
#include <bitset>
#include <cstring>
#include <memory>

#include "archive/cmp_TWnmrCompress.h"
#include "archive/file_header_rec.h"
#include "archive/lzh_file_stats.h"
#include "archive/overwrite_check.h"
#include "engine/cmp_TInstall.h"
#include "platform/rtl/cleanup.h"
#include "paths/specifiers_windows.h"
#include "platform/rtl/sysutils.h"
#include "net/cmp_TNetInstallLocation.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forms.h"
#include "platform/win/file_stream.h"
#include "platform/win/files.h"
#include "script/event_parameters.h"
#include "script/script_exceptions.h"
#include "script/shared_archive.h"
#include "support/cmp_TVersion.h"

namespace wenmoor {
namespace {

// Which identifiers are taken; the first file that finishes loading
// discards what the constructors handed out while the script was read.
// Every identifier below `lowest_free` is taken, so that a constructor need
// not look at them again.
struct UniqueIdTable {
  // One bit per identifier 0..1999; a set bit means some file holds it.
  std::bitset<TCustomInstallFile::kUniqueIdCount> taken;
  // Where the constructor's scan starts; Release lowers it to keep the invariant, e.g. lowest_free
  // 7 and Release(3) gives 3.
  int lowest_free = 0;
  // Set by the first Loaded and never cleared, so the table is wiped only once per process.
  bool prepared = false;
  void Release(int id) {
    taken[static_cast<size_t>(id)] = false;
    lowest_free = std::min(lowest_free, id);
  }
};
// Function-local static, built on first use and shared by every file in the process.
UniqueIdTable& Ids() {
  static UniqueIdTable table;
  return table;
}
// Guards bitset indexing: a UniqueID set through SetUniqueID or read from a script may lie outside
// 0..1999.
bool InRange(int id) { return id >= 0 && id < TCustomInstallFile::kUniqueIdCount; }


// Format text with one %s, filled with the file name when the archive path turns out blank.
const char kBlankArchive[] =
    "Cannot either compress or decompress the following file because it's archive file property is blank. File is :%s";

}  // namespace

// Built on first call; constructors add to it and destructors remove from it, so it holds the
// files constructed and not yet destroyed.
TCustomInstallFileList& AllInstallFiles() {
  static TCustomInstallFileList list;
  return list;
}

// A file's destructor takes itself out, so a destroyed file is not left in this list.
TCustomInstallFileList& DeferredRegistrations() {
  static TCustomInstallFileList list;
  return list;
}

// Null is refused; duplicates are not checked here, so callers test Contains first.
void TCustomInstallFileList::Add(TCustomInstallFile* f) {
  if (!f) throw IECustomInstallFileList("Cannot add a blank entry to the TCustomInstallFileList object");
  items_.push_back(f);
}

bool TCustomInstallFileList::Contains(const TCustomInstallFile* f) const {
  return std::find(items_.begin(), items_.end(), f) != items_.end();
}

void TCustomInstallFileList::Remove(TCustomInstallFile* f) {
  // Searches from the end, so only the last occurrence is erased; a file not in the list is
  // ignored.
  auto it = std::find(items_.rbegin(), items_.rend(), f);
  // std::next(it).base() turns the reverse iterator into a forward iterator at the same element.
  if (it != items_.rend()) items_.erase(std::next(it).base());
}

// --- life ---------------------------------------------------------------------

TCustomInstallFile::TCustomInstallFile(TComponent* owner) : TFileRelated(owner) {
  SetInclude(true);
  SetNet(false);
  // Listed before the identifier search, so a file that gets no free identifier is still listed.
  AllInstallFiles().Add(this);
  UniqueIdTable& ids = Ids();
  // Takes the first clear bit from lowest_free upward; e.g. with 0..4 taken and lowest_free 5, the
  // file gets 5 and lowest_free becomes 6.
  for (int id = ids.lowest_free; id < kUniqueIdCount; ++id) {
    if (!ids.taken[static_cast<size_t>(id)]) {
      ids.taken[static_cast<size_t>(id)] = true;
      unique_id_ = id;
      ids.lowest_free = id + 1;
      return;
    }
  }
  // All 2000 are taken: unique_id_ keeps its initial value, and later constructors skip the scan.
  ids.lowest_free = kUniqueIdCount;
}

TCustomInstallFile::~TCustomInstallFile() {
  DeferredRegistrations().Remove(this);
  AllInstallFiles().Remove(this);
  // Frees the identifier for later constructors; out-of-range values were never marked in the
  // table.
  if (InRange(unique_id_)) Ids().Release(unique_id_);
}

void TCustomInstallFile::Destroying() { TFileRelated::Destroying(); }

TCustomInstallFile* TCustomInstallFile::CreateFromPath(TComponent* owner, const std::string& path) {
  // Always builds a TInstallFile; outside loading, the setters go through ChangeFileProperties,
  // which derives the destination name and defaults from the path.
  auto* file = Create<TInstallFile>(owner);
  // E.g. C:\src\a.dll gives IncludeFromDir C:\src and FileName a.dll.
  file->SetIncludeFromDir(ExcludeTrailingBackslash(ExtractFilePath(path)));
  file->SetFileName(ExtractFileName(path));
  return file;
}

TCustomInstallFile* TCustomInstallFile::CreateInContainer(TComponent* owner, TInstallContainer* container,
                                                          const std::string& path) {
  TCustomInstallFile* file = CreateFromPath(owner, path);
  // Set after the path, so the duplicate check on the container change compares the final source
  // path with the container's other files.
  file->SetContainer(container);
  return file;
}

void TCustomInstallFile::Loaded() {
  TFileRelated::Loaded();
  UniqueIdTable& ids = Ids();
  // The first file to finish loading wipes the identifiers that constructors handed out while the
  // script was read; every loaded file then marks its stored UniqueID, so later constructors avoid
  // the loaded ones.
  if (!ids.prepared) {
    ids.taken.reset();
    ids.lowest_free = 0;
    ids.prepared = true;
  }
  if (InRange(unique_id_)) ids.taken[static_cast<size_t>(unique_id_)] = true;
}

// --- properties and their defaults --------------------------------------------

void TCustomInstallFile::SetActiveX(bool v) {
  // While loading, the value is stored as is; otherwise each of these setters passes the current
  // values with only its own argument replaced, so ChangeFileProperties can derive the dependent
  // defaults.
  if (IsLoading()) active_x_ = v;
  else ChangeFileProperties(Container(), include_from_dir_, v, file_type_, DestDirType(), dest_name_, DestDir(), file_name_);
}

void TCustomInstallFile::SetDestName(const std::string& v) {
  if (IsLoading()) dest_name_ = v;
  else ChangeFileProperties(Container(), include_from_dir_, active_x_, file_type_, DestDirType(), v, DestDir(), file_name_);
}

void TCustomInstallFile::SetFileName(const std::string& v) {
  if (IsLoading()) file_name_ = v;
  else ChangeFileProperties(Container(), include_from_dir_, active_x_, file_type_, DestDirType(), dest_name_, DestDir(), v);
}

void TCustomInstallFile::SetFileType(TInstallFileType v) {
  if (IsLoading()) file_type_ = v;
  else ChangeFileProperties(Container(), include_from_dir_, active_x_, v, DestDirType(), dest_name_, DestDir(), file_name_);
}

void TCustomInstallFile::SetIncludeFromDir(const std::string& v) {
  if (IsLoading()) include_from_dir_ = v;
  else ChangeFileProperties(Container(), v, active_x_, file_type_, DestDirType(), dest_name_, DestDir(), file_name_);
}

void TCustomInstallFile::SetDestDir(const std::string& v) {
  if (IsLoading()) TFileRelated::SetDestDir(v);
  else ChangeFileProperties(Container(), include_from_dir_, active_x_, file_type_, DestDirType(), dest_name_, v, file_name_);
}

void TCustomInstallFile::SetDestDirType(TCustomPathSpecifier* v) {
  if (IsLoading()) TFileRelated::SetDestDirType(v);
  else ChangeFileProperties(Container(), include_from_dir_, active_x_, file_type_, v, dest_name_, DestDir(), file_name_);
}

void TCustomInstallFile::SetContainer(TInstallContainer* v) {
  if (IsLoading()) TFileRelated::SetContainer(v);
  else ChangeFileProperties(v, include_from_dir_, active_x_, file_type_, DestDirType(), dest_name_, DestDir(), file_name_);
}

void TCustomInstallFile::ChangeFileProperties(TInstallContainer* container, const std::string& include_from_dir,
                                              bool active_x, TInstallFileType file_type,
                                              TCustomPathSpecifier* dest_dir_type, const std::string& dest_name_in,
                                              const std::string& dest_dir_in, const std::string& file_name) {
  std::string dest_name = dest_name_in;
  std::string dest_dir = dest_dir_in;
  // Each flag compares with the stored state before anything is assigned; names and directories
  // compare without case, so renaming a.dll to A.DLL is no change.
  const bool container_changed = container != Container();
  const bool type_changed = dest_dir_type != DestDirType();
  const bool name_changed = CompareText(file_name, file_name_) != 0;
  const bool dir_changed = CompareText(include_from_dir, include_from_dir_) != 0;
  // The source path as it will be after the change; the duplicate check, the attribute read and
  // the ActiveX probe all use it.
  const std::string source = IncludeTrailingBackslash(include_from_dir) + file_name;

  auto* file_container = dynamic_cast<TFileContainer*>(container);
  // Every check runs before any field changes, so a raised error leaves the file as it was.
  if (container && !file_container)
    throw IECustomInstallFile(
        "The following TInstallFile component %s requires the Container property to be a component descended from "
        "the TFileContainer component",
        Name());
  // Only a new name, directory or container can create a clash: another child of the container
  // with the same source path, compared without case, is refused.
  if (file_container && (name_changed || container_changed || dir_changed)) {
    // One walk over the children: Files(i) would look each index up anew.
    for (int i = 0; i < file_container->HelperCount(); ++i) {
      auto* other = dynamic_cast<TCustomInstallFile*>(file_container->Helpers(i));
      if (other && other != this && CompareText(other->SourcePath(), source) == 0)
        throw IEfcDuplicateFile("There is already a file with the name :%s", source);
    }
  }
  // A new non-blank name also becomes the destination name, and a read-only source file that
  // exists and is not a directory is installed read-only; a missing source gives an empty set.
  if (name_changed && !IsBlank(file_name)) {
    dest_name = file_name;
    const uint32_t attributes = platform::GetFileAttributes(source);
    install_attributes_ = attributes != platform::INVALID_FILE_ATTRIBUTES &&
                                  (attributes & platform::FILE_ATTRIBUTE_READONLY) &&
                                  !(attributes & platform::FILE_ATTRIBUTE_DIRECTORY)
                              ? TWnmrFileAttributesSet{wfaReadOnly}
                              : TWnmrFileAttributesSet{};
  }
  const std::string ext = UpperCase(ExtractFileExt(file_name));
  // The help and ActiveX marks follow the source name: .HLP and .CNT are help files, .TLB and .OCX
  // are always ActiveX, and other files are ActiveX when their version resource says so; a failing
  // probe counts as no.
  if (name_changed || dir_changed) {
    register_as_help_ = ext == ".HLP" || ext == ".CNT";
    if (ext == ".TLB" || ext == ".OCX") {
      active_x = true;
    } else {
      try {
        active_x = HasOLESelfRegister(source);
      } catch (const std::exception&) {
        active_x = false;
      }
    }
  }
  // A file that just became ActiveX turns into a system-wide DLL. E.g. renaming to Foo.ocx sets
  // active_x, so below the DLL counter is set, the rule becomes owVersionDate, and the destination
  // moves to the system specifier with a blank DestDir.
  if (active_x && active_x != active_x_) file_type = iftSystemWideDLL;
  // The size test and the search keep to whole entries: every '.' in the list starts an entry, so
  // a four-character extension matches only .DLL, .OCX, .BLL or .EXE. A Windows or BDE DLL
  // destination then compares version and date; a system destination makes the file system-wide.
  if (type_changed && ext.size() == 4 && std::string_view(".DLL,.OCX,.BLL,.EXE").find(ext) != std::string_view::npos) {
    if (dynamic_cast<TpsWindow*>(dest_dir_type) || dynamic_cast<TpsBDEDLL*>(dest_dir_type)) overwrite_mode_ = owVersionDate;
    else if (dynamic_cast<TpsSystem*>(dest_dir_type)) file_type = iftSystemWideDLL;
  }
  // Only an actual change of type resets the overwrite rule and the counter to that type's
  // defaults; iftNormal leaves them as they are.
  if (file_type != file_type_) {
    if (file_type == iftJustADLL || file_type == iftApplicationSpecificDLL) {
      overwrite_mode_ = owVersionDate;
    } else if (file_type == iftVendorSharedDLL || file_type == iftSystemWideDLL) {
      update_dll_counter_ = true;
      overwrite_mode_ = owVersionDate;
    }
  }
  // The requested specifier is stored first; for the three DLL types the switch below replaces it,
  // and any dest_dir passed in, with the type's built-in location.
  TInstallContainer::SetDestDirType(dest_dir_type);
  TFileRelated::SetContainer(container);
  // The defaults of a type are defaults: assigned without asking the
  // specifier, which may not be able to answer yet (no install component).
  auto built_in = [](const TClassInfo& cls) { return StandardPathSpecifiers().FindSpecifier(cls); };
  switch (file_type) {
    case iftApplicationSpecificDLL:
      dest_dir = "\\System";
      StoreDestDirType(built_in(TpsMainInstall::StaticClass()));
      break;
    case iftVendorSharedDLL:
      dest_dir = "\\System";
      StoreDestDirType(built_in(TpsCommonFiles::StaticClass()));
      break;
    case iftSystemWideDLL:
      dest_dir.clear();
      StoreDestDirType(built_in(TpsSystem::StaticClass()));
      break;
    default:
      break;
  }
  // Stored last, once every derived value is known.
  include_from_dir_ = include_from_dir;
  file_name_ = file_name;
  TFileRelated::SetDestDir(dest_dir);
  dest_name_ = dest_name;
  file_type_ = file_type;
  active_x_ = active_x;
}

void TCustomInstallFile::SetState(TInstallFileState v) {
  // The cleanup sets state_ back to ifsNone after the operation returns or raises; other values
  // run nothing.
  WithCleanup(
      [&] {
        switch (v) {
          case ifsCompress: Compress(); break;
          case ifsInstall: Process(); break;
          case ifsCopying: Copy(); break;
          default: break;
        }
      },
      [&] { state_ = ifsNone; });
}

// --- paths --------------------------------------------------------------------

std::string TCustomInstallFile::SourcePath() const { return IncludeTrailingBackslash(include_from_dir_) + file_name_; }

// GetDestinationDir is resolved on each call, so the path follows the current specifier and
// DestDir.
std::string TCustomInstallFile::DestinationPath() { return IncludeTrailingBackslash(GetDestinationDir()) + dest_name_; }

bool TCustomInstallFile::NeedsOwnNetArchive() const {
  // With no NetLocation and any other overwrite rule, the file travels in its container's archive.
  return NetLocation() || overwrite_mode_ == owVersion || overwrite_mode_ == owDate || overwrite_mode_ == owVersionDate;
}

std::string TCustomInstallFile::GetArchivePath() {
  const TDistributeType type = CurrentDistributeType();
  // Only while installing, and only for a web distribution or a net file of a non-traditional one,
  // is a downloaded archive preferred: the file's own when it needs one and has it, else the
  // container's.
  if ((type == dtWeb || (type != dtTraditional && Net())) && state_ == ifsInstall) {
    if (NeedsOwnNetArchive() && IsArchiveDownloaded()) return LocalArchive();
    if (auto* container = dynamic_cast<TFileContainer*>(Container()); container && container->IsArchiveDownloaded())
      return container->GetLocalArchivePath();
  }
  return TFileRelated::GetArchivePath();
}

// --- reports ------------------------------------------------------------------

void TCustomInstallFile::Report(int code, TObject* po) {
  // Without a container the report goes nowhere.
  if (Container()) Container()->DoInformationEventControl(this, code, po);
}

void TCustomInstallFile::ReportProgress(const TlzhFileStats& stats) {
  TFileStatusParameter parameter;
  parameter.BytesDone = stats.FileBytesDone;
  parameter.FilePercentDone = stats.FilePercent;
  parameter.FileName = file_name_;
  parameter.FileStats = stats;
  parameter.TotalBytesDone = stats.TotalBytesDone;
  parameter.TotalPercentDone = stats.TotalPercent;
  // The report gets the file and the parameter in a list; the helpers get the parameter alone.
  TList list{this, &parameter};
  OnStatus(this, stats.FilePercent, stats.TotalPercent);
  NotifyHelpers(this, kNotifyProgress, &parameter);
  // The report code follows the running operation; in ifsNone the event and helpers still got the
  // progress, but no report is sent.
  switch (state_) {
    case ifsCompress: Report(kReportCompressProgress, &list); break;
    case ifsInstall: Report(kReportInstallProgress, &list); break;
    case ifsCopying: Report(kReportCopyProgress, &list); break;
    default: break;
  }
}

void TCustomInstallFile::ReportNewDisk(TWnmrCompress& archive, int disk, std::string& path) {
  // A non-zero Tag after the notifications below suppresses the built-in prompt; it is reset to 0
  // afterwards either way.
  SetTag(0);
  WithCleanup(
      [&] {
        TDiskParameter parameter;
        parameter.NewDisk = disk;
        parameter.Path = ExcludeTrailingBackslash(ExtractFilePath(GetArchivePath()));
        TList list{this, &parameter};
        // The event edits a copy, which goes back into the parameter before the helpers and the
        // report see it through the list.
        std::string copy = parameter.Path;
        OnNewDisk(this, disk, copy);
        parameter.Path = copy;
        NotifyHelpers(this, kNotifyNewDisk, &list);
        Report(kReportNewDisk, &list);
        // Without an OnNewDisk handler and with Tag still 0, a dialog asks for the disk; Cancel
        // sets the archive's abort.
        if (!OnNewDisk && Tag() == 0) {
          // Nobody asked the user: ask here.
          if (MessageDlg(Format(LocalizeMessage("Please insert disk #%d"), disk), mtInformation, {mbOK, mbCancel}) !=
              mrOk)
            archive.SetAbort(true);
        }
        // The possibly changed path goes back to the archive, and the main archive specifier
        // follows it to the new disk.
        path = ExcludeTrailingBackslash(parameter.Path);
        if (auto* main = dynamic_cast<TpsMainArchiveFile*>(
                StandardPathSpecifiers().Find(TpsMainArchiveFile::StaticClass())))
          main->SetArchiveDir(path);
      },
      [&] { SetTag(0); });
}

// --- information ----------------------------------------------------------------

void TCustomInstallFile::ReadSourceInfo() {
  const std::string source = SourcePath();
  SourceFacts facts;
  // Any Exception while reading becomes one error that names the source path.
  try {
    facts = ReadSourceFacts(source);
  } catch (const Exception&) {
    throw IECustomInstallFile("Could not open or find the following file when trying to read the Size, Date, and Version :%s",
                              source);
  }
  size_ = facts.size;
  // Stored in the list of files of a net distribution and compared there
  // with installed files' dates: at the resolution they are compared at.
  file_date_ = facts.date;
  // Cut to the archive header's capacity, the same cut that ReadInfoFromArchive applies.
  file_version_ = CutToCapacity(facts.file_version, TFileHeaderRec::kFileVersionCapacity);
}

void TCustomInstallFile::ReadInfoFromArchive() {
  TCustomInstall* install = CurrentInstall();
  // During a run the archive is read once per file; outside a run it is read on every call.
  if (install && install->Running() && ArchiveInfoRead()) return;
  std::string archive_path;
  const TDistributeType type = CurrentDistributeType();
  // Traditional builds, and local files of a mixed one, use the configured path. Net files use
  // their own downloaded archive when they need one, else the container's local copy. A container
  // that has not downloaded yet leaves the values as they are.
  if (type == dtTraditional || (type == dtTraditionalNet && !Net())) {
    archive_path = GetArchivePath();
  } else if (NeedsOwnNetArchive() && IsArchiveDownloaded()) {
    archive_path = LocalArchive();
  } else if (auto* container = dynamic_cast<TFileContainer*>(Container())) {
    if (!container->IsArchiveDownloaded()) return;
    archive_path = container->LocalArchive().empty() ? container->GetLocalArchivePath() : container->LocalArchive();
  } else {
    throw IECustomInstallFile(
        "%s cannot perform ReadInfoFromArchive because either no container is assigned or the container is not "
        "TFileContainer",
        Name());
  }
  if (IsBlank(archive_path)) throw IECustomInstallFile(kBlankArchive, file_name_);

  ComponentPtr<TWnmrCompress> own;
  TWnmrCompress* archive = &SharedArchive();
  // The shared component serves only the install's own archive; any other archive gets a private
  // component, freed when the method returns.
  if (!install || CompareText(archive_path, install->GetArchivePath()) != 0) {
    own = CreateUnowned<TWnmrCompress>();
    archive = own.get();
  }
  archive->SetCompressedFile(archive_path);
  // The member is found by UniqueID; a file missing from the archive returns without marking the
  // info read, so the next call tries again.
  const int index = archive->IndexOfFileID(unique_id_);
  if (index < 0) return;
  TlzhFileStats stats;
  archive->GetFileStats(index, stats);
  compressed_size_ = stats.Header.CompressedSize;
  file_date_ = stats.Header.FileDate;
  size_ = stats.Header.FileSize;
  file_version_ = CutToCapacity(stats.Header.FileVersion, TFileHeaderRec::kFileVersionCapacity);
  SetArchiveInfoRead(true);
}

// --- compress and copy ----------------------------------------------------------

void TCustomInstallFile::AbortOperation() { throw EAIUserAbort(); }

void TCustomInstallFile::Compress() {
  // The event and the start report fire before the Include test, so an excluded file is announced
  // but nothing is written.
  state_ = ifsCompress;
  WithCleanup(
      [&] {
        try {
          OnBeforeCompress(this);
          Report(kReportCompressStarts, this);
          const std::string archive_path = GetArchivePath();
          if (IsBlank(archive_path)) throw IECustomInstallFile(kBlankArchive, file_name_);
          if (!Include()) return;
          platform::ForceDirectories(ExcludeTrailingBackslash(ExtractFilePath(archive_path)));
          TWnmrCompress& archive = SharedArchive();
          archive.SetCompressedFile(archive_path);
          // The shared archive's handlers point at this file only during the compression and are
          // cleared right after, also on a raise, so the next file's operation does not call back
          // into this one.
          archive.OnAborted.Assign([this](TObject*) { AbortOperation(); });
          archive.OnStatus.Assign([this](TWnmrCompress*, const TlzhFileStats& s) { ReportProgress(s); });
          TStringList files{SourcePath()};
          archive.SetFilesToProcess(files);
          WithCleanup([&] { archive.Compress(AddToArchive(), unique_id_); },
                      [&] {
                        archive.OnAborted.Clear();
                        archive.OnStatus.Clear();
                      });
          // Set only after a successful compression, along with the archive it went into.
          compress_state_ = 2;
          compressed_archive_ = archive.CompressedFile();
          OnAfterCompress(this);
          Report(kReportCompressEnded, this);
        } catch (const EAbort&) {
          // The silent abort ends this file's compression quietly.
        }
      },
      [&] {
        state_ = ifsNone;
        NotifyHelpers(this, kNotifyOperationEnded, nullptr);
      });
}

void TCustomInstallFile::Copy() {
  state_ = ifsCopying;
  WithCleanup(
      [&] {
        try {
          OnBeforeCopy(this);
          Report(kReportCopyStarts, this);
          // Include is tested before the destination, so an excluded file needs no destination.
          if (!Include()) return;
          const std::string dest_dir = GetDestinationDir();
          if (IsBlank(dest_dir)) throw IECustomInstallFile(kBlankDestination, Name());
          platform::ForceDirectories(dest_dir);
          TWnmrCompress& archive = SharedArchive();
          archive.OnStatus.Assign([this](TWnmrCompress*, const TlzhFileStats& s) { ReportProgress(s); });
          WithCleanup([&] { archive.CopyFile(SourcePath(), DestinationPath()); }, [&] { archive.OnStatus.Clear(); });
          OnAfterCopy(this);
          Report(kReportCopyEnded, this);
        } catch (const EAbort&) {
        }
      },
      [&] {
        state_ = ifsNone;
        NotifyHelpers(this, kNotifyOperationEnded, nullptr);
      });
}

// --- install --------------------------------------------------------------------

void TCustomInstallFile::DoProcess() {
  // Reset on every install; PrepareReplace may set it again.
  replaced_at_restart_ = false;
  try {
    // An EAbort from the report or the handler skips the file without an error.
    Report(kReportBeforeInstall, this);
    OnBeforeInstall(this);
  } catch (const EAbort&) {
    Report(kReportFileSkipped, this);
    return;
  }
  const std::string dest_dir = GetDestinationDir();
  if (IsBlank(dest_dir)) throw IECustomInstallFile(kBlankDestination, Name());
  // A relative destination is refused before any comparison or write.
  if (!IsFullDrivePath(dest_dir)) throw IECustomInstallFile(kRelativeDestination, dest_dir, Name());

  will_copy_ = false;
  bool write = false;
  // This file's stored version and date are compared with the existing destination under the
  // overwrite rule; an error in the comparison installs the file.
  switch (TVersionResource::IsFileNewer(file_version_, DestinationPath(), overwrite_mode_, file_date_)) {
    case fcError:
    case fcNewer:
      write = true;
      break;
    case fcSame:
    case fcOlder:
      write = false;
      break;
    case fcAsk:
      write = MessageDlg(Format(LocalizeMessage("Copy This File %s?"), file_name_), mtConfirmation, {mbYes, mbNo}) ==
              mrYes;
      break;
  }
  // An EAbort while preparing the replacement keeps the existing file.
  if (write) {
    try {
      PrepareReplace();
    } catch (const EAbort&) {
      write = false;
    }
  }
  will_copy_ = write;
  // A kept file still gets the after-install steps, and the objects below it are processed.
  if (!write) {
    Report(kReportFileKept, this);
    AfterWriteOrKeep();
    return;
  }

  const TDistributeType type = CurrentDistributeType();
  // Only web distributions and net files download archives: a traditional
  // run has no downloaded copy to look up in its record.
  if (type != dtTraditional) {
    // When FindLocalArchive reports a local copy, it becomes the file's local archive before any
    // download is decided.
    if (std::string local; FindLocalArchive(local)) SetLocalArchive(local);
  }
  ComponentPtr<TWnmrCompress> own;
  TWnmrCompress* archive = &SharedArchive();
  TCustomInstall* install = CurrentInstall();
  // Net files and web distributions download first (the file's own archive or the container's) and
  // always extract with a private component; other files use the shared one only when their
  // archive is the install's.
  if (type != dtTraditional && (Net() || type == dtWeb)) {
    if (NeedsOwnNetArchive()) {
      DownloadArchive();
    } else if (auto* container = dynamic_cast<TFileContainer*>(Container());
               container && !container->IsArchiveDownloaded()) {
      container->DownloadArchive();
    }
    own = CreateUnowned<TWnmrCompress>();
  } else if (!install || CompareText(GetArchivePath(), install->GetArchivePath()) != 0) {
    own = CreateUnowned<TWnmrCompress>();
  }
  if (own) archive = own.get();
  Install(*archive);
}

void TCustomInstallFile::Install(TWnmrCompress& archive) {
  // Compared by address: any component other than the shared one is private.
  const bool own = &archive != &SharedArchive();
  WithCleanup(
      [&] {
        // Set before GetArchivePath so that it prefers the downloaded archive during extraction.
        state_ = ifsInstall;
        // The archive makes the directory when it writes the file into it:
        // a member the archive lacks, or an archive that cannot be opened,
        // leaves no empty directory behind.
        const std::string destination = GetDestinationDir();
        const std::string archive_path = GetArchivePath();
        if (IsBlank(archive_path)) throw IECustomInstallFile(kBlankArchive, file_name_);
        archive.SetCompressedFile(archive_path);
        archive.SetExtractDirectory(destination);
        archive.SetDestFileName(dest_name_);
        archive.SetOverwrite(overwrite_mode_);
        archive.OnAborted.Assign([this](TObject*) { AbortOperation(); });
        // The handler captures this component, so Cancel at the disk prompt aborts the component
        // that is extracting.
        archive.OnNewDisk.Assign([this, &archive](TWnmrCompress*, int disk, std::string& path) {
          ReportNewDisk(archive, disk, path);
        });
        archive.OnStatus.Assign([this](TWnmrCompress*, const TlzhFileStats& s) { ReportProgress(s); });
        TStringList files{SourcePath()};
        archive.SetFilesToProcess(files);
        archive.Extract();
        // Runs only after a successful extraction; a raise skips it.
        AfterWriteOrKeep();
      },
      [&] {
        archive.OnNewDisk.Clear();
        archive.OnStatus.Clear();
        archive.OnAborted.Clear();
        // An abort in a private component is copied onto the shared one, where later operations
        // can see it.
        if (own && archive.Abort()) SharedArchive().SetAbort(true);
        // Nested so that state_ returns to ifsNone even when a helper raises.
        WithCleanup([&] { NotifyHelpers(this, kNotifyOperationEnded, nullptr); },
                    [&] { state_ = ifsNone; });
      });
}

// After the file was written, or kept by the overwrite rule.
void TCustomInstallFile::AfterWriteOrKeep() {
  // The registrations run before the user's event sees the file as done; the objects below the
  // file come last.
  AfterInstalled();
  OnAfterInstall(this);
  Report(kReportFileDone, this);
  TFileRelated::DoProcess();  // objects may hang below a file
}

// --- catalogue -------------------------------------------------------------------

void TCustomInstallFile::WriteCatalogueRecord(TStream& stream) const {
  // Zero-filled, so each text field ends in a zero byte: the name at 16 takes up to 39 of its 40
  // bytes, the version at 56 up to 23 of its 24; bytes 4..7 stay zero.
  uint8_t record[80] = {};
  // Clamped to 32 bits: a size of 3,000,000,000 is written as 2,147,483,647.
  PutInt32(record, static_cast<int32_t>(std::clamp<int64_t>(size_, INT32_MIN, INT32_MAX)));
  std::memcpy(record + 8, &file_date_, sizeof(double));  // little-endian host, as the format
  const std::string name = CutToCapacity(Name(), 39);
  std::memcpy(record + 16, name.data(), name.size());
  const std::string version = CutToCapacity(file_version_, 23);
  std::memcpy(record + 56, version.data(), version.size());
  stream.WriteBuffer(record, sizeof record);
}

// Registered with no published properties of its own.
WENMOOR_REGISTER_CLASS(TCustomInstallFile) {}

// Publishes the shared properties, then its own properties with their defaults, then the events.
WENMOOR_REGISTER_CLASS(TInstallFile) {
  DescribeInstallFileCommon(c);
  c.Prop("Net", &T::Net, &T::SetNet).Default(false);
  c.Prop("NetLocation", &T::NetLocation, &T::SetNetLocation);
  c.Prop("OS", &T::OS, &T::SetOS);
  c.Prop("Uninstall", &T::Uninstall, &T::SetUninstall).Default(true);
  c.Prop("InstallAttributes", &T::InstallAttributes, &T::SetInstallAttributes);
  c.Prop("ActiveX", &T::ActiveX, &T::SetActiveX).Default(false);
  c.Prop("DestName", &T::DestName, &T::SetDestName);
  c.Prop("FileName", &T::FileName, &T::SetFileName);
  c.Prop("FileType", &T::FileType, &T::SetFileType).Default(iftNormal);
  c.Prop("IncludeFromDir", &T::IncludeFromDir, &T::SetIncludeFromDir);
  c.Prop("OverwriteMode", &T::OverwriteMode, &T::SetOverwriteMode).Default(owAlways);
  c.Prop("RegisterAsHelp", &T::RegisterAsHelp, &T::SetRegisterAsHelp).Default(false);
  c.Prop("RunAfterInstall", &T::RunAfterInstall, &T::SetRunAfterInstall).Default(false);
  c.Prop("UpdateDLLCounter", &T::UpdateDLLCounter, &T::SetUpdateDLLCounter).Default(false);
  // Published so that Loaded can re-mark the identifier and the archive member can be found again.
  c.Prop("UniqueID", &T::UniqueID, &T::SetUniqueID);
  DescribeInstallFileEvents(c);
}

}  // namespace wenmoor
