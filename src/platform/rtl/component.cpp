/*
 * Manages a tree of components in which each owner holds its children as ComponentPtrs, in
 * insertion order, along with an optional name index. Free-notification links are kept on both
 * components; each side is a Links list that builds a hash index once it grows past kIndexFrom
 * entries and, while indexed, leaves null holes on removal. BeforeDestruction, run by both the
 * deleter and the destructor, calls the Destroying hook once, tells the linked components,
 * destroys the owned children last first, and detaches the component from its owner. Free is for
 * owned components only; an unowned one is deleted through its ComponentPtr.
 */
#include "platform/rtl/component.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "platform/rtl/exceptions.h"

namespace wenmoor {

// Accepts a letter or underscore first, then letters, digits or underscores; for example, "_a1"
// passes, while "1a" and "" fail.
bool IsValidIdent(std::string_view ident) {
  if (ident.empty()) return false;
  auto alpha = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; };
  if (!alpha(ident[0])) return false;
  return std::all_of(ident.begin() + 1, ident.end(),
                     [&](char c) { return alpha(c) || std::isdigit(static_cast<unsigned char>(c)); });
}

// ---------------------------------------------------------------------------
// TComponent::Links

bool TComponent::Links::Contains(const TComponent* c) const {
  // Uses the index when it has been built, and otherwise scans the list.
  if (!index_.empty()) return index_.contains(c);
  return std::find(order_.begin(), order_.end(), c) != order_.end();
}

void TComponent::Links::Add(TComponent* c) {
  // Duplicates are ignored. count_ counts live entries only, because an indexed list may hold null
  // holes.
  if (Contains(c)) return;
  order_.push_back(c);
  ++count_;
  if (!index_.empty()) {
    index_.emplace(c, order_.size() - 1);
  } else if (order_.size() > kIndexFrom) {
    for (size_t i = 0; i < order_.size(); ++i) index_.emplace(order_[i], i);
  }
}

void TComponent::Links::Remove(const TComponent* c) {
  // An unindexed list erases in place and never has holes.
  if (index_.empty()) {
    auto it = std::find(order_.begin(), order_.end(), c);
    if (it == order_.end()) return;
    order_.erase(it);
    --count_;
    return;
  }
  auto found = index_.find(c);
  if (found == index_.end()) return;
  // An indexed list leaves a hole so the slots stored for the other entries stay valid; it
  // compacts when it becomes empty or when its slots outnumber twice the live count plus
  // kIndexFrom.
  order_[found->second] = nullptr;
  index_.erase(found);
  --count_;
  if (count_ == 0 || order_.size() > 2 * count_ + kIndexFrom) Compact();
}

TComponent* TComponent::Links::TakeLast() {
  while (!order_.empty() && !order_.back()) order_.pop_back();
  if (order_.empty()) return nullptr;
  TComponent* c = order_.back();
  order_.pop_back();
  --count_;
  if (!index_.empty()) {
    index_.erase(c);
    if (count_ == 0) Compact();
  }
  return c;
}

// Drops the holes; the index stays only for a long list (the holes are only
// ever in an indexed one).
void TComponent::Links::Compact() {
  // Erasing shifts the remaining entries, so the old slot numbers are stale and the index has to
  // be rebuilt.
  std::erase(order_, nullptr);
  index_.clear();
  if (order_.size() > kIndexFrom)
    for (size_t i = 0; i < order_.size(); ++i) index_.emplace(order_[i], i);
}

// ---------------------------------------------------------------------------
// TComponent

void ComponentDeleter::operator()(TComponent* c) const noexcept {
  if (!c) return;
  // Running this before delete lets an override of Destroying run while the object is still whole;
  // called from the destructor, it would reach only TComponent's version.
  c->BeforeDestruction();
  delete c;
}

TComponent::TComponent(TComponent* owner) : owner_(owner) {
  // The designing state is taken from the owner at construction time.
  if (owner && owner->IsDesigning()) state_.Include(csDesigning);
}

TComponent::~TComponent() {
  // Through the deleter this has all been done and does nothing. A component
  // destroyed otherwise (a root on the stack) must still free what it owns
  // while its list is intact, and leave no dangling link behind.
  BeforeDestruction();
}

