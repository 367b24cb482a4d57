// 32-bit programs on a 64-bit machine, as Windows runs them (WOW64): which
// machines have two views, which programs see the 32-bit one, and what that
// view redirects in the file system.
//
// Design notes
// - Wine's own prefixes are the reference: Wine 8 makes 64-bit ones
//   ("#arch=win64" in system.reg) on a 64-bit host. The system stands for
//   32-bit programs of their era, so on such a machine they must see what
//   Windows shows a 32-bit program: HKLM\Software\Wow6432Node for the keys
//   Windows redirects, "Program Files (x86)" as the program files folder,
//   syswow64 behind the system directory. Otherwise what we install is not
//   where 32-bit programs look, and a 32-bit IDE's own registration is not
//   found.
// - One mechanism, in this layer, decided as Windows decides it: by the
//   bitness of the running program (ProgramBitness), and for the registry
//   by the KEY_WOW64_32KEY / KEY_WOW64_64KEY flags of an open as well
//   (registry_view.h). Code above the layer never names Wow6432Node or
//   syswow64: it asks for the key or file it means, as a program does.
// - The setup programs, the loading program and the uninstaller are 32-bit
//   programs: that is the library's default. The `wenmoor` tool is a
//   developer's tool that behaves like Windows' 64-bit reg.exe: it sets
//   Bitness::k64 at its start, and its /reg:32 asks for the other view.
// - A machine has two views when its system.reg says "#arch=win64" and it
//   has a 32-bit side (drive_c\windows\syswow64). A prefix made by an
//   earlier version of this system says win64 but has no 32-bit side (no
//   syswow64, no Wow6432Node): it keeps being used with one view, as it was
//   made, and so does a 32-bit prefix ("#arch=win32").
// - The machine's own settings (the Windows version, the environment, the
//   shell's folders) are read by this layer from the keys as stored, as the
//   system itself reads them: they do not depend on the program's view, and
//   a prefix made by a Wine without its 32-bit half has them only there.
//   The program files folders are the program's own: each view has its
//   ProgramFilesDir (Machine::RegisteredProgramFolder).
// - File system: a 32-bit program's C:\windows\system32 is
//   C:\windows\syswow64, and C:\windows\sysnative is the real system32, as
//   in Wine (whose Windows directory is always C:\windows). Paths that leave
//   the program for the machine's restart (pending renames, WININIT.INI and
//   batch files, run by 64-bit programs: wineboot, `wenmoor restart`) are
//   written as native paths, which name the same file for every program.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wenmoor::platform {

enum class Bitness : uint8_t { k32, k64 };

// The bitness the running program stands for; Bitness::k32 unless the
// program said otherwise.
Bitness ProgramBitness();
// Set once at the start of a program (and by tests, see the scope below).
void SetProgramBitness(Bitness bitness);

// While it lives, the running program stands for `bitness` (for tests).
class ProgramBitnessScope {
 public:
  explicit ProgramBitnessScope(Bitness bitness) : saved_(ProgramBitness()) { SetProgramBitness(bitness); }
  ~ProgramBitnessScope() { SetProgramBitness(saved_); }
  ProgramBitnessScope(const ProgramBitnessScope&) = delete;
  ProgramBitnessScope& operator=(const ProgramBitnessScope&) = delete;

 private:
  Bitness saved_;
};

// The architecture a prefix's system.reg names ("#arch=win32" or
// "#arch=win64" among the lines before its first key). A file without the
// line is a 32-bit one, as Wine reads it; a missing file is unknown (nullopt).
std::optional<Bitness> PrefixArch(const std::filesystem::path& prefix);

// Whether the machine in `prefix` has two views (see the notes). Asked
// for every registry and file operation, so it is worked out once per
// prefix and remembered; ForgetMachineViews drops what is remembered of a
// prefix that was just made or changed.
bool HasTwoViews(const std::filesystem::path& prefix);
void ForgetMachineViews(const std::filesystem::path& prefix);

// Whether the running program sees the 32-bit view of the machine in
// `prefix`: it is a 32-bit program and the machine has two views.
bool SeesWow64View(const std::filesystem::path& prefix);

// File-system redirection of the components of a full Windows path below
// drive `drive`: C:\windows\system32\... becomes C:\windows\syswow64\...,
// C:\windows\sysnative\... becomes C:\windows\system32\... (names compared
// without regard to case). Answers whether anything changed. Only for a
// program that SeesWow64View.
bool RedirectSystemDirectory(char drive, std::vector<std::string>& components);

}  // namespace wenmoor::platform
