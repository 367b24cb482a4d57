// The registry as a program of one bitness sees it: the 64-bit view (the
// keys as stored) or the 32-bit view that a 64-bit machine gives its 32-bit
// programs (wow64.h says which machines and programs).
//
//   platform::RegistryView view = platform::ProgramRegistry();
//   view.SetValue(RootKey::LocalMachine, "Software\\Fennick Software\\Quarry", "InstallPath", value);
//   // a 32-bit program on a 64-bit machine: stored below Software\Wow6432Node
//
// Rules of the 32-bit view, as Wine's server applies them (so that
// `wine reg ... /reg:32` and a 32-bit program under Wine see what we see):
// - Walking a path from its root, a key that has a subkey "Wow6432Node"
//   (and is not itself named so) is left for that subkey before the next
//   name is looked up, and after the last one: HKLM\Software\X is
//   Software\Wow6432Node\X, and HKLM\Software itself is Software\Wow6432Node.
//   A name "Wow6432Node" in the path is taken as it stands. Keys without
//   such a subkey (HKCU\Software in Wine's prefixes) are shared.
// - Keys that both views share are symbolic links in the 32-bit tree
//   (Wine's prefixes link Software\Wow6432Node\Classes to
//   Software\Classes\Wow6432Node, and a list of keys Windows shares back to
//   their 64-bit keys): a key with a "SymbolicLinkValue" of type REG_LINK
//   naming \Registry\Machine\... is followed.
// - Below HKLM\Software\Classes\Wow6432Node, a name that is missing there
//   is looked up in HKLM\Software\Classes: classes are shared unless the
//   32-bit side has its own (CLSID, Interface, TypeLib, ...).
// - HKEY_CLASSES_ROOT is the view of HKLM\Software\Classes; a key that is
//   not redirected, or that only the user's classes have, keeps being read
//   through HKEY_CLASSES_ROOT (where the user's classes come first).
// - The first name of a path that does not exist, and everything after it,
//   is where a new key is created: beside the redirected parent.
// The 64-bit view, and both views of a machine without two views, are the
// keys as stored: nothing is looked up and the store is used as it is.
//
// Contract: a view is a light value over a store (which must outlive it);
// its operations are the store's (registry_store.h), on the key that the
// view's path names, with the store's failures.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/win/registry_store.h"
#include "platform/win/wow64.h"

namespace wenmoor::platform {

// A key as the store holds it.
struct StoredKey {
  RootKey root = RootKey::LocalMachine;
  std::string path;  // below the root, without leading backslash
  bool operator==(const StoredKey&) const = default;
};

class RegistryView {
 public:
  // The `view` of `store`; on a machine without two views every view is
  // the store itself.
  RegistryView(RegistryStore& store, Bitness view);

  RegistryStore& Store() const { return *store_; }
  // Whether this view is the redirected one (the 32-bit view of a machine
  // with two views).
  bool Redirected() const { return redirected_; }

  // The stored key that `path` below `root` names in this view.
  StoredKey Resolve(RootKey root, std::string_view path) const;
  // The stored key that `sub` names below the stored key `base` (an open
  // key), in this view.
  StoredKey ResolveBelow(const StoredKey& base, std::string_view sub) const;

  bool KeyExists(RootKey root, std::string_view path) const;
  bool CreateKey(RootKey root, std::string_view path) const;
  bool DeleteKey(RootKey root, std::string_view path) const;
  bool DeleteTree(RootKey root, std::string_view path) const;
  std::vector<std::string> SubKeyNames(RootKey root, std::string_view path) const;
  std::vector<std::string> ValueNames(RootKey root, std::string_view path) const;
  std::optional<RegValue> QueryValue(RootKey root, std::string_view path, std::string_view name) const;
  bool SetValue(RootKey root, std::string_view path, std::string_view name, const RegValue& value,
                RegistryStore::MissingKey missing = RegistryStore::MissingKey::Create) const;
  bool SetValues(RootKey root, std::string_view path,
                 const std::vector<std::pair<std::string, RegValue>>& values) const;
  bool DeleteValue(RootKey root, std::string_view path, std::string_view name) const;

 private:
  // One step of the walk: the key's Wow6432Node when it has one (and the
  // next name is not that), else the key itself.
  std::string IntoWow64(RootKey root, const std::string& key, std::string_view next) const;
  // The key a symbolic-link key leads to (followed up to 16 times); the
  // key itself when it is no link. nullopt for a link that leads nowhere.
  std::optional<StoredKey> FollowLinks(StoredKey key) const;
  StoredKey Walk(StoredKey key, std::string_view sub) const;
  // `op` on the stored key that `path` names. A view that redirects
  // nothing hands the path on as it is: the store reads it the same way,
  // and the registry routines of every program go this way.
  template <class Op>
  auto On(RootKey root, std::string_view path, Op&& op) const {
    if (!redirected_) return op(root, path);
    const StoredKey key = Resolve(root, path);
    return op(key.root, std::string_view(key.path));
  }

  RegistryStore* store_;
  bool redirected_;
};

// The view of the running program (its bitness, wow64.h) on the machine's
// registry.
RegistryView ProgramRegistry();

}  // namespace wenmoor::platform
