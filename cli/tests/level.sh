#!/bin/sh
# -g auto: the test picture (kavix_picture test) transmitted behind the start
# marker, scaled by sox, and received with the level measured and set by the
# command (the default for FM on the 16-bit card).  On the quadrature
# reading the limits are tighter than the round trip's: at the
# transmission's own level -g 0 reads it with a mean of 3.80 and a largest
# error of 5.86 on flat parts, -g auto with 1.00 and 2.16, and 40 dB below
# -g 0 finds no marker at all.  Clipped 12 dB above full scale it measured
# 2.43 and 10.10, and is warned about.  Silence around the signal does not
# count: the RMS over the whole, 40 s of silence included, would set the
# gain 6.8 dB too high.  AM measured 0.12-0.14 and 0.31-0.44.
# Usage: level.sh KAVIX KAVIX_PICTURE WORK_DIR
set -eu
kavix=$1
picture=$2
work=$3
. "$(dirname "$0")/lib.sh"
enter_fresh_dir "$work"
"$picture" test test.png
"$kavix" transmit test.png --marker -b 16 -r 1200 -q -o fm.wav
"$kavix" transmit test.png --marker -m am -q -o am.wav
# what|mode and rate|-g given (none: the default)|sox effect|by pipe|flat
# mean|largest|warning expected
while IFS='|' read -r what options given effect pipe mean largest warning; do
  [ -n "$what" ] || continue
  mode=${options%% *}
  # shellcheck disable=SC2086
  sox -R "$mode.wav" level.wav $effect 2> /dev/null
  args="--marker -m $options --line 128 --lines 96"
  auto=${given:+-g $given}
  set +e
  if [ -n "$pipe" ]; then
    # shellcheck disable=SC2086
    cat level.wav | "$kavix" receive - $args $auto --png got.png > rx.txt 2> err.txt
  else
    # shellcheck disable=SC2086
    "$kavix" receive level.wav $args $auto --png got.png > rx.txt 2> err.txt
  fi
  rc=$?
  set -e
  gain=$(sed -n 's/.*-g auto applied a gain of \([-0-9.]*\) dB.*/\1/p' rx.txt)
  # The gain printed gives the same picture when given back.
  # shellcheck disable=SC2086
  [ -z "$gain" ] || "$kavix" receive level.wav $args -g "$gain" -q --png again.png
  if [ $rc -eq 0 ] && [ -n "$gain" ] && cmp -s got.png again.png &&
     { [ -z "$warning" ] && [ ! -s err.txt ] || grep -q "warning: .*$warning" err.txt; } &&
     "$picture" compare test.png got.png "$mode" --limits "$mean" "$largest" > cmp.txt; then
    ok "$what: gain $gain dB; $(cat cmp.txt)"
  else
    bad "$what: exit $rc, $(cat rx.txt err.txt cmp.txt 2>/dev/null | tr '\n' ' ')"
  fi
done <<'TABLE'
FM 16-bit, its own level (amplitude 30000)|fm -b 16 -r 1200||vol 0 dB||1.5|3.0|
FM 16-bit, 40 dB below|fm -b 16 -r 1200|auto|vol -40 dB||1.5|3.0|
FM 16-bit, 40 dB below, through a pipe|fm -b 16 -r 1200||vol -40 dB|pipe|1.5|3.0|
FM 16-bit, 40 dB below between 20 s of silence|fm -b 16 -r 1200||vol -40 dB pad 20 20||1.5|3.0|
FM 16-bit, clipped 12 dB above full scale|fm -b 16 -r 1200||vol 12 dB||3.0|12|clipped
AM, 40 dB below|am|auto|vol -40 dB||0.75|1.5|
TABLE

# A level given by hand outside the FM reading's window is warned about,
# with the -g that puts it inside; one inside is not.
sox -R fm.wav quiet.wav vol -40 dB
while read -r file card gain warning; do
  [ -n "$file" ] || continue
  what="$file at -g $gain, $card-bit card"
  "$kavix" receive "$file" -b "$card" -g "$gain" -o values.raw > rx.txt 2> err.txt
  if { [ "$warning" = none ] && [ ! -s err.txt ]; } ||
     grep -q "warning: .* outside the .*; -g $warning (or -g auto) puts it inside" err.txt; then
    ok "$what: $(cat err.txt)"
  else
    bad "$what: $(cat rx.txt err.txt | tr '\n' ' ')"
  fi
done <<'TABLE'
fm.wav 16 0 -29.2
fm.wav 16 -29 none
fm.wav 8 0 none
quiet.wav 8 0 37.8
TABLE

# A recording at 4000 Hz cannot carry the FM tones: warned about.  A run
# that fails (no marker in a clipped recording at that rate) prints its
# error alone.
sox -n -r 4000 low.wav synth 1 sine 1900 vol 2 2> /dev/null
if "$kavix" receive low.wav -o low.raw > rx.txt 2> err.txt &&
   grep -q 'warning: a recording at 4000 Hz carries tones up to 2000 Hz' err.txt; then
  ok "4000 Hz recording: $(cat err.txt | tr '\n' ' ')"
else
  bad "4000 Hz recording: $(cat rx.txt err.txt | tr '\n' ' ')"
fi
if ! "$kavix" receive low.wav --marker -o low.raw > rx.txt 2> err.txt &&
   [ "$(wc -l < err.txt)" -eq 1 ] && grep -q 'no start marker' err.txt && [ ! -s rx.txt ]; then
  ok "failed run: only its error, $(cat err.txt)"
else
  bad "failed run: $(cat rx.txt err.txt | tr '\n' ' ')"
fi
finish
