#!/bin/bash
# The speed table: every figure we hold ourselves to, measured against its
# baseline in the same run, and whether it meets its goal.
#
#   bench/speed_table.sh [-n RUNS] [BUILD-DIRECTORY] [ROW-PATTERN]
#
# RUNS (default 5) counted runs of each side after one warm-up; the
# BUILD-DIRECTORY (default build) holds bin/ with our programs and
# bench-baseline; ROW-PATTERN (an extended regular expression) picks the
# rows whose label matches, e.g. 'install' or 'registry|start'.
#
# A row is one of:
#
#   pair LABEL GOAL OURS BASELINE [PREPARE]
#       OURS and BASELINE (shell commands) run in turns, A B A B ..., each
#       run after PREPARE (not timed); the wall times' medians are shown,
#       and the ratio is the median of the ratios pair by pair, so that a
#       machine whose speed drifts during the row still compares like with
#       like. GOAL is the highest ratio that meets the goal ("-": none).
#   peak LABEL LIMIT-MIB COMMAND [PREPARE]
#       the peak resident memory of COMMAND (its largest process), the
#       median over the runs, against a limit in MiB.
#   value LABEL GOAL UNIT COMMAND
#       COMMAND prints one number in UNIT (e.g. a benchmark's time); the
#       median over the runs against GOAL.
#
# The data sets are made in a temporary directory the first time a row
# that needs them runs (`need=SET pair ...`), and removed at the end; with SPEED_TABLE_WORK=DIR they are
# made in DIR and kept for the next run. Each row prints as soon as it is
# measured; the table is printed again whole at the end.
set -euo pipefail

runs=5
if [ "${1:-}" = -n ]; then runs=$2; shift 2; fi
build=$(cd "${1:-build}" && pwd)
pattern=${2:-.}
bin=$build/bin
for tool in "$bin/wenmoor" "$bin/wenmoor-setup" "$bin/bench-baseline"; do
  [ -x "$tool" ] || { echo "speed_table: $tool is not built" >&2; exit 1; }
done
for tool in objcopy tar gzip awk /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "speed_table: $tool is needed" >&2; exit 1; }
done

if [ -n "${SPEED_TABLE_WORK:-}" ]; then
  # Kept between runs: the data sets are made once (profiling, reruns).
  mkdir -p "$SPEED_TABLE_WORK" && work=$(cd "$SPEED_TABLE_WORK" && pwd)
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/speed-table.XXXXXX")
  trap 'rm -rf "$work"' EXIT
fi
table=()
export WENMOOR_UI=headless

win() { printf 'Z:%s' "$1" | tr / '\\'; }

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# The wall seconds of one run of a shell command, its output thrown away.
wall() {
  local start=$EPOCHREALTIME
  (eval "$1") >"$work/out" 2>&1 || { echo "speed_table: failed: $1" >&2; tail -n 5 "$work/out" >&2; return 1; }
  awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.6f\n", b - a }'
}

# "1.234 s" or "56.7 ms"
seconds() { awk -v s="$1" 'BEGIN { if (s < 1) printf "%.1f ms", s * 1000; else printf "%.3f s", s }'; }

row() {
  local line
  line=$(printf '| %-52s | %12s | %12s | %7s | %7s | %-6s |' "$@")
  table+=("$line")
  echo "$line"
}

header() {
  echo "| figure                                               |         ours |     baseline |   ratio |    goal | result |"
  echo "|------------------------------------------------------|--------------|--------------|---------|---------|--------|"
}

selected() { [[ $1 =~ $pattern ]]; }

# A row run as `need=SET pair ...` makes the data set SET (a function
# below) first, when the row is selected.
prepare_data() { [ -z "${need:-}" ] || "$need"; }

