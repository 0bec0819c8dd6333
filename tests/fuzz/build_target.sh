#!/bin/sh
# Builds one fuzz target with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer: the target's harness plus the program's own
# sources it names, so the parser under test is instrumented too.
# Usage: build_target.sh SOURCE_DIR WORK_DIR NAME
# tests/fuzz/NAME/sources names what to compile, one a line: a source file
# (relative to SOURCE_DIR), "dir: FOLDER" for every source below a folder, or
# "pkg: MODULE..." for pkg-config modules beyond Qt5Core. Headers that declare
# Q_OBJECT get their moc output compiled in, as the build's automoc does.
set -eu
src="$1"; work="$2"; name="$3"
dir="$src/tests/fuzz/$name"
mkdir -p "$work/moc" "$work/gen" "$work/obj"
cxx="clang++"
command -v ccache >/dev/null && cxx="ccache clang++"
# Paths below the source folder are hashed relative to it, so every clone
# (and CI's) shares the objects of the program's own sources.
export CCACHE_BASEDIR="$src" CCACHE_NOHASHDIR=1
moc="$(pkg-config --variable=host_bins Qt5Core)/moc"
pkgs="Qt5Core"
# The build's generated settings header, with neutral values.
sed -e 's/@_key@/90/' -e 's/@_bytes@//' -e 's/@_len@/0/' -e 's/@[A-Z_]*@//' \
  "$src/src/core/buildsettings.h.in" >"$work/gen/buildsettings.h.new"
cmp -s "$work/gen/buildsettings.h.new" "$work/gen/buildsettings.h" 2>/dev/null ||
  mv "$work/gen/buildsettings.h.new" "$work/gen/buildsettings.h"
# The online feature's built-in texts: none (empty, length 0).
mkdir -p "$work/gen/online"
sed -e 's/@_online_seed@/1/' -e 's/@_ob_[a-z]*_len@/0/g' -e 's/@_ob_[a-z]*@//g' \
  "$src/src/backend/online/onlinebuiltins_generated.h.in" >"$work/gen/online/onlinebuiltins_generated.h.new"
cmp -s "$work/gen/online/onlinebuiltins_generated.h.new" "$work/gen/online/onlinebuiltins_generated.h" 2>/dev/null ||
  mv "$work/gen/online/onlinebuiltins_generated.h.new" "$work/gen/online/onlinebuiltins_generated.h"
incs="-I$src/src/core -I$src/src/qsc -I$src/src/backend -I$src/src/platform -I$src/src/app -I$work/gen -I$work/moc"

sources=""
headers=""
while IFS= read -r line; do
  case "$line" in
    ''|'#'*) ;;
    pkg:*) pkgs="$pkgs ${line#pkg:}" ;;
    dir:*)
      folder="$src/$(echo "${line#dir:}" | tr -d ' ')"
      sources="$sources $(find "$folder" -name '*.cpp' | sort | tr '\n' ' ')"
      headers="$headers $(find "$folder" -name '*.h' | sort | tr '\n' ' ')" ;;
    *)
      sources="$sources $src/$line"
      [ -f "$src/${line%.cpp}.h" ] && headers="$headers $src/${line%.cpp}.h" ;;
  esac
done <"$dir/sources"

mocs=""
for h in $headers; do
  grep -q Q_OBJECT "$h" || continue
  out="$work/moc/moc_$(basename "${h%.h}").cpp"
  "$moc" $incs "$h" -o "$out.new"
  cmp -s "$out.new" "$out" 2>/dev/null || mv "$out.new" "$out"
  mocs="$mocs $out"
done
for s in $sources; do
  # A source that declares its own Q_OBJECT class includes its moc output.
  if grep -q Q_OBJECT "$s"; then "$moc" $incs "$s" -o "$work/moc/$(basename "${s%.cpp}").moc" 2>/dev/null; fi
done

flags="-std=c++17 -g -O1 -fPIC -fno-omit-frame-pointer"
flags="$flags -fsanitize=fuzzer,address,undefined -DQT_MESSAGELOGCONTEXT -DQT_DISABLE_DEPRECATED_BEFORE=0x050F00"
cflags="$(pkg-config --cflags $pkgs)"
objs=""
for f in "$dir/fuzz_$name.cpp" $sources $mocs; do
  # One object per source, so ccache keeps each and a rebuild costs the link.
  o="$work/obj/$(echo "${f#"$src"/}" | tr '/' '_' | sed 's/\.cpp$//').o"
  # Only the harness is told where the sources are: the program's own
  # objects then hash the same in every clone.
  here=""
  [ "$f" = "$dir/fuzz_$name.cpp" ] && here="-DVAREL_SOURCE_DIR=\"$src\""
  $cxx $flags $here $incs $cflags -c "$f" -o "$o"
  objs="$objs $o"
done
clang++ -fsanitize=fuzzer,address,undefined $objs $(pkg-config --libs $pkgs) -o "$work/fuzz_$name"
