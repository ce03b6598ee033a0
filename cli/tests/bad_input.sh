#!/bin/sh
# Input the command cannot take: each case ends with one line on standard
# error, a non-zero exit code, nothing on standard output, no new file and
# the earlier output files untouched (some cases fail only after the
# recording has been received, when the output files are open).
# Usage: bad_input.sh KAVIX WORK_DIR
set -eu
kavix=$1
work=$2
. "$(dirname "$0")/lib.sh"
rm -rf "$work"
mkdir -p "$work"
cd "$work"
: > empty.wav
sox -n -r 44100 tone.wav synth 1 sine 1900
head -c 20000 tone.wav > cut.wav
echo "a text file, not a recording" > text.wav
# A 1 x 1 colour (RGB) PNG, and the same cut short.
echo 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4z8AAAAMBAQDJ/pLvAAAAAElFTkSuQmCC' |
  base64 -d > rgb.png
head -c 40 rgb.png > cut.png
printf 'old' > old.raw
printf 'old' > old.png
printf 'old' > old.wav
listing() { ls -A | grep -v '^out\.txt$\|^err\.txt$' | sort; for f in old.raw old.png old.wav; do echo "$f $(cat $f)"; done; }
before=$(listing)
while IFS='|' read -r what args; do
  [ -n "$what" ] || continue
  set +e
  # shellcheck disable=SC2086
  "$kavix" $args > out.txt 2> err.txt
  rc=$?
  set -e
  lines=$(wc -l < err.txt)
  after=$(listing)
  if [ $rc -ne 0 ] && [ "$lines" -eq 1 ] && grep -q '^kavix' err.txt && [ ! -s out.txt ] &&
     [ "$after" = "$before" ]; then
    ok "$what: exit $rc, $(cat err.txt)"
  else
    bad "$what: exit $rc, $lines lines on stderr: $(cat err.txt) stdout: $(cat out.txt)"
    [ "$after" = "$before" ] || echo "  the folder changed: $(echo "$after" | tr '\n' ' ')"
  fi
done <<'TABLE'
empty recording|receive empty.wav -o old.raw
truncated WAV|receive cut.wav -o old.raw --png old.png --line 100
not audio|receive text.wav -o old.raw
missing file|receive missing.wav -o old.raw
line length above libpng's limit|receive tone.wav --png old.png --line 2000000
line longer than the recording (fails after receiving)|receive tone.wav -o old.raw --png old.png --line 999999
no start marker (fails after receiving)|receive tone.wav -o old.raw --marker
receive rate 0|receive tone.wav -r 0 -o old.raw
transmit rate 0|transmit tone.wav -r 0 -o old.wav
unknown receive mode|receive tone.wav -m sstv -o old.raw
unknown transmit mode|transmit tone.wav -m fm2 -o old.wav
card width other than 8 or 16|receive tone.wav -b 12 -o old.raw
transmit from an empty file|transmit empty.wav -o old.wav
transmit a colour PNG|transmit rgb.png -o old.wav
transmit a truncated PNG|transmit cut.png -o old.wav
AM at a rate it cannot send|transmit tone.wav -m am -r 1200 -o old.wav
output into a missing folder|receive tone.wav -o nowhere/values.raw
unknown verb|decode tone.wav -o old.raw
TABLE
finish
