#!/bin/sh
# Where rows start and what is heard: a fractional --line, --skip, the
# marker's position and strength, one channel of a stereo file, and the
# card's output resampled for other programs (--out-rate).
# Usage: slant_channels.sh KAVIX KAVIX_PICTURE WORK_DIR
set -eu
kavix=$1
picture=$2
work=$3
. "$(dirname "$0")/lib.sh"
enter_fresh_dir "$work"
"$picture" test test.png
"$picture" bars bars.png

# --- Rows (options separated by _ in the table).  The test picture (128 values a line) spread as raw values over
# lines of LINE values, behind JUNK values of 0, sent behind the marker at
# 1200 values a second and read with zero crossings.  Found right, its mean
# error is 5.6 (as in the round trip); a slant of 0.4 values a line, or the
# junk left in, gives 19-23, far above the limit of 8.
while read -r line junk options expect; do
  [ -n "$line" ] || continue
  options=$(echo "$options" | tr _ ' ')
  rm -f cmp.txt
  what="a line of $line values behind $junk junk values, received with $options"
  "$picture" spread test.png spread.raw "$line"
  head -c "$junk" /dev/zero > sent.raw
  cat spread.raw >> sent.raw
  # shellcheck disable=SC2086
  if "$kavix" transmit sent.raw --scale --marker -r 1200 -q -o sent.wav > tx.txt 2>&1 &&
     "$kavix" receive sent.wav --marker -b 8 -r 1200 --lines 96 $options --png got.png > rx.txt 2>&1 &&
     "$picture" compare test.png got.png fm --limits 1.0 2.5 --mean 8 > cmp.txt; then
    got=pass
  else
    got=fail
  fi
  if [ "$got" = "$expect" ]; then
    ok "$what: a $expect, as it should be: $(head -1 cmp.txt 2>/dev/null)"
  else
    bad "$what: a $got: $(cat tx.txt rx.txt cmp.txt 2>/dev/null | tr '\n' ' ')"
  fi
done <<'TABLE'
128.4 0 --line=128.4 pass
128.4 0 --line=128 fail
128.71 300 --line=128.71_--skip=300 pass
128 300 --line=128_--skip=300 pass
128 300 --line=128 fail
TABLE

# --- The marker: found in the test picture sent behind it, where it is and
# with its strength; refused, with the strongest match, in what has none:
# sox noise, a steady tone and falling 2300 -> 1500 Hz sweeps of 0.2 s
# (which the step of the means alone took for a marker), and the test
# picture sent without it.
"$kavix" transmit test.png --marker -r 1200 -q -o marked.wav
"$kavix" transmit test.png -r 1200 -q -o unmarked.wav
sox -n -r 44100 noise.wav synth 5 whitenoise vol 0.5
sox -n -r 48000 tone.wav synth 5 sine 1900 vol 0.5
sox -n -r 44100 sweeps.wav synth 0.2 sine 2300:1500 vol 0.05 repeat 19
while read -r file card found; do
  [ -n "$file" ] || continue
  "$kavix" receive "$file.wav" --marker -b "$card" -r 1200 -o got.raw > out.txt 2>&1 && rc=0 || rc=$?
  if [ "$found" = no ]; then
    if [ $rc -eq 1 ] && [ "$(wc -l < out.txt)" -eq 1 ] &&
       grep -q "no start marker found (the strongest match, at value [0-9]*, has strength -*[0-9]*; a marker needs 120)" out.txt; then
      ok "$file, $card-bit card: $(cat out.txt)"
    else
      bad "$file, $card-bit card: not refused (exit $rc): $(cat out.txt)"
    fi
  elif [ $rc -eq 0 ] && grep -q "the marker's edge at value $found (strength [12][0-9][0-9] of 255), the picture starting at value $((found + 120))" out.txt; then
    ok "$file, $card-bit card: $(grep -o "the marker.*" out.txt)"
  else
    bad "$file, $card-bit card: no marker at $found (exit $rc): $(cat out.txt)"
  fi
done <<'TABLE'
marked 8 205
marked 16 205
unmarked 16 no
noise 16 no
tone 16 no
sweeps 8 no
sweeps 16 no
TABLE

# --- One channel of a stereo file, the other silent: read at full level,
# the values of the mono file itself; mixed (the default), 6 dB down, which
# AM shows: different values.  A channel the file lacks is refused.
"$kavix" transmit bars.png -m am -q -o mono.wav
sox -n -r 43200 silent.wav trim 0 "$(soxi -s mono.wav)s"
sox -M mono.wav silent.wav left.wav
sox -M silent.wav mono.wav right.wav
"$kavix" receive mono.wav -m am -q -o mono.raw
while read -r file options same; do
  [ -n "$file" ] || continue
  [ "$options" != - ] || options=""
  # shellcheck disable=SC2086
  if "$kavix" receive "$file.wav" -m am $options -q -o got.raw 2> err.txt; then
    cmp -s mono.raw got.raw && got=same || got=different
  else
    got="fails: $(cat err.txt)"
  fi
  if [ "$got" = "$same" ]; then
    ok "$file.wav ${options:-mixed}: values $got from the mono file's"
  else
    bad "$file.wav ${options:-mixed}: $got"
  fi
done <<'TABLE'
left --channel=left same
right --channel=right same
right --channel=2 same
right --channel=1 different
left - different
TABLE
"$kavix" receive left.wav --channel 3 -o got.raw > out.txt 2>&1 && rc=0 || rc=$?
if [ $rc -eq 1 ] && grep -q '^kavix receive: left.wav: --channel 3: the recording has 2 channels$' out.txt; then
  ok "a channel the file lacks: $(cat out.txt)"
else
  bad "a channel the file lacks (exit $rc): $(cat out.txt)"
fi

# --- transmit --out-rate: the bars behind the marker at 44100 or 48000 Hz,
# read back with the command transmit names, within the round trip's
# limits for the demodulator.
while read -r rate mode card mean largest raw; do
  [ -n "$rate" ] || continue
  what="--out-rate $rate, $mode, $card-bit card${raw:+, raw samples}"
  out=out.wav
  rm -f cmp.txt
  [ -z "$raw" ] || out=out.s16
  # shellcheck disable=SC2086
  if "$kavix" transmit bars.png --marker -m "$mode" -b "$card" --out-rate "$rate" $raw -o $out > tx.txt 2> hint.txt &&
     { [ -n "$raw" ] || [ "$(soxi -r out.wav)" = "$rate" ]; } &&
     grep -q "at $rate samples per second" tx.txt &&
     command=$(sed -n 's/^to read it back: kavix //p' hint.txt) && [ -n "$command" ] &&
     # shellcheck disable=SC2086
     "$kavix" $command > rx.txt &&
     "$picture" compare bars.png out-received.png picture --radius 8 --limits "$mean" "$largest" > cmp.txt; then
    ok "$what ($command): $(cat cmp.txt)"
  else
    bad "$what: $(cat tx.txt hint.txt rx.txt cmp.txt 2>/dev/null | tr '\n' ' ')"
  fi
done <<'TABLE'
48000 fm 16 5.0 7.5
44100 fm 8 1.0 2.5
48000 am 16 0.75 1.5
44100 fm 16 5.0 7.5 --raw-out
TABLE
finish
