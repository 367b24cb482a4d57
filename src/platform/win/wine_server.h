// The Wine server of a prefix, seen from outside Wine.
//
// While a `wineserver` serves a prefix it holds the registry in memory: it
// read the hive files when it started, writes them back (the parts it
// changed) every 30 seconds and when it ends, and never reads them again.
// A change written only to the hive files while it runs is therefore
// overwritten by its next save, and Wine's programs do not see it. The
// registry store (registry_store.h) uses this class to find out whether a
// server runs and, when one does, to make its changes through Wine's own
// reg.exe as well, so that they reach the registry Wine keeps.
//
// Finding the server: the server of a prefix lives in a directory named
// after the prefix's device and inode, "server-<dev>-<ino>" (hexadecimal),
// below "/tmp/.wine-<uid>" (Wine's default) or below the private temporary
// directory whose name Debian's Wine writes into "<prefix>/wineserver". A
// running server holds a write lock on the file "lock" there for its whole
// life; the lock is looked at without taking it, so a server starting or
// ending meanwhile is not disturbed.
//
// Running reg.exe: the program `wine` is taken from WINE, else WINELOADER
// (set by Wine in the environment of the programs it starts), else the
// PATH, else /usr/bin/wine; it runs with WINEPREFIX naming the prefix and
// with Wine's debugging output off.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/regedit_file.h"

namespace wenmoor::platform {

class WineServer {
 public:
  explicit WineServer(std::filesystem::path prefix);

  // The process id of the server that serves the prefix now; nullopt when
  // none does (or the prefix does not exist). Two or three system calls.
  std::optional<pid_t> Running() const;

  // `wine reg import` of a .reg file's bytes (regedit_file.h); a server is
  // started by Wine when none runs. RegistryIoError when Wine cannot be run
  // or reg.exe reports a failure.
  void Import(const std::string& reg_file) const;

  // `wine reg export` of one key with its subkeys, as entries; an empty
  // list when the key does not exist. RegistryIoError when Wine cannot be
  // run, RegistryFormatError when its output does not parse.
  std::vector<RegeditEntry> Export(RootKey root, const std::string& path) const;

  // The program that runs Wine (see above).
  static std::string WineProgram();

 private:
  // Runs `wine reg <args>`; the exit status of reg.exe.
  int RunReg(const std::vector<std::string>& args) const;

  std::filesystem::path prefix_;
  mutable std::string server_dir_;               // "server-<dev>-<ino>", once known
  mutable std::filesystem::path default_root_;  // "/tmp/.wine-<uid>"
};

}  // namespace wenmoor::platform