void TComponent::StartDestruction() {
  // This guard ensures Destroying runs only once, even though Free, the deleter and the destructor
  // each lead here.
  if (destroying_hook_run_) return;
  destroying_hook_run_ = true;
  MarkDestroying();
  Destroying();
}

void TComponent::MarkDestroying() {
  state_.Include(csDestroying);
  for (auto& c : components_) c->MarkDestroying();
}

void TComponent::BeforeDestruction() noexcept {
  StartDestruction();
  // Tell everyone who asked, then drop the links both ways.
  while (TComponent* other = free_notifies_.TakeLast()) {
    other->free_notifies_.Remove(this);
    other->Notification(this, opRemove);
  }
  DestroyComponents();
  // An owned component reaching the deleter directly (not through Free or
  // its owner) still leaves its owner's list cleanly.
  if (owner_) {
    ComponentPtr<> self = owner_->RemoveComponent(this);
    // Releasing rather than resetting avoids a second delete, since the caller is already deleting
    // this object.
    static_cast<void>(self.release());  // we are being deleted by our caller
    owner_ = nullptr;  // also when the owner never took us in (a failed load)
  }
}

void TComponent::Destroying() {}

void TComponent::DestroyComponents() noexcept {
  // Clearing owner_ and listed_ before reset means the child's BeforeDestruction skips its owner
  // branch and does not search this list, from which it has already been popped.
  while (!components_.empty()) {
    ComponentPtr<> c = std::move(components_.back());
    components_.pop_back();
    UnindexName(c.get());
    c->owner_ = nullptr;
    c->listed_ = false;
    c.reset();
  }
}

void TComponent::Free() {
  if (!owner_) throw EComponentError("Free of the unowned component %s; its ComponentPtr owns it", name_);
  StartDestruction();
  // The reset deletes the component through the deleter; owner_ is already null by then, so
  // BeforeDestruction does not go back to the owner.
  ComponentPtr<> self = owner_->RemoveComponent(this);
  self.reset();
}

TComponent* TComponent::InsertComponent(ComponentPtr<> c) {
  TComponent* raw = c.get();
  // When the component moves from another owner, it leaves that owner's list first.
  if (raw->owner_ && raw->owner_ != this) {
    ComponentPtr<> released = raw->owner_->RemoveComponent(raw);
    static_cast<void>(released.release());  // `c` already owns it
  }
  raw->owner_ = this;
  raw->listed_ = true;
  components_.push_back(std::move(c));
  IndexName(raw);
  Notification(raw, opInsert);
  return raw;
}

ComponentPtr<> TComponent::RemoveComponent(TComponent* c) {
  // The notification is sent before the search, so it goes out even when `c` is not in the list,
  // in which case an empty ComponentPtr is returned.
  Notification(c, opRemove);
  // Searched from the end: components mostly go last created first.
  auto it = std::find_if(components_.rbegin(), components_.rend(), [c](const ComponentPtr<>& p) { return p.get() == c; });
  if (it == components_.rend()) return ComponentPtr<>();
  ComponentPtr<> out = std::move(*it);
  // std::next(it).base() gives the forward iterator to the same element the reverse iterator
  // points at.
  components_.erase(std::next(it).base());
  UnindexName(c);
  c->owner_ = nullptr;
  c->listed_ = false;
  return out;
}

void TComponent::IndexName(TComponent* c) {
  // Empty names are never indexed. When two components share a name, the index is dropped and
  // FindComponent scans the list instead, finding the one listed first.
  if (!names_indexed_ || c->name_.empty()) return;
  auto [it, added] = names_.try_emplace(c->name_, c);
  if (added || it->second == c) return;
  // Two components of one name: the list decides which is found.
  names_.clear();
  names_indexed_ = false;
}

void TComponent::UnindexName(TComponent* c) {
  if (!names_indexed_ || c->name_.empty()) return;
  auto it = names_.find(c->name_);
  // The entry is erased only when it points at `c`, so another component's entry under the same
  // name is kept.
  if (it != names_.end() && it->second == c) names_.erase(it);
}

void TComponent::Notification(TComponent* c, TOperation operation) {
  // The base reaction to a removal is to drop the free-notification link and forget the parent if
  // it is the component going away.
  if (operation == opRemove && c) {
    free_notifies_.Remove(c);
    if (c == parent_component_) parent_component_ = nullptr;
  }
}

