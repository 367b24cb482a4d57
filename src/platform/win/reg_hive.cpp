/*
 * Keeps one hive's key tree and the edits made to it. Each path is walked one component at a time
 * by NextKeyPart, and each component is folded with FoldName to look it up in, or insert it into,
 * the ordered subkey and value maps. Create checks the depth before it changes anything, then
 * builds missing keys through Child. SetValue goes through Create and then PutValue. Each edit
 * takes its time from the caller, and clearing a key's section makes the writer format that key
 * again instead of copying its text from the file.
 */
#include "platform/win/reg_hive.h"

#include <algorithm>
#include <chrono>

#include "platform/win/reg_text.h"

namespace wenmoor::platform {

bool NextKeyPart(std::string_view& rest, std::string_view& part) {
  while (!rest.empty() && rest.front() == '\\') rest.remove_prefix(1);
  if (rest.empty()) return false;
  // find returns npos when no backslash is left; min turns that into the whole remainder.
  const size_t end = std::min(rest.find('\\'), rest.size());
  part = rest.substr(0, end);
  rest.remove_prefix(end);
  return true;
}

size_t KeyDepth(std::string_view path) {
  size_t depth = 0;
  for (std::string_view rest = path, part; NextKeyPart(rest, part);) ++depth;
  return depth;
}

void CheckKeyDepth(std::string_view path) {
  const size_t depth = KeyDepth(path);
  // The depth is checked before any node exists, so a refused path leaves the tree untouched.
  if (depth <= kMaxKeyDepth) return;
  // The path itself can be megabytes long: its first names are enough to find it.
  std::string shown;
  size_t names = 0;
  // At most four names are shown: a path 600 levels deep is reported as its first four names
  // followed by `\...`.
  for (std::string_view rest = path, part; NextKeyPart(rest, part) && names < 4; ++names) {
    if (!shown.empty()) shown += '\\';
    shown += part;
  }
  throw RegistryKeyTooDeep("The registry key " + shown + "\\... is nested " + std::to_string(depth) +
                           " levels deep; the registry allows at most " + std::to_string(kMaxKeyDepth));
}

uint64_t FileTimeNow() {
  constexpr uint64_t kTicks1601To1970 = 116444736000000000ULL;
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  // Nanoseconds divided by 100 give FILETIME ticks, which are then offset from 1970 back to 1601.
  const auto ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count() / 100;
  return kTicks1601To1970 + static_cast<uint64_t>(ticks);
}

RegNode* RegNode::FindSubkey(std::string_view name_fold) const {
  auto it = subkeys.find(name_fold);
  return it != subkeys.end() ? it->second.get() : nullptr;
}

const RegNamedValue* RegNode::FindValue(std::string_view name) const {
  auto it = values.find(FoldName(name));
  return it != values.end() ? &it->second : nullptr;
}

std::string RegNode::Path() const {
  std::vector<const RegNode*> chain;
  // The root has no parent, so it is never added to the chain and its Path is empty.
  for (const RegNode* n = this; n->parent; n = n->parent) chain.push_back(n);
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!path.empty()) path += '\\';
    path += (*it)->name;
  }
  return path;
}

RegHive::RegHive() : root_(std::make_unique<RegNode>()) {}

RegNode* RegHive::Find(std::string_view path) const {
  RegNode* node = root_.get();
  for (std::string_view rest = path, part; NextKeyPart(rest, part);) {
    node = node->FindSubkey(FoldName(part));
    if (!node) return nullptr;
  }
  return node;
}

std::string_view RegHive::KeepSource(std::string text) {
  source_ = std::make_unique<const std::string>(std::move(text));
  return *source_;
}

RegNode& RegHive::Child(RegNode& node, std::string_view name, uint64_t now) {
  std::string fold = FoldName(name);
  auto it = node.subkeys.end();
  // When the new fold sorts after the last subkey, `it` stays at end and emplace_hint appends
  // without a search. Otherwise lower_bound finds the existing key or the insertion place.
  if (!node.subkeys.empty() && !(node.subkeys.rbegin()->first < fold)) it = node.subkeys.lower_bound(fold);
  if (it == node.subkeys.end() || it->first != fold) {
    auto child = std::make_unique<RegNode>();
    child->name = std::string(name);
    child->parent = &node;
    child->modified = now;
    it = node.subkeys.emplace_hint(it, std::move(fold), std::move(child));
  }
  return *it->second;
}

RegNode& RegHive::Create(std::string_view path, uint64_t now, ParentTime parents) {
  CheckKeyDepth(path);
  RegNode* node = root_.get();
  for (std::string_view rest = path, part; NextKeyPart(rest, part);) {
    const size_t before = node->subkeys.size();
    RegNode& child = Child(*node, part, now);
    // A change in the map's size shows that Child created the node; only then is the parent
    // touched.
    if (parents == ParentTime::Touch && node->subkeys.size() != before) {
      node->modified = now;
      node->section = {};
    }
    node = &child;
  }
  return *node;
}

bool RegHive::DeleteTree(std::string_view path, uint64_t now) {
  RegNode* node = Find(path);
  // Only the root has a null parent, so this refuses deleting the root.
  if (!node || !node->parent) return false;
  RegNode* parent = node->parent;
  // The node was reached through the fold of its name, so find succeeds. Erasing the unique_ptr
  // destroys the whole subtree.
  parent->subkeys.erase(parent->subkeys.find(FoldName(node->name)));
  parent->modified = now;
  parent->section = {};
  return true;
}

bool RegHive::PutValue(RegNode& node, std::string_view name, RegValue value) {
  node.section = {};
  std::string fold = FoldName(name);
  auto it = node.values.end();
  // An empty map also counts as appending, and this flag is what PutValue returns.
  const bool last = node.values.empty() || node.values.rbegin()->first < fold;
  if (!last) it = node.values.lower_bound(fold);
  if (it != node.values.end() && it->first == fold) {
    it->second.value = std::move(value);  // the name keeps the spelling it was stored with
  } else {
    node.values.emplace_hint(it, std::move(fold), RegNamedValue{std::string(name), std::move(value)});
  }
  return last;
}

void RegHive::SetValue(std::string_view path, std::string_view name, const RegValue& value,
                       uint64_t now) {
  RegNode& node = Create(path, now);
  PutValue(node, name, value);
  // This is set after PutValue, so an existing key also gets the time `now`, not only a newly
  // created one.
  node.modified = now;
}

bool RegHive::DeleteValue(std::string_view path, std::string_view name, uint64_t now) {
  RegNode* node = Find(path);
  if (!node) return false;
  auto it = node->values.find(FoldName(name));
  if (it == node->values.end()) return false;
  node->values.erase(it);
  node->modified = now;
  node->section = {};
  return true;
}

}  // namespace wenmoor::platform