pair() {
  local label=$1 goal=$2 ours=$3 baseline=$4 prepare=${5:-true}
  selected "$label" || return 0
  prepare_data
  local a b i ta=() tb=() ratios=()
  (eval "$prepare"); wall "$ours" >/dev/null
  (eval "$prepare"); wall "$baseline" >/dev/null
  for ((i = 0; i < runs; i++)); do
    (eval "$prepare"); a=$(wall "$ours")
    (eval "$prepare"); b=$(wall "$baseline")
    ta+=("$a"); tb+=("$b")
    ratios+=("$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.6f\n", a / b }')")
  done
  local ma mb mr verdict=-
  ma=$(printf '%s\n' "${ta[@]}" | median)
  mb=$(printf '%s\n' "${tb[@]}" | median)
  mr=$(printf '%s\n' "${ratios[@]}" | median)
  [ "$goal" = - ] || verdict=$(awk -v r="$mr" -v g="$goal" 'BEGIN { print (r <= g) ? "ok" : "MISSED" }')
  row "$label" "$(seconds "$ma")" "$(seconds "$mb")" "$(printf '%.2f' "$mr")" "$goal" "$verdict"
}

peak() {
  local label=$1 limit=$2 command=$3 prepare=${4:-true}
  selected "$label" || return 0
  prepare_data
  local i kib=()
  for ((i = 0; i < runs; i++)); do
    (eval "$prepare")
    /usr/bin/time -f %M -o "$work/peak" bash -c "$command" >/dev/null 2>&1 ||
      { echo "speed_table: failed: $command" >&2; return 1; }
    kib+=("$(tail -n 1 "$work/peak")")
  done
  local mib verdict
  mib=$(printf '%s\n' "${kib[@]}" | median | awk '{ printf "%.1f", $1 / 1024 }')
  verdict=$(awk -v m="$mib" -v l="$limit" 'BEGIN { print (m < l) ? "ok" : "MISSED" }')
  row "$label" "$mib MiB" "-" "-" "< $limit" "$verdict"
}

value() {
  local label=$1 goal=$2 unit=$3 command=$4
  selected "$label" || return 0
  prepare_data
  local i v=()
  for ((i = 0; i < runs; i++)); do v+=("$(eval "$command" 2>/dev/null)"); done
  local m verdict
  m=$(printf '%s\n' "${v[@]}" | median)
  verdict=$(awk -v m="$m" -v g="$goal" 'BEGIN { print (m <= g) ? "ok" : "MISSED" }')
  row "$label" "$m $unit" "-" "-" "$goal" "$verdict"
}

# --- data sets -------------------------------------------------------------

# $work/mixed: about 100 MB, half programs and libraries of this machine,
# half generated text, in files of up to a few MB.
mixed() {
  [ -d "$work/mixed" ] && return
  mkdir -p "$work/mixed/bin" "$work/mixed/text"
  local total=0 f size
  while IFS= read -r f; do
    size=$(stat -c %s "$f")
    ((size > 8000000)) && continue
    cp "$f" "$work/mixed/bin/"
    total=$((total + size))
    ((total >= 50000000)) && break
  done < <(find /usr/lib/x86_64-linux-gnu -maxdepth 1 -type f -name '*.so*' | sort)
  awk -v dir="$work/mixed/text" 'BEGIN {
    srand(11);
    split("the of and to in archive member stream deflate block header file install setup program key value", w, " ");
    for (i = 0; i < 25; i++) {
      f = sprintf("%s/t%02d.txt", dir, i);
      n = 0;
      while (n < 2000000) {
        s = sprintf("%d: %s %s %s %x\n", n, w[1 + int(rand() * 17)], w[1 + int(rand() * 17)], w[1 + int(rand() * 17)], int(rand() * 65536));
        printf "%s", s > f; n += length(s);
      }
      close(f);
    }
  }'
}

