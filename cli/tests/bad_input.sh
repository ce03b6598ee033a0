#!/bin/sh
# Input the command cannot take: each case ends with one line on standard
# error, its exit code (2 for a wrong command line, 1 for anything else),
# nothing on standard output, no new file and the earlier output files
# untouched (some cases fail only after the recording has been received,
# when the output files are open).
# Usage: bad_input.sh KAVIX WORK_DIR
set -eu
kavix=$1
work=$2
. "$(dirname "$0")/lib.sh"
enter_fresh_dir "$work"
: > empty.wav
sox -n -r 44100 tone.wav synth 1 sine 1900
head -c 20000 tone.wav > cut.wav
echo "a text file, not a recording" > text.wav
sox tone.wav tone.flac
# A 1 x 1 colour (RGB) PNG cut short; the first bytes of a JPEG; values.
echo 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4z8AAAAMBAQDJ/pLvAAAAAElFTkSuQmCC' |
  base64 -d | head -c 40 > cut.png
printf '\377\330\377\340\000\020JFIF\000\001' > photo.jpg
printf '\000\020\040\077' > values.raw
printf 'old' > old.raw
printf 'old' > old.png
printf 'old' > old.wav
listing() { ls -A | grep -v '^out\.txt$\|^err\.txt$' | sort; for f in old.raw old.png old.wav; do echo "$f $(cat $f)"; done; }
before=$(listing)
# what|exit code|standard input|arguments
while IFS='|' read -r what code input args; do
  [ -n "$what" ] || continue
  set +e
  # shellcheck disable=SC2086
  "$kavix" $args < "${input:-/dev/null}" > out.txt 2> err.txt
  rc=$?
  set -e
  lines=$(wc -l < err.txt)
  after=$(listing)
  if [ $rc -eq "$code" ] && [ "$lines" -eq 1 ] && grep -q '^kavix' err.txt && [ ! -s out.txt ] &&
     [ "$after" = "$before" ]; then
    ok "$what: exit $rc, $(cat err.txt)"
  else
    bad "$what: exit $rc (not $code), $lines lines on stderr: $(cat err.txt) stdout: $(cat out.txt)"
    [ "$after" = "$before" ] || echo "  the folder changed: $(echo "$after" | tr '\n' ' ')"
  fi
done <<'TABLE'
empty recording|1||receive empty.wav -o old.raw
truncated WAV|1||receive cut.wav -o old.raw --png old.png --line 100
not audio|1||receive text.wav -o old.raw
missing file|1||receive missing.wav -o old.raw
nothing from a pipe|1||receive - --raw-rate 8000 -o -
quiet, still one line|1||receive missing.wav -q -o old.raw
line length above libpng's limit|2||receive tone.wav --png old.png --line 2000000
line longer than the recording (fails after receiving)|1||receive tone.wav -o old.raw --png old.png --line 999999
no start marker (fails after receiving)|1||receive tone.wav -o old.raw --marker
receive rate 0|2||receive tone.wav -r 0 -o old.raw
transmit rate 0|2||transmit values.raw -r 0 -o old.wav
unknown receive mode|2||receive tone.wav -m sstv -o old.raw
unknown transmit mode|2||transmit values.raw -m fm2 -o old.wav
card width other than 8 or 16|2||receive tone.wav -b 12 -o old.raw
nothing to write|2||receive tone.wav
--png without --line|2||receive tone.wav --png old.png
--lines without --line|2||receive tone.wav -o old.raw --lines 3
--picture without --png|2||receive tone.wav -o old.raw --picture
--channels without --raw-rate|2||receive tone.wav -o old.raw --channels 2
both outputs on standard output|2||receive tone.wav -o - --png - --line 10
gain nan|2||receive tone.wav -g nan -o old.raw
gain -nan|2||receive tone.wav -g -nan -o old.raw
gain NaN|2||receive tone.wav -g NaN -o old.raw
--scale with --no-scale|2||transmit values.raw --scale --no-scale -o old.wav
transmit without -o|2||transmit values.raw
no verb|2||
transmit from an empty file|1||transmit empty.wav -o old.wav
transmit a JPEG|1||transmit photo.jpg -o old.wav
transmit a WAV|1||transmit tone.wav -o old.wav
transmit a FLAC from a pipe|1|tone.flac|transmit - -o -
transmit a truncated PNG|1||transmit cut.png -o old.wav
AM at a rate it cannot send|2||transmit values.raw -m am -r 1200 -o old.wav
output into a missing folder|1||receive tone.wav -o nowhere/values.raw
unknown verb|2||decode tone.wav -o old.raw
TABLE

# --version: the name and version on standard output, exit code 0.
if version=$("$kavix" --version) && echo "$version" | grep -q '^kavix [0-9]'; then
  ok "--version: $version"
else
  bad "--version: $version"
fi
# --force sends what looks like a WAV as the raw values it also is.
if "$kavix" transmit tone.wav --force -q -o forced.wav 2> err.txt && [ ! -s err.txt ] &&
   [ -s forced.wav ]; then
  ok "transmit --force -q: sent quietly"
else
  bad "transmit --force -q: $(cat err.txt)"
fi
finish
