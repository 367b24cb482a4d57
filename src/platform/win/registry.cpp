/*
 * Implements TRegistry on a RegistryStore through RegHandles. Opening resolves a base key (the
 * root, or the current key for a relative name) plus a path into a handle. Value operations look
 * that handle up again through Current to get the store's root and path, checking its access
 * rights first. There is at most one current key: ChangeKey closes the previous one, while
 * DeleteKey swaps it temporarily with SetCurrentKey. Reads map store values to the library's kinds
 * and raise ERegistryException on a mismatch; writes go through Put.
 */
#include "platform/win/registry.h"

#include <algorithm>

#include "platform/win/machine.h"

namespace wenmoor {

using platform::RegValue;

namespace {

// Drops exactly one leading backslash: "\\A" keeps one.
std::string WithoutLeadingBackslash(const std::string& key) {
  return TRegistry::IsRelative(key) ? key : key.substr(1);
}

// Every other kind, e.g. REG_MULTI_SZ, is rdUnknown, which ReadBinaryData accepts.
TRegDataType DataTypeOf(uint32_t type) {
  switch (type) {
    case platform::REG_SZ: return rdString;
    case platform::REG_EXPAND_SZ: return rdExpandString;
    case platform::REG_DWORD: return rdInteger;
    case platform::REG_BINARY: return rdBinary;
    default: return rdUnknown;
  }
}

[[noreturn]] void ReadError(const std::string& name) {
  throw ERegistryException("Invalid data type for '%s'", name);
}

}  // namespace

TRegistry::TRegistry() : TRegistry(platform::CurrentRegistry()) {}

TRegistry::TRegistry(uint32_t access) : TRegistry(platform::CurrentRegistry(), access) {}

TRegistry::TRegistry(platform::RegistryStore& store, uint32_t access) : store_(&store), access_(access) {}

TRegistry::~TRegistry() { CloseKey(); }

void TRegistry::SetRootKey(HKEY value) {
  CloseKey();
  root_key_ = value;
}

HKEY TRegistry::GetBaseKey(bool relative) const {
  return current_key_ == 0 || !relative ? root_key_ : current_key_;
}

void TRegistry::ChangeKey(HKEY key, std::string path) {
  CloseKey();
  current_key_ = key;
  current_path_ = std::move(path);
}

HKEY TRegistry::GetKey(const std::string& key) {
  return RegHandles::Open(*store_, GetBaseKey(IsRelative(key)), WithoutLeadingBackslash(key), access_, false);
}

// Creation is asked for only when the path is non-empty, so "" reopens the base key. The open
// comes before ChangeKey, so a failed open leaves the current key open. A relative name extends
// the current path ("Software" + "App" gives "Software\App"), while an absolute one replaces it.
bool TRegistry::OpenKey(const std::string& key, bool can_create) {
  const bool relative = IsRelative(key);
  std::string path = WithoutLeadingBackslash(key);
  const HKEY opened = RegHandles::Open(*store_, GetBaseKey(relative), path, access_, can_create && !path.empty());
  if (opened == 0) return false;
  if (current_key_ != 0 && relative) path = current_path_ + "\\" + path;
  ChangeKey(opened, std::move(path));
  return true;
}

bool TRegistry::OpenKeyReadOnly(const std::string& key) {
  const bool relative = IsRelative(key);
  std::string path = WithoutLeadingBackslash(key);
  // Only the view bits of Access are kept. On success Access itself becomes this value, so later
  // OpenKey calls also open read-only.
  const uint32_t read = KEY_READ | (access_ & KEY_WOW64_RES);
  const HKEY opened = RegHandles::Open(*store_, GetBaseKey(relative), path, read, false);
  if (opened == 0) return false;
  access_ = read;
  if (current_key_ != 0 && relative) path = current_path_ + "\\" + path;
  ChangeKey(opened, std::move(path));
  return true;
}

void TRegistry::CloseKey() {
  if (current_key_ != 0) {
    // Every change is already durable in the store: closing has nothing to flush.
    RegHandles::Close(current_key_);
    current_key_ = 0;
    current_path_.clear();
  }
}

bool TRegistry::CreateKey(const std::string& key) {
  // Always asks for KEY_ALL_ACCESS plus the view bits, whatever Access is, and closes the handle
  // at once.
  const HKEY created =
      RegHandles::Open(*store_, GetBaseKey(IsRelative(key)), WithoutLeadingBackslash(key),
                       KEY_ALL_ACCESS | (access_ & KEY_WOW64_RES), true);
  if (created == 0) throw ERegistryException("Failed to create key %s", key);
  RegHandles::Close(created);
  return true;
}

bool TRegistry::DeleteKey(const std::string& key) {
  const bool relative = IsRelative(key);
  const std::string path = WithoutLeadingBackslash(key);
  const HKEY old_key = current_key_;
  // If the key cannot be opened, the subkeys are left alone and DeleteSubKey alone decides the
  // result.
  const HKEY doomed = GetKey(key);
  if (doomed != 0) {
    // Delete the subkeys first, each below the key being deleted; the list
    // is taken once, so deleting one cannot make the walk skip another.
    SetCurrentKey(doomed);
    try {
      for (const std::string& sub : KeyNames()) DeleteKey(sub);
    } catch (...) {
      SetCurrentKey(old_key);
      RegHandles::Close(doomed);
      throw;
    }
    SetCurrentKey(old_key);
    RegHandles::Close(doomed);
  }
  // The now-empty key is deleted relative to the base of the original call, since old_key is
  // current again.
  return RegHandles::DeleteSubKey(*store_, GetBaseKey(relative), path, access_);
}

bool TRegistry::KeyExists(const std::string& key) {
  const uint32_t old_access = access_;
  // Probes with read and enumerate rights plus the view bits, so it also works when Access is, for
  // example, write-only; Access is restored before returning.
  access_ = STANDARD_RIGHTS_READ | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | (old_access & KEY_WOW64_RES);
  const HKEY opened = GetKey(key);
  access_ = old_access;
  if (opened != 0) RegHandles::Close(opened);
  return opened != 0;
}

// Every bit of right must be present: a KEY_READ handle asked for KEY_SET_VALUE gives nullopt, so
// Put raises and DeleteValue returns false.
std::optional<RegKeyInfoOfHandle> TRegistry::Current(uint32_t right) {
  if (current_key_ == 0) return std::nullopt;
  auto info = RegHandles::Lookup(*store_, current_key_);
  if (!info || (info->access & right) != right) return std::nullopt;
  return info;
}

bool TRegistry::HasSubKeys() {
  TRegKeyInfo info;
  return GetKeyInfo(info) && info.NumSubKeys > 0;
}

// Lengths are byte sizes of the UTF-8 names and of the data. The answer is false when the key was
// deleted after it was opened.
bool TRegistry::GetKeyInfo(TRegKeyInfo& info) {
  info = TRegKeyInfo{};
  auto key = Current(KEY_QUERY_VALUE);
  if (!key || !store_->KeyExists(key->root, key->path)) return false;
  for (const std::string& sub : store_->SubKeyNames(key->root, key->path)) {
    ++info.NumSubKeys;
    info.MaxSubKeyLen = std::max(info.MaxSubKeyLen, static_cast<int>(sub.size()));
  }
  for (const std::string& name : store_->ValueNames(key->root, key->path)) {
    ++info.NumValues;
    info.MaxValueLen = std::max(info.MaxValueLen, static_cast<int>(name.size()));
    if (auto v = store_->QueryValue(key->root, key->path, name)) {
      info.MaxDataLen = std::max(info.MaxDataLen, static_cast<int>(v->data.size()));
    }
  }
  return true;
}

std::vector<std::string> TRegistry::KeyNames() {
  auto key = Current(KEY_ENUMERATE_SUB_KEYS);
  return key ? store_->SubKeyNames(key->root, key->path) : std::vector<std::string>{};
}

std::vector<std::string> TRegistry::ValueNames() {
  auto key = Current(KEY_QUERY_VALUE);
  return key ? store_->ValueNames(key->root, key->path) : std::vector<std::string>{};
}

void TRegistry::GetKeyNames(TStrings& names) {
  names.Clear();
  for (std::string& n : KeyNames()) names.Add(std::move(n));
}

void TRegistry::GetValueNames(TStrings& names) {
  names.Clear();
  for (std::string& n : ValueNames()) names.Add(std::move(n));
}

std::optional<RegValue> TRegistry::Query(const std::string& name) {
  auto key = Current(KEY_QUERY_VALUE);
  if (!key) return std::nullopt;
  return store_->QueryValue(key->root, key->path, name);
}

void TRegistry::Put(const std::string& name, const RegValue& value) {
  auto key = Current(KEY_SET_VALUE);
  // The key may have been deleted since it was opened: that write fails.
  if (!key || !store_->SetValue(key->root, key->path, name, value, platform::RegistryStore::MissingKey::Fail)) {
    throw ERegistryException("Failed to set data for '%s'", name);
  }
}

bool TRegistry::ValueExists(const std::string& name) { return Query(name).has_value(); }

TRegDataType TRegistry::GetDataType(const std::string& name) {
  auto v = Query(name);
  return v ? DataTypeOf(v->type) : rdUnknown;
}

// -1 also when no key is open or the handle lacks KEY_QUERY_VALUE.
int TRegistry::GetDataSize(const std::string& name) {
  auto v = Query(name);
  return v ? static_cast<int>(v->data.size()) : -1;
}

bool TRegistry::DeleteValue(const std::string& name) {
  auto key = Current(KEY_SET_VALUE);
  return key && store_->DeleteValue(key->root, key->path, name);
}

// Empty data reads as "" for any kind, so an empty REG_BINARY gives ""; otherwise only REG_SZ and
// REG_EXPAND_SZ are accepted.
std::string TRegistry::StringOf(const std::string& name, const RegValue& value) {
  if (value.data.empty()) return {};
  if (auto text = value.AsString()) return *text;
  ReadError(name);
}

int32_t TRegistry::IntegerOf(const std::string& name, const RegValue& value) {
  // Stricter than AsDWord, which also takes a four-byte REG_BINARY. The bits are read as signed,
  // so ffffffff gives -1.
  if (value.type != platform::REG_DWORD || value.data.size() != 4) ReadError(name);
  return static_cast<int32_t>(*value.AsDWord());
}

std::string TRegistry::ReadString(const std::string& name) {
  auto v = Query(name);
  return v ? StringOf(name, *v) : std::string();
}

void TRegistry::WriteString(const std::string& name, const std::string& value) {
  Put(name, RegValue::String(value, platform::REG_SZ));
}

void TRegistry::WriteExpandString(const std::string& name, const std::string& value) {
  Put(name, RegValue::String(value, platform::REG_EXPAND_SZ));
}

// Unlike ReadString, a missing value raises rather than giving a default.
int32_t TRegistry::ReadInteger(const std::string& name) {
  auto v = Query(name);
  if (!v) throw ERegistryException("Failed to get data for '%s'", name);
  return IntegerOf(name, *v);
}

void TRegistry::WriteInteger(const std::string& name, int32_t value) {
  Put(name, RegValue::DWord(static_cast<uint32_t>(value)));
}

// String and integer kinds raise; REG_BINARY and any unmapped kind return their raw bytes.
std::vector<uint8_t> TRegistry::ReadBinaryData(const std::string& name) {
  auto v = Query(name);
  if (!v) return {};
  const TRegDataType type = DataTypeOf(v->type);
  if (type != rdBinary && type != rdUnknown) ReadError(name);
  return v->data;
}

void TRegistry::WriteBinaryData(const std::string& name, const std::vector<uint8_t>& data) {
  Put(name, RegValue::Binary(data));
}

}  // namespace wenmoor
