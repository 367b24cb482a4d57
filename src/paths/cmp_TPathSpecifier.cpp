/*
 * Keeps the process-wide lists of path specifiers and of built-in specifier classes, and
 * implements the base specifier, the script-defined one and the one tied to a file container. A
 * specifier enters PathSpecifiers when constructed and leaves it when destroyed; standard ones
 * also enter StandardPathSpecifiers. CreateStandardSpecifiers walks the class list and uses the
 * removal count to create the built-in specifiers a form lacks. The base GetPath clears the path
 * and lets OnGetPath fill it. TpsFileContainer reads its container's destination, watches the
 * container's lifetime through free notification, and on load replaces the container's automatic
 * specifier.
 */
#include "paths/cmp_TPathSpecifier.h"

#include <algorithm>

#include "paths/specifiers_Office.h"
#include "paths/specifiers_windows.h"
#include "script/cmp_TFileContainer.h"
#include "script/cmp_TCustomInstallFile.h"
#include "script/script_exceptions.h"

namespace wenmoor {

// ---------------------------------------------------------------------------
// Lists

TPathSpecifierList& PathSpecifiers() {
  // A function-local static is built on first call, so specifiers constructed while other files
  // initialise still find the list.
  static TPathSpecifierList list;
  return list;
}

TStandardPathSpecList& StandardPathSpecifiers() {
  static TStandardPathSpecList list;
  return list;
}

TPathSpecifierClassList& PathSpecifierClasses() {
  // Filled on first use, in the documented group order, rather than by
  // static initialisers whose order between files C++ leaves open.
  static TPathSpecifierClassList list = [] {
    TPathSpecifierClassList l;
    RegisterWindowsSpecifierClasses(l);
    RegisterOfficeSpecifierClasses(l);
    return l;
  }();
  return list;
}

void TPathSpecifierList::Add(TCustomPathSpecifier* s) {
  // Because null is refused, Find can call into every entry without a check.
  if (!s) throw IEPathSpecifierList("Tried to add a nil object to the path specifier list");
  items_.push_back(s);
}

void TPathSpecifierList::Remove(TCustomPathSpecifier* s) {
  // Removes every occurrence of s; the counter rises even when s was absent, which only makes the
  // next CreateStandardSpecifiers scan again.
  items_.erase(std::remove(items_.begin(), items_.end(), s), items_.end());
  ++removals_;
}

TCustomPathSpecifier* TPathSpecifierList::Find(const TClassInfo& cls) const {
  // The first match in creation order wins, and descendants count, so asking for a base class
  // returns the earliest specifier of any subclass.
  for (TCustomPathSpecifier* s : items_)
    if (s->InheritsFrom(cls)) return s;
  return nullptr;
}

TCustomPathSpecifier* TPathSpecifierList::FindSpecifier(const TClassInfo& cls) const {
  if (TCustomPathSpecifier* s = Find(cls)) return s;
  throw IEPathSpecifier("Could not find the path specifier");
}

void TPathSpecifierClassList::Add(const TClassInfo* cls) {
  if (!cls) throw IEPathSpecifierClassList("Tried to add a nil object to the path specifier list");
  items_.push_back(cls);
}

void CreateStandardSpecifiers(TComponent* owner, bool only_missing) {
  TPathSpecifierClassList& classes = PathSpecifierClasses();
  TPathSpecifierList& existing = PathSpecifiers();
  // Every script object placed on a form asks for the missing ones: once
  // every class has a specifier, one goes missing only by leaving the list,
  // and a class is added only by registering it.
  struct Complete {
    uint64_t removals = 0;
    // -1 matches no real count, so the first call with only_missing always scans.
    int classes = -1;
  };
  static Complete complete;
  // Unchanged class and removal counts since the last full pass mean every class still has an
  // instance, so nothing is created.
  if (only_missing && complete.classes == classes.Count() && complete.removals == existing.Removals()) return;
  // With only_missing false, every class gets a new instance whether or not one exists.
  for (int i = 0; i < classes.Count(); ++i) {
    const TClassInfo& cls = *classes.Items(i);
    if (only_missing && existing.Find(cls)) continue;
    ComponentPtr<> made = cls.Create(owner);
    // The constructor run by Create has already entered the specifier into PathSpecifiers.
    auto* specifier = static_cast<TCustomPathSpecifier*>(made.get());
    specifier->SetName(specifier->DefaultName());
    // The owner now owns the specifier; when it frees it, the destructor takes it off the list.
    owner->InsertComponent(std::move(made));
  }
  // Recorded after creating, so the next only_missing call returns at once unless a class is
  // registered or a specifier is removed.
  complete = {existing.Removals(), classes.Count()};
}

// ---------------------------------------------------------------------------
// TCustomPathSpecifier

TCustomPathSpecifier::TCustomPathSpecifier(TComponent* owner) : TComponent(owner) { PathSpecifiers().Add(this); }

TCustomPathSpecifier::~TCustomPathSpecifier() { PathSpecifiers().Remove(this); }

void TCustomPathSpecifier::CheckComponent(TComponent*) {}

void TCustomPathSpecifier::GetDescription(std::string& text) { text = "Unspecified"; }

void TCustomPathSpecifier::GetComponentDescription(TComponent*, std::string& text) { GetDescription(text); }

void TCustomPathSpecifier::GetPath(TComponent* component, std::string& path) {
  // Cleared first, so with no handler, or one that appends, the path holds only what OnGetPath
  // wrote.
  path.clear();
  OnGetPath(component, path);
}

void TCustomPathSpecifier::GetShortName(std::string& text) { GetDescription(text); }

void TCustomPathSpecifier::GetComponentShortName(TComponent* component, std::string& text) {
  GetComponentDescription(component, text);
}

std::string TCustomPathSpecifier::Path(TComponent* component) {
  std::string p;
  GetPath(component, p);
  return p;
}

std::string TCustomPathSpecifier::Description() {
  std::string t;
  GetDescription(t);
  return t;
}

std::string TCustomPathSpecifier::ShortName() {
  std::string t;
  GetShortName(t);
  return t;
}

// ---------------------------------------------------------------------------
// TPathSpecifier

TPathSpecifier::TPathSpecifier(TComponent* owner) : TCustomPathSpecifier(owner) {}

// Example with path "C:\App": "%P\bin" gives "C:\App\bin", "100%%" gives "100%", "%x" gives "x",
// and a final "%" is dropped because percent is still set when the loop ends.
std::string TPathSpecifier::ExpandPathMacro(const std::string& text, const std::string& path) {
  std::string out;
  bool percent = false;
  for (char c : text) {
    if (!percent) {
      if (c == '%') percent = true;
      else out.push_back(c);
      continue;
    }
    percent = false;
    if (c == '%') out.push_back('%');
    else if (c == 'P' || c == 'p') out += path;
    else out.push_back(c);
  }
  return out;
}

// ---------------------------------------------------------------------------
// TStandardPathSpecifier

TStandardPathSpecifier::TStandardPathSpecifier(TComponent* owner) : TCustomPathSpecifier(owner) {
  StandardPathSpecifiers().Add(this);
}

TStandardPathSpecifier::~TStandardPathSpecifier() { StandardPathSpecifiers().Remove(this); }

// ---------------------------------------------------------------------------
// TpsFileContainer

namespace {
int& NameClashCounter() {
  // One counter for the whole process, so clash names keep rising across owners.
  static int counter = 0;
  return counter;
}
}  // namespace

TpsFileContainer::TpsFileContainer(TComponent* owner) : TCustomPathSpecifier(owner) {}

TpsFileContainer::~TpsFileContainer() {
  // The container's link is cleared only while it still points here; a container that took another
  // specifier keeps that one.
  if (file_container_ && file_container_->FileContainerSpecifier() == this)
    file_container_->SetFileContainerSpecifier(nullptr);
}

void TpsFileContainer::SetFileContainer(TFileContainer* c) {
  // The old container stops being watched before the switch, so its later removal does not clear
  // the new link; watching the new one lets Notification clear the pointer when it is freed.
  if (file_container_ && file_container_ != c) RemoveFreeNotification(file_container_);
  file_container_ = c;
  if (c) FreeNotification(c);
}

void TpsFileContainer::TakeAutomaticName() {
  std::string name = "psFileContainer";
  // Tries the plain name, then with 1, 2, … appended until CanTakeName accepts one.
  for (int n = 1; !CanTakeName(name); ++n) name = "psFileContainer" + std::to_string(n);
  TComponent::SetName(name);
}

void TpsFileContainer::SetName(const std::string& name) {
  if (Owner() && !name.empty()) {
    TComponent* other = Owner()->FindComponent(name);
    if (other && other != this) {
      // The stored specifier takes its stored name; whoever had it moves aside.
      std::string fresh;
      do {
        // The counter is increased before use, so the first clash name is "nameClash1", and it
        // goes on rising until the other component can take the name.
        fresh = "nameClash" + std::to_string(++NameClashCounter());
      } while (!other->CanTakeName(fresh));
      other->SetName(fresh);
    }
  }
  // Runs after the other component has moved aside, so the base SetName finds the name free.
  TComponent::SetName(name);
}

void TpsFileContainer::CheckComponent(TComponent* component) {
  // Containers, groups and install files are refused; any other component may use the container's
  // path.
  if (dynamic_cast<TFileContainer*>(component) || dynamic_cast<TCustomInstallGroup*>(component) ||
      dynamic_cast<TCustomInstallFile*>(component))
    throw IEPathSpecifier("A file container cannot reference another file container or group");
}

void TpsFileContainer::GetPath(TComponent* component, std::string& path) {
  // The check comes first, so a refused component gets the exception and not a path; without a
  // container the path is empty.
  CheckComponent(component);
  path = file_container_ ? file_container_->GetDestinationDir() : std::string();
}

void TpsFileContainer::GetDescription(std::string& text) {
  text = file_container_ ? "Path into which " + file_container_->Description() + " will be installed"
                         : "Path specifier for unknown file container";
}

void TpsFileContainer::GetShortName(std::string& text) {
  text = file_container_ ? "<" + file_container_->Description() + ">" : "Path specifier for unknown file container";
}

void TpsFileContainer::Loaded() {
  TCustomPathSpecifier::Loaded();
  // Runs after the stored properties were read, so a stored link to a container is already set
  // here.
  if (!file_container_) return;
  TpsFileContainer* automatic = file_container_->FileContainerSpecifier();
  // The automatic specifier is freed only if it has an owner; this one then becomes the
  // container's specifier.
  if (automatic && automatic != this && automatic->Owner()) automatic->Free();
  file_container_->SetFileContainerSpecifier(this);
}

void TpsFileContainer::Notification(TComponent* c, TOperation operation) {
  TCustomPathSpecifier::Notification(c, operation);
  // Clears the pointer when the watched container is freed, so later calls find no container and
  // give an empty path.
  if (operation == opRemove && c && c == file_container_) file_container_ = nullptr;
}

WENMOOR_REGISTER_CLASS(TCustomPathSpecifier) {}
WENMOOR_REGISTER_CLASS(TPathSpecifier) {
  c.Prop("Description", &T::GetDescriptionText, &T::SetDescription);
  c.Event("OnGetPath", &T::OnGetPath);
}
WENMOOR_REGISTER_CLASS(TStandardPathSpecifier) {}
WENMOOR_REGISTER_CLASS(TpsFileContainer) { c.Prop("FileContainer", &T::FileContainer, &T::SetFileContainer); }

}  // namespace wenmoor
