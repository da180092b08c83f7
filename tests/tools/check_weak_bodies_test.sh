#!/usr/bin/env bash
# The weak-body check on a small tree of its own: a do-nothing weak stand-in
# that the library links fails with its file and line; once a strong
# definition replaces it, or when it is listed as pending, the check passes;
# a weak default that does work, or is marked DEFAULT, never fails; a
# pending name that is no longer linked fails.
set -u
script=${1:?usage: check_weak_bodies_test.sh path/to/check-weak-bodies}
cxx=${CXX:-c++}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

root=$work/tree
mkdir -p "$root/viewer" "$root/tools"
cat > "$root/viewer/Needs.cpp" <<'CPP'
#define KR_NEED __attribute__((weak))
#define KR_DEFAULT __attribute__((weak))
int Helper(int v);
KR_NEED int Nothing(int) { return 0; }
KR_NEED void Empty(int* out) { if (out) *out = 0; }
KR_NEED int Working(int v) { return Helper(v) + 1; }
KR_DEFAULT int Fixed() { return 7; }
__attribute__((weak)) bool Plain() { return false; }
CPP
cat > "$root/viewer/Helper.cpp" <<'CPP'
int Helper(int v) { return v * 2; }
CPP
cat > "$root/viewer/Strong.cpp" <<'CPP'
int Nothing(int v) { return v + 3; }
void Empty(int* out) { if (out) *out = 5; }
bool Plain() { return true; }
CPP

build() { # name, sources...
  local name=$1; shift
  "$cxx" -shared -fPIC -O2 -g1 -o "$work/$name.so" "$@" || { fail "cannot build $name"; return 1; }
}

run() { # library -> output, status
  out=$(python3 "$script" --root "$root" "$1" 2>&1)
  status=$?
}

build stand-ins "$root/viewer/Needs.cpp" "$root/viewer/Helper.cpp" || exit 1
build built "$root/viewer/Needs.cpp" "$root/viewer/Helper.cpp" "$root/viewer/Strong.cpp" || exit 1

: > "$root/tools/weak-bodies-pending"
run "$work/stand-ins.so"
[ "$status" -ne 0 ] || fail "linked stand-ins passed"
for line in "viewer/Needs.cpp:4 Nothing" "viewer/Needs.cpp:5 Empty" "viewer/Needs.cpp:8 Plain"; do
  grep -q "FAULT: $line " <<< "$out" || fail "no fault for $line: $out"
done
grep -q "Working\|Fixed" <<< "$out" && fail "a working default was reported: $out"
grep -q "3 faults" <<< "$out" || fail "three faults expected: $out"

run "$work/built.so"
[ "$status" -eq 0 ] || fail "strong definitions still fail: $out"

printf '# pending\nNothing\nEmpty\nPlain\n' > "$root/tools/weak-bodies-pending"
run "$work/stand-ins.so"
[ "$status" -eq 0 ] || fail "pending stand-ins failed: $out"
run "$work/built.so"
[ "$status" -ne 0 ] || fail "a pending name that is gone passed"
grep -q "FAULT: Nothing is listed" <<< "$out" || fail "no stale fault: $out"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "check-weak-bodies: all cases pass"
