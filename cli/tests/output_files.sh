#!/bin/sh
# What stands at an output's name: a FIFO or a character device is written
# straight, a symlink's target is replaced in its own folder, a read-only
# file and the input itself are refused, a hard-linked name is replaced
# alone, a replaced file keeps its mode; and a signal leaves no temporary
# file behind, unless the command was started with it ignored.
# Usage: output_files.sh KAVIX WORK_DIR
set -eu
kavix=$1
work=$2
. "$(dirname "$0")/lib.sh"
enter_fresh_dir "$work"
sox -n -r 43200 tone.wav synth 0.2 sine 1900
printf '\000\020\040\077' > values.raw
# No temporary files anywhere under the work folder.
no_hidden() { [ -z "$(find . -name '.*' ! -name . | head -1)" ]; }
mode() { stat -c %a "$1"; }
# The folder is emptied before each case but for the inputs.
fresh() { find . -mindepth 1 ! -name tone.wav ! -name values.raw ! -name long.raw -exec rm -rf {} + ; mkdir sub; }

# what|set-up|arguments|exit code|check afterwards
while IFS='|' read -r what setup args code check; do
  [ -n "$what" ] || continue
  fresh
  sh -c "$setup"
  set +e
  # A FIFO needs a reader; it gives up after 10 s.
  [ ! -p fifo.wav ] || { timeout 10 cat fifo.wav > from-fifo & }
  # shellcheck disable=SC2086
  timeout 60 "$kavix" $args > out.txt 2> err.txt
  rc=$?
  wait
  set -e
  if [ $rc -eq "$code" ] && sh -c "$check" && no_hidden; then
    ok "$what: exit $rc $(head -1 err.txt)"
  else
    bad "$what: exit $rc (not $code), $(cat err.txt | tr '\n' ' ') $(ls -lA . sub | tr '\n' ' ')"
  fi
done <<'TABLE'
FIFO written straight|mkfifo fifo.wav|transmit values.raw -q -o fifo.wav|0|[ -p fifo.wav ] && [ "$(head -c 4 from-fifo)" = .snd ]
character device written straight (a link to /dev/null without mknod)|if ! mknod null c 1 3 2> /dev/null; then ln -s /dev/null null; fi|transmit values.raw -q -o null|0|[ -c null ]
symlink: its target replaced|printf old > sub/real.wav; ln -s sub/real.wav link.wav|transmit values.raw -q -o link.wav|0|[ -L link.wav ] && [ "$(head -c 4 sub/real.wav)" = RIFF ]
dangling symlink: its target created|ln -s sub/new.wav link.wav|transmit values.raw -q -o link.wav|0|[ -L link.wav ] && [ "$(head -c 4 sub/new.wav)" = RIFF ]
read-only file refused|printf old > ro.wav; chmod 444 ro.wav|transmit values.raw -q -o ro.wav|1|[ "$(cat ro.wav)" = old ]
hard link: this name replaced with its mode, the other kept|printf old > a.wav; chmod 640 a.wav; ln a.wav b.wav|transmit values.raw -q -o a.wav|0|[ "$(cat b.wav)" = old ] && [ "$(head -c 4 a.wav)" = RIFF ] && [ "$(stat -c %a a.wav)" = 640 ]
replaced file keeps its mode|printf old > m.wav; chmod 604 m.wav|transmit values.raw -q -o m.wav|0|[ "$(stat -c %a m.wav)" = 604 ] && [ "$(head -c 4 m.wav)" = RIFF ]
receive into its input refused|cp tone.wav in.wav|receive in.wav -q -o in.wav|1|cmp -s in.wav tone.wav
receive into its input through a symlink refused|cp tone.wav in.wav; ln -s in.wav alias.raw|receive in.wav -q --png alias.raw --line 10|1|cmp -s in.wav tone.wav
transmit into its input refused|cp values.raw in.raw|transmit in.raw -q -o in.raw|1|cmp -s in.raw values.raw
-o and --png the same name|printf old > x|receive tone.wav -q -o x --png x --line 10|2|[ "$(cat x)" = old ]
-o and --png the same file by a symlink|printf old > x; ln -s x y|receive tone.wav -q -o x --png y --line 10|2|[ "$(cat x)" = old ]
TABLE

