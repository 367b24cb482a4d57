#!/bin/bash
# An installation against its baseline, measured side by side (A B A B ...,
# each run into a fresh machine, medians of wall time):
#
#   files COUNT   the headless setup.exe /S of a distribution of COUNT files
#                 of 1 to 3 KB, and its install program run directly (what
#                 setup.exe starts after unpacking it), each with its undo
#                 journal and with Rollback = False, against tar -xzf of the
#                 same files
#   big MIB       the install program installing one file of MIB MiB,
#                 against bare inflate writing the same file (zlib_tool)
#   memory COUNT  the peak memory of the install program installing COUNT
#                 files (/usr/bin/time -f %M)
#
#   bench/install_speed.sh files|big|memory N [BUILD-DIRECTORY] [RUNS]
#
# Prints one line per figure: "<name> <ours> <baseline> <ratio>" (seconds,
# or KiB for memory), after the details.
set -eu

what=$1 n=$2
build=$(cd "${3:-build}" && pwd)
runs=${4:-5}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/distribution.sh"
for tool in objcopy tar awk /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "install_speed: $tool is needed" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/install-speed.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
export WENMOOR_UI=headless TZ=UTC

mkdir -p fresh && WINEPREFIX="$work/fresh" "$build/bin/wenmoor" prefix create >/dev/null
fresh() { rm -rf "$work/prefix" "$work/x" && cp -a "$work/fresh" "$work/prefix" && mkdir "$work/x"; }
# Wall time of one run of "$@" into a fresh machine, in seconds.
timed() {
  fresh
  sync
  local start end
  start=$(date +%s%N)
  WINEPREFIX="$work/prefix" "$@" >/dev/null 2>&1 || { echo "install_speed: $* failed" >&2; exit 1; }
  end=$(date +%s%N)
  awk -v ns=$((end - start)) 'BEGIN { printf "%.4f\n", ns / 1e9 }'
}
# The distribution of src/ (distribution.sh), its output shown only when
# the build fails.
build_quietly() {
  distribution "$build" "$work/src" "$@" > "$work/build.log" 2>&1 ||
    { cat "$work/build.log" >&2; echo "install_speed: the build failed" >&2; exit 1; }
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

case $what in
  files)
    small_files "$work/src" "$n"
    build_quietly "$work/prog" "$work/out"
    build_quietly "$work/prog-nr" "$work/out-nr" False
    tar -czf files.tar.gz -C src .
    names="setup.exe setup.exe-norollback program program-norollback tar"
    for i in $(seq "$runs"); do
      timed out/setup.exe /S >> setup.exe
      timed out-nr/setup.exe /S >> setup.exe-norollback
      timed prog/wenmoor-setup "-s$(win "$work/out")" >> program
      timed prog-nr/wenmoor-setup "-s$(win "$work/out-nr")" >> program-norollback
      timed tar -xzf files.tar.gz -C "$work/x" >> tar
    done
    base=$(median < tar)
    for name in $names; do
      echo "$name: $(sort -g "$name" | tr '\n' ' ')" >&2
    done
    for name in setup.exe setup.exe-norollback program program-norollback; do
      m=$(median < "$name")
      echo "install-$n-$name $m $base $(ratio "$m" "$base")"
    done
    ;;
  big)
    [ -x "$build/bin/zlib_tool" ] || { echo "install_speed: $build/bin/zlib_tool is not built" >&2; exit 1; }
    big_file "$work/src" "$n"
    build_quietly "$work/prog" "$work/out"
    "$build/bin/zlib_tool" deflate 9 < src/d00/big.bin > big.z
    rm -f src/d00/big.bin
    for i in $(seq "$runs"); do
      timed prog/wenmoor-setup "-s$(win "$work/out")" >> program
      timed sh -c '"$1" inflate < "$2" > "$3"' inflate "$build/bin/zlib_tool" "$work/big.z" "$work/x/big.bin" >> inflate
    done
    echo "program: $(sort -g program | tr '\n' ' ')" >&2
    echo "inflate: $(sort -g inflate | tr '\n' ' ')" >&2
    m=$(median < program) base=$(median < inflate)
    echo "install-${n}MiB $m $base $(ratio "$m" "$base")"
    ;;
  memory)
    small_files "$work/src" "$n"
    build_quietly "$work/prog" "$work/out"
    fresh
    /usr/bin/time -f %M -o "$work/m" env WINEPREFIX="$work/prefix" prog/wenmoor-setup "-s$(win "$work/out")" >/dev/null 2>&1
    echo "install-$n-peak-KiB $(cat "$work/m")"
    ;;
  *)
    echo "usage: install_speed.sh files|big|memory N [BUILD-DIRECTORY] [RUNS]" >&2
    exit 1
    ;;
esac