# A distribution of COUNT files of 1 to 3 KB of text in directories of 100
# in $work/small-COUNT: src/ (the files), prog/ (the install program and
# its script), out/ (setup.exe ...), fresh/ (an empty machine) and
# files.tar.gz (the same files for tar).
small() {
  local count=$1 dir=$work/small-$1
  [ -f "$dir/files.tar.gz" ] && { distribution "$dir"; return; }
  mkdir -p "$dir/prog" "$dir/out" "$dir/src"
  awk -v dir="$dir/src" -v count="$count" 'BEGIN {
    dirs = int((count + 99) / 100);
    for (d = 0; d < dirs; d++) system(sprintf("mkdir -p %s/d%04d", dir, d));
    srand(7);
    for (i = 0; i < count; i++) {
      f = sprintf("%s/d%04d/f%06d.txt", dir, int(i / 100), i);
      n = 1024 + int(rand() * 2048);
      s = "";
      while (length(s) < n) s = s sprintf("line %d of file %d: %x\n", length(s), i, int(rand() * 4294967295));
      printf "%s", substr(s, 1, n) > f;
      close(f);
    }
  }'
  SRC=$(win "$dir/src") PROG=$(win "$dir/prog") awk -v count="$count" 'BEGIN {
    src = ENVIRON["SRC"]; prog = ENVIRON["PROG"]; dirs = int((count + 99) / 100);
    print "object MainForm: TForm";
    print "  object Install1: TInstall";
    print "    DestDir = '\''\\Bench'\''";
    print "    DestDirType = psProgramFiles";
    print "    Information.ProductName = '\''Bench'\''";
    print "    PresetupFiles.Strings = (";
    print "      '\''" prog "\\wenmoor-setup.dfm'\'')";
    print "  end";
    for (d = 0; d < dirs; d++) {
      printf "  object Dir%04d: TInstallDirectory\n    Container = Install1\n", d;
      printf "    DestDirType = psContainerDestDir\n    DestDir = '\''\\d%04d'\''\n", d;
      print "    ArchiveFileType = psContainerArchiveFile\n  end";
    }
    for (i = 0; i < count; i++) {
      printf "  object IF%06d: TInstallFile\n    Container = Dir%04d\n", i, int(i / 100);
      printf "    FileName = '\''f%06d.txt'\''\n    DestName = '\''f%06d.txt'\''\n", i, i;
      printf "    IncludeFromDir = '\''%s\\d%04d'\''\n", src, int(i / 100);
      print "    ArchiveFileType = psContainerArchiveFile\n    DestDirType = psContainerDestDir";
      printf "    UniqueID = %d\n  end\n", i % 2000;
    }
    print "end";
  }' > "$dir/prog/wenmoor-setup.dfm"
  distribution "$dir"
  tar -C "$dir" -I 'gzip -9' -cf "$dir/files.tar.gz" src
}

# Builds the distribution whose script is DIR/prog/wenmoor-setup.dfm into
# DIR/out, with the install program as a product ships it (no debugging
# information), and makes DIR/fresh, an empty machine to install into.
distribution() {
  local dir=$1
  mkdir -p "$dir/prog" "$dir/out"
  objcopy --strip-debug "$bin/wenmoor-setup" "$dir/prog/wenmoor-setup.new"
  # A kept data set is built again only when the program changed.
  if [ -f "$dir/out/setup.exe" ] && cmp -s "$dir/prog/wenmoor-setup.new" "$dir/prog/wenmoor-setup"; then
    rm "$dir/prog/wenmoor-setup.new"
    return
  fi
  mv "$dir/prog/wenmoor-setup.new" "$dir/prog/wenmoor-setup"
  win "$dir/out" > "$dir/prog/BUILD.INF"
  (cd "$dir" && WINEPREFIX="$dir/buildprefix" prog/wenmoor-setup -b >/dev/null)
  rm -rf "$dir/fresh" && WINEPREFIX="$dir/fresh" "$bin/wenmoor" prefix create >/dev/null
}

# The beginning of the script in DIR/prog of the product NAME, installed
# into "\NAME" below the program files; the script is its own presetup
# file, which the build puts into setup.1.
script_head() {
  cat <<EOF
object MainForm: TForm
  object Install1: TInstall
    DestDir = '\\$2'
    DestDirType = psProgramFiles
    Information.ProductName = '$2'
    PresetupFiles.Strings = (
      '$(win "$1/prog")\\wenmoor-setup.dfm')
  end
EOF
}

