// Creation of a prefix: the minimal layout of a Windows XP machine that the
// system reads, laid out as Wine lays out a prefix, for 64 or 32 bits.
//
//   drive_c/windows, windows/system32, windows/system (for the 9x family),
//     windows/temp, windows/Fonts
//   drive_c/Program Files, Program Files/Common Files
//   drive_c/users/<user>/  Desktop, Start Menu/Programs/Startup, Favorites,
//     Recent, SendTo, Cookies, NetHood, PrintHood, Templates,
//     Application Data, My Documents (My Music, My Pictures, My Videos),
//     Local Settings (Application Data, History, Temporary Internet Files)
//   drive_c/users/All Users/  Desktop, Start Menu/Programs/Startup,
//     Favorites, Templates, Application Data, Documents
//   dosdevices/c: -> ../drive_c, dosdevices/z: -> /
//   system.reg, user.reg, userdef.reg with the values the system reads:
//     ProgramFilesDir and CommonFilesDir; Shell Folders and User Shell
//     Folders of the user (HKCU) and of all users (HKLM); the version keys
//     of Windows XP; HKCU\Software\Wine Version = "winxp"; TEMP and TMP in
//     HKCU\Environment and the system environment.
//
// A 64-bit machine ("#arch=win64", Wine's default on a 64-bit host) has the
// 32-bit side that Wine gives it too (wow64.h), so that a 32-bit program
// finds its own folders and keys:
//   drive_c/windows/syswow64, drive_c/Program Files (x86)/Common Files
//   HKLM\Software\Wow6432Node: Microsoft\Windows\CurrentVersion with its
//     own ProgramFilesDir and CommonFilesDir ("Program Files (x86)"), Run,
//     RunOnce and Uninstall; Microsoft\Windows NT\CurrentVersion with the
//     version values; Classes, a link to HKLM\Software\Classes\Wow6432Node
//     (CLSID, Interface, TypeLib, AppID: the classes the 32-bit side keeps
//     apart; the others are shared)
//   "ProgramFilesDir (x86)", "CommonFilesDir (x86)", "ProgramW6432Dir" and
//     "CommonW6432Dir" in the 64-bit CurrentVersion key.
// A 32-bit machine ("#arch=win32") has none of these.
#pragma once

#include <filesystem>
#include <string>

#include "platform/win/wow64.h"

namespace wenmoor::platform {

// Whether `prefix` holds a machine already: a directory with system.reg or
// drive_c in it.
bool PrefixExists(const std::filesystem::path& prefix);

// Creates the layout above for `arch` in `prefix` (the directory is made
// when missing) and answers true; a prefix that exists already
// (PrefixExists) is left exactly as it is and the answer is false. Raises
// PrefixError (machine.h) naming the directory when the layout cannot be
// made.
bool CreatePrefix(const std::filesystem::path& prefix, Bitness arch);
// The same for the architecture that WINEARCH names, as Wine takes it:
// "win32" or "win64", 64 bits when it is unset or empty. PrefixError for
// any other value.
bool CreatePrefix(const std::filesystem::path& prefix);
Bitness ArchFromEnvironment();

}  // namespace wenmoor::platform
