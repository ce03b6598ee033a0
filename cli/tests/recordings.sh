#!/bin/sh
# Recordings this project did not make, received through the command: tones
# and a sweep from sox, two-tone FSK from minimodem, all made here in the
# test run, at rates and channel counts other than the card's.
# Usage: recordings.sh KAVIX WORK_DIR
set -eu
kavix=$1
work=$2
. "$(dirname "$0")/lib.sh"
enter_fresh_dir "$work"

# receive IN OUT ARGS...: the values, one a line
receive() {
  in=$1
  shift
  "$kavix" receive "$in" -o raw "$@" > /dev/null
  values raw
}

# --- A 1500 -> 2300 Hz linear sweep over 2 s, stereo at 48000 Hz.  At 50
# values a second the reading rises by 0.32 * 400 / 50 = 2.56 a value.
sox -n -r 48000 -c 2 sweep.wav synth 2 sine 1500:2300 vol 0.5
for card in 8 16; do
  # The quadrature demodulator reads 2-4 % high on a loud tone; 24 dB down
  # (an amplitude of about 1000) it reads close to the frequency.
  gain=0; [ $card = 16 ] && gain=-24
  receive sweep.wav -r 50 -b $card -g $gain > sweep.txt
  # Rising: every value at least 5 above the one five values (0.1 s, an
  # expected 12.8) before it.  Zero-crossing FM also follows the line
  # 128 * t within 8 values (it measures a 50-sample window behind the
  # read position: about 5 values low on this sweep).
  verdict=$(awk -v card=$card '
    { v[NR] = $1 }
    END {
      for (k = 8; k <= 95; k++) {
        if (v[k] < v[k - 5] + 5) { print "value " k " is " v[k] ", " v[k - 5] " five before"; exit }
        d = v[k] - 128 * k / 50; if (d < 0) d = -d
        if (card == 8 && d > 8) { print "value " k " is " v[k] ", the sweep is at " 128 * k / 50; exit }
      }
      if (v[3] > 20 || v[98] < 235) { print "ends " v[3] " and " v[98]; exit }
      print "ok"
    }' sweep.txt)
  if [ "$verdict" = ok ]; then
    ok "sweep, card $card: rising from $(sed -n 3p sweep.txt) to $(sed -n 98p sweep.txt)"
  else
    bad "sweep, card $card: $verdict"
  fi
done

# --- The same sweep (in 16-bit samples, as raw samples are) through a pipe
# from sox: WAV, AU and raw samples give the values the file gives, OGG
# (lossy) within 3, on standard output with nothing else there.  FLAC, which
# libsndfile cannot decode from a pipe, fails with one line that says so.
# All at -g 0: the same samples in whatever way they come (-g auto measures a
# file whole and a stream's first seconds).
sox sweep.wav -b 16 -D sweep16.wav
"$kavix" receive sweep16.wav -r 50 -g 0 -o file.raw > /dev/null
values file.raw > file.txt
while IFS='|' read -r what sox_type options limit; do
  [ -n "$what" ] || continue
  # shellcheck disable=SC2086
  sox sweep16.wav $sox_type - | "$kavix" receive - -r 50 -g 0 $options -o - > pipe.raw 2> err.txt || true
  values pipe.raw > pipe.txt
  differs=$(paste -d' ' file.txt pipe.txt |
            awk -v l="$limit" '{ d = $1 - $2; if (d < 0) d = -d; if (d > l) n++ } END { print n + 0 }')
  if [ "$(wc -c < pipe.raw)" -eq "$(wc -c < file.raw)" ] && [ "$differs" -eq 0 ] &&
     grep -q '^received .* from 2.000 s of standard input$' err.txt; then
    ok "sweep piped as $what: the file's $(wc -c < pipe.raw) values, within $limit"
  else
    bad "sweep piped as $what: $(wc -c < pipe.raw) values, $differs beyond $limit: $(cat err.txt)"
  fi
done <<'TABLE'
WAV|-t wav||0
AU|-t au||0
raw samples|-t raw -e signed -b 16|--raw-rate 48000 --channels 2|0
OGG|-t ogg||3
TABLE
sox sweep16.wav -t flac - | "$kavix" receive - -o - > pipe.raw 2> err.txt && rc=0 || rc=$?
if [ $rc -eq 1 ] && [ "$(wc -l < err.txt)" -eq 1 ] && grep -q 'not FLAC' err.txt && [ ! -s pipe.raw ]; then
  ok "FLAC through a pipe: $(cat err.txt)"
else
  bad "FLAC through a pipe: exit $rc, $(cat err.txt)"
fi

# --- Steady tones, mono at 44100 Hz.  Each case: frequency, card, mode,
# gain, lowest and highest value allowed for every value after the first
# tenth of a second.
#  - zero-crossing FM (8-bit card) of a tone at 0.8 of full scale (an
#    8-bit amplitude of about 100) is within 3 Hz of it: one value of the
#    first table, or the level of the second (steps of 13 Hz);
#  - quadrature FM (16-bit card) of a tone at an amplitude of about 10000
#    (-g 0, as it stands: the default -g auto brings it down to where
#    this reading is close) reads 2-4 % high: allowed 1 to 5 % high.
fm1() { echo $(( (8 * $1 - 12000) / 25 )); }
fm2() { echo $(( ($1 - 1500) / 13 * 4 + 3 )); }
while read -r f card mode lo hi; do
  [ -n "$f" ] || continue
  vol=0.8; [ "$card" = 16 ] && vol=0.3
  sox -n -r 44100 tone.wav synth 0.5 sine "$f" vol $vol
  receive tone.wav -r 100 -b "$card" -m "$mode" -g 0 | sed -n '11,45p' > tone.txt
  lo=$(eval "echo \$(( $lo ))"); hi=$(eval "echo \$(( $hi ))")
  outside=$(awk -v lo="$lo" -v hi="$hi" '$1 < lo || $1 > hi' tone.txt | head -1)
  range="$(sort -n tone.txt | head -1)-$(sort -n tone.txt | tail -1)"
  if [ -s tone.txt ] && [ -z "$outside" ]; then
    ok "$f Hz, card $card, $mode: $range, within $lo-$hi"
  else
    bad "$f Hz, card $card, $mode: $range, expected $lo-$hi"
  fi
done <<EOF
1500 8 fm 0 1
1700 8 fm $(fm1 1697) $(fm1 1703)
1900 8 fm $(fm1 1897) $(fm1 1903)
2100 8 fm $(fm1 2097) $(fm1 2103)
2290 8 fm $(fm1 2287) $(fm1 2293)
2400 8 fm 255 255
1200 8 fm2 0 0
1300 8 fm2 1 1
1700 8 fm2 $(fm2 1697) $(fm2 1703)
2100 8 fm2 $(fm2 2097) $(fm2 2103)
1600 16 fm $(fm1 1616) $(fm1 1680)
1800 16 fm $(fm1 1818) $(fm1 1890)
2000 16 fm $(fm1 2020) $(fm1 2100)
2200 16 fm $(fm1 2222) 255
1800 16 fm2 $(fm2 1818) $(fm2 1890)
EOF

# --- AM: a 2400 Hz carrier reads three times its mean absolute deviation in
# 8-bit units, 3 * (2 / pi) * A / 256 for amplitude A, within 2.
for vol in 0.1 0.2 0.4; do
  sox -n -r 48000 -c 2 am.wav synth 0.5 sine 2400 vol $vol
  want=$(awk -v a=$vol 'BEGIN { printf "%d", 3 * 2 / 3.14159265 * a * 32767 / 256 + 0.5 }')
  for card in 8 16; do
    receive am.wav -r 100 -b $card -m am | sed -n '11,45p' > am.txt
    range="$(sort -n am.txt | head -1)-$(sort -n am.txt | tail -1)"
    if [ -s am.txt ] && awk -v w="$want" '$1 < w - 2 || $1 > w + 2 { exit 1 }' am.txt; then
      ok "AM carrier at $vol of full scale, card $card: $range, expected $want"
    else
      bad "AM carrier at $vol of full scale, card $card: $range, expected $want"
    fi
  done
done

# --- minimodem FSK at 300 bit/s, 2300 Hz mark and 1500 Hz space, 22050 Hz,
# at 0.3 of full scale (the quadrature demodulator needs headroom):
# "U" characters with their start and stop bits make alternating bits.  At
# 3000 values a second a bit is 10 values: the reading must alternate
# between low and high runs of 10 (9 to 11 where a bit edge falls between
# two values), from the end of the mark tone in front to the one behind.
printf 'UUUUUUUUUUUUUUUUUUUU' | minimodem --tx -q -v 0.3 -f fsk.wav -M 2300 -S 1500 -R 22050 300
for card in 8 16; do
  receive fsk.wav -r 3000 -b $card > fsk.txt
  runs=$(awk '
    { h = $1 >= 128 ? 1 : 0
      if (NR == 1 || h != cur) { if (NR > 1) printf "%d:%d\n", cur, n; cur = h; n = 0 }
      n++ }
    END { printf "%d:%d\n", cur, n }' fsk.txt)
  # Between the leading and the trailing mark tone (the first and last high
  # runs of more than 15 values).
  inner=$(echo "$runs" | awk -F: '
    { h[NR] = $1; n[NR] = $2 }
    END {
      for (k = 1; k <= NR; k++) if (h[k] == 1 && n[k] > 15) { if (!a) a = k; b = k }
      for (k = a + 1; k < b; k++) print h[k] ":" n[k]
    }')
  count=$(echo "$inner" | grep -c . || true)
  off=$(echo "$inner" | awk -F: '$2 < 9 || $2 > 11' | head -3 | tr '\n' ' ')
  # 20 characters of 10 bits, less the leading start bit's neighbour that
  # merges with the mark tone in front and the stop bit behind.
  if [ "$count" -ge 195 ] && [ -z "$off" ]; then
    ok "FSK, card $card: $count alternating runs of 9-11 values (10 a bit)"
  else
    bad "FSK, card $card: $count runs between the mark tones, off: $off"
  fi
done

finish
