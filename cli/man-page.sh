#!/bin/sh
# Writes the kavix command's man page with help2man, from what the command
# says: the page's name line is the first line of its --help, and each verb's
# --help becomes a section of its own (help2man formats it as it formats the
# command's options, and this lifts its sections one level down).  When the
# command answers --version with an error, the page carries no version
# rather than the error.
# Usage: man-page.sh HELP2MAN KAVIX OUTPUT
set -eu
help2man=$1
kavix=$2
out=$3
work=$out.parts
mkdir -p "$work"
name=$("$kavix" --help | sed -n '1{s/^[^:]*: *//;s/[.]$//;p;}')
version=""
if ! v=$("$kavix" --version 2>/dev/null) || [ -z "$v" ]; then
  version="--version-string= "
fi
verbs=$("$kavix" --help |
  awk '/^Subcommands:/ { on = 1; next } on && /^  [a-z]/ { print $1 } /^$/ { on = 0 }')
: > "$work/include"
for verb in $verbs; do
  "$help2man" --no-info --help-option="$verb --help" --version-string=" " \
    "$kavix" > "$work/$verb.1"
  echo "[KAVIX $(echo "$verb" | tr a-z A-Z)]" >> "$work/include"
  sed -n '/^\.SH SYNOPSIS/,$p' "$work/$verb.1" | sed '
    /^\.SH SYNOPSIS/d
    s/^\.SH DESCRIPTION/.PP/
    s/^\.SH OPTIONS/.SS "Options:"/
    s/^\.SH /.SS /' >> "$work/include"
done
"$help2man" --no-info --name="$name" ${version:+"$version"} \
  --include="$work/include" "$kavix" > "$out.tmp"
mv "$out.tmp" "$out"
