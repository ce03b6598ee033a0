#!/bin/sh
# Where a reception ends: the block the recording ends in is completed, not
# followed by another; a PNG taller than libpng writes is refused before the
# reception when the file's length shows it, and cut to libpng's lines
# (with -o keeping every value) when a stream's does not; a damaged MPEG
# file is named as such, without libmpg123's notes.
# Usage: receive_limits.sh KAVIX WORK_DIR
set -eu
kavix=$1
work=$2
. "$(dirname "$0")/lib.sh"
enter_fresh_dir "$work"

# samples at 43200 Hz|values at 4800 a second (a block of 1500 samples
# brings 166 or 167)
while IFS='|' read -r samples expected; do
  [ -n "$samples" ] || continue
  sox -r 43200 -n -b 16 rec.wav synth "${samples}s" sine 1900 vol 0.5
  got=$("$kavix" receive rec.wav -q -o - | wc -c)
  if [ "$got" -eq "$expected" ]; then
    ok "$samples samples: $got values"
  else
    bad "$samples samples: $got values, not $expected"
  fi
done <<'TABLE'
1499|167
1500|167
1501|334
3000|334
13500|1501
TABLE

# 1005000 lines of one value: 201 s at 5000 values a second.
sox -r 8000 -n long.wav synth 201 sine 1900
set +e
"$kavix" receive long.wav -r 5000 -o v.raw --png p.png --line 1 > out.txt 2> err.txt
rc=$?
set -e
if [ $rc -eq 1 ] && [ "$(wc -l < err.txt)" -eq 1 ] && grep -q -- '--lines' err.txt &&
   [ ! -e v.raw ] && [ ! -e p.png ]; then
  ok "too tall a PNG from a file: refused, $(cat err.txt)"
else
  bad "too tall a PNG from a file: exit $rc, $(cat err.txt)"
fi
if "$kavix" receive - -r 5000 -o v.raw --png p.png --line 1 < long.wav > out.txt 2> err.txt &&
   [ "$(wc -c < v.raw)" -gt 1000000 ] && grep -q '1 x 1000000' out.txt &&
   grep -q 'warning:.*1000000 lines' err.txt; then
  ok "too tall a PNG from a pipe: $(grep picture: out.txt)"
else
  bad "too tall a PNG from a pipe: $(cat out.txt err.txt)"
fi

# An MPEG frame header and then no MPEG audio.
{ printf '\377\373\220\144'; head -c 5000 /dev/zero | tr '\000' '\125'; } > damaged.mp3
set +e
"$kavix" receive damaged.mp3 -o v2.raw 2> err.txt
rc=$?
set -e
if [ $rc -eq 1 ] && [ "$(wc -l < err.txt)" -eq 1 ] && grep -q 'MPEG' err.txt; then
  ok "damaged MPEG file: $(cat err.txt)"
else
  bad "damaged MPEG file: exit $rc, $(cat err.txt)"
fi
finish
