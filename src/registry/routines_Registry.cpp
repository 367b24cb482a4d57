#include "registry/routines_Registry.h"

#include "platform/rtl/format.h"
#include "platform/win/machine.h"
#include "platform/win/registry_view.h"
#include "registry/cmp_TWnmrRegistry.h"
#include "support/routines_API.h"

namespace wenmoor {

namespace {

constexpr HKEY kRootKeys[] = {HKEY_CLASSES_ROOT, HKEY_CURRENT_CONFIG, HKEY_CURRENT_USER,
                              HKEY_DYN_DATA,     HKEY_LOCAL_MACHINE,  HKEY_USERS};
constexpr const char* kRunOnceKey = "\\Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

// The store's root and path of a routine's key (absolute or not, it is
// below the root). One store operation per routine: the key needs no
// opening of its own, as SetValue creates it and QueryValue misses without it.
platform::RootKey StoreRootOf(TRootKeys root) {
  // A value outside 0 to 5 leaves a registry object's default root.
  return *RootKeyOfHandle(root <= hkUsers ? kRootKeys[root] : HKEY_CURRENT_USER);
}

std::string_view StorePathOf(const std::string& key) {
  return TRegistry::IsRelative(key) ? std::string_view(key) : std::string_view(key).substr(1);
}

// A write that the store refused. `cause` is the store's own account of it
// (the file and the system's reason, a key too deep), empty when the store
// merely answered no.
struct WriteFailure {
  bool failed = false;
  std::string cause;
};

template <class Write>
WriteFailure TryWrite(Write write) {
  try {
    return {!write(), {}};
  } catch (const std::exception& e) {
    return {true, e.what()};
  }
}

WriteFailure WriteValue(TRootKeys root, const std::string& key, const std::string& name,
                        const platform::RegValue& value) {
  return TryWrite(
      [&] { return platform::ProgramRegistry().SetValue(StoreRootOf(root), StorePathOf(key), name, value); });
}

// The specified message, then the cause when there is one.
[[noreturn]] void ThrowCannotWrite(const std::string& message, const std::string& cause) {
  if (cause.empty()) throw EIRCannotWriteValue("%s", message);
  throw EIRCannotWriteValue("%s: %s", message, cause);
}

constexpr char kCannotWriteValue[] = "Cannot install into registry. Key: %s Ident: %s Value %s";

std::optional<platform::RegValue> ReadValue(TRootKeys root, const std::string& key, const std::string& name) {
  return platform::ProgramRegistry().QueryValue(StoreRootOf(root), StorePathOf(key), name);
}

}  // namespace

HKEY RootKeyHandleOf(TRootKeys root) { return kRootKeys[root]; }

int RootKeyIndexOf(HKEY root_key, int default_index) {
  for (int i = 0; i < 6; ++i) {
    if (kRootKeys[i] == root_key) return i;
  }
  return default_index;
}

void SetRootKeyIndex(TRegistry& registry, int root) {
  if (root >= 0 && root <= 5) registry.SetRootKey(kRootKeys[root]);
}

void WriteRegistryString(TRootKeys root, const std::string& key, const std::string& name,
                         const std::string& value) {
  const WriteFailure failure = WriteValue(root, key, name, platform::RegValue::String(value));
  if (failure.failed) ThrowCannotWrite(Format(kCannotWriteValue, key, name, value), failure.cause);
}

void WriteRegistryStrings(TRootKeys root, const std::string& key,
                          const std::vector<std::pair<std::string, std::string>>& values) {
  if (values.empty()) return;
  std::vector<std::pair<std::string, platform::RegValue>> converted;
  for (const auto& [name, value] : values) converted.emplace_back(name, platform::RegValue::String(value));
  const WriteFailure failure =
      TryWrite([&] { return platform::ProgramRegistry().SetValues(StoreRootOf(root), StorePathOf(key), converted); });
  if (failure.failed)
    ThrowCannotWrite(Format(kCannotWriteValue, key, values.front().first, values.front().second), failure.cause);
}

void WriteRegistryInteger(TRootKeys root, const std::string& key, const std::string& name, int32_t value) {
  const WriteFailure failure = WriteValue(root, key, name, platform::RegValue::DWord(static_cast<uint32_t>(value)));
  if (failure.failed) ThrowCannotWrite(key, failure.cause);
}

std::optional<std::string> RegistryStringValue(TRootKeys root, const std::string& key, const std::string& name) {
  try {
    if (auto v = ReadValue(root, key, name)) return TRegistry::StringOf(name, *v);
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

void ReadRegistryString(TRootKeys root, const std::string& key, const std::string& name, std::string& value,
                        const std::string& default_value) {
  value = RegistryStringValue(root, key, name).value_or(default_value);
}

int32_t ReadRegistryInteger(TRootKeys root, const std::string& key, const std::string& name,
                            int32_t default_value) {
  try {
    if (auto v = ReadValue(root, key, name)) return TRegistry::IntegerOf(name, *v);
  } catch (const std::exception&) {
  }
  return default_value;
}

void DeleteRegistryKey(TRootKeys root, const std::string& key) {
  try {
    TwnmrRegistry registry;
    SetRootKeyIndex(registry, root);
    if (!registry.OpenKey(key, false)) return;
    const std::vector<std::string> names = registry.KeyNames();
    registry.CloseKey();
    const std::string base = key.empty() || key.back() != '\\' ? key + "\\" : key;
    for (const std::string& sub : names) DeleteRegistryKey(root, base + sub);
    registry.DeleteKeyTree(key);
  } catch (const std::exception&) {
  }
}

bool AddRunOnce(const std::string& name, const std::string& command, bool unique) {
  const auto add = [&](HKEY root) {
    try {
      TwnmrRegistry registry;
      registry.SetRootKey(root);
      if (!registry.OpenKey(kRunOnceKey, true)) return false;
      std::string value_name = name;
      if (unique) {
        for (int n = 1; registry.ValueExists(value_name); ++n) value_name = name + std::to_string(n);
      }
      registry.WriteString(value_name, command);
      registry.CloseKey();
      // On Windows the key is written through when it is closed; here that is
      // a sync of the store, so that the entry survives a loss of power.
      platform::CurrentRegistry().Sync();
      return true;
    } catch (const std::exception&) {
      return false;
    }
  };
  if (add(HKEY_LOCAL_MACHINE)) return true;
  // The NT family runs the user's key at logon as well.
  try {
    return NTFamily.Contains(GetWindowsVersion()) && add(HKEY_CURRENT_USER);
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace wenmoor
