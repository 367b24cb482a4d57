/*
 * Groups install files and nested containers into a tree and runs the install, compress and copy
 * operations over it, adding each child's progress reports into running totals for the whole
 * operation. BeginOperation sets the operation's size and clears the bytes done. DoStatus and
 * CompletionStep add to those bytes and turn them into a total percent. Reports that arrive while
 * no operation is running are dropped. Every other report is handled here and then passed to the
 * outer container, and only the top of the tree fills RunProgress. Compress changes each child's
 * archive settings for the build and puts them back afterwards. Groups and directories build on
 * this class, and the registrations at the end publish their script properties.
 */
#include "script/cmp_TFileContainer.h"

#include "archive/cmp_TWnmrCompress.h"
#include "archive/lzh_file_stats.h"
#include "engine/cmp_TInstall.h"
#include "platform/rtl/cleanup.h"
#include "net/cmp_TNetInstallLocation.h"
#include "paths/cmp_TPathSpecifier.h"
#include "paths/specifiers_windows.h"
#include "platform/rtl/sysutils.h"
#include "platform/win/files.h"
#include "script/cmp_TCustomInstallFile.h"
#include "script/event_parameters.h"
#include "script/run_progress.h"
#include "script/script_exceptions.h"
#include "script/shared_archive.h"

