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
 -Wall -Wextra -I$src"
mkdir -p "$work" "$(dirname "$out")"
objs=""
pids=""
for f in "$@"; do
  o="$work/$(echo "$f" | tr / _).o"
  case "$f" in
    *.S) gcc -m16 -c "$src/$f" -o "$o" & ;;
    *) g++ $CXXFLAGS -c "$src/$f" -o "$o" & ;;
  esac
  pids="$pids $!"
  objs="$objs $o"
done
status=0
for p in $pids; do wait "$p" || status=1; done
[ $status -eq 0 ] || { echo "build-com.sh: compiling for $out failed" >&2; exit 1; }
name=$(basename "$out" .COM)
ld -m elf_i386 --no-warn-rwx-segments -T "$src/platform/dos/kavix.ld" --gc-sections \
   -Map "$work/$name.map" -o "$work/$name.elf" \
   "$work/platform_dos_crt0.S.o" $(echo $objs | tr ' ' '\n' | grep -v platform_dos_crt0.S.o)
objcopy -O binary "$work/$name.elf" "$out"
# Sizes for the record: file, and the whole resident block from the PSP on.
sym() { printf '%d' "0x$(nm "$work/$name.elf" | awk -v s="$1" '$3==s{print $1}')"; }
img=$(sym __image_end); b0=$(sym __bss_start); b1=$(sym __bss_end); top=$(sym __stack_top)
echo "$out: code and data $((img - 256)) bytes, bss $((b1 - b0)) bytes, resident block $top bytes ($(((top + 15) / 16)) paragraphs)" > "$work/$name.size"
