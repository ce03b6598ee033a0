#!/bin/sh
# Transmit, then receive, through the command: eight grey bars (kavix_picture
# bars) sent behind the start marker in FM and AM with both card widths and
# received the same way come back within a tolerance per demodulator, in
# the picture values 0-63 sent, on the bars' flat parts (8 pixels alike on
# each side, beyond the reach of every demodulator window at 4800 values a
# second).
# Usage: roundtrip.sh KAVIX KAVIX_PICTURE WORK_DIR
set -eu
kavix=$1
picture=$2
work=$3
. "$(dirname "$0")/lib.sh"
enter_fresh_dir "$work"
"$picture" bars bars.png
# mode card rate mean largest.  The limits are what was measured, with
# room for the arithmetic that makes it:
#  - zero-crossing FM measured mean 0.65, largest 1.70: the tones are whole
#    multiples of 12 Hz (up to 0.9 of a value below 1500 + 13 v) and the
#    reading is within 3 Hz;
#  - quadrature FM measured mean 4.27, largest 5.86 (at 1200 values a
#    second 4.27 and 5.62): at the modulator's full amplitude of 30000 this
#    demodulator reads 2 to 4 % high, 4.6 to 7.1 values over 1500-2316 Hz;
#  - AM measured mean 0.18 (16-bit) and 0.46 (8-bit), largest 0.31 and
#    0.76: the 8-bit card rounds the carrier to whole steps.
#  - receive --picture writes picture levels, which compare as such: the
#    AM picture comes out as light as it went in.
while read -r mode card rate mean largest picture_levels; do
  [ -n "$mode" ] || continue
  what="$mode, $card-bit card, $rate values a second${picture_levels:+, $picture_levels}"
  levels=$mode
  [ -z "$picture_levels" ] || levels=picture
  # Standard error is no terminal here: no progress bar, and nothing but
  # the line with the command that reads the transmission back.
  if "$kavix" transmit bars.png --scale --marker -m "$mode" -b "$card" -r "$rate" -o sent.wav > tx.txt 2> err.txt &&
     "$kavix" receive sent.wav --marker -m "$mode" -b "$card" -r "$rate" --line 256 --lines 16 $picture_levels --png got.png > rx.txt 2>> err.txt &&
     [ "$(grep -vc '^to read it back: kavix receive sent.wav ' err.txt)" -eq 0 ] &&
     "$picture" compare bars.png got.png "$levels" --radius 8 --limits "$mean" "$largest" > cmp.txt; then
    ok "$what: $(cat cmp.txt)"
  else
    bad "$what: $(cat tx.txt rx.txt err.txt cmp.txt 2>/dev/null | tr '\n' ' ')"
  fi
done <<TABLE
fm 8 4800 1.0 2.5
fm 16 4800 5.0 7.5
fm 16 1200 5.0 7.5
am 8 4800 0.75 1.5
am 16 4800 0.75 1.5
am 16 4800 0.75 1.5 --picture
TABLE

# A colour PNG: the bars tinted at the same luminance, sent as grey levels
# (scaled by default), read back with the command transmit names on
# standard error, within the limits of the reading it names (the card's own
# demodulator, at the rate and correction sent) in the picture levels it
# asks for.
"$picture" bars colour.png --colour
while read -r card rate correction mean largest; do
  [ -n "$card" ] || continue
  what="colour PNG, FM, $card-bit card, at $rate a second, correction $correction, received as transmit says"
  if "$kavix" transmit colour.png --marker -b "$card" -r "$rate" -c "$correction" -o colour.wav > tx.txt 2> hint.txt &&
     command=$(sed -n 's/^to read it back: kavix //p' hint.txt) && [ -n "$command" ] &&
     # shellcheck disable=SC2086
     "$kavix" $command > rx.txt &&
     "$picture" compare bars.png colour-received.png picture --radius 8 --limits "$mean" "$largest" > cmp.txt; then
    ok "$what ($command): $(cat cmp.txt)"
  else
    bad "$what: $(cat tx.txt hint.txt rx.txt cmp.txt 2>/dev/null | tr '\n' ' ')"
  fi
done <<TABLE
16 1200 -104 5.0 7.5
8 4800 -1882 1.0 2.5
TABLE

