#!/bin/sh
# Builds one DOS .COM program: compiles each source as freestanding real-mode
# code, links crt0 first with the linker script and writes the flat binary.
# Usage: build-com.sh SOURCE_DIR WORK_DIR OUTPUT.COM source...
# (sources relative to SOURCE_DIR: .cpp files and .S files)
set -eu
src=$1
work=$2
out=$3
shift 3
CXXFLAGS="-m16 -march=i386 -Os -ffreestanding -fno-exceptions -fno-rtti -fno-pic
 -fno-asynchronous-unwind-tables -fno-stack-protector -nostdlib -std=c++17
 -fno-threadsafe-statics -ffunction-sections -fdata-sections
 -fomit-frame-pointer -mpreferred-stack-boundary=2
 -Wall -Wextra -Werror -I$src"
mkdir -p "$work" "$(dirname "$out")"
# What assembly twins use of the C++ (a file named offsets.cpp beside them)
# is generated first: compiled to assembly, each "->NAME VALUE WIDTH" marker
# becomes "#define NAME_B/_W/_L VALUE" (by the width in bytes, 0 for a plain
# number) in offsets.h under $work/gen, which the .S files include.
gen="$work/gen"
sources=""
for f in "$@"; do
  case "$f" in
    */offsets.cpp)
      mkdir -p "$gen/$(dirname "$f")"
      g++ $CXXFLAGS -S "$src/$f" -o "$work/offsets.s"
      awk 'function suffix(name, width) {
             if (width == 0) return ""
             if (width == 1) return "_B"
             if (width == 2) return "_W"
             if (width == 4) return "_L"
             print "offsets: " name " is " width " bytes wide" > "/dev/stderr"
             exit 1
           }
           $1 == ".ascii" && $2 ~ /^"->/ {
             name = substr($2, 4); width = $4; sub(/"$/, "", width)
             printf "#define %s%s %s\n", name, suffix(name, width), $3
           }
           $1 == ".ascii" && $2 ~ /^"=>/ {
             name = substr($2, 4); width = $3; sub(/"$/, "", width)
             printf "#define %s%s %s\n", name, suffix(name, width), name
           }' "$work/offsets.s" > "$gen/${f%.cpp}.h.tmp"
      mv "$gen/${f%.cpp}.h.tmp" "$gen/${f%.cpp}.h" ;;
    *) sources="$sources $f" ;;
  esac
done
objs=""
pids=""
for f in $sources; do
  o="$work/$(echo "$f" | tr / _).o"
  case "$f" in
    *.S) gcc -m16 -I"$src" -I"$gen" -c "$src/$f" -o "$o" & ;;
    # The signal code and the card's interrupt service run in the card's
    # interrupt, which saves no x87 state: no x87 code there.  Floating
    # point would become calls of helpers that this build does not have, so
    # the link fails.  sb/setup.cpp alone forms a float (the DSP version, at
    # a session start, a host call), and keeps the x87.
    sb/setup.cpp) g++ $CXXFLAGS -c "$src/$f" -o "$o" & ;;
    signal/* | sb/*) g++ $CXXFLAGS -mgeneral-regs-only -c "$src/$f" -o "$o" & ;;
    *) g++ $CXXFLAGS -c "$src/$f" -o "$o" & ;;
  esac
  pids="$pids $!"
  objs="$objs $o"
done
status=0
for p in $pids; do wait "$p" || status=1; done
[ $status -eq 0 ] || { echo "build-com.sh: compiling for $out failed" >&2; exit 1; }
name=$(basename "$out" .COM)
objs="$work/platform_dos_crt0.S.o $(echo $objs | tr ' ' '\n' | grep -v platform_dos_crt0.S.o)"
LD="ld -m elf_i386 --no-warn-rwx-segments --gc-sections"

# A resident program (one with the driver's entry stubs and KAVIX's start-up,
# which makes it resident) keeps only what its entry points reach.  A first link from those entry points tells which
# sections the rest of the program alone uses; they are renamed .startup.*
# in copies of the objects, and kavix.ld lays them where nothing resident
# lives (the jump at 100h stays where DOS enters).  The overlay region's
# tenants, the quadrature arrays and the 8-bit FM carrier table, are renamed
# .overlay.* there too: kavix.ld lays them behind .bss, whose wildcard would
# take them otherwise.
overlay=".bss.qfm=.overlay.qfm .bss.outsignal=.overlay.outsignal .bss.outsignal8=.overlay.outsignal8 .bss.fm_steps=.overlay.fm_steps"
if [ -f "$work/platform_dos_entries.S.o" ] && [ -f "$work/startup_startup.cpp.o" ]; then
  $LD -T "$src/platform/dos/resident.ld" --print-gc-sections \
      -o "$work/$name.resident.elf" $objs 2> "$work/$name.gc" || {
    cat "$work/$name.gc" >&2; exit 1; }
  mkdir -p "$work/startup"
  split=""
  for o in $objs; do
    renames=$(sed -n "s|^ld: removing unused section '\([^']*\)' in file '$o'\$|\1|p" "$work/$name.gc" |
              grep -E '^\.(text|rodata|data|bss)(\.|$)' | grep -vx '\.text\.crt0' |
              sed 's|.*|--rename-section &=.startup&|')
    for r in $overlay; do renames="$renames --rename-section $r"; done
    c="$work/startup/$(basename "$o")"
    # shellcheck disable=SC2086
    objcopy $renames "$o" "$c"
    split="$split $c"
  done
  objs=$split
  LD="$LD --emit-relocs"
fi
$LD -T "$src/platform/dos/kavix.ld" -Map "$work/$name.map" -o "$work/$name.elf" $objs
objcopy -O binary "$work/$name.elf" "$out"
# Sizes for the record: file, and the whole resident block from the PSP on.
sym() { printf '%d' "0x$(nm "$work/$name.elf" | awk -v s="$1" '$3==s{print $1}')"; }
img=$(sym __image_end); b0=$(sym __bss_start); b1=$(sym __bss_end); top=$(sym __stack_top)
ov0=$(sym __overlay_start); ov1=$(sym __overlay_end); su=$(sym __startup_bytes)
sp=$(sym __startup_paras)
echo "$out: file $((img - 256)) bytes (start-up code and data $su of them, run from the overlay region on), bss $((b1 - b0)) bytes, overlay region $((ov1 - ov0)) bytes, resident block $top bytes ($(((top + 15) / 16)) paragraphs), block while start-up runs $((sp * 16)) bytes ($sp paragraphs)" > "$work/$name.size"
