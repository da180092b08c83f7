#!/usr/bin/env bash
# ImageMagick's decodes of the fixtures as RGBA PNG references (NAME.bmp.png).
# Run after make-fixtures.py; a fixture ImageMagick refuses gets none.
set -u
cd "$(dirname "$0")"
im=/usr/bin/convert-im6.q16
[ -x "$im" ] || im=/usr/bin/convert
for f in *.bmp; do
  rm -f "$f.png"
  # The OS/2 2.x fixtures are checked against their Windows twins.
  case "$f" in os2v2-*) continue ;; esac
  "$im" "$f" PNG32:"$f.png" 2>/dev/null || echo "$f: ImageMagick refuses it"
done
