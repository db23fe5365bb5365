#!/usr/bin/env bash
# The manual says what --help says: every option of the program's help text, its flags and its
# description, stands in the page as man renders it (line breaks and runs of spaces aside), and
# the page lists no option that the help does not.
#   help_matches_man.sh PROGRAM PAGE
# Exits 77 (skipped) where man is not installed.
set -euo pipefail
program=$1
page=$2
if ! command -v man >/dev/null 2>&1; then
  echo "man is not installed: the rendered page is not compared"
  exit 77
fi
# One line per option: "FLAGS DESCRIPTION", the description's lines joined.
options=$("$program" --help | awk '
  /^  -/ { if (o != "") print o; sub(/^  /, ""); o = $0; next }
  /^   / && o != "" { sub(/^ +/, ""); o = o " " $0; next }
  { if (o != "") print o; o = "" }
  END { if (o != "") print o }' | tr -s ' ')
[ -n "$options" ] || { echo "FAIL: --help names no option" >&2; exit 1; }
rendered=$(MANWIDTH=100 LC_ALL=C man -l "$page" 2>&1 | tr -s ' \n' '  ')
count=0
while IFS= read -r option; do
  count=$((count + 1))
  if [[ "$rendered" != *" $option "* ]]; then
    echo "FAIL: the manual does not say: $option" >&2
    exit 1
  fi
done <<<"$options"
# The entries of the page's OPTIONS section, one a .TP.
entries=$(awk '/^\.SH / { inside = ($2 == "OPTIONS") } inside && /^\.TP/ { n++ } END { print n + 0 }' "$page")
if [ "$entries" != "$count" ]; then
  echo "FAIL: the manual lists $entries options, --help $count" >&2
  exit 1
fi
echo "the manual and --help agree on $count options"
