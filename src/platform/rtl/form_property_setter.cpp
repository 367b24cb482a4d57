/*
 * Applies a parsed object's properties to a live instance through the class registry, turning
 * every mismatch into an EFormError at the place in the text. SetAll rejects a repeated path
 * first, then hands each property to Set. Set walks the dotted path through sub-objects and passes
 * the last part to SetValue, which checks the value's kind against the property's kind and calls
 * the matching setter. Collections are refilled through SetCollection, which calls SetAll again
 * for each item. Component and method values are only queued in the shared fixups vector.
 */
#include "platform/rtl/form_property_setter.h"

#include <algorithm>
#include <utility>

#include "platform/rtl/collection.h"
#include "platform/rtl/form_error.h"

namespace wenmoor {
namespace {

// The first property, in the order of the text, whose path an earlier one
// has (without regard to case); null when none has. It runs for every
// object of a script: sorting pointers to the paths copies none of them.
const FormProperty* FirstRepeated(const std::vector<FormProperty>& props) {
  // Fewer than two properties cannot repeat a path.
  if (props.size() < 2) return nullptr;
  // Most objects set a handful of properties: comparing each with those
  // before it is cheaper than sorting them.
  constexpr size_t kCompareAll = 16;
  // At 16 properties this makes at most 120 comparisons. It returns props[i] for the smallest i
  // that matches an earlier path, which is the first repeat in the text.
  if (props.size() <= kCompareAll) {
    for (size_t i = 1; i < props.size(); ++i)
      for (size_t j = 0; j < i; ++j)
        if (SameText(props[j].path, props[i].path)) return &props[i];
    return nullptr;
  }
  // Pointers into one vector compare in the order of the text, so tie-breaking on the address
  // keeps equal paths in that order.
  std::vector<const FormProperty*> sorted;
  sorted.reserve(props.size());
  for (const FormProperty& p : props) sorted.push_back(&p);
  // Equal paths end up side by side, in the order of the text.
  std::sort(sorted.begin(), sorted.end(), [](const FormProperty* a, const FormProperty* b) {
    if (LessText(a->path, b->path)) return true;
    return !LessText(b->path, a->path) && a < b;
  });
  // Of each adjacent equal pair, the later one is a repeat; the lowest address among those is the
  // first repeat in the text. With paths A, B, A, B the sorted order is A0, A2, B1, B3, the
  // candidates are A2 and B3, and A2 is returned.
  const FormProperty* first = nullptr;
  for (size_t i = 1; i < sorted.size(); ++i) {
    if (SameText(sorted[i - 1]->path, sorted[i]->path) && (!first || sorted[i] < first)) first = sorted[i];
  }
  return first;
}

// Describes what the property accepts, for the "expected" half of FailKind's message.
std::string Expected(const TPropInfo& info, const TPersistent& obj) {
  switch (info.kind) {
    case TTypeKind::Integer:
      return info.int_idents ? "an integer or a named value" : "an integer";
    case TTypeKind::Boolean:
      return "True or False";
    case TTypeKind::Enumeration:
      return Format("a value of %s", info.enum_info->TypeName());
    case TTypeKind::Set:
      return Format("a set of %s", info.enum_info->TypeName());
    case TTypeKind::Float:
      return "a number";
    case TTypeKind::String:
      return "a string";
    case TTypeKind::Component:
      return "a component name";
    case TTypeKind::Method:
      return "an event handler name";
    case TTypeKind::Lines:
      return "a list of strings";
    case TTypeKind::Binary:
      return "binary data";
    // A non-collection sub-object takes no value of its own: only its properties can be set,
    // through a dotted path.
    case TTypeKind::Class: {
      TPersistent* sub = info.get_object(obj);
      if (dynamic_cast<TCollection*>(sub)) return "a collection";
      return Format("no value (set its properties as %s.Name)", info.name);
    }
  }
  return "another value";
}

// Describes the value found. Only integers and identifiers show their content.
std::string Describe(const FormValue& v) {
  switch (v.kind) {
    case FormValue::Kind::Integer:
      return Format("the integer %d", v.integer);
    case FormValue::Kind::Float:
      return "a floating-point number";
    case FormValue::Kind::String:
      return "a string";
    case FormValue::Kind::Ident:
      return Format("'%s'", v.text);
    case FormValue::Kind::Set:
      return "a set";
    case FormValue::Kind::List:
      return "a list";
    case FormValue::Kind::Collection:
      return "a collection";
    case FormValue::Kind::Binary:
      return "binary data";
  }
  return "a value";
}

}  // namespace

FormPropertySetter::FormPropertySetter(std::string file_name, std::vector<FormFixup>& fixups)
    : file_name_(std::move(file_name)), fixups_(fixups) {}

void FormPropertySetter::Fail(FormPos pos, std::string reason) const {
  throw EFormError(file_name_, pos.line, pos.column, std::move(reason));
}

void FormPropertySetter::FailKind(const TPropInfo& info, const FormProperty& prop, const TPersistent& obj) const {
  Fail(prop.value.pos, Format("Invalid value for %s: expected %s but found %s", prop.path,
                              Expected(info, obj), Describe(prop.value)));
}

// The repeat check runs before the first Set, so a repeated path fails with none of `props`
// applied.
void FormPropertySetter::SetAll(TPersistent& target, const std::vector<FormProperty>& props) {
  // A second value for one property would be a silent override at best and,
  // for a collection, would free items that references still point to.
  if (const FormProperty* twice = FirstRepeated(props)) Fail(twice->pos, Format("Property %s is set twice", twice->path));
  for (const FormProperty& p : props) Set(target, p);
}

void FormPropertySetter::Set(TPersistent& target, const FormProperty& prop) {
  // Every part but the last names a sub-object to walk into.
  TPersistent* obj = &target;
  std::string_view rest = prop.path;
  // For "Font.Name" the loop runs once, walking into Font, and leaves part as "Name". A path of
  // one part skips the loop.
  std::string_view part = TakeFirstPart(rest);
  for (size_t i = 0; !rest.empty(); ++i, part = TakeFirstPart(rest)) {
    const TPropInfo* step = obj->ClassType().FindProperty(part);
    if (!step) Fail(prop.PartPos(i), Format("Property %s does not exist in %s", part, obj->ClassName()));
    if (step->kind != TTypeKind::Class)
      Fail(prop.PartPos(i), Format("Property %s of %s has no properties of its own", step->name, obj->ClassName()));
    TPersistent* sub = step->get_object(*obj);
    if (!sub) Fail(prop.PartPos(i), Format("Property %s of %s holds no object", step->name, obj->ClassName()));
    obj = sub;
  }
  // The last part's position is the one after every earlier part.
  const FormPos last_pos = prop.PartPos(prop.later_pos.size());
  const TPropInfo* info = obj->ClassType().FindProperty(part);
  if (!info) Fail(last_pos, Format("Property %s does not exist in %s", part, obj->ClassName()));
  if (info->read_only) Fail(last_pos, Format("Property %s of %s is read-only", info->name, obj->ClassName()));
  // An EFormError raised deeper, such as inside a collection item, passes on unchanged so that it
  // keeps its own place.
  try {
    SetValue(*obj, *info, prop);
  } catch (const EFormError&) {
    throw;
  } catch (const Exception& e) {
    // The object refused the value: keep its reason, add the place.
    Fail(prop.value.pos, Format("Cannot set %s: %s", prop.path, e.Message()));
  }
}

int64_t FormPropertySetter::ToOrdinal(const TPropInfo& info, const FormProperty& prop) const {
  const FormValue& v = prop.value;
  int64_t n = v.integer;
  // '$' literals are bit patterns: $80000005 is the negative 32-bit value
  // with those bits, as colours with the high bit set are written.
  if (v.hex && info.min_ordinal < 0 && info.max_ordinal < INT64_MAX && n > info.max_ordinal) {
    uint64_t span = static_cast<uint64_t>(info.max_ordinal) + 1;
    uint64_t bits = static_cast<uint64_t>(n);
    if (bits < 2 * span) n = static_cast<int64_t>(bits - 2 * span);
  }
  // The error reports the value as written, not the wrapped one.
  if (n < info.min_ordinal || n > info.max_ordinal) {
    Fail(v.pos, Format("Value %d is out of range for %s (%d to %d)", v.integer, prop.path, info.min_ordinal,
                       info.max_ordinal));
  }
  return n;
}

void FormPropertySetter::SetValue(TPersistent& obj, const TPropInfo& info, const FormProperty& prop) {
  const FormValue& v = prop.value;
  using K = FormValue::Kind;
  switch (info.kind) {
    case TTypeKind::Integer:
      // A named value is tried only for an identifier; any other kind must be a plain integer.
      if (v.kind == K::Ident && info.int_idents) {
        std::optional<int64_t> n = info.int_idents->ValueOf(v.text);
        if (!n) Fail(v.pos, Format("'%s' is not a known value of %s", v.text, prop.path));
        return info.set_ordinal(obj, *n);
      }
      if (v.kind != K::Integer) FailKind(info, prop, obj);
      info.set_ordinal(obj, ToOrdinal(info, prop));
      return;
    case TTypeKind::Boolean:
      if (v.kind == K::Ident && SameText(v.text, "True")) return info.set_ordinal(obj, 1);
      if (v.kind == K::Ident && SameText(v.text, "False")) return info.set_ordinal(obj, 0);
      // FailKind never returns, so no case falls through into the next.
      FailKind(info, prop, obj);
    case TTypeKind::Enumeration: {
      if (v.kind != K::Ident) FailKind(info, prop, obj);
      int ordinal = info.enum_info->ValueOf(v.text);
      if (ordinal < 0) Fail(v.pos, Format("'%s' is not a value of %s", v.text, info.enum_info->TypeName()));
      info.set_ordinal(obj, ordinal);
      return;
    }
    case TTypeKind::Set: {
      if (v.kind != K::Set) FailKind(info, prop, obj);
      uint64_t bits = 0;
      // Each element sets the bit of its ordinal, so elements 0 and 3 give 9. An ordinal of 64 or
      // more cannot fit in the mask and is refused.
      for (const FormValue& e : v.items) {
        int ordinal = info.enum_info->ValueOf(e.text);
        if (ordinal < 0 || ordinal >= 64)
          Fail(e.pos, Format("Set element '%s' is not a value of %s", e.text, info.enum_info->TypeName()));
        bits |= uint64_t{1} << ordinal;
      }
      info.set_ordinal(obj, static_cast<int64_t>(bits));
      return;
    }
    case TTypeKind::Float:
      if (v.kind == K::Float) return info.set_float(obj, v.real);
      // Hex integers are refused here, since they are taken as bit patterns.
      if (v.kind == K::Integer && !v.hex) return info.set_float(obj, static_cast<double>(v.integer));
      FailKind(info, prop, obj);
    case TTypeKind::String:
      if (v.kind != K::String) FailKind(info, prop, obj);
      info.set_string(obj, v.text);
      return;
    case TTypeKind::Component:
    case TTypeKind::Method:
      if (v.kind != K::Ident) FailKind(info, prop, obj);
      // The path and identifier are copied into the fixup, which the reader resolves once every
      // object exists.
      fixups_.push_back({&obj, &info, v.pos, prop.path, v.text});
      return;
    case TTypeKind::Lines: {
      if (v.kind != K::List) FailKind(info, prop, obj);
      std::vector<std::string> lines;
      // Every item is checked before set_lines, so a bad item leaves the property unchanged.
      for (const FormValue& item : v.items) {
        if (item.kind != K::String)
          Fail(item.pos, Format("Invalid item of %s: expected a string but found %s", prop.path,
                                Describe(item)));
        lines.push_back(item.text);
      }
      info.set_lines(obj, lines);
      return;
    }
    case TTypeKind::Binary:
      if (v.kind != K::Binary) FailKind(info, prop, obj);
      info.set_binary(obj, v.bytes);
      return;
    case TTypeKind::Class:
      SetCollection(obj, info, prop);
      return;
  }
}

void FormPropertySetter::SetCollection(TPersistent& obj, const TPropInfo& info, const FormProperty& prop) {
  auto* coll = dynamic_cast<TCollection*>(info.get_object(obj));
  if (!coll || prop.value.kind != FormValue::Kind::Collection) FailKind(info, prop, obj);
  // The collection is cleared before refilling. A fault in a later item leaves the items added up
  // to that point.
  coll->Clear();
  for (const FormValue::Item& item : prop.value.collection) {
    TCollectionItem* added = nullptr;
    try {
      added = coll->Add();
    } catch (const Exception& e) {
      Fail(item.pos, Format("Cannot add an item to %s: %s", prop.path, e.Message()));
    }
    // Each item gets its own repeat check and path handling; a nested collection recurses through
    // here.
    SetAll(*added, item.properties);
  }
}

}  // namespace wenmoor