void TComponent::FreeNotification(TComponent* c) {
  // A null component or this component itself is ignored; the link is recorded on both sides.
  if (!c || c == this) return;
  free_notifies_.Add(c);
  c->free_notifies_.Add(this);
  state_.Include(csFreeNotification);
}

void TComponent::RemoveFreeNotification(TComponent* c) {
  if (!c) return;
  free_notifies_.Remove(c);
  c->free_notifies_.Remove(this);
}

TComponent* TComponent::Components(int index) const {
  if (index < 0 || index >= ComponentCount()) throw EListError("List index out of bounds (%d)", index);
  return components_[static_cast<size_t>(index)].get();
}

TComponent* TComponent::FindComponent(std::string_view name) const {
  // An empty name is never found.
  if (name.empty()) return nullptr;
  if (names_indexed_) {
    auto it = names_.find(name);
    return it == names_.end() ? nullptr : it->second;
  }
  for (const auto& c : components_)
    if (SameText(c->name_, name)) return c.get();
  return nullptr;
}

int TComponent::ComponentIndex() const {
  // Returns -1 when there is no owner or when the owner's list does not hold this component; the
  // search is linear.
  if (!owner_) return -1;
  for (size_t i = 0; i < owner_->components_.size(); ++i)
    if (owner_->components_[i].get() == this) return static_cast<int>(i);
  return -1;
}

bool TComponent::CanTakeName(std::string_view name) const {
  if (!IsValidIdent(name)) return false;
  if (!owner_) return true;
  TComponent* other = owner_->FindComponent(name);
  return !other || other == this;
}

void TComponent::ValidateRename(TComponent* c, std::string_view, std::string_view new_name) const {
  // An empty name never clashes, and a clash with the renamed component itself does not count.
  if (new_name.empty()) return;
  TComponent* other = FindComponent(new_name);
  if (other && other != c) throw EComponentError("A component named %s already exists", new_name);
}

void TComponent::SetName(const std::string& name) {
  if (name == name_) return;
  // An empty name is allowed. An unowned component checks the new name against its own children,
  // since it calls ValidateRename on itself.
  if (!name.empty() && !IsValidIdent(name)) throw EComponentError("''%s'' is not a valid component name", name);
  if (owner_) owner_->ValidateRename(this, name_, name);
  else ValidateRename(nullptr, name_, name);
  // The owner's index is keyed by the old name, so the entry is removed before name_ changes and
  // added back afterwards; listed_ skips this when the owner's list does not hold the component.
  TComponent* indexer = listed_ ? owner_ : nullptr;
  if (indexer) indexer->UnindexName(this);
  name_ = name;
  if (indexer) indexer->IndexName(this);
}

void TComponent::SetDesigning(bool value) {
  if (value) state_.Include(csDesigning);
  else state_.Exclude(csDesigning);
  for (auto& c : components_) c->SetDesigning(value);
}

void TComponent::BeginLoading() {
  state_.Include(csLoading);
  state_.Include(csReading);
}

// Clears the same two flags that Loaded clears.
void TComponent::CancelLoading() {
  state_.Exclude(csLoading);
  state_.Exclude(csReading);
}

void TComponent::SetParentComponent(TComponent* parent) {
  parent_component_ = parent;
  // An owner outlives what it owns; any other parent must tell us it goes.
  if (parent && parent != owner_) FreeNotification(parent);
}

void TComponent::Loaded() {
  state_.Exclude(csLoading);
  state_.Exclude(csReading);
}

const std::any* TComponent::MethodAddress(std::string_view name) const {
  // Returns the handler of the first method whose name matches without regard to case, or null
  // when none matches.
  for (const Method& m : methods_)
    if (SameText(m.name, name)) return &m.handler;
  return nullptr;
}

WENMOOR_REGISTER_CLASS(TComponent) {
  // Name is not written out with the other properties, and Tag defaults to 0.
  c.Prop("Name", &T::Name, &T::SetName).Stored(false);
  c.Prop("Tag", &T::Tag, &T::SetTag).Default(0);
}

}  // namespace wenmoor