# Signals during a transmission of ten minutes (about a second's work).  The
# command is started with every signal at its default (a background job of
# a script has SIGINT ignored), or as the row says; it ends by the signal
# with its temporary file removed, or, started with the signal ignored,
# finishes its file.
head -c 2880000 /dev/zero > long.raw
# signal|how it is started|exit code|the output file afterwards
while IFS='|' read -r sig how code output; do
  [ -n "$sig" ] || continue
  fresh
  set +e
  # shellcheck disable=SC2086
  env --default-signal $how "$kavix" transmit long.raw --force -q -o out.wav > out.txt 2> err.txt &
  pid=$!
  n=0
  while [ -z "$(find . -name '.out.wav.*' | head -1)" ] && [ $n -lt 200 ]; do sleep 0.02; n=$((n + 1)); done
  kill -s "$sig" $pid
  wait $pid
  rc=$?
  case $output in
  none) [ ! -e out.wav ] ;;
  WAV) [ "$(head -c 4 out.wav 2>/dev/null)" = RIFF ] ;;
  esac
  kept=$?
  set -e
  if [ $rc -eq "$code" ] && [ $kept -eq 0 ] && no_hidden; then
    ok "SIG$sig${how:+ ($how)}: exit $rc, output file: $output"
  else
    bad "SIG$sig${how:+ ($how)}: exit $rc (not $code), $(cat err.txt) $(ls -A | tr '\n' ' ')"
  fi
done <<TABLE
INT||$((128 + 2))|none
TERM||$((128 + 15))|none
HUP||$((128 + 1))|none
ALRM||$((128 + 14))|none
USR1||$((128 + 10))|none
USR2||$((128 + 12))|none
XCPU||$((128 + 24))|none
XFSZ||$((128 + 25))|none
HUP|nohup|0|WAV
INT|--ignore-signal=INT|0|WAV
TABLE
# A file size limit: the writing itself raises SIGXFSZ.
fresh
set +e
(ulimit -f 1000 && exec "$kavix" transmit long.raw --force -q -o out.wav) 2> err.txt
rc=$?
set -e
if [ $rc -eq $((128 + 25)) ] && [ ! -e out.wav ] && no_hidden; then
  ok "ulimit -f: exit $rc, no file left"
else
  bad "ulimit -f: exit $rc, $(cat err.txt) $(ls -A | tr '\n' ' ')"
fi

# Transmit's memory does not grow with the length of its output: ten
# minutes (48000 values at 80 a second) within 2 MB of one minute (4800).
# An hour measured by hand: 7.0 MB against 6.9 MB for a minute (today's
# command before the streaming: 631 MB against 17 MB).
largest_rss() {  # kB, of the command's run
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -f %M -o rss.txt "$@" && cat rss.txt
  else  # without Debian's time: the high-water mark read while it runs
    "$@" & p=$!; hwm=0
    while kill -0 $p 2> /dev/null; do
      h=$(awk '/^VmHWM/ { print $2 }' /proc/$p/status 2> /dev/null || true)
      [ -z "$h" ] || hwm=$h
      sleep 0.01
    done
    wait $p && echo $hwm
  fi
}
fresh
head -c 4800 /dev/zero > minute.raw
head -c 48000 /dev/zero > ten.raw
if minute=$(largest_rss "$kavix" transmit minute.raw --force -r 80 -q -o minute.wav) &&
   ten=$(largest_rss "$kavix" transmit ten.raw --force -r 80 -q -o ten.wav) &&
   [ $((ten - minute)) -lt 2048 ]; then
  ok "transmit memory: $minute kB for a minute, $ten kB for ten"
else
  bad "transmit memory: ${minute:-?} kB for a minute, ${ten:-?} kB for ten"
fi
finish
