#!/usr/bin/env bash
# The main job, on what the build made: builds the Quarry distribution with
# `quarry-setup -b`, installs it silently (headless backend) on a fresh
# emulated machine where Delphi 4 is registered, shows what the installation
# did, and removes it again with the uninstaller it placed.
#
# Everything lands in a throw-away directory, kept at the end for a look:
#   build/    the build machine (a prefix) and the program with BUILD.INF
#   dist/     the distribution: setup.exe, setup.1, files.1
#   machine/  the user's machine (WINEPREFIX)
set -uo pipefail
cd "$(dirname "$0")/.."
bin=$PWD/build/bin
work=$(mktemp -d /tmp/quarry-demo.XXXXXX)
step() { printf '\n== %s\n' "$*"; }
winpath() { printf 'Z:%s' "${1//\//\\}"; }
fail() { echo "demo: $*" >&2; exit 1; }
wenmoor() { WINEPREFIX=$work/machine "$bin/wenmoor" "$@"; }

step "Building the Quarry distribution (quarry-setup -b)"
mkdir -p "$work/build" "$work/dist"
# The vendor's copy of the program, as the README says (the build keeps its
# debugging information apart, in quarry-setup.debug).
cp "$bin/quarry-setup" "$work/build/quarry-setup"
winpath "$work/dist" > "$work/build/BUILD.INF"
WINEPREFIX=$work/build/prefix WENMOOR_UI=headless WENMOOR_TRANSCRIPT=$work/build/transcript.txt \
  "$work/build/quarry-setup" -b || fail "the build failed (exit status $?)"
ls -l "$work/dist"
echo "-- the archive files.1:"
"$bin/wenmoor" archive list "$work/dist/files.1"

step "A user's machine with Delphi 4"
WINEPREFIX=$work/machine "$bin/quarry-demo-prefix" || fail "could not prepare the machine"
wenmoor reg query 'HKCU\Software\Borland\Delphi\4.0\Library' /v 'Search Path'

step "Installing silently: setup.exe /S /LOG=transcript.txt"
(cd "$work" && WINEPREFIX=$work/machine "$work/dist/setup.exe" /S /LOG=transcript.txt)
status=$?
echo "setup.exe ended with exit status $status (0: completed)"
echo "-- the pages shown and the buttons pressed (full transcript: $work/transcript.txt):"
grep -E '^(=== (form|show)|-> )' "$work/transcript.txt"
[ "$status" = 0 ] || fail "the installation did not complete"

step "Installed files"
# The setup program is a 32-bit program: on a 64-bit machine its program
# files folder is "Program Files (x86)", its system directory syswow64, and
# its registry the 32-bit view (/reg:32).
if [ -d "$(wenmoor prefix path 'C:\windows\syswow64')" ]; then
  pf='C:\Program Files (x86)' sys='C:\windows\syswow64'
else
  pf='C:\Program Files' sys='C:\windows\system32'
fi
dest=$(wenmoor prefix path "$pf\Quarry")
(cd "$dest" && find . -type f | sort) | while read -r f; do f=${f#./}; echo "  $pf\\Quarry\\${f//\//\\}"; done
echo "  $sys\\qrydb14.dll: $(wenmoor prefix path "$sys\qrydb14.dll" | xargs -d '\n' stat -c '%s bytes')"

step "Registry values written by the script"
wenmoor reg query 'HKLM\Software\Fennick Software\Quarry' /reg:32
step "The uninstall entry and its records"
wenmoor reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quarry Database Engine' /reg:32
wenmoor reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quarry Database Engine\Files' /v Entries /reg:32

step "Delphi 4: package, palette, library search path, help contents"
wenmoor reg query 'HKCU\Software\Borland\Delphi\4.0\Known Packages'
wenmoor reg query 'HKCU\Software\Borland\Delphi\4.0\Palette' /v 'Data Access'
wenmoor reg query 'HKCU\Software\Borland\Delphi\4.0\Library' /v 'Search Path'
cat "$(wenmoor prefix path 'C:\Program Files\Borland\Delphi4\Help')"/*.ohl

step "The installation log (instlog.txt)"
log=$(find "$work/machine/drive_c" -iname instlog.txt | head -1)
[ -n "$log" ] && { echo "($log)"; cat "$log"; } || echo "no log was written"

step "Uninstalling silently with the uninstaller the installation placed (/S)"
WINEPREFIX=$work/machine "$dest/Uninstall/uninstall.exe" 'Quarry Database Engine' /S
status=$?
echo "uninstall.exe ended with exit status $status"
[ "$status" = 0 ] || fail "the removal did not complete"
if [ -d "$dest" ]; then echo "left in $pf\\Quarry:"; find "$dest"; else echo "$pf\\Quarry is gone"; fi
wenmoor reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quarry Database Engine' /reg:32 >/dev/null 2>&1 \
  && echo "the uninstall entry is still there" || echo "the uninstall entry is gone"

step "Done"
echo "The machines and the distribution are in $work"