# Pipes out: transmit reading standard input and writing standard output
# (Sun AU) gives the samples of its WAV file, as sox reads them; --raw-out
# gives them without a header.  (sox finds libsndfile's 24-byte AU header,
# the smallest there is, "too small", and reads it all the same: -V1.)
for card in 8 16; do
  "$kavix" transmit bars.png -b "$card" -q -o "file-$card.wav"
  sox "file-$card.wav" -t raw -e signed -b 16 file.s16
  cat bars.png | "$kavix" transmit - -b "$card" -o - 2> err.txt | sox -V1 -t au - -t raw -e signed -b 16 piped.s16
  "$kavix" transmit bars.png -b "$card" --raw-out -q -o - > raw.s16
  if cmp -s file.s16 piped.s16 && cmp -s file.s16 raw.s16 &&
     grep -q '^transmitted .* into standard output' err.txt; then
    ok "$card-bit card into a pipe: the WAV file's $(($(wc -c < file.s16) / 2)) samples, as AU and raw"
  else
    bad "$card-bit card into a pipe: $(cmp file.s16 piped.s16; cmp file.s16 raw.s16; cat err.txt)"
  fi
done

# The slow rates of 16-bit FM, where a value lasts up to 15 blocks: 40
# values (kavix_picture strip, the bars' levels five values each, each next
# to one far from it) sent behind the marker come back, all 40, within the
# quadrature reading's limits on the flat parts (one alike on each side)
# and with a mean over all of them that a value cut short or run on at a
# block's end would raise: measured mean 4.2-4.4 at 2, 10 and 30 values a
# second, 5.5 at 100 (the reading's window reaches across the levels'
# edges there); 7.7 to 10.6 at 30 and 100 when each block's last value was
# cut short, and no marker found at all below 29.
"$picture" strip strip.png 40
for rate in 2 10 30 100; do
  what="strip of 40 values, FM 16-bit card at $rate a second"
  if "$kavix" transmit strip.png --marker -b 16 -r "$rate" -q -o strip.wav > tx.txt &&
     "$kavix" receive strip.wav --marker -b 16 -r "$rate" --line 40 --lines 1 --png strip-got.png > rx.txt &&
     grep -q '^received 40 values' rx.txt &&
     "$picture" compare strip.png strip-got.png fm --radius 1 --limits 5.0 7.5 --mean 6.5 > cmp.txt; then
    ok "$what: $(cat cmp.txt)"
  else
    bad "$what: $(cat tx.txt rx.txt cmp.txt 2>/dev/null | tr '\n' ' ')"
  fi
done

# Where the picture starts: the test picture (kavix_picture test, with
# chequerboard and stripes) sent at 1200 values a second and read by the
# zero-crossing demodulator.  Its mean error over the whole picture was
# 5.3 to 5.6 with the picture found where it starts, whichever of the two
# neighbouring value phases the receiver ends up in (1.9 in DOSBox's
# capture), and 11 with the picture taken one value early or late: the
# limit of 8 tells the two apart.  Flat parts as in the bars' case.
"$picture" test test.png
what="test picture, FM 16-bit card at 1200 a second, read with zero crossings"
if "$kavix" transmit test.png --marker -b 16 -r 1200 -q -o test.wav > tx.txt &&
   "$kavix" receive test.wav --marker -b 8 -r 1200 --line 128 --lines 96 --png test-got.png > rx.txt &&
   "$picture" compare test.png test-got.png fm --limits 1.0 2.5 --mean 8 > cmp.txt; then
  ok "$what: $(cat cmp.txt)"
else
  bad "$what: $(cat tx.txt rx.txt cmp.txt 2>/dev/null | tr '\n' ' ')"
fi

# On a terminal (script(1) gives the command one) the progress bar is drawn
# on standard error and cleared before the report, which starts a line.
if command -v script > /dev/null 2>&1; then
  script -qec "'$kavix' receive sent.wav -m am -b 16 --line 256 --png tty.png" tty.log > /dev/null 2>&1 || true
  if tr '\r' '\n' < tty.log | grep -q '^receiving \[' &&
     tr '\r' '\n' < tty.log | grep -q "^$(printf '\033')\[Kreceived [0-9]* values"; then
    ok "on a terminal: progress bar, then the report on a line of its own"
  else
    bad "on a terminal: $(tr '\r' '\n' < tty.log | cat -v | head -5)"
  fi
fi
finish
