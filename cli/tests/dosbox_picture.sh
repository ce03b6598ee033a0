#!/bin/sh
# End to end: the picture demo (tools/picture-demo) run as a test.  KAVIX.COM
# in DOSBox transmits the test picture, the command receives it from
# DOSBox's audio output, and the flat parts of both received pictures must
# be as close to the picture sent as the same demodulators come in the
# simulated round trip (cli/tests/roundtrip.sh says where those limits come
# from): DOSBox's mixer at 44100 Hz and the resampling back to 43200 Hz may
# not cost more.
# Usage: dosbox_picture.sh SOURCE_DIR BUILD_DIR
set -eu
src=$1
build=$2
. "$src/cli/tests/lib.sh"
out=$build/dosbox-run/picture
mkdir -p "$out"
if "$src/tools/picture-demo" "$build" "$out" 1200 > "$build/dosbox-run/picture.txt" 2>&1; then
  ok "picture sent in DOSBox and received: $(grep '^  DOS> picture' "$build/dosbox-run/picture.txt")"
else
  bad "picture demo:"; cat "$build/dosbox-run/picture.txt"
fi
# The zero-crossing reading's mean over the whole picture also shows a
# picture found a value early or late (see the round trip's test picture).
for c in "8 1.0 2.5 --mean 8" "16 5.0 7.5"; do
  set -- $c
  card=$1 mean=$2 largest=$3
  shift 3
  if [ -f "$out/received-$card.png" ] &&
     "$build/kavix_picture" compare "$out/sent.png" "$out/received-$card.png" fm --limits "$mean" "$largest" "$@" > "$out/check-$card.txt"; then
    ok "received as with a $card-bit card: $(cat "$out/check-$card.txt")"
  else
    bad "received as with a $card-bit card: $(cat "$out/check-$card.txt" 2>/dev/null)"
  fi
done
finish
