#!/usr/bin/env bash
# Shows the engine's pages beside a reference renderer's, for looking at
# pages while mending them (nothing in CI needs it).
#
#   tools/compare.sh FILE [--pages FIRST-LAST] [--out DIR] [--dpi N]
#   tools/compare.sh --install-peers
#
# The engine's pages come from tools/run.sh; the reference's from MuPDF
# (mutool draw) for PDF and from LibreOffice (soffice --headless
# --convert-to pdf, then pdftoppm) for documents, sheets and slides, at the
# same resolution. For each page DIR/compare-NNNN.png holds the engine's
# page (left) and the reference's (right), and a line gives their grey RMSE
# after a light blur, the reference scaled to the engine page's size (0 is
# identical). --install-peers installs the reference renderers with apt-get.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

usage() {
  echo "usage: tools/compare.sh FILE [--pages FIRST-LAST] [--out DIR] [--dpi N]" >&2
  echo "       tools/compare.sh --install-peers" >&2
  exit 2
}

install_peers() {
  local sudo=""
  if [ "$(id -u)" != 0 ]; then sudo=sudo; fi
  $sudo apt-get update
  $sudo apt-get install -y --no-install-recommends mupdf-tools poppler-utils \
    libreoffice-writer libreoffice-calc libreoffice-impress libreoffice-math
}

[ $# -ge 1 ] || usage
if [ "$1" = --install-peers ]; then
  install_peers
  exit 0
fi

file=$1
shift
pages=""
out=compare-pages
dpi=96
while [ $# -gt 0 ]; do
  case "$1" in
    --pages) [ $# -ge 2 ] || usage; pages=$2; shift 2 ;;
    --out) [ $# -ge 2 ] || usage; out=$2; shift 2 ;;
    --dpi) [ $# -ge 2 ] || usage; dpi=$2; shift 2 ;;
    *) usage ;;
  esac
done
[ -f "$file" ] || { echo "compare.sh: $file: not a readable file" >&2; exit 3; }
[[ "$dpi" =~ ^[0-9]+$ ]] || usage
first=1
last=""
if [ -n "$pages" ]; then
  [[ "$pages" =~ ^([0-9]+)(-([0-9]*))?$ ]] || usage
  first=${BASH_REMATCH[1]}
  if [ -n "${BASH_REMATCH[2]}" ]; then last=${BASH_REMATCH[3]}; else last=$first; fi
fi

mkdir -p "$out/engine" "$out/reference"
rm -f "$out"/engine/page-*.png "$out"/reference/page-*.png "$out"/compare-*.png

# The engine's pages (tools/run.sh builds the library and the host).
engine_args=(--out "$out/engine" --dpi "$dpi")
[ -n "$pages" ] && engine_args+=(--pages "$pages")
bash "$top/tools/run.sh" "$file" "${engine_args[@]}" >/dev/null
cmake --build "$top/build/plain" --target kmvcompare >/dev/null

# The reference's pages, named as the engine's are.
lower=$(printf '%s' "$file" | tr '[:upper:]' '[:lower:]')
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
reference_pdf=""
if [[ "$lower" == *.pdf ]]; then
  if command -v mutool >/dev/null; then
    range="$first-${last:-N}"
    mutool draw -q -r "$dpi" -o "$work/ref-%d.png" "$file" "$range"
  else
    echo "compare.sh: MuPDF (mutool) is not installed: tools/compare.sh --install-peers" >&2
  fi
else
  if command -v soffice >/dev/null && command -v pdftoppm >/dev/null; then
    soffice --headless --norestore "-env:UserInstallation=file://$work/profile" \
      --convert-to pdf --outdir "$work" "$file" >/dev/null 2>&1 || true
    reference_pdf=$(ls "$work"/*.pdf 2>/dev/null | head -1 || true)
    if [ -n "$reference_pdf" ]; then
      range=(-f "$first")
      [ -n "$last" ] && range+=(-l "$last")
      pdftoppm -r "$dpi" -png "${range[@]}" "$reference_pdf" "$work/ref"
    else
      echo "compare.sh: LibreOffice could not convert $file" >&2
    fi
  else
    echo "compare.sh: LibreOffice and poppler-utils are not installed: tools/compare.sh --install-peers" >&2
  fi
fi
for f in "$work"/ref-*.png; do
  [ -e "$f" ] || continue
  n=${f##*-}
  n=$((10#${n%.png}))
  mv "$f" "$(printf '%s/reference/page-%04d.png' "$out" "$n")"
done

# One picture and one line a page.
status=0
for engine_page in "$out"/engine/page-*.png; do
  [ -e "$engine_page" ] || continue
  name=$(basename "$engine_page")
  number=${name#page-}
  number=${number%.png}
  reference_page="$out/reference/$name"
  if [ ! -e "$reference_page" ]; then
    echo "page $((10#$number)): no reference page"
    continue
  fi
  if line=$("$top/build/plain/tools/kmvcompare" "$engine_page" "$reference_page" \
      "$out/compare-$number.png"); then
    echo "page $((10#$number)): $line"
  else
    status=1
  fi
done
echo "compare.sh: pages in $out (compare-NNNN.png: engine left, reference right)"
exit $status
