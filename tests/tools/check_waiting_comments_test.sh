#!/usr/bin/env bash
# The waiting-comment check on small trees of its own: a tree without such a
# comment passes, also with "lands within", the phrases in a string and in
# tests/; a comment that waits fails with file:line, also when its phrase
# breaks over two lines of a // comment or sits in a /* */ block.
set -u
script=${1:?usage: check_waiting_comments_test.sh path/to/check-waiting-comments}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# tree NAME: a fresh tree with nothing waiting.
tree() {
  local root=$work/$1
  mkdir -p "$root/common" "$root/sheet" "$root/tests" "$root/bench"
  printf '// Newton steps when it lands within 20 %% of the target.\nint a = 1;\n' > "$root/sheet/Kernel.cpp"
  printf 'const char* k = "not part of this build";\n' > "$root/common/Text.cpp"
  printf '// The reader is not built yet.\n' > "$root/tests/Seam.cpp"
  printf '// until it lands\n' > "$root/bench/Bench.cpp"
  echo "$root"
}

expect_fail() { # NAME TEXT
  local root=$work/$1 text=$2 out
  out=$(python3 "$script" --root "$root" 2>&1)
  local status=$?
  [ $status -eq 1 ] || fail "$1: exit status $status, wanted 1: $out"
  grep -qF -- "$text" <<<"$out" || fail "$1: no line '$text' in: $out"
}

root=$(tree good)
out=$(python3 "$script" --root "$root" 2>&1) || fail "good: a tree without waiting comments failed: $out"

root=$(tree line)
printf 'int b;\n// Sheet printing is not part of this build.\n' > "$root/common/Print.cpp"
expect_fail line "common/Print.cpp:2: Sheet printing is not part of this build."

root=$(tree wrapped)
printf '// The loader comes later; the branch waits until it\n// lands.\nint c;\n' > "$root/sheet/Load.h"
expect_fail wrapped "sheet/Load.h:1:"

root=$(tree block)
printf 'int d;\n/* The frame\n * lands with the package reader. */\n' > "$root/common/Frame.cpp"
expect_fail block "common/Frame.cpp:3:"

root=$(tree cased)
printf 'x = 1;  // Not Built Yet\n' > "$root/sheet/Upper.cpp"
expect_fail cased "sheet/Upper.cpp:1:"

if [ $failures -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "all waiting-comment cases pass"
