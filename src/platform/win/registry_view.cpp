// The two views of a machine's registry (see registry_view.h).
#include "platform/win/registry_view.h"

#include "platform/rtl/typeinfo.h"
#include "platform/win/machine.h"

namespace wenmoor::platform {

namespace {

constexpr std::string_view kWow64Node = "Wow6432Node";
// The machine's 32-bit classes key. Walk treats a name missing directly below it as a lookup of
// the shared key one level up.
constexpr std::string_view kSharedClasses = "Software\\Classes\\Wow6432Node";
constexpr std::string_view kLinkValue = "SymbolicLinkValue";
// FollowLinks makes kMaxLinks + 1 queries, so a chain of up to 16 links resolves and a 17th link
// counts as a loop.
constexpr int kMaxLinks = 16;

// Splits at backslashes and drops empty names, so leading, trailing and doubled separators vanish:
// "\A\\B\" gives {"A", "B"}, and an empty path gives none. The views point into `path`, which must
// outlive the result.
std::vector<std::string_view> Names(std::string_view path) {
  std::vector<std::string_view> names;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) names.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

std::string Join(std::string_view base, std::string_view name) {
  if (base.empty()) return std::string(name);
  std::string out(base);
  out += '\\';
  out += name;
  return out;
}

std::string JoinAll(std::string key, const std::vector<std::string_view>& names, size_t from) {
  for (size_t i = from; i < names.size(); ++i) key = Join(key, names[i]);
  return key;
}

std::string_view LastName(std::string_view key) {
  const size_t slash = key.rfind('\\');
  return slash == std::string_view::npos ? key : key.substr(slash + 1);
}

std::string_view Parent(std::string_view key) {
  const size_t slash = key.rfind('\\');
  return slash == std::string_view::npos ? std::string_view() : key.substr(0, slash);
}

// The machine key a link names: "\Registry\Machine\Software\Classes\Wow6432Node"
// (UTF-16 without terminator, as Wine stores it). Links elsewhere are not
// followed: Wine's layout has none that a program of ours walks through.
std::optional<StoredKey> LinkTarget(const RegValue& value) {
  if (value.type != REG_LINK) return std::nullopt;
  std::string text;
  // Reads UTF-16LE units up to the first NUL and ignores a trailing odd byte; any non-ASCII unit
  // makes the link unusable.
  for (size_t i = 0; i + 1 < value.data.size(); i += 2) {
    const char16_t unit = static_cast<char16_t>(value.data[i] | value.data[i + 1] << 8);
    if (unit == 0) break;
    if (unit > 0x7F) return std::nullopt;
    text += static_cast<char>(unit);
  }
  constexpr std::string_view kMachine = "\\Registry\\Machine\\";
  // The prefix is matched without regard to case and must be followed by at least one character:
  // "\Registry\Machine\Software\Classes\Wow6432Node\" yields LocalMachine
  // "Software\Classes\Wow6432Node" once the trailing backslash is stripped.
  if (text.size() <= kMachine.size() || !SameText(text.substr(0, kMachine.size()), kMachine)) return std::nullopt;
  std::string path = text.substr(kMachine.size());
  while (!path.empty() && path.back() == '\\') path.pop_back();
  return StoredKey{RootKey::LocalMachine, path};
}

}  // namespace

RegistryView::RegistryView(RegistryStore& store, Bitness view)
    : store_(&store), redirected_(view == Bitness::k32 && HasTwoViews(store.Prefix())) {}

std::string RegistryView::IntoWow64(RootKey root, const std::string& key, std::string_view next) const {
  // SameText is used, so a key already named Wow6432Node in any case is not entered again. At the
  // root (an empty key) this checks for a top-level Wow6432Node, and each call that does not
  // return early costs one store lookup.
  if (SameText(next, kWow64Node) || SameText(LastName(key), kWow64Node)) return key;
  std::string wow = Join(key, kWow64Node);
  return store_->KeyExists(root, wow) ? wow : key;
}

std::optional<StoredKey> RegistryView::FollowLinks(StoredKey key) const {
  // Each round reads the key's SymbolicLinkValue; a key without one, or with a value of another
  // type, ends the chain. A target that does not parse or does not exist makes the whole chain
  // lead nowhere.
  for (int n = 0; n <= kMaxLinks; ++n) {
    std::optional<RegValue> link = store_->QueryValue(key.root, key.path, kLinkValue);
    if (!link || link->type != REG_LINK) return key;
    std::optional<StoredKey> target = LinkTarget(*link);
    if (!target || !store_->KeyExists(target->root, target->path)) return std::nullopt;
    key = std::move(*target);
  }
  return std::nullopt;  // a loop of links
}

StoredKey RegistryView::Walk(StoredKey key, std::string_view sub) const {
  // Trace, given a link from Software\Wow6432Node\Classes to Software\Classes\Wow6432Node, for
  // HKLM "Software\Classes\X": at becomes "Software", then "Software\Wow6432Node", then
  // "Software\Wow6432Node\Classes", which the link turns into "Software\Classes\Wow6432Node". If X
  // is missing there, "Software\Classes\X" is tried.
  const std::vector<std::string_view> names = Names(sub);
  const RootKey root = key.root;
  std::string at = IntoWow64(root, key.path, names.empty() ? std::string_view() : names.front());
  for (size_t i = 0; i < names.size(); ++i) {
    std::string next = Join(at, names[i]);
    // The first missing name ends the walk: the deepest existing key, with the remaining names
    // appended unchanged, is returned for CreateKey to make. At "Software\Wow6432Node" with Vendor
    // missing, {"Vendor", "App"} gives "Software\Wow6432Node\Vendor\App".
    if (!store_->KeyExists(root, next)) {
      // Classes the 32-bit side has no own copy of are the shared ones.
      std::string shared = root == RootKey::LocalMachine && SameText(at, kSharedClasses)
                               ? Join(Parent(at), names[i])
                               : std::string();
      if (shared.empty() || !store_->KeyExists(root, shared)) return StoredKey{root, JoinAll(at, names, i)};
      next = std::move(shared);
    }
    // Redirection is applied before links are followed, and a target is taken only when it stays
    // on this root. LinkTarget always names LocalMachine, so links under other roots stay as they
    // are.
    at = IntoWow64(root, next, i + 1 < names.size() ? names[i + 1] : std::string_view());
    std::optional<StoredKey> followed = FollowLinks(StoredKey{root, at});
    // A link that leads nowhere is taken as it stands; opening it fails.
    if (followed && followed->root == root) at = std::move(followed->path);
  }
  // With no names, the start key itself may be a link; otherwise the last key was already followed
  // inside the loop.
  if (names.empty()) {
    std::optional<StoredKey> followed = FollowLinks(StoredKey{root, at});
    if (followed && followed->root == root) at = std::move(followed->path);
  }
  return StoredKey{root, at};
}

StoredKey RegistryView::ResolveBelow(const StoredKey& base, std::string_view sub) const {
  if (!redirected_) {
    std::string path = base.path;
    for (std::string_view name : Names(sub)) path = Join(path, name);
    return StoredKey{base.root, path};
  }
  // Example: "CLSID\{x}" resolves to Software\Classes\Wow6432Node\CLSID\{x} when the machine holds
  // that key. ".txt", missing below Wow6432Node, falls back to Software\Classes\.txt, which equals
  // `direct`, so the result stays ClassesRoot ".txt".
  if (base.root == RootKey::ClassesRoot) {
    // HKEY_CLASSES_ROOT of a 32-bit program is its view of the machine's
    // classes. What is not redirected stays a key of HKEY_CLASSES_ROOT.
    std::string direct = std::string(kClassesKey);
    for (std::string_view name : Names(base.path)) direct = Join(direct, name);
    StoredKey machine = Walk(StoredKey{RootKey::LocalMachine, direct}, sub);
    for (std::string_view name : Names(sub)) direct = Join(direct, name);
    const StoredKey classes{RootKey::ClassesRoot, JoinAll(base.path, Names(sub), 0)};
    // Equal paths, compared without regard to case, mean no redirection happened, so the key stays
    // one of HKEY_CLASSES_ROOT.
    if (SameText(machine.path, direct)) return classes;
    // A class of the user's own, which the machine's classes lack.
    if (!store_->KeyExists(machine.root, machine.path) && store_->KeyExists(classes.root, classes.path)) return classes;
    return machine;
  }
  // DynData is never redirected; only its separators are normalized.
  if (base.root == RootKey::DynData) return StoredKey{base.root, JoinAll(base.path, Names(sub), 0)};
  return Walk(base, sub);
}

StoredKey RegistryView::Resolve(RootKey root, std::string_view path) const {
  return ResolveBelow(StoredKey{root, std::string()}, path);
}

// Each operation below resolves the path once through On and passes the stored key to the matching
// store call, so results and exceptions are the store's. A redirected call adds store lookups for
// every name walked.
bool RegistryView::KeyExists(RootKey root, std::string_view path) const {
  return On(root, path, [&](RootKey r, std::string_view p) { return store_->KeyExists(r, p); });
}

bool RegistryView::CreateKey(RootKey root, std::string_view path) const {
  return On(root, path, [&](RootKey r, std::string_view p) { return store_->CreateKey(r, p); });
}

bool RegistryView::DeleteKey(RootKey root, std::string_view path) const {
  return On(root, path, [&](RootKey r, std::string_view p) { return store_->DeleteKey(r, p); });
}

bool RegistryView::DeleteTree(RootKey root, std::string_view path) const {
  return On(root, path, [&](RootKey r, std::string_view p) { return store_->DeleteTree(r, p); });
}

std::vector<std::string> RegistryView::SubKeyNames(RootKey root, std::string_view path) const {
  return On(root, path, [&](RootKey r, std::string_view p) { return store_->SubKeyNames(r, p); });
}

std::vector<std::string> RegistryView::ValueNames(RootKey root, std::string_view path) const {
  return On(root, path, [&](RootKey r, std::string_view p) { return store_->ValueNames(r, p); });
}

std::optional<RegValue> RegistryView::QueryValue(RootKey root, std::string_view path, std::string_view name) const {
  return On(root, path, [&](RootKey r, std::string_view p) { return store_->QueryValue(r, p, name); });
}

bool RegistryView::SetValue(RootKey root, std::string_view path, std::string_view name, const RegValue& value,
                            RegistryStore::MissingKey missing) const {
  return On(root, path, [&](RootKey r, std::string_view p) { return store_->SetValue(r, p, name, value, missing); });
}

bool RegistryView::SetValues(RootKey root, std::string_view path,
                             const std::vector<std::pair<std::string, RegValue>>& values) const {
  return On(root, path, [&](RootKey r, std::string_view p) { return store_->SetValues(r, p, values); });
}

bool RegistryView::DeleteValue(RootKey root, std::string_view path, std::string_view name) const {
  return On(root, path, [&](RootKey r, std::string_view p) { return store_->DeleteValue(r, p, name); });
}

// The view keeps a pointer to the store that CurrentRegistry returns and must not outlive it.
RegistryView ProgramRegistry() { return RegistryView(CurrentRegistry(), ProgramBitness()); }

}  // namespace wenmoor::platform
