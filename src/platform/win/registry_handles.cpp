/*
 * Maps HKEY numbers to the registry keys they stand for. Predefined keys are recognised by value
 * and never enter the table. Every other handle is numbered by Open from a shared counter, under a
 * process-wide mutex, and stored with its store, root, resolved path and rights. Lookup, Close and
 * DeleteSubKey read that table, and Open and DeleteSubKey resolve names through a registry view
 * chosen from the access flags.
 */
#include "platform/win/registry_handles.h"

#include <map>
#include <mutex>

#include "platform/win/registry_view.h"

namespace wenmoor {

using platform::RootKey;

namespace {

struct Table {
  std::mutex mutex;
  std::map<HKEY, RegKeyInfoOfHandle> open;
  // Handles go 0x100, 0x104, 0x108, and so on, since each Open adds 4.
  HKEY next = 0x100;  // Windows hands out small multiples of four
};

Table& Handles() {
  // A function-local static, built on first use, whose initialisation is thread-safe.
  static Table table;
  return table;
}

}  // namespace

std::optional<RootKey> RootKeyOfHandle(HKEY key) {
  switch (key) {
    case HKEY_CLASSES_ROOT: return RootKey::ClassesRoot;
    case HKEY_CURRENT_USER: return RootKey::CurrentUser;
    case HKEY_LOCAL_MACHINE: return RootKey::LocalMachine;
    case HKEY_USERS: return RootKey::Users;
    case HKEY_CURRENT_CONFIG: return RootKey::CurrentConfig;
    case HKEY_DYN_DATA: return RootKey::DynData;
    default: return std::nullopt;
  }
}

HKEY HandleOfRootKey(RootKey root) {
  switch (root) {
    case RootKey::ClassesRoot: return HKEY_CLASSES_ROOT;
    case RootKey::CurrentUser: return HKEY_CURRENT_USER;
    case RootKey::LocalMachine: return HKEY_LOCAL_MACHINE;
    case RootKey::Users: return HKEY_USERS;
    case RootKey::CurrentConfig: return HKEY_CURRENT_CONFIG;
    case RootKey::DynData: return HKEY_DYN_DATA;
  }
  // Reached only for a RootKey value outside the listed cases; 0 is also what Open returns on
  // failure.
  return 0;
}

std::optional<RegKeyInfoOfHandle> RegHandles::Lookup(platform::RegistryStore& store, HKEY key) {
  // Predefined keys skip the table and its lock: they use the caller's store, an empty path and
  // every right.
  if (auto root = RootKeyOfHandle(key)) return RegKeyInfoOfHandle{&store, *root, "", KEY_ALL_ACCESS};
  Table& t = Handles();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.open.find(key);
  if (it == t.open.end()) return std::nullopt;
  return it->second;
}

platform::Bitness ViewOfAccess(uint32_t access) {
  // The 32-bit flag is tested first, so access carrying both flags gives k32.
  if (access & KEY_WOW64_32KEY) return platform::Bitness::k32;
  if (access & KEY_WOW64_64KEY) return platform::Bitness::k64;
  return platform::ProgramBitness();
}

HKEY RegHandles::Open(platform::RegistryStore& store, HKEY base, std::string_view subkey, uint32_t access,
                      bool create) {
  auto info = Lookup(store, base);
  if (!info) return 0;
  // The stored result of resolving through the view is kept, so opens below this handle start from
  // the resolved key.
  const platform::StoredKey key = platform::RegistryView(*info->store, ViewOfAccess(access))
                                      .ResolveBelow(platform::StoredKey{info->root, info->path}, subkey);
  RegKeyInfoOfHandle opened{info->store, key.root, key.path, access};
  // Creating needs the right to add subkeys to the key it starts from. One
  // store operation either way: CreateKey answers true for a key that exists.
  const bool may_create = create && (info->access & KEY_CREATE_SUB_KEY);
  // Without KEY_CREATE_SUB_KEY on base, a create request becomes an existence check, and a missing
  // key then yields 0.
  const bool exists = may_create ? opened.store->CreateKey(opened.root, opened.path)
                                 : opened.store->KeyExists(opened.root, opened.path);
  if (!exists) return 0;
  Table& t = Handles();
  std::lock_guard<std::mutex> lock(t.mutex);
  const HKEY handle = t.next;
  t.next += 4;
  t.open.emplace(handle, std::move(opened));
  return handle;
}

bool RegHandles::Close(HKEY key) {
  // Predefined keys report success without touching the table.
  if (RootKeyOfHandle(key)) return true;
  Table& t = Handles();
  std::lock_guard<std::mutex> lock(t.mutex);
  return t.open.erase(key) > 0;
}

bool RegHandles::DeleteSubKey(platform::RegistryStore& store, HKEY base, std::string_view subkey, uint32_t access) {
  auto info = Lookup(store, base);
  if (!info) return false;
  const platform::StoredKey base_key{info->root, info->path};
  // This call's access picks the view only when it carries a WOW64 flag; otherwise the rights base
  // was opened with decide.
  const platform::RegistryView view(*info->store, ViewOfAccess((access & KEY_WOW64_RES) ? access : info->access));
  const platform::StoredKey key = view.ResolveBelow(base_key, subkey);
  // Refuses a name that resolves to base itself, for example an empty subkey, and refuses the root
  // key.
  if (key == base_key || key.path.empty()) return false;  // a key cannot delete itself through an empty name
  return info->store->DeleteKey(key.root, key.path);
}

}  // namespace wenmoor
