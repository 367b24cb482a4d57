// The .reg files of Windows' registry editor and reg.exe, for `wenmoor reg
// export` and `wenmoor reg import`:
//
//   Windows Registry Editor Version 5.00       (UTF-16LE with BOM, CR LF)
//                                               or REGEDIT4 (ANSI)
//   [HKEY_LOCAL_MACHINE\Software\Qry]          create the key
//   @="default"
//   "Name"="text with \\ and \""               REG_SZ
//   "Count"=dword:0000002a                     REG_DWORD
//   "Data"=hex:01,02,\                         REG_BINARY, continued
//     03
//   "Path"=hex(2):25,00,...                    any other kind as bytes
//   "Old"=-                                    delete the value
//   [-HKEY_CURRENT_USER\Software\Old]          delete the key and its subkeys
//
// Root names are the full ones (HKEY_LOCAL_MACHINE) or the short ones of
// reg.exe (HKLM). In a REGEDIT4 file the bytes of hex(2) and hex(7) values
// are ANSI text, which is widened on import.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/registry_store.h"

namespace wenmoor::platform {

struct RegeditEntry {
  enum class Kind { CreateKey, DeleteKey, SetValue, DeleteValue };
  Kind kind = Kind::CreateKey;
  RootKey root = RootKey::LocalMachine;
  std::string path;  // below the root
  std::string name;  // values only; empty for the default value
  RegValue value;
  int line = 0;
};

// Splits "HKLM\Software\X" (or "HKEY_LOCAL_MACHINE\Software\X") into its
// root and the path below it; nullopt for an unknown root.
std::optional<std::pair<RootKey, std::string>> SplitRegistryPath(std::string_view full);
// "HKEY_LOCAL_MACHINE" and so on.
std::string RootKeyName(RootKey root);

// Parses a whole file (any of the encodings above). Throws
// RegistryFormatError(file, line, reason) on anything it cannot
// interpret; nothing is returned then, so an import is all or nothing.
// Takes the bytes by value: a caller done with them moves them in, and a
// UTF-8 file is then parsed without a copy.
std::vector<RegeditEntry> ParseRegeditFile(std::string bytes, const std::string& file);

// The key `path` of `root` with all its subkeys and values as a version 5
// file (UTF-16LE with BOM, CR LF), as reg.exe exports it. nullopt when the
// key does not exist.
std::optional<std::string> ExportRegeditFile(RegistryStore& store, RootKey root,
                                             const std::string& path);

// The entries as a version 5 file (UTF-16LE with BOM, CR LF) that reg.exe
// imports to the same effect: keys, values (bytes exact: any kind but plain
// text and DWORDs as hex(N)), deleted values ("=-") and deleted keys ("[-...]").
std::string WriteRegeditFile(const std::vector<RegeditEntry>& entries);

// The entries applied to the store in order.
void ApplyRegeditEntries(RegistryStore& store, const std::vector<RegeditEntry>& entries);

}  // namespace wenmoor::platform