namespace wenmoor {
namespace {

// A whole of zero (an empty operation) gives 0 percent instead of dividing by zero, so 50 bytes of
// a 0-byte operation report 0.
int PercentOf(int64_t part, int64_t whole) { return whole == 0 ? 0 : Percent(part, whole); }

}  // namespace

// The specifier is made only when asked for and when there is an owner. It belongs to that owner,
// not to this container, and SetFileContainer links it back to this container.
TFileContainer::TFileContainer(TComponent* owner, bool creates_specifier) : TFileRelated(owner) {
  if (creates_specifier && owner) {
    auto* specifier = Create<TpsFileContainer>(owner);
    specifier->TakeAutomaticName();
    specifier->SetFileContainer(this);
    file_container_specifier_ = specifier;
  }
}

void TFileContainer::Destroying() {
  // A container's install files live and die with it; its other children
  // only lose their container.
  FreeFiles();
  // The field is cleared before the specifier is freed. The specifier is freed only when it has an
  // owner and is not already being destroyed.
  TpsFileContainer* specifier = file_container_specifier_;
  file_container_specifier_ = nullptr;
  if (specifier && !specifier->IsDestroying() && specifier->Owner()) specifier->Free();
  TFileRelated::Destroying();
}

// Only helpers of the install-file class are counted, so nested containers are left out.
int TFileContainer::FileCount() const { return CountHelpersOfClass(TCustomInstallFile::StaticClass()); }

TCustomInstallFile* TFileContainer::Files(int index) const {
  return static_cast<TCustomInstallFile*>(Comp(index, TCustomInstallFile::StaticClass()));
}

void TFileContainer::FreeFiles() {
  // Freeing a child can shrink the helper list, so the loop runs from the end. The check below
  // skips an index that is now past the end. Only files that have an owner are freed.
  for (int i = HelperCount() - 1; i >= 0; --i) {
    if (i >= HelperCount()) continue;
    TInstallObject* child = Helpers(i);
    if (dynamic_cast<TCustomInstallFile*>(child) && child->Owner()) child->Free();
  }
}

void TFileContainer::PassOn(int code, TObject* po) {
  // At the top of the tree there is no container, and the report stops here.
  if (Container()) Container()->DoInformationEventControl(this, code, po);
}

void TFileContainer::BeginOperation(TInstallFileState kind, int64_t size) {
  // Resets the counters that DoStatus and CompletionStep add to. The size is the denominator for
  // TotalPercentDone.
  operation_ = kind;
  operation_size_ = size;
  operation_done_ = 0;
}

// --- reporting ---------------------------------------------------------------

void TFileContainer::DoInformationEventControl(TObject*, int code, TObject* po) {
  if (operation_ == ifsNone) return;  // a report outside an operation goes no further
  // Every case except the default one needs a PO. The message names this container.
  auto require_po = [&] {
    if (!po) throw IEFileContainer("%s got a nil PO parameter", Name());
  };
  switch (code) {
    case kReportReplacing: {
      require_po();
      auto* file = dynamic_cast<TCustomInstallFile*>(po);
      if (!file) throw IEFileContainer("DoInformationEventControl parameter is not TInstallFile");
      DoReplacing(file);
      break;
    }
    // All three progress kinds carry the same list of a file and a status parameter.
    case kReportInstallProgress:
    case kReportCompressProgress:
    case kReportCopyProgress:
      require_po();
      ProgressStep(po);
      break;
    case kReportNewDisk:
      require_po();
      DiskStep(po);
      break;
    // Download reports go to the handler and the helpers as they are. They do not change
    // operation_done_.
    case kReportDownloadProgress: {
      require_po();
      auto* p = dynamic_cast<TDownloadStatusParameter*>(po);
      if (!p) throw IEFileContainer("The PO object passed to %s is not a TDownloadStatusParameter object", Name());
      OnDataReceived(this, p->FileName, p->Bytes, p->TotalBytes, p->FileSize, nullptr);
      NotifyHelpers(this, kNotifyDownloadProgress, p);
      break;
    }
    // A skipped or kept file still counts as finished, so the total keeps moving as if it had been
    // processed.
    case kReportFileSkipped:
    case kReportFileKept:
      require_po();
      CompletionStep(po);
      break;
    default:
      break;
  }
  // Each code that gets past the ifsNone check is forwarded, including unknown ones, with this
  // container as the sender.
  PassOn(code, po);
}

namespace {
// The two entries of a progress or disk list, checked.
TList& CheckedList(TObject* po) {
  auto* list = dynamic_cast<TList*>(po);
  if (!list) throw IEFileContainer("DoInformationEventControl--PO is not a TList object");
  // Item 0 must be the file and item 1 its parameter, so a list of fewer than two items is
  // rejected.
  if (list->Count() < 2) throw IEFileContainer("DoInformationEventControl--Not engouh parameters for status event");
  return *list;
}
}  // namespace

void TFileContainer::ProgressStep(TObject* po) {
  TList& list = CheckedList(po);
  auto* file = dynamic_cast<TCustomInstallFile*>(list.Items(0));
  if (!file) throw IEFileContainer("DoInformationEventControl says bad first parameter");
  auto* parameter = dynamic_cast<TFileStatusParameter*>(list.Items(1));
  if (!parameter) throw IEFileContainer("DoInformationEventControl says bad second parameter");
  DoStatus(file, *parameter);
}

void TFileContainer::DoStatus(TCustomInstallFile* file, TFileStatusParameter& parameter) {
  // Bytes of finished files plus bytes done of the current file. For example, 3000 finished and
  // 500 of the current one give 3500, measured against operation_size_.
  const int64_t total_done = operation_done_ + parameter.BytesDone;
  // The 64-bit total goes through SaturateInt32 before it is stored in the parameter field.
  parameter.TotalBytesDone = SaturateInt32(total_done);
  parameter.TotalPercentDone = PercentOf(total_done, operation_size_);
  OnStatus(file, parameter.FilePercentDone, parameter.TotalPercentDone);
  NotifyHelpers(this, kNotifyProgress, &parameter);
  if (!Container()) {
    // The top of the tree sees the whole operation.
    RunProgress progress;
    progress.operation = operation_;
    // When there is no file, the name comes from the parameter.
    progress.file = file ? file->FileName() : parameter.FileName;
    progress.percent = parameter.TotalPercentDone;
    progress.file_done = parameter.FileStats.FileDone;
    progress.file_size = parameter.FileStats.FileSize;
    ReportRunProgress(progress);
  }
  // A file's full size moves into operation_done_ only when it reports that it is done. The
  // reports that follow then build on it instead of counting it again through BytesDone.
  if (parameter.FileStats.FileDone && operation_ != ifsNone) operation_done_ += parameter.FileStats.FileSize;
}

// Makes up a finished status for a file that was not processed, at 100 percent with its whole size
// as bytes done.
void TFileContainer::CompletionStep(TObject* po) {
  auto* file = dynamic_cast<TCustomInstallFile*>(po);
  if (!file) throw IEFileContainer("DoInformationEventControl says bad first parameter");
  TFileStatusParameter parameter;
  parameter.BytesDone = SaturateInt32(file->Size());
  parameter.FilePercentDone = 100;
  parameter.FileName = file->FileName();
  // The file's size is part of the total before operation_done_ is advanced, so the percent sent
  // out already includes it.
  const int64_t total_done = operation_done_ + file->Size();
  parameter.TotalBytesDone = SaturateInt32(total_done);
  parameter.TotalPercentDone = PercentOf(total_done, operation_size_);
  OnStatus(file, 100, parameter.TotalPercentDone);
  NotifyHelpers(this, kNotifyProgress, &parameter);
  operation_done_ += file->Size();
}

// Runs the same checks as CheckedList, but the messages give the number of the bad item.
void TFileContainer::DiskStep(TObject* po) {
  auto* list = dynamic_cast<TList*>(po);
  if (!list) throw IEFileContainer("DoInformationEventControl--PO is not a TList object");
  if (list->Count() < 2) throw IEFileContainer("DoInformationEventControl--Not engouh parameters for status event");
  auto* file = dynamic_cast<TCustomInstallFile*>(list->Items(0));
  if (!file) throw IEFileContainer("DoInformationEventControl says bad %d parameter", 1);
  if (!dynamic_cast<TDiskParameter*>(list->Items(1)))
    throw IEFileContainer("DoInformationEventControl says bad %d parameter", 2);
  DoNewDisk(file, *list);
}

void TFileContainer::DoNewDisk(TCustomInstallFile* file, TList& list) {
  auto& parameter = static_cast<TDiskParameter&>(*list.Items(1));
  // The path is copied out for the handler to change and then written back. The helpers, and
  // whoever sent the list, then see the path that was chosen.
  std::string path = parameter.Path;
  OnNewDisk(file, parameter.NewDisk, path);
  // Tag 1 is set on the file only when an OnNewDisk handler is assigned.
  if (OnNewDisk) file->SetTag(1);
  parameter.Path = path;
  NotifyHelpers(this, kNotifyNewDisk, &list);
}

void TFileContainer::DoReplacing(TCustomInstallFile* file) {
  OnReplacing(file);
  NotifyHelpers(this, kNotifyReplacing, file);
}

// --- sizes and information ----------------------------------------------------

int64_t TFileContainer::SumSizes(bool include_all, bool recurse) {
  // Files are summed directly and nested containers through TotalSize. Without include_all, an
  // excluded file or container adds nothing, including everything below it.
  int64_t sum = 0;
  for (int i = 0; i < HelperCount(); ++i)
    if (auto* file = dynamic_cast<TCustomInstallFile*>(Helpers(i)); file && (include_all || file->IsIncluded()))
      sum += file->Size();
  if (recurse)
    for (int i = 0; i < HelperCount(); ++i)
      if (auto* sub = dynamic_cast<TFileContainer*>(Helpers(i)); sub && (include_all || sub->IsIncluded()))
        sum += sub->TotalSize(include_all);
  return sum;
}

int64_t TFileContainer::SumCompressedSizes(bool include_all) {
  // Unlike SumSizes, this always goes into nested containers.
  int64_t sum = 0;
  for (int i = 0; i < HelperCount(); ++i)
    if (auto* file = dynamic_cast<TCustomInstallFile*>(Helpers(i)); file && (include_all || file->IsIncluded()))
      sum += file->CompressedSize();
  for (int i = 0; i < HelperCount(); ++i)
    if (auto* sub = dynamic_cast<TFileContainer*>(Helpers(i)); sub && (include_all || sub->IsIncluded()))
      sum += sub->SumCompressedSizes(include_all);
  return sum;
}

bool TFileContainer::SourceInfoReadByContainer() const {
  // True when the outer container runs the same operation. Its ReadSourceInfo has then already
  // reached this container through recursion, so this one does not read again.
  const auto* outer = dynamic_cast<const TFileContainer*>(Container());
  return outer && outer->Operation() == operation_;
}

void TFileContainer::ReadSourceInfo() {
  // Works on a copy of the helper list, so reading info cannot disturb the loop if the list
  // changes. Files go first, then nested containers.
  const std::vector<TInstallObject*> children = helpers_;
  for (TInstallObject* child : children)
    if (auto* file = dynamic_cast<TCustomInstallFile*>(child)) file->ReadSourceInfo();
  for (TInstallObject* child : children)
    if (auto* sub = dynamic_cast<TFileContainer*>(child)) sub->ReadSourceInfo();
}

void TFileContainer::ReadArchiveInfo() {
  const std::vector<TInstallObject*> children = helpers_;
  for (TInstallObject* child : children)
    if (auto* file = dynamic_cast<TCustomInstallFile*>(child)) file->ReadInfoFromArchive();
  for (TInstallObject* child : children)
    if (auto* sub = dynamic_cast<TFileContainer*>(child)) sub->ReadArchiveInfo();
  // The flag is set only after every file and nested container has been read.
  SetArchiveInfoRead(true);
}

bool TFileContainer::HasInheritingNetFiles() {
  // Traditional distribution has no net files to inherit from.
  if (CurrentDistributeType() == dtTraditional) return false;
  // True for an included net file that has no NetLocation of its own, so it uses the container's
  // location.
  for (int i = 0; i < HelperCount(); ++i)
    if (auto* file = dynamic_cast<TCustomInstallFile*>(Helpers(i));
        file && file->Net() && file->Include() && !file->NetLocation())
      return true;
  return false;
}

std::string TFileContainer::GetLocalArchivePath() {
  std::string path;
  // The path exists only once FindLocalArchive finds the downloaded archive.
  if (!FindLocalArchive(path))
    throw IEFileContainer(
        "%s has not yet downloaded the archive file and therefore cannot retrieve the path of the archive file",
        Name());
  return path;
}

// --- install ------------------------------------------------------------------

void TFileContainer::DoProcess() {
  // Set before the guarded body, so the cleanup resets it even when the first step throws.
  operation_ = ifsInstall;
  WithCleanup(
      [&] {
        // A local copy of the archive, if one is found, becomes the one read from.
        if (std::string local; FindLocalArchive(local)) SetLocalArchive(local);
        ReadArchiveInfo();
        NotifyHelpers(this, kNotifyContainerInstalling, nullptr);
        if (Container()) Container()->DoInformationEventControl(this, kReportContainerStarts, this);
        // The size is taken after the archive info has been read. The percent of each file report
        // is measured against it.
        BeginOperation(ifsInstall, TotalSize(false));
        OnBeforeInstallObjects(this);
        TFileRelated::DoProcess();
        if (Container()) Container()->DoInformationEventControl(this, kReportContainerEnded, this);
      },
      [&] {
        // The inner cleanup resets operation_ even if Abort, the notification or the after-event
        // throws.
        WithCleanup(
            [&] {
              // Whether the shared archive aborted is passed on to OnAfterInstallObjects.
              const bool was_aborted = SharedArchive().Abort();
              NotifyHelpers(this, kNotifyOperationEnded, nullptr);
              if (fire_after_install_objects_) OnAfterInstallObjects(this, was_aborted);
            },
            [&] { operation_ = ifsNone; });
      });
}

// --- compress -----------------------------------------------------------------

void TFileContainer::Compress(TCompressOptions options) {
  // The two options ask for opposite things, so both together are refused before anything else.
  if (options.Contains(coForceNetFilesLocal) && options.Contains(coForceFilesNet))
    throw IEFileContainer("Cannot pass both coForceNetFilesLocal and coForceFilesNet to Compress");
  WithCleanup(
      [&] {
        operation_ = ifsCompress;
        OnBeforeProcess(this);
        // An excluded container stops here. The cleanup still runs, and OnBeforeProcess has
        // already fired.
        if (!Include()) return;
        PassOn(kReportContainerStarts, this);
        if (!SourceInfoReadByContainer()) ReadSourceInfo();
        // With coIncludeAll, excluded files count towards the total too.
        BeginOperation(ifsCompress, TotalSize(options.Contains(coIncludeAll)));

        const std::string archive_dir = ExcludeTrailingBackslash(ExtractFilePath(GetArchivePath()));
        try {
          // For example, archive_dir C:\out, net directory net and name G1 give C:\out\net\G1.1. A
          // container with no net location throws IEFileRel_NoNetLocation, which is ignored only
          // under coForceNetFilesLocal.
          SetLocalArchive(archive_dir + "\\" + GetNetDirectory() + "\\" + Name() + ".1");
        } catch (const IEFileRel_NoNetLocation&) {
          if (!options.Contains(coForceNetFilesLocal)) throw;
        }

        // Old archives go first, so that appending starts from nothing.
        auto remove_archive = [&](const std::string& path) {
          if (platform::FileExists(path) && !platform::DeleteFile(path))
            throw IEFileContainer("%s cannot delete the archive file %s", Name(), path);
        };
        // In overwrite mode the .1 archive next to the archive path is deleted first.
        if (AddToArchive() == lzcOverwrite) remove_archive(ChangeFileExt(GetArchivePath(), ".1"));
        bool has_net_file = false, has_file = false;
        for (int i = 0; i < HelperCount(); ++i)
          if (auto* f = dynamic_cast<TCustomInstallFile*>(Helpers(i))) {
            has_file = true;
            has_net_file = has_net_file || f->Net();
          }
        // The local archive is deleted only when some file goes to the net, or is forced there,
        // and a local archive path is set.
        if ((has_net_file || (options.Contains(coForceFilesNet) && has_file)) && !IsBlank(LocalArchive()))
          remove_archive(LocalArchive());

        // The files are added one Compress call each: the sources of those
        // that come next are deflated ahead on the other cores meanwhile. A
        // container among them announces its own; the rest are announced
        // again after it.
        const std::vector<TInstallObject*> children = helpers_;
        // Passes the source paths of the included files from position first onward to the shared
        // archive for compressing ahead.
        auto announce_from = [&](size_t first) {
          std::vector<std::string> sources;
          for (size_t k = first; k < children.size(); ++k)
            if (auto* file = dynamic_cast<TCustomInstallFile*>(children[k]);
                file && (file->Include() || options.Contains(coIncludeAll)))
              sources.push_back(file->SourcePath());
          SharedArchive().CompressAhead(sources);
        };
        announce_from(0);
        for (size_t k = 0; k < children.size(); ++k)
          if (auto* related = dynamic_cast<TFileRelated*>(children[k])) {
            CompressChild(*related, options, archive_dir);
            // A nested container has announced its own files, so the rest of this list is
            // announced again after it.
            if (!dynamic_cast<TCustomInstallFile*>(related)) announce_from(k + 1);
          }

        OnAfterProcess(this);
        PassOn(kReportContainerEnded, this);
      },
      [&] {
        // An empty list leaves nothing announced for compressing ahead once this container is
        // done, even on an exception.
        SharedArchive().CompressAhead({});
        operation_ = ifsNone;
        NotifyHelpers(this, kNotifyOperationEnded, nullptr);
      });
}

// Compresses one child with its archive settings arranged for this build,
// and puts the settings back on every way out.
void TFileContainer::CompressChild(TFileRelated& child, TCompressOptions options, const std::string& archive_dir) {
  auto* file = dynamic_cast<TCustomInstallFile*>(&child);
  // Only files can be net files. coForceNetFilesLocal overrules both the file's Net flag and
  // coForceFilesNet.
  const bool net_file =
      file && !options.Contains(coForceNetFilesLocal) && (child.Net() || options.Contains(coForceFilesNet));

  // These four settings are put back in the cleanup, whatever the branches below change.
  const TlzhCommand saved_add = child.AddToArchive();
  const std::string saved_file = child.ArchiveFile();
  TCustomPathSpecifier* const saved_type = child.ArchiveFileType();
  const bool saved_include = child.Include();
  auto own_net_archive = [&] { return archive_dir + "\\" + child.GetNetDirectory() + "\\" + child.Name() + ".1"; };

  WithCleanup(
      [&] {
        // Under coIncludeAll an excluded child is included for this call only.
        if (!child.Include() && options.Contains(coIncludeAll)) child.SetInclude(true);
        // A net file with its own location gets its own archive, overwritten, under its net
        // directory.
        if (net_file && child.NetLocation()) {
          child.SetAddToArchive(lzcOverwrite);
          child.SetArchiveFileType(nullptr);
          child.SetArchiveFile(own_net_archive());
        } else if (!net_file) {
          TCustomPathSpecifier* type = child.ArchiveFileType();
          // A file in the container's archive is appended to that archive, and its settings are
          // left as they are.
          if (dynamic_cast<TpsContainerArchiveFile*>(type)) {
            child.SetAddToArchive(lzcOnlyAdd);
          } else if (dynamic_cast<TpsInstallSource*>(type)) {
            TCustomInstall* install = CurrentInstall();
            const std::string base =
                install ? ExcludeTrailingBackslash(ExtractFilePath(install->GetArchivePath())) : archive_dir;
            const std::string fragment = child.ArchiveFile();
            child.SetArchiveFileType(nullptr);
            // The base has no trailing backslash, and the fragment is joined to it with no
            // separator added.
            child.SetArchiveFile(base + fragment);
            child.SetAddToArchive(lzcOverwrite);
          } else if (options.Contains(coRelocateArchives)) {
            const std::string path = child.GetArchivePath();
            const size_t colon = path.find(':');
            child.SetArchiveFileType(nullptr);
            // The drive part is dropped: D:\arc\x.1 with archive_dir C:\out becomes
            // C:\out\arc\x.1. A child of any other type that does not use this option keeps its
            // settings.
            child.SetArchiveFile(archive_dir + (colon == std::string::npos ? path : path.substr(colon + 1)));
            child.SetAddToArchive(lzcOverwrite);
          }
        } else {
          // A net file without its own location is appended either to its own net archive or to
          // this container's local archive.
          child.SetAddToArchive(lzcOnlyAdd);
          child.SetArchiveFileType(nullptr);
          child.SetArchiveFile(file->NeedsOwnNetArchive() ? own_net_archive() : LocalArchive());
        }
        // A nested container compresses with the same options, and its own settings are arranged
        // in its own call.
        if (auto* sub = dynamic_cast<TFileContainer*>(&child)) sub->Compress(options);
        else if (file) file->Compress();
      },
      [&] {
        child.SetAddToArchive(saved_add);
        child.SetArchiveFileType(saved_type);
        child.SetArchiveFile(saved_file);
        child.SetInclude(saved_include);
      });
}

// --- copy and the other operations --------------------------------------------

void TFileContainer::Copy() {
  WithCleanup(
      [&] {
        operation_ = ifsCopying;
        OnBeforeProcess(this);
        // An excluded container does nothing after OnBeforeProcess. The cleanup still resets the
        // state.
        if (!Include()) return;
        PassOn(kReportContainerStarts, this);
        if (!SourceInfoReadByContainer()) ReadSourceInfo();
        BeginOperation(ifsCopying, TotalSize(false));
        const std::vector<TInstallObject*> children = helpers_;
        // Files are copied before nested containers, over a copy of the helper list.
        for (TInstallObject* child : children)
          if (auto* file = dynamic_cast<TCustomInstallFile*>(child)) file->Copy();
        for (TInstallObject* child : children)
          if (auto* sub = dynamic_cast<TFileContainer*>(child)) sub->Copy();
        OnAfterProcess(this);
        PassOn(kReportContainerEnded, this);
      },
      [&] {
        operation_ = ifsNone;
        NotifyHelpers(this, kNotifyOperationEnded, nullptr);
      });
}

void TFileContainer::RunOperation(TInstallFileState kind) {
  // No reflection service is registered in this system: ifsReflect only
  // marks the operation while it lasts.
  WithCleanup(
      [&] {
        switch (kind) {
          case ifsCompress: Compress({}); break;
          case ifsInstall: Process(); break;
          case ifsCopying: Copy(); break;
          // Sets operation_ for the duration of this call, and the cleanup below clears it.
          case ifsReflect: operation_ = ifsReflect; break;
          case ifsNone: break;
        }
      },
      [&] { operation_ = ifsNone; });
}

// --- groups and directories ---------------------------------------------------

TCustomInstallGroup::TCustomInstallGroup(TComponent* owner) : TFileContainer(owner) {}

void TCustomInstallGroup::SetContainer(TInstallContainer* v) {
  // The container is assigned first, and then checked against the two allowed types.
  TFileContainer::SetContainer(v);
  if (v && !dynamic_cast<TCustomInstall*>(v) && !dynamic_cast<TCustomInstallGroup*>(v))
    throw IEInstallGroup("A TInstallGroup component can only be contained by a TInstall, or another TInstallGroup component");
  // A group whose container is cleared falls back to the current install, unless it is being
  // destroyed.
  if (!v && CurrentInstall() && !IsDestroying()) TFileContainer::SetContainer(CurrentInstall());
}

TInstallDirectory::TInstallDirectory(TComponent* owner) : TFileContainer(owner) {
  // Directories are processed along with their container and are included by default.
  SetProcessedWithContainer(true);
  SetInclude(true);
  if (IsDesigning()) {
    int containers = 0;
    // At design time the description is numbered by counting the file containers in
    // InstallContainers.
    for (TInstallContainer* c : InstallContainers().All())
      if (dynamic_cast<TFileContainer*>(c)) ++containers;
    SetDescription("Install Directory " + std::to_string(containers));
  }
}

void TInstallDirectory::RemoveMissingFiles() {
  // Runs from the end with the same bounds check as FreeFiles, because freeing a file can shrink
  // the list.
  for (int i = HelperCount() - 1; i >= 0; --i) {
    if (i >= HelperCount()) continue;
    auto* file = dynamic_cast<TCustomInstallFile*>(Helpers(i));
    // A file whose IncludeFromDir plus FileName does not exist is freed.
    if (file && !platform::FileExists(IncludeTrailingBackslash(file->IncludeFromDir()) + file->FileName()))
      file->Free();
  }
}

WENMOOR_REGISTER_CLASS(TFileContainer) {}

WENMOOR_REGISTER_CLASS(TInstallGroupDialogOptions) {
  // The dialog options publish four flags that all default to true, and two objects.
  c.Prop("AllowChangeDir", &T::AllowChangeDir, &T::SetAllowChangeDir).Default(true);
  c.Prop("AllowExcludeInclude", &T::AllowExcludeInclude, &T::SetAllowExcludeInclude).Default(true);
  c.Object("Description", &T::Description);
  c.Prop("DisplayDirectory", &T::DisplayDirectory, &T::SetDisplayDirectory).Default(true);
  c.Object("SmallIcon", &T::SmallIcon);
  c.Prop("ShowRegardlessOfInclude", &T::ShowRegardlessOfInclude, &T::SetShowRegardlessOfInclude).Default(true);
}

WENMOOR_REGISTER_CLASS(TCustomInstallGroup) {}

namespace {

// The properties that the script's directories and groups publish alike.
template <class T>
void DescribeScriptContainer(ClassBuilder<T>& c) {
  // The shared defaults are overwrite mode, included, and all four install types.
  c.Prop("AddToArchive", &T::AddToArchive, &T::SetAddToArchive).Default(lzcOverwrite);
  c.Prop("ArchiveFile", &T::ArchiveFile, &T::SetArchiveFile);
  c.Prop("ArchiveFileType", &T::ArchiveFileType, &T::SetArchiveFileType);
  c.Prop("Container", &T::Container, &T::SetContainer);
  c.Prop("Description", &T::Description, &T::SetDescription);
  c.Prop("DestDir", &T::DestDir, &T::SetDestDir);
  c.Prop("DestDirType", &T::DestDirType, &T::SetDestDirType);
  c.Prop("Include", &T::Include, &T::SetInclude).Default(true);
  c.Prop("InstallTypes", &T::InstallTypes, &T::SetInstallTypes)
      .Default(TInstallTypeSet{itFull, itDefault, itCompact, itCustom});
  c.Prop("NetLocation", &T::NetLocation, &T::SetNetLocation);
  c.Prop("OS", &T::OS, &T::SetOS);
}

}  // namespace

WENMOOR_REGISTER_CLASS(TInstallGroup) {
  DescribeScriptContainer(c);
  // Groups publish DialogOptions on top of the shared properties. Directories, below, do not.
  c.Object("DialogOptions", &T::DialogOptions);
  DescribeFileContainerEvents(c);
}

WENMOOR_REGISTER_CLASS(TInstallDirectory) {
  DescribeScriptContainer(c);
  DescribeFileContainerEvents(c);
}

}  // namespace wenmoor