# A script of one install file FILE (a host path) into DIR.
one_file_script() {
  local dir=$1 file=$2
  mkdir -p "$dir/prog"
  {
    script_head "$dir" Bench
    cat <<EOF
  object File1: TInstallFile
    Container = Install1
    FileName = '$(basename "$file")'
    DestName = '$(basename "$file")'
    IncludeFromDir = '$(win "$(dirname "$file")")'
    ArchiveFileType = psContainerArchiveFile
    DestDirType = psContainerDestDir
  end
end
EOF
  } > "$dir/prog/wenmoor-setup.dfm"
}

# The mixed set in our archive at the highest level ($work/mixed.arc) and
# as bare deflate streams ($work/mixed.z).
mixed_archives() {
  [ -f "$work/mixed.z" ] && return
  mixed
  "$bin/wenmoor" archive create "$work/mixed.arc" --level max "$work/mixed" >/dev/null
  "$bin/bench-baseline" deflate 9 1 "$work/mixed.z" "$work/mixed"
}

small_1000() { small 1000; }
small_10000() { small 10000; }
small_50000() { small 50000; }
small_200000() { small 200000; }
# $work/small-10000-norollback: the distribution of small-10000 with the
# install component's Rollback = False.
small_10000_norollback() {
  local from=$work/small-10000 dir=$work/small-10000-norollback
  [ -f "$dir/prog/wenmoor-setup.dfm" ] && { distribution "$dir"; return; }
  small 10000
  mkdir -p "$dir/prog"
  # The script names itself (PresetupFiles): the copy must name the copy.
  local script
  script=$(<"$from/prog/wenmoor-setup.dfm")
  script=${script//"$(win "$from/prog")"/"$(win "$dir/prog")"}
  printf '%s\n' "$script" | awk '{ print } /^  object Install1: TInstall$/ { print "    Rollback = False" }' \
    > "$dir/prog/wenmoor-setup.dfm"
  distribution "$dir"
}

# $work/big: one file of 1 GiB (the mixed set over and over) and its
# distribution.
big() {
  local dir=$work/big
  [ -f "$dir/big.z" ] && { distribution "$dir"; return; }
  mixed
  mkdir -p "$dir/src"
  # The mixed set over and over, until head has its fill and the pipe breaks.
  { while find "$work/mixed" -type f | sort | xargs cat; do :; done 2>/dev/null || true; } |
    head -c 1073741824 > "$dir/src/big.bin"
  [ "$(stat -c %s "$dir/src/big.bin")" = 1073741824 ] || { echo "speed_table: big.bin is short" >&2; exit 1; }
  one_file_script "$dir" "$dir/src/big.bin"
  distribution "$dir"
  "$bin/bench-baseline" deflate 9 1 "$dir/big.z" "$dir/src"
}

# $work/empty: the distribution of a script that installs nothing.
empty() {
  local dir=$work/empty
  [ -f "$dir/prog/wenmoor-setup.dfm" ] && { distribution "$dir"; return; }
  mkdir -p "$dir/prog"
  { script_head "$dir" Empty; echo end; } > "$dir/prog/wenmoor-setup.dfm"
  distribution "$dir"
}

# A fresh copy of DIR/fresh as the machine to install into, and an empty x/.
fresh() { rm -rf "$1/prefix" "$1/x" && cp -a "$1/fresh" "$1/prefix" && mkdir "$1/x"; }

# --- the rows --------------------------------------------------------------

header

need=mixed pair "archive create, level max, 100 MB vs 1 deflate" 0.556 \
  "rm -f $work/a.arc && $bin/wenmoor archive create $work/a.arc --level max $work/mixed" \
  "$bin/bench-baseline deflate 9 1 $work/a.z $work/mixed"
need=mixed pair "archive create, the same vs deflate on every core" - \
  "rm -f $work/a.arc && $bin/wenmoor archive create $work/a.arc --level max $work/mixed" \
  "$bin/bench-baseline deflate 9 $(nproc) $work/a.z $work/mixed"
need=mixed_archives pair "archive extract, 100 MB vs bare inflate" 1.13 \
  "$bin/wenmoor archive extract $work/mixed.arc -d $work/x" \
  "$bin/bench-baseline inflate $work/mixed.z -C $work/x" \
  "rm -rf $work/x && mkdir $work/x"

# Each size also with the install program run directly (as setup.exe runs
# it once unpacked: the installation without the start of setup.exe), and
# 10,000 files without the undo journal (Rollback = False).
for count in 1,000 10,000 50,000; do
  d=$work/small-${count//,/}
  need=small_${count//,/} pair "install, $count files vs tar -xzf" 1.3 \
    "WINEPREFIX=$d/prefix $d/out/setup.exe" \
    "tar -xzf $d/files.tar.gz -C $d/x" \
    "fresh $d"
  need=small_${count//,/} pair "install, $count files, its program vs tar -xzf" 1.3 \
    "cd $d/x && WINEPREFIX=$d/prefix $d/prog/wenmoor-setup '-s$(win "$d/out")' -esetup.exe" \
    "tar -xzf $d/files.tar.gz -C $d/x" \
    "fresh $d"
done
d=$work/small-10000-norollback
need=small_10000_norollback pair "install, 10,000 files, Rollback = False vs tar -xzf" 1.3 \
  "WINEPREFIX=$d/prefix $d/out/setup.exe" \
  "tar -xzf $work/small-10000/files.tar.gz -C $d/x" \
  "fresh $d"

d=$work/small-10000
need=small_10000 pair "build, 10,000 files vs deflate on every core" 1.3 \
  "cd $d && WINEPREFIX=$d/buildprefix prog/wenmoor-setup -b" \
  "$bin/bench-baseline deflate 9 $(nproc) $work/s.z $d/src"

d=$work/big
need=big pair "install, one 1 GiB file vs bare inflate" 1.05 \
  "WINEPREFIX=$d/prefix $d/out/setup.exe" \
  "$bin/bench-baseline inflate $d/big.z -C $d/x" \
  "fresh $d"

d=$work/empty
need=empty pair "start, setup.exe of an empty script vs its program" 2 \
  "WINEPREFIX=$d/prefix $d/out/setup.exe" \
  "cd $d/x && WINEPREFIX=$d/prefix $d/prog/wenmoor-setup '-s$(win "$d/out")' -esetup.exe" \
  "fresh $d"

hive=$(cd "$(dirname "$0")/../.." && pwd)/shared/fixtures/wine8-prefix
if [ -f "$hive/system.reg" ]; then
  pair "registry, reg add on Wine's 1.7 MB hive vs rewrite" 3 \
    "WINEPREFIX=$work/reg $bin/wenmoor reg add 'HKLM\\Software\\Bench' /v Value /d data /f" \
    "$bin/bench-baseline rewrite $work/reg/system.reg" \
    "rm -rf $work/reg && cp -a $hive $work/reg"
  if [ -x "$bin/registry_bench" ]; then
    value "registry, load of Wine's 1.7 MB hive" 5 ms \
      "$bin/registry_bench --benchmark_filter=BM_ParseWineHive | awk '/BM_ParseWineHive:/ { print \$2 }'"
  fi
fi

d=$work/small-200000
need=small_200000 peak "memory, install of 200,000 files" 64 "WINEPREFIX=$d/prefix $d/out/setup.exe" "fresh $d"

d=$work/big
need=big peak "memory, build of one 1 GiB file" 64 "cd $d && WINEPREFIX=$d/buildprefix prog/wenmoor-setup -b"

echo
echo "The whole table ($runs runs of each side, $(nproc) cores):"
header
printf '%s\n' "${table[@]}"
