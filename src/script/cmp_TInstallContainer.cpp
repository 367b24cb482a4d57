/*
 * Keeps the script tree in order: a process-wide registry of every container, each parent's ranked
 * child list mirrored by the child's listed_in_, the broadcasts and processing walks over those
 * lists, and the teardown that takes a dying object out of all of them. A constructor registers
 * the object, and on a form it first creates any missing standard specifiers; AddHelper and
 * EraseHelper always change a parent's helpers_ and the child's listed_in_ together and count the
 * change. Processing goes Process, then DoProcess, then each flagged child's Process, and during a
 * run a child waits until its container is marked processed. TFileRelated adds the archive path
 * and, on Loaded, checks the recorded local copy of a downloaded archive.
 */
#include "script/cmp_TInstallContainer.h"

#include <algorithm>
#include <iterator>

#include "engine/cmp_TInstall.h"
#include "net/cmp_TNetInstallLocation.h"
#include "paths/cmp_TPathSpecifier.h"
#include "paths/specifiers_windows.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/forms.h"
#include "platform/win/files.h"
#include "registry/routines_Registry.h"
#include "script/cmp_TCustomInstallFile.h"
#include "script/downloaded_archive.h"
#include "script/event_parameters.h"
#include "script/script_exceptions.h"

namespace wenmoor {
namespace {

// UninstallKey appends the trimmed product name to this prefix, so the key ends in the product's
// own subkey.
const char kUninstallKeyPrefix[] = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// Drops at most one backslash: "C:\App\" gives "C:\App", a doubled backslash keeps one, and ""
// stays "".
std::string WithoutOneTrailingBackslash(std::string s) {
  if (!s.empty() && s.back() == '\\') s.pop_back();
  return s;
}

// The constructor uses this to decide whether the owner needs the standard path specifiers.
bool IsFormOrDataModule(const TComponent* c) {
  return dynamic_cast<const TCustomForm*>(c) || dynamic_cast<const TDataModule*>(c);
}

// Looks up the shared instance of a standard specifier class in StandardPathSpecifiers by its
// class info.
template <class Specifier>
TCustomPathSpecifier* BuiltIn() {
  return StandardPathSpecifiers().FindSpecifier(Specifier::StaticClass());
}

// Each of these two specifier types names the archive by itself, so the setters below keep
// ArchiveFile empty whenever one of them is the type.
bool IsContainerOrMainArchive(const TCustomPathSpecifier* s) {
  return dynamic_cast<const TpsContainerArchiveFile*>(s) || dynamic_cast<const TpsMainArchiveFile*>(s);
}

}  // namespace

// ---------------------------------------------------------------------------
// TInstallContainerList

TInstallContainerList& InstallContainers() {
  // A function-local static is built on first use, so a container made during another unit's
  // static initialisation still finds the list.
  static TInstallContainerList list;
  return list;
}

void TInstallContainerList::Add(TInstallContainer* c) {
  if (!c) throw IEContainerList("Cannot add a blank entry to the TInstallContainerList object");
  // Duplicates are not checked here; the list relies on each constructor calling Add once.
  items_.push_back(c);
  // Every Add and Remove bumps the counter, which lets LeaveTree skip the Contains search while
  // nothing has changed.
  ++changes_;
}

void TInstallContainerList::Remove(TInstallContainer* c) {
  // Searched from the end: objects mostly go last created first. The list
  // holds each object once (Add is called by the constructor alone).
  auto it = std::find(items_.rbegin(), items_.rend(), c);
  // std::next(it).base() turns the reverse iterator into the forward iterator of the same element.
  if (it != items_.rend()) items_.erase(std::next(it).base());
  // A removed object also stops being a removal listener, so no later LeaveTree calls into it.
  std::erase(listeners_, c);
  ++changes_;
}

bool TInstallContainerList::Contains(const TInstallContainer* c) const {
  return std::find(items_.begin(), items_.end(), c) != items_.end();
}

void TInstallContainerList::AddRemovalListener(TInstallContainer* c) {
  // Registering twice has no effect; listeners stay in order of first registration.
  if (std::find(listeners_.begin(), listeners_.end(), c) == listeners_.end()) listeners_.push_back(c);
}

// ---------------------------------------------------------------------------
// TInstallContainer

TInstallContainer::TInstallContainer(TComponent* owner)
    : TComponent(owner), serial_(++InstallContainers().serials_) {
  // A script object on a form brings the standard path specifiers with it,
  // so that a fresh form has every named root its objects can refer to.
  if (IsFormOrDataModule(owner)) CreateStandardSpecifiers(owner, /*only_missing=*/true);
  // Registered only after the specifiers exist, and the serial was taken first, so serials rise
  // strictly with creation order.
  InstallContainers().Add(this);
  // The default OS set matches the running system (only osLinux there, otherwise all the listed
  // Windows versions), so Process keeps a new object included.
  os_ = GetWindowsVersion() == osLinux ? OSSet{osLinux}
                                       : OSSet{oswin95, oswinNT, oswin2K, oswin98, oswinME, oswinXP};
}

TInstallContainer::~TInstallContainer() {
  // Normally done in Destroying(); a constructor that failed half-way (or an
  // object deleted outside the component protocol) still leaves every list.
  LeaveTree();
}

void TInstallContainer::Destroying() {
  TComponent::Destroying();
  // LeaveTree runs after the base class's Destroying; the flag it sets makes the destructor's
  // later call do nothing.
  LeaveTree();
}

void TInstallContainer::LeaveTree() {
  // Guards against a second teardown from the destructor after Destroying.
  if (removed_from_tree_) return;
  removed_from_tree_ = true;
  TInstallContainerList& all = InstallContainers();
  // Everyone who can hold this object forgets it, last created first.
  std::vector<TInstallContainer*> told = listed_in_;
  told.insert(told.end(), helpers_.begin(), helpers_.end());
  told.insert(told.end(), all.RemovalListeners().begin(), all.RemovalListeners().end());
  std::sort(told.begin(), told.end(), [](const TInstallContainer* a, const TInstallContainer* b) {
    return a->serial_ > b->serial_;
  });
  told.erase(std::unique(told.begin(), told.end()), told.end());
  // Taken once, before any ObjectRemoved call, so that any change to the registry during the loop
  // can be detected.
  const uint64_t changes = all.Changes();
  for (TInstallContainer* other : told) {
    // A listener may free objects meanwhile: only the living are told.
    if (other == this || (all.Changes() != changes && !all.Contains(other))) continue;
    other->ObjectRemoved(this);
  }
  // What is left: an object in the middle of its destructor is no longer an
  // install object to the others' ObjectRemoved.
  while (!listed_in_.empty()) listed_in_.back()->EraseHelper(this);
  while (!helpers_.empty()) EraseHelper(helpers_.back());
  // The extra bump makes any cached listener list of this object rebuild if it is asked again.
  ++helpers_changes_;
  all.Remove(this);
}

void TInstallContainer::ListenToRemovals() { InstallContainers().AddRemovalListener(this); }

TInstallObject* TInstallContainer::Helpers(int index) const {
  // Valid indexes run from 0 to HelperCount() - 1; anything else raises instead of reading past
  // the vector.
  if (index < 0 || index >= HelperCount())
    throw IEInstallContainer(
        "Tried to reference a helper component in the following component: %s. The following index was used: %d",
        Name(), index);
  return helpers_[static_cast<size_t>(index)];
}

int TInstallContainer::CountHelpersOfClass(const TClassInfo& cls) const {
  return static_cast<int>(
      std::count_if(helpers_.begin(), helpers_.end(), [&](const TInstallObject* h) { return h->InheritsFrom(cls); }));
}

// The index counts only matching children in list order: with helpers [container A, file B,
// container C], Comp(1, TFileContainer) returns C; fewer matches raise.
TInstallObject* TInstallContainer::Comp(int index, const TClassInfo& cls) const {
  int seen = 0;
  for (TInstallObject* h : helpers_) {
    if (!h->InheritsFrom(cls)) continue;
    if (seen++ == index) return h;
  }
  throw IEInstallContainer(
      "Bad call to the Comp procedure which returns a TInstallObject for a TInstallContainer component. The "
      "parameters are probably reversed. Index: %d, ComponentType: %d",
      index, cls.Name());
}

void TInstallContainer::FreeHelpersOfClass(const TClassInfo& cls) {
  // Walks from the end so that freeing a child does not shift the indexes still to be visited.
  for (int i = HelperCount() - 1; i >= 0; --i) {
    if (i >= HelperCount()) continue;  // a destruction may take several children with it
    TInstallObject* h = helpers_[static_cast<size_t>(i)];
    if (h->InheritsFrom(cls)) h->Free();
  }
}

template <class Visit>
void TInstallContainer::VisitStillListed(const std::vector<TInstallObject*>& children, Visit visit) {
  // The counter is read once; as long as it stays the same, no child can have left and each is
  // visited without a search.
  const uint64_t changes = helpers_changes_;
  for (TInstallObject* h : children) {
    // Only a list that changed is searched: a directory of a thousand files
    // broadcasts for each of them.
    if (helpers_changes_ != changes && std::find(helpers_.begin(), helpers_.end(), h) == helpers_.end()) continue;
    visit(h);
  }
}

template <class Visit>
void TInstallContainer::ForEachHelper(Visit visit) {
  // The visit works on a copy, so a callback may add or free children without invalidating the
  // walk.
  const std::vector<TInstallObject*> snapshot = helpers_;
  VisitStillListed(snapshot, visit);
}

std::shared_ptr<const std::vector<TInstallObject*>> TInstallContainer::Listeners() {
  // The initial ~0 never equals the counter, which starts at 0, so the first call always builds
  // the list; later calls rebuild only after a change.
  if (!listeners_ || listeners_changes_ != helpers_changes_) {
    auto listeners = std::make_shared<std::vector<TInstallObject*>>();
    for (TInstallObject* h : helpers_)
      if (h->RegisteredType() >= kRankBroadcastListener) listeners->push_back(h);
    // A new vector replaces the old one instead of changing it, so a broadcast still holding the
    // old pointer keeps a stable list.
    listeners_ = std::move(listeners);
    listeners_changes_ = helpers_changes_;
  }
  return listeners_;
}

void TInstallContainer::NotifyHelpers(TObject* sender, int code, TObject* po) {
  // Holding the shared pointer keeps this list alive even if a listener changes the children and
  // the cache is replaced mid-broadcast.
  const std::shared_ptr<const std::vector<TInstallObject*>> listeners = Listeners();
  VisitStillListed(*listeners, [&](TInstallObject* h) { h->ReceiveInformation(sender, code, po); });
}

void TInstallContainer::StatusMessage(const std::string& text) {
  // The parameter lives on the stack, so listeners may use it only during the broadcast.
  TMessageParameter parameter(text);
  NotifyHelpers(this, kNotifyStatusMessage, &parameter);
}

void TInstallContainer::ClearStatusMessage() { NotifyHelpers(this, kNotifyClearStatusMessage, nullptr); }

void TInstallContainer::SetDestDir(const std::string& v) { dest_dir_ = v; }

void TInstallContainer::SetDestDirType(TCustomPathSpecifier* v) {
  // The assigned flag is set even for nullptr, which tells Loaded that the stream chose the value.
  dest_dir_type_assigned_ = true;
  // While loading, the specifier is not asked to check the object, since the tree is still
  // incomplete.
  if (!IsLoading() && v) v->CheckComponent(this);
  StoreDestDirType(v);
}

// A free-notification link stays when the value changes: another property
// (the archive's type, a registry entry's path) may refer to the same
// specifier, and a needless notice costs a comparison.
void TInstallContainer::StoreDestDirType(TCustomPathSpecifier* v) {
  dest_dir_type_ = v;
  if (v) FreeNotification(v);
}

// Keeps the set non-empty; an empty set would match no install type except itCustom.
void TInstallContainer::SetInstallTypes(TInstallTypeSet v) { install_types_ = v.Empty() ? TInstallTypeSet{itFull} : v; }

int TInstallContainer::GetFileContainerCount() const { return CountHelpersOfClass(TFileContainer::StaticClass()); }

TFileContainer* TInstallContainer::GetFileContainer(int index) const {
  return dynamic_cast<TFileContainer*>(Comp(index, TFileContainer::StaticClass()));
}

void TInstallContainer::ObjectRemoved(TInstallContainer* object) {
  // Only TInstallObject instances can be children, so other removed objects are ignored.
  if (auto* o = dynamic_cast<TInstallObject*>(object)) RemoveHelper(o);
}

void TInstallContainer::DoInformationEventControl(TObject*, int, TObject*) {}
void TInstallContainer::ReceiveInformation(TObject*, int, TObject*) {}

std::string TInstallContainer::GetDestinationDir() {
  std::string path;
  // Without a specifier the path is DestDir alone; with one giving "C:\Programs\" and DestDir
  // "App\" the result is "C:\Programs\App".
  if (dest_dir_type_) dest_dir_type_->GetPath(this, path);
  return WithoutOneTrailingBackslash(path + dest_dir_);
}

// Each concrete class must override this; AddHelper calls it on every new child.
int TInstallContainer::RegisteredType() const { throw IEInstallContainer("Class must declare a registered type"); }

void TInstallContainer::AddHelper(TInstallObject* child) {
  if (!child) throw IEInstallContainer("Cannot add a blank base helper component to %s", Name());
  // An object cannot be its own child.
  if (child == this) throw IEInstallContainer("Circular reference");
  // Walk up from the new parent: the child must not be one of its ancestors.
  // The walk is bounded by the number of objects, so even a corrupt tree ends.
  const TInstallContainer* current = this;
  // Walks up to the root; reaching the new child on the way means the insertion would close a
  // loop.
  for (size_t steps = 0; steps <= InstallContainers().All().size(); ++steps) {
    auto* object = dynamic_cast<const TInstallObject*>(current);
    if (!object || !object->Container()) break;
    current = object->Container();
    if (current == child) throw IEInstallContainer("Circular reference");
  }
  const int rank = child->RegisteredType();
  size_t position = helpers_.size();
  // The child goes before the first existing child of equal or higher rank: with ranks [500, 1000,
  // 2000], a new 1000 lands at index 1, ahead of the older 1000.
  for (size_t i = 0; i < helpers_.size(); ++i) {
    if (helpers_[i]->RegisteredType() >= rank) {
      position = i;
      break;
    }
  }
  // This class name always goes first, whatever its rank.
  if (SameText(child->ClassName(), "TINSTALLBDE")) position = 0;
  helpers_.insert(helpers_.begin() + static_cast<std::ptrdiff_t>(position), child);
  // The reverse entry lets LeaveTree tell this parent and erase the child from it.
  child->listed_in_.push_back(this);
  ++helpers_changes_;
}

void TInstallContainer::RemoveHelper(TInstallObject* child) { EraseHelper(child); }

// By address, so that it also serves an object whose destructor is running.
void TInstallContainer::EraseHelper(const TInstallContainer* child) {
  // Compares as base pointers only, so no virtual call is made on an object that may be
  // mid-destruction.
  auto it = std::find_if(helpers_.begin(), helpers_.end(),
                         [child](const TInstallObject* h) { return static_cast<const TInstallContainer*>(h) == child; });
  // If the child is not found, nothing changes and the counter stays the same.
  if (it == helpers_.end()) return;
  TInstallContainer* listed = *it;
  helpers_.erase(it);
  auto back = std::find(listed->listed_in_.begin(), listed->listed_in_.end(), this);
  if (back != listed->listed_in_.end()) listed->listed_in_.erase(back);
  ++helpers_changes_;
}

bool TInstallContainer::IsIncluded() const {
  if (!include_) return false;
  // itCustom passes every install-type set; any other type must be in InstallTypes.
  return current_install_type_ == itCustom || install_types_.Contains(current_install_type_);
}

void TInstallContainer::Process() {
  // An unsupported OS clears Include for good, not just for this run, and records why.
  if (!os_.Contains(GetWindowsVersion())) {
    include_ = false;
    skipped_for_system_ = true;
  }
  try {
    OnBeforeProcess(this);
    // Listeners hear that processing is starting even when the object is excluded and stops on the
    // next line.
    NotifyHelpers(this, kNotifyProcessStarting, nullptr);
    if (!include_) return;
    NotifyHelpers(this, kNotifyBeforeProcess, nullptr);
    // The type test is repeated here rather than calling IsIncluded, because Include has already
    // been checked.
    if (current_install_type_ != itCustom && !install_types_.Contains(current_install_type_)) return;
    DoProcess();
    processed_ = true;
    // Uninstall data is written only during a run with an install component, for objects with
    // Uninstall set whose class records it.
    if (CurrentInstall() && uninstall_ && RecordsUninstall()) RegisterUninstall(UninstallKey());
    OnAfterProcess(this);
    NotifyHelpers(this, kNotifyProcessEnded, nullptr);
  } catch (const EAbort&) {
    // The silent abort skips this object without an error.
  }
}

// processed_ is set before the children run, so that TInstallObject::Process lets each of them
// through.
void TInstallContainer::DoProcess() {
  processed_ = true;
  ForEachHelper([](TInstallObject* child) {
    // Only children flagged ProcessedWithContainer run as part of this object; the others are left
    // for other callers.
    if (child->ProcessedWithContainer()) child->Process();
  });
}

void TInstallContainer::RegisterUninstall(const std::string&) {}

std::string TInstallContainer::UninstallKey() const {
  const TCustomInstall* install = CurrentInstall();
  const std::string product = install ? Trim(install->Information()->ProductName()) : std::string();
  // For a product name of "  Tool " the key is the prefix followed by "Tool"; an all-space name
  // raises.
  if (product.empty())
    throw IEInstallContainer(
        "%s could not write information about the uninstall to the registry because the product has no name "
        "(Information.ProductName of the TInstall component is blank)",
        Name());
  return kUninstallKeyPrefix + product;
}

void TInstallContainer::Loaded() {
  // A designer default that the stream never reassigned is reset to none, which is what an unset
  // stored property means.
  if (dest_dir_type_defaulted_ && !dest_dir_type_assigned_) SetDestDirType(nullptr);
  dest_dir_type_defaulted_ = false;
  TComponent::Loaded();
}

void TInstallContainer::Notification(TComponent* c, TOperation operation) {
  TComponent::Notification(c, operation);
  // Clears the link when the specifier is freed, so GetDestinationDir never calls a freed object.
  if (operation == opRemove && c && c == dest_dir_type_) dest_dir_type_ = nullptr;
}

// ---------------------------------------------------------------------------
// TInstallObject

TInstallObject::TInstallObject(TComponent* owner) : TInstallContainer(owner) {
  // A new object placed while the script is being designed joins the install
  // component with the container's destination as its default.
  TCustomInstall* install = CurrentInstall();
  // The install component never becomes its own child.
  if (IsDesigning() && install && install != static_cast<TInstallContainer*>(this)) {
    install->AddHelper(this);
    container_ = install;
    SetDestDirType(BuiltIn<TpsContainerDestDir>());
    SetDestDir("");
    // Marked as defaults so that Loaded can undo them when the stream sets none.
    MarkDestDirTypeDefaulted();
    container_defaulted_ = true;
  }
}

void TInstallObject::SetContainer(TInstallContainer* v) {
  container_assigned_ = true;
  if (v == container_) return;
  // AddHelper runs before the old container lets go, so a refused insertion (a cycle) leaves the
  // old link in place.
  if (v) v->AddHelper(this);  // may refuse; then nothing has changed
  if (container_) container_->RemoveHelper(this);
  container_ = v;
  // While loading, the destination properties come from the stream and are left alone.
  if (IsLoading()) return;
  if (v) {
    SetDestDirType(BuiltIn<TpsContainerDestDir>());
    SetDestDir("");
  } else if (dynamic_cast<TpsContainerDestDir*>(DestDirType())) {
    SetDestDirType(nullptr);
  }
}

void TInstallObject::SetCurrentInstallType(TInstallType type) {
  // Copied because a child's own call may change this list.
  const std::vector<TInstallObject*> children = helpers_;
  for (TInstallObject* child : children) child->SetCurrentInstallType(type);
  StoreCurrentInstallType(type);
}

void TInstallObject::ObjectRemoved(TInstallContainer* object) {
  TInstallContainer::ObjectRemoved(object);
  // Losing the container goes through SetContainer, which also drops a container-relative
  // destination.
  if (object && object == container_) SetContainer(nullptr);
}

void TInstallObject::Process() {
  TCustomInstall* install = CurrentInstall();
  // Outside a run, or with no container, the object processes straight away.
  if (install && install->Running() && container_ && !container_->Processed()) return;
  TInstallContainer::Process();
}

void TInstallObject::Loaded() {
  // Undoes the designer's join with the install component when the stream named no container.
  if (container_defaulted_ && !container_assigned_) SetContainer(nullptr);
  container_defaulted_ = false;
  TInstallContainer::Loaded();
}

// ---------------------------------------------------------------------------
// TFileRelated

TFileRelated::TFileRelated(TComponent* owner) : TInstallObject(owner) {
  // Every file-related object runs as part of its container's DoProcess.
  SetProcessedWithContainer(true);
  if (IsDesigning() && CurrentInstall() && Container()) {
    SetArchiveFileType(BuiltIn<TpsContainerArchiveFile>());
    archive_file_.clear();
    archive_file_type_defaulted_ = true;
  }
}

void TFileRelated::SetArchiveFile(const std::string& v) {
  if (IsLoading()) {
    // While loading, the value is stored as read, since the type may not be set yet.
    archive_file_ = v;
    return;
  }
  // With a container or main archive type the name is implied, so any value given is discarded.
  archive_file_ = IsContainerOrMainArchive(archive_file_type_) ? std::string() : v;
}

void TFileRelated::SetArchiveFileType(TCustomPathSpecifier* v) {
  archive_file_type_assigned_ = true;
  if (!IsLoading() && v) v->CheckComponent(this);
  StoreArchiveFileType(v);
  // Clearing happens after the store so that a later SetArchiveFile sees the new type.
  if (!IsLoading() && IsContainerOrMainArchive(v)) archive_file_.clear();
}

// The links stay when the values change, as for StoreDestDirType.
void TFileRelated::StoreArchiveFileType(TCustomPathSpecifier* v) {
  archive_file_type_ = v;
  if (v) FreeNotification(v);
}

void TFileRelated::SetNetLocation(TCustomNetInstallLocation* v) {
  net_location_ = v;
  if (v) FreeNotification(v);
}

std::string TFileRelated::GetArchivePath() {
  std::string path;
  if (archive_file_type_) archive_file_type_->GetPath(this, path);
  // Built like GetDestinationDir: the specifier's path, then ArchiveFile, then one trailing
  // backslash removed.
  return WithoutOneTrailingBackslash(path + archive_file_);
}

void TFileRelated::SetContainer(TInstallContainer* v) {
  TInstallObject::SetContainer(v);
  if (IsLoading()) return;
  // Under a file-related container or a group, the archive defaults to the container's; elsewhere
  // a container-relative archive type is dropped.
  if (dynamic_cast<TFileRelated*>(v) || dynamic_cast<TCustomInstallGroup*>(v)) {
    SetArchiveFileType(BuiltIn<TpsContainerArchiveFile>());
    SetArchiveFile("");
  } else if (dynamic_cast<TpsContainerArchiveFile*>(archive_file_type_)) {
    SetArchiveFileType(nullptr);
  }
}

bool TFileRelated::FindLocalArchive(std::string& path) {
  const std::string& record = CurrentRecordKey();
  // Without an installation record or an object name there is no key to read.
  if (record.empty() || IsBlank(Name())) return false;
  std::string value;
  ReadRegistryString(hkLocalMachine, record + "\\" + Name(), "LocalFile", value, "");
  if (IsBlank(value) || !platform::FileExists(value)) return false;
  // A recorded copy that is damaged or not the distribution's (changed on
  // disk, or recorded by a version that did not check) is dropped, so that
  // the archive is fetched again.
  try {
    VerifyDownloadedArchive(*this, value);
  } catch (const EAbort&) {
    // A user abort is passed on; any other verification failure only means the copy is unusable.
    throw;
  } catch (const std::exception&) {
    DeleteDownloadedArchive(value);
    try {
      // Clears the record so that the next lookup does not try the deleted file again.
      WriteRegistryString(hkLocalMachine, record + "\\" + Name(), "LocalFile", "");
    } catch (const Exception&) {
      // The file is gone; a record naming no file is no downloaded archive.
    }
    return false;
  }
  path = value;
  return true;
}

void TFileRelated::Loaded() {
  if (archive_file_type_defaulted_ && !archive_file_type_assigned_) SetArchiveFileType(nullptr);
  archive_file_type_defaulted_ = false;
  TInstallObject::Loaded();
  // Runs after the base Loaded, so that the name and record key the lookup needs are already in
  // place.
  if (std::string path; FindLocalArchive(path)) local_archive_ = path;
}

void TFileRelated::Notification(TComponent* c, TOperation operation) {
  TInstallObject::Notification(c, operation);
  if (operation != opRemove || !c) return;
  // Goes through the setter, which only re-registers for a non-null value, so here it just clears
  // the link.
  if (c == net_location_) SetNetLocation(nullptr);
  if (c == archive_file_type_) archive_file_type_ = nullptr;
}

// ---------------------------------------------------------------------------
// Shared routines

std::string WenmoorInfo::LocateFrameworkDirectory(bool required) {
  static const char kNotFound[] = "Cannot find the the Wenmoor directory on the VCL library search path";
  std::string search_path;
  ReadRegistryString(hkCurrentUser, "\\Software\\Borland\\Delphi\\5.0\\Library", "Search Path", search_path, "");
  // A blank search path fails at once when required; otherwise the loop below runs on the empty
  // string and finds nothing.
  if (IsBlank(search_path) && required) throw IENoWenmoorPath(kNotFound);
  std::string root_dir;
  ReadRegistryString(hkLocalMachine, "\\Software\\Borland\\Delphi\\5.0", "RootDir", root_dir, "");
  auto replace_first = [](std::string& s, const std::string& what, const std::string& with) {
    size_t at = s.find(what);
    if (at != std::string::npos) s.replace(at, what.size(), with);
  };
  size_t start = 0;
  // The <= test also handles the last entry after the final ';'; empty entries are skipped.
  while (start <= search_path.size()) {
    size_t end = search_path.find(';', start);
    if (end == std::string::npos) end = search_path.size();
    std::string dir = search_path.substr(start, end - start);
    start = end + 1;
    if (dir.empty()) continue;
    // Only the first occurrence of each macro is replaced with the root directory: "$(DELPHI)\Lib"
    // with root "C:\D" becomes "C:\D\Lib".
    replace_first(dir, "$(DELPHI)", root_dir);
    replace_first(dir, "$(BCB)", root_dir);
    // The first directory holding the marker file wins and is returned without its trailing
    // backslash.
    if (platform::FileExists(IncludeTrailingBackslash(dir) + "W32V52.TXT")) return ExcludeTrailingBackslash(dir);
  }
  if (required) throw IENoWenmoorPath(kNotFound);
  return {};
}

void GiveUniqueName(TComponent* component, const std::string& base) {
  auto keep_ident_chars = [](std::string_view s) {
    std::string out;
    for (char ch : s)
      if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_')
        out.push_back(ch);
    return out;
  };
  std::string stem = base;
  // For an install file, "src\read-me.txt" gives "IFreadme_txt", and a name without extension such
  // as "Makefile" gives "IFMakefile_".
  if (dynamic_cast<TCustomInstallFile*>(component)) {
    const std::string name = ExtractFileName(base);
    const std::string ext = ExtractFileExt(name);
    stem = "IF" + keep_ident_chars(name.substr(0, name.size() - ext.size())) + "_" +
           keep_ident_chars(ext.empty() ? ext : ext.substr(1));
  }
  std::string candidate = stem;
  // Tries the stem, then stem1, stem2 and so on until the owner accepts the name.
  for (int n = 1; !component->CanTakeName(candidate); ++n) candidate = stem + std::to_string(n);
  component->SetName(candidate);
}

// Registers the three base classes with the class system; they publish no members of their own
// here.
WENMOOR_REGISTER_CLASS(TInstallContainer) {}
WENMOOR_REGISTER_CLASS(TInstallObject) {}
WENMOOR_REGISTER_CLASS(TFileRelated) {}

}  // namespace wenmoor
