# Shell functions for the benchmarks that build a distribution with
# wenmoor-setup -b and install it (sourced, not run):
#
#   small_files DIR COUNT        COUNT files of 1 to 3 KB of text, different
#                                in every file, in DIR/d00 ... DIR/d99
#   big_file DIR MIB             one file DIR/d00/big.bin of MIB MiB that
#                                deflates to about three quarters
#   distribution BUILD SRC PROG OUT [Rollback]
#                                the script (one directory per directory of
#                                SRC, one install file per file, as
#                                build_bench.sh does) and the stripped
#                                program in PROG, the distribution built
#                                into OUT; "Rollback" "False" switches the
#                                undo journal off
#
# Paths are host paths; the script names them through Z:.

win() { printf 'Z:%s' "$1" | tr / '\\'; }

small_files() {
  awk -v dir="$1" -v count="$2" 'BEGIN {
    for (d = 0; d < 100; d++) system(sprintf("mkdir -p %s/d%02d", dir, d));
    srand(7);
    for (i = 0; i < count; i++) {
      f = sprintf("%s/d%02d/f%06d.txt", dir, i % 100, i);
      n = 1024 + int(rand() * 2048);
      s = "";
      while (length(s) < n) s = s sprintf("line %d of file %d: %x\n", length(s), i, int(rand() * 4294967295));
      printf "%s", substr(s, 1, n) > f;
      close(f);
    }
  }'
}

big_file() {
  mkdir -p "$1/d00"
  head -c $(($2 * 786432)) /dev/urandom | base64 -w 76 > "$1/d00/big.bin"
}

distribution() {
  _build=$1 _src=$2 _prog=$3 _out=$4 _rollback=${5:-True}
  mkdir -p "$_prog" "$_out"
  (cd "$_src" && find . -type f | sort) |
    SRC=$(win "$_src") PROG=$(win "$_prog") ROLLBACK="$_rollback" awk 'BEGIN {
      src = ENVIRON["SRC"]; prog = ENVIRON["PROG"];
      print "object MainForm: TForm";
      print "  object Install1: TInstall";
      print "    DestDir = '\''\\Bench'\''";
      print "    DestDirType = psProgramFiles";
      print "    Information.ProductName = '\''Bench'\''";
      if (ENVIRON["ROLLBACK"] != "True") print "    Rollback = " ENVIRON["ROLLBACK"];
      print "    PresetupFiles.Strings = (";
      print "      '\''" prog "\\wenmoor-setup.dfm'\'')";
      print "  end";
    }
    {
      sub(/^\.\//, "");
      d = $0; sub(/\/[^\/]*$/, "", d);
      f = $0; sub(/^.*\//, "", f);
      if (!(d in dirs)) {
        dirs[d] = ++ndirs;
        printf "  object Dir%d: TInstallDirectory\n    Container = Install1\n", ndirs;
        printf "    DestDirType = psContainerDestDir\n    DestDir = '\''\\%s'\''\n", d;
        print "    ArchiveFileType = psContainerArchiveFile\n  end";
      }
      printf "  object IF%d: TInstallFile\n    Container = Dir%d\n", NR, dirs[d];
      printf "    FileName = '\''%s'\''\n    DestName = '\''%s'\''\n", f, f;
      gsub(/\//, "\\", d);
      printf "    IncludeFromDir = '\''%s\\%s'\''\n", src, d;
      print "    ArchiveFileType = psContainerArchiveFile\n    DestDirType = psContainerDestDir";
      printf "    UniqueID = %d\n  end\n", (NR - 1) % 2000;
    }
    END { print "end" }' > "$_prog/wenmoor-setup.dfm"
  # A product ships its program without debugging information.
  objcopy --strip-debug "$_build/bin/wenmoor-setup" "$_prog/wenmoor-setup"
  win "$_out" > "$_prog/BUILD.INF"
  WINEPREFIX="$_prog.machine" WENMOOR_UI=headless "$_prog/wenmoor-setup" -b
}
