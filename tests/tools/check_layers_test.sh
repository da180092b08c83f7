#!/usr/bin/env bash
# The layer check on small trees of its own: a tree that keeps the order
# passes; an include of a higher folder, of a peer, of a sub-folder placed
# above its parent, of a higher room of the same folder, of another folder's
# private header, an upward library link and a source folder with no layer
# each fail with file:line.
set -u
script=${1:?usage: check_layers_test.sh path/to/check-layers}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# tree NAME: a fresh tree that keeps the order.
tree() {
  local root=$work/$1
  mkdir -p "$root/platform" "$root/common" "$root/graphics/shape" "$root/font" \
           "$root/image/metafile" "$root/kwp" "$root/rtf" "$root/viewer"
  echo '#pragma once' > "$root/platform/BFile.h"
  printf '#include "platform/BFile.h"\n#include <vector>\n#include "KrLocal.h"\n' > "$root/common/KrHeap.h"
  printf '#include "common/KrHeap.h"\n' > "$root/graphics/KrPainter.h"
  printf '#include "graphics/KrPainter.h"\n' > "$root/graphics/shape/Shape.cpp"
  printf '#include "graphics/shape/Shape.h"\n#include "font/Font.h"\n' > "$root/image/metafile/Meta.cpp"
  printf '#include "graphics/KrPainter.h"\n' > "$root/font/Font.h"
  printf '#include "kwp/KwpDoc.h"\n' > "$root/rtf/Rtf.cpp"
  printf '#include "rtf/Rtf.h"\n#include "kwp/KwpDoc.h"\n' > "$root/viewer/View.cpp"
  printf 'kr_folder_library(kwp DEPS kr_common kr_graphics PUBLIC_LIBS z)\n' > "$root/kwp/CMakeLists.txt"
  echo "$root"
}

# expect_fail NAME TEXT: the check fails on the tree and prints TEXT.
expect_fail() {
  local root=$work/$1 text=$2 out
  out=$(python3 "$script" --root "$root" 2>&1)
  local status=$?
  [ $status -eq 1 ] || fail "$1: exit status $status, wanted 1"
  grep -qF -- "$text" <<<"$out" || fail "$1: no line '$text' in: $out"
}

root=$(tree good)
out=$(python3 "$script" --root "$root" 2>&1) || fail "good: a tree in order failed: $out"

root=$(tree upward)
printf '#include "common/KrHeap.h"\n\n#include "viewer/KrDocView.h"\n' > "$root/common/KrFile.cpp"
expect_fail upward "common/KrFile.cpp:3: common includes viewer/KrDocView.h (a higher layer: viewer)"

root=$(tree peer)
printf '#include "kwp/KwpDoc.h"\n#include "rtf/Rtf.h"\n' > "$root/rtf/Other.cpp"
mkdir -p "$root/html"
printf '#include "rtf/Rtf.h"\n' > "$root/html/Html.cpp"
expect_fail peer "html/Html.cpp:1: html includes rtf/Rtf.h (a peer: rtf)"

root=$(tree parent)
printf '#include "image/metafile/Meta.h"\n' > "$root/image/Dib.cpp"
expect_fail parent "image/Dib.cpp:1: image includes image/metafile/Meta.h (a higher layer: image/metafile)"

root=$(tree nolayer)
mkdir -p "$root/newreader"
printf '#include "common/KrHeap.h"\n' > "$root/newreader/Reader.cpp"
expect_fail nolayer "newreader/: source folder with no layer"

root=$(tree link)
printf 'kr_folder_library(kwp DEPS kr_common kr_viewer)\n' > "$root/kwp/CMakeLists.txt"
expect_fail link "kwp/CMakeLists.txt:1: kr_kwp links kr_viewer (not a lower layer)"

root=$(tree private)
printf '#include "common/KrHeap_p.h"\n' > "$root/graphics/KrRaster.cpp"
expect_fail private "graphics/KrRaster.cpp:1: includes common/KrHeap_p.h, a private header of common"

# The rooms of one unit: a room may call the unit's other sub-folders and the
# rooms below it, not a room above it.
root=$(tree rooms)
mkdir -p "$root/sheet/base" "$root/sheet/book" "$root/sheet/formula"
printf '#include "common/KrHeap.h"\n' > "$root/sheet/base/xlsObj.h"
printf '#include "sheet/base/xlsObj.h"\n' > "$root/sheet/book/xlsBook.h"
printf '#include "sheet/book/xlsBook.h"\n' > "$root/sheet/formula/Formula.h"
printf '#include "sheet/formula/Formula.h"\n' > "$root/sheet/book/xlsBook.cpp"
out=$(python3 "$script" --root "$root" --cycles 2>&1) || fail "rooms: rooms in order failed: $out"
printf '#include "sheet/base/xlsObj.h"\n#include "sheet/book/xlsBook.h"\n' > "$root/sheet/base/xlsObj.cpp"
expect_fail rooms "sheet/base/xlsObj.cpp:2: room sheet/base includes sheet/book/xlsBook.h (a higher room: sheet/book)"

root=$(tree circle)
printf '#include "viewer/View.h"\n' > "$root/kwp/KwpDoc.cpp"
out=$(python3 "$script" --root "$root" --cycles 2>&1)
grep -qF "circle between folders: kwp rtf viewer" <<<"$out" || fail "circle: not reported in: $out"

if [ $failures -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "check-layers: all cases behave"
