/*
 * Keeps the process-wide class registry and the property tables that the form loader works
 * through. Each TClassInfo is registered once under its name and chained to its parent class. It
 * is then asked for properties (its own first, then inherited ones), for new instances through its
 * factory, or found by name without regard to case. TPropInfo::IsStored decides whether a property
 * differs from its default and so is written out. TPersistent::Assign hands the work to the
 * source's AssignTo, which refuses unless a class overrides it.
 */
#include "platform/rtl/persistent.h"

#include <map>

#include "platform/rtl/component.h"
#include "platform/rtl/exceptions.h"

namespace wenmoor {
namespace {

// Class names compare without regard to case; transparent, so that a
// lookup by a name in the text makes no string of it.
struct CaseLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return LessText(a, b); }
};

// The map is a function-local static built on its first use, so classes that register during the
// static initialisation of other files find it constructed, whatever order those files initialise
// in.
std::map<std::string, std::unique_ptr<TClassInfo>, CaseLess>& Registry() {
  static std::map<std::string, std::unique_ptr<TClassInfo>, CaseLess> registry;
  return registry;
}

}  // namespace

IntIdents::IntIdents(std::initializer_list<std::pair<const char*, int64_t>> names) : names_(names) {}

// Searches the list in order, so if two entries share a name (or a value, in NameOf) the first
// listed wins.
std::optional<int64_t> IntIdents::ValueOf(std::string_view ident) const {
  for (const auto& [name, value] : names_)
    if (SameText(name, ident)) return value;
  return std::nullopt;
}

const char* IntIdents::NameOf(int64_t value) const {
  for (const auto& [name, v] : names_)
    if (v == value) return name;
  return nullptr;
}

// A stored predicate, when present, can veto first. Otherwise a value is stored only when it is
// not the default: ordinals are compared with their declared default (with none declared they are
// always stored), and the other kinds count zero, empty or null as the default. For example, an
// Integer property with default 0 that holds 0 is not written.
bool TPropInfo::IsStored(const TPersistent& instance) const {
  if (stored && !stored(instance)) return false;
  switch (kind) {
    case TTypeKind::Integer:
    case TTypeKind::Boolean:
    case TTypeKind::Enumeration:
    case TTypeKind::Set:
      return !default_ordinal || get_ordinal(instance) != *default_ordinal;
    case TTypeKind::Float:
      return get_float(instance) != 0.0;
    case TTypeKind::String:
      return !get_string(instance).empty();
    case TTypeKind::Component:
      return get_object(instance) != nullptr;
    case TTypeKind::Method:
      return !get_method_name(instance).empty();
    case TTypeKind::Lines:
      return !get_lines(instance).empty();
    case TTypeKind::Binary:
      return !get_binary(instance).empty();
    case TTypeKind::Class:
      return get_object(instance) != nullptr;
  }
  return true;
}

TClassInfo::TClassInfo(std::string name, const TClassInfo* parent) : name_(std::move(name)), parent_(parent) {}

bool TClassInfo::InheritsFrom(const TClassInfo& other) const {
  for (const TClassInfo* c = this; c; c = c->parent_)
    if (c == &other) return true;
  return false;
}

// Walks from this class up to the root, so a property redeclared in a derived class shadows the
// parent's.
const TPropInfo* TClassInfo::FindProperty(std::string_view name) const {
  for (const TClassInfo* c = this; c; c = c->parent_)
    for (const TPropInfo& p : c->props_)
      if (SameText(p.name, name)) return &p;
  return nullptr;
}

std::vector<const TPropInfo*> TClassInfo::Properties() const {
  // Takes the parent's list first (recursively), then this class's properties. A redeclared name
  // replaces the parent's entry where it stands, so properties keep the order of their first
  // declaration, root class first.
  std::vector<const TPropInfo*> out = parent_ ? parent_->Properties() : std::vector<const TPropInfo*>{};
  for (const TPropInfo& p : props_) {
    bool replaced = false;
    for (auto& existing : out) {
      if (SameText(existing->name, p.name)) {
        existing = &p;
        replaced = true;
        break;
      }
    }
    if (!replaced) out.push_back(&p);
  }
  return out;
}

ComponentPtr<> TClassInfo::Create(TComponent* owner) const {
  // A class registered without a factory is abstract and cannot be built from text.
  if (!factory_) throw EComponentError("Cannot create an instance of the abstract class %s", name_);
  return factory_(owner);
}

const TClassInfo* TClassInfo::Find(std::string_view name) {
  auto& reg = Registry();
  auto it = reg.find(name);
  return it == reg.end() ? nullptr : it->second.get();
}

std::vector<const TClassInfo*> TClassInfo::All() {
  std::vector<const TClassInfo*> out;
  for (auto& [name, info] : Registry()) out.push_back(info.get());
  return out;
}

TPropInfo& TClassInfo::AddProperty(TPropInfo info) {
  props_.push_back(std::move(info));
  return props_.back();
}

TClassInfo& TClassInfo::Register(std::unique_ptr<TClassInfo> info) {
  // operator[] inserts an empty slot for a new name, so a non-empty slot means the name, in any
  // case, is already taken; the class already there stays registered when this throws.
  auto& slot = Registry()[info->Name()];
  // Two classes of one name would make scripts ambiguous: a programming error.
  if (slot) throw EComponentError("Class %s is registered twice", info->Name());
  slot = std::move(info);
  return *slot;
}

const TClassInfo& TObject::StaticClass() {
  // Registered once, on the first call; its null parent ends every InheritsFrom, FindProperty and
  // Properties walk.
  static const TClassInfo& info = TClassInfo::Register(std::make_unique<TClassInfo>("TObject", nullptr));
  return info;
}

void TPersistent::Assign(const TPersistent& source) { source.AssignTo(*this); }

// Default end of the double dispatch: a class that can copy itself into another overrides AssignTo
// or Assign, and any other pairing raises EConvertError naming both classes.
void TPersistent::AssignTo(TPersistent& dest) const {
  throw EConvertError("Cannot assign a %s to a %s", ClassName(), dest.ClassName());
}

WENMOOR_REGISTER_CLASS(TPersistent) {}

}  // namespace wenmoor
