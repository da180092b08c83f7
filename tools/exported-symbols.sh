#!/usr/bin/env bash
# The shared library's exported symbols, one "type name" a line, sorted:
#   tools/exported-symbols.sh LIB              prints the list
#   tools/exported-symbols.sh LIB OTHER        compares two libraries (or a
#                                              library and a saved list): 0 when
#                                              identical, else the difference and 1
# A move of files between folders must leave the list as it was.
set -euo pipefail
list() {
  if [ -f "$1" ] && head -c 4 "$1" | grep -q ELF; then
    nm -D --defined-only "$1" | awk '{print $2, $3}' | LC_ALL=C sort
  else
    LC_ALL=C sort "$1"
  fi
}
[ $# -ge 1 ] || { echo "usage: $0 LIB [OTHER]" >&2; exit 2; }
if [ $# -eq 1 ]; then
  list "$1"
  exit 0
fi
if diff <(list "$1") <(list "$2"); then
  echo "exported symbols: $(list "$1" | wc -l) names, identical"
else
  echo "exported symbols differ" >&2
  exit 1
fi
