#!/usr/bin/env bash
# Re-runs the preset table generators and compares their output with the
# committed files. The DrawingML definitions are read from
# $KR_SHAPE_DEFINITIONS, else from the shared data beside the checkout; when
# they cannot be found the check is skipped (exit 77).
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
defs=${KR_SHAPE_DEFINITIONS:-}
if [[ -z "$defs" ]]; then
  for d in "$top/../shared/data" "$top/../../shared/data" /work/shared/data; do
    if [[ -f "$d/ooxml/presetShapeDefinitions.xml" ]]; then
      defs="$d/ooxml/presetShapeDefinitions.xml"
      break
    fi
  done
fi
if [[ -z "$defs" || ! -f "$defs" ]]; then
  echo "presetShapeDefinitions.xml not found; skipped"
  exit 77
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
here="$top/tools/shapes"
python3 "$here/gen_presets.py" "$defs" "$here/preset-numbers.tsv" "$here/legacy-adjust.tsv" \
  "$tmp/KrPresetTables.cpp"
python3 "$here/gen_reference.py" "$defs" "$here/preset-numbers.tsv" "$tmp/KrPresetReference.inc"
cmp "$tmp/KrPresetTables.cpp" "$top/graphics/shape/KrPresetTables.cpp"
cmp "$tmp/KrPresetReference.inc" "$top/tests/graphics/shape/KrPresetReference.inc"
echo "preset tables up to date"
