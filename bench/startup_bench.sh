#!/usr/bin/env bash
# Start-up: the setup.exe of a script that installs nothing, silent, against
# its install program started directly with the same script:
#
#   setup.exe /S                        (unpacks the program, starts it, waits)
#   wenmoor-setup -s<distribution>      (the same program, already unpacked)
#
# Both install the empty product into the same machine, interleaved A B A B;
# prints the median wall time of each and their ratio.
#
#   bench/startup_bench.sh [BUILD-DIRECTORY] [RUNS]     (default: build 41)
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
runs=${2:-41}
[ -x "$build/bin/wenmoor-setup" ] || { echo "startup_bench: $build/bin/wenmoor-setup is not built" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/startup-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
win() { printf 'Z:%s' "$1" | tr / '\\'; }

mkdir -p "$work/prog" "$work/out"
cp "$build/bin/wenmoor-setup" "$work/prog/"
# Beside the program's directory, where the builder looks first: the
# loading program of the build measured, whatever the registry says.
cp -r "$build/framework" "$work/framework"
cat > "$work/prog/wenmoor-setup.dfm" <<EOF
object MainForm: TForm
  object Install1: TInstall
    DestDir = '\\Empty'
    DestDirType = psProgramFiles
    Information.ProductName = 'Empty'
    PresetupFiles.Strings = (
      '$(win "$work/prog")\\wenmoor-setup.dfm')
  end
end
EOF
win "$work/out" > "$work/prog/BUILD.INF"
export WINEPREFIX=$work/prefix WENMOOR_UI=headless
"$work/prog/wenmoor-setup" -b >/dev/null
unset WENMOOR_UI

setup_exe() { "$work/out/setup.exe" /S; }
direct() { WENMOOR_UI=headless "$work/prog/wenmoor-setup" "-s$(win "$work/out")"; }
# Once each before timing: the machine's first run makes its registry.
setup_exe >/dev/null 2>&1 && direct >/dev/null 2>&1 || { echo "startup_bench: a run failed" >&2; exit 1; }

# Milliseconds of one run of "$@".
wall_ms() {
  local t0=$EPOCHREALTIME
  "$@" >/dev/null 2>&1 || { echo "startup_bench: $* failed" >&2; exit 1; }
  local t1=$EPOCHREALTIME
  echo "(${t1/./} - ${t0/./}) / 1000" | bc -l
}
a=() b=()
for ((i = 0; i < runs; i++)); do
  a+=("$(wall_ms setup_exe)")
  b+=("$(wall_ms direct)")
done
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ma=$(median "${a[@]}") mb=$(median "${b[@]}")
printf 'setup.exe /S of an empty script      %8.1f ms (median of %d)\n' "$ma" "$runs"
printf 'its install program, started directly %7.1f ms\n' "$mb"
printf 'ratio                                 %7.2f\n' "$(echo "$ma / $mb" | bc -l)"
