#!/bin/sh
# Building and installing a distribution of 10,000 small files, against
# tar with gzip -9 over the same files:
#
#   wenmoor-setup -b            vs  tar -I 'gzip -9' -cf files.tar.gz src
#   setup.exe (headless)        vs  tar -xzf files.tar.gz -C <new directory>
#
# The build is the whole program: its script (10,000 install files in 100
# directories) is read, every file compressed into files.1, the program
# packed into setup.1 and joined with the loading program into one
# self-extracting setup.exe. The installation is the whole setup.exe into a
# fresh machine: unpacking the install program, reading the archive,
# writing the files with their dates, an uninstall record per file and the
# uninstall entry. The installation is timed as it ships (with its undo
# journal, which a failed run rolls back) and with the script's Rollback
# switched off, side by side. Runs with hyperfine:
#
#   bench/build_bench.sh [BUILD-DIRECTORY]     (default: build)
set -eu

build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
for tool in hyperfine objcopy tar gzip awk; do
  command -v "$tool" >/dev/null || { echo "build_bench: $tool is needed" >&2; exit 1; }
done
[ -x "$build/bin/wenmoor-setup" ] || { echo "build_bench: $build/bin/wenmoor-setup is not built" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/build-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
. "$here/distribution.sh"

# 10,000 files of 1 to 3 KB of text, different in every file; the script
# has one directory per source directory, one install file per file.
small_files "$work/src" 10000
export WENMOOR_UI=headless WINEPREFIX="$work/prefix"
distribution "$build" "$work/src" "$work/prog" "$work/out"
mkdir -p fresh && WINEPREFIX="$work/fresh" "$build/bin/wenmoor" prefix create >/dev/null
tar -I 'gzip -9' -cf files.tar.gz src
echo "setup.exe: $(wc -c < out/setup.exe) bytes; files.1: $(wc -c < out/files.1) bytes;" \
     "files.tar.gz: $(wc -c < files.tar.gz) bytes"

hyperfine --warmup 1 --runs 5 \
  --command-name "wenmoor-setup -b" "prog/wenmoor-setup -b" \
  --command-name "tar -I 'gzip -9' -cf" "tar -I 'gzip -9' -cf files.tar.gz src"

# The same distribution without rollback.
distribution "$build" "$work/src" "$work/prog-norollback" "$work/out-norollback" False

hyperfine --warmup 1 --runs 5 \
  --prepare "rm -rf '$work/prefix' '$work/x' && cp -a '$work/fresh' '$work/prefix' && mkdir '$work/x'" \
  --command-name "setup.exe" "out/setup.exe" \
  --command-name "setup.exe (Rollback = False)" "out-norollback/setup.exe" \
  --command-name "tar -xzf" "tar -xzf files.tar.gz -C x"
