#!/bin/sh
# Compiles every file of the driver's shared code (and the runtime both
# builds share) as freestanding real-mode code, the way KAVIX.COM is built,
# and checks that nothing outside the driver and the platform interface is
# called, and that the shared code carries no conditional compilation on the
# target: the one place that is the DOS build's own is the assembly twins
# beside their C++ (ROOM/i386/, which the DOS build compiles in place of
# their twins).  Usage: dos-compile-check.sh SOURCE_DIR OUT_DIR
set -eu
src=$1
out=$2
mkdir -p "$out"
FLAGS="-m16 -march=i386 -Os -ffreestanding -fno-exceptions -fno-rtti -fno-pic
 -fno-asynchronous-unwind-tables -fno-stack-protector -nostdlib -std=c++17
 -Wall -Wextra -I$src"
files=$(cd "$src" && ls check/*.cpp startup/*.cpp host/*.cpp session/*.cpp signal/*.cpp config/*.cpp sb/*.cpp platform/runtime/*.cpp 2>/dev/null || true)
[ -n "$files" ] || { echo "no shared sources found"; exit 1; }
status=0
objs=""
for f in $files; do
  o="$out/$(echo "$f" | tr / _).o"
  if ! g++ $FLAGS -c "$src/$f" -o "$o"; then
    echo "FAILED: $f does not compile for DOS"
    status=1
  fi
  objs="$objs $o"
done
[ $status -eq 0 ] || exit $status
# Symbols the shared objects need must be defined by them or be platform
# primitives (declared in platform/platform.h), or the few the compiler
# itself may call (memcpy and friends, provided by the DOS runtime).
defined=$(nm --defined-only $objs | awk 'NF==3{print $3}' | c++filt | sed 's/(.*//' | sort -u)
platform=$(sed -n 's/.*[ *&]\([A-Za-z_][A-Za-z0-9_]*\)(.*/\1/p' "$src/platform/platform.h" | sort -u)
missing=""
for s in $(nm -u $objs | awk '{print $2}' | sort -u); do
  name=$(echo "$s" | c++filt | sed 's/(.*//')
  case "$name" in memcpy|memset|memmove|memcmp) continue ;; esac
  if echo "$defined" | grep -qx -- "$name"; then continue; fi
  if echo "$platform" | grep -qx -- "$name"; then continue; fi
  missing="$missing $name"
done
if [ -n "$missing" ]; then
  echo "FAILED: the shared code calls what neither it nor the platform defines:$missing"
  exit 1
fi
# Include guards, and the guard that keeps a header's C++ from the assembler
# where .S files include it, are the only conditionals.
conditionals=$(cd "$src" && grep -nE '^[[:space:]]*#[[:space:]]*(if|ifdef|ifndef|elif)([^a-z]|$)' \
  check/*.cpp check/*.h startup/*.cpp startup/*.h host/*.cpp host/*.h session/*.cpp session/*.h \
  signal/*.cpp signal/*.h config/*.cpp config/*.h sb/*.cpp sb/*.h 2>/dev/null |
  grep -vE '#ifndef KAVIX_[A-Z0-9_]+_H$' | grep -vE '#ifndef __ASSEMBLER__$' || true)
if [ -n "$conditionals" ]; then
  echo "FAILED: the shared code compiles conditionally (only ROOM/i386/ may know the target):"
  echo "$conditionals"
  exit 1
fi
echo "DOS compile check: $(echo $files | wc -w) files compile as real-mode code"
