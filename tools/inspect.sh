#!/usr/bin/env bash
# Developer inspection commands over the engine's folder libraries. Each
# subcommand is one case line naming the C++ tool (in tools/inspect/) that
# serves it; the tool is built on first use.
#
#   tools/inspect.sh container FILE          streams or ZIP entries, sizes, CRC status
#   tools/inspect.sh extract FILE NAME OUT   one stream or entry into OUT
#   tools/inspect.sh package FILE            OOXML parts, content types, relationships
#   tools/inspect.sh part FILE NAME          one part's bytes
#                                            (both: an encrypted package is decrypted, its
#                                            password read with --password from the terminal
#                                            without echo or from standard input, or with
#                                            --password-fd N from descriptor N)
#   tools/inspect.sh zip-copy IN OUT [--raw] an archive rewritten through the ZIP writer
#   tools/inspect.sh geometry [--ooxml] PRESET W H   a preset's built outline
#   tools/inspect.sh picture FILE[:STREAM[@OFFSET]] OUT.png [--fit WxH] [--rotate DEG]
#                      [--mirror h|v] [--quad X1,Y1,X2,Y2,X3,Y3,X4,Y4]
#                                            a BMP, GIF, JPEG or PNG picture or a WMF/EMF
#                                            metafile (also one in
#                                            a compound-file stream) decoded into PNG, or
#                                            drawn turned, mirrored or onto a quadrilateral
#   tools/inspect.sh shape PRESET W H OUT.png [--ooxml] [--fill gradient|hatch|picture FILE.png] [--line dash,arrows]
#                      [--effect K] [--shadow K] [--zoom Z] [--3d DEPTH,BEVEL[,CAMERA[,ROTX,ROTY]]]
#                      [--rotate DEGREES] [--text TEXT]
#                                            one shape drawn to a PNG
#   tools/inspect.sh officeart FILE.doc OUTDIR  each drawn frame of a Word 97 document as a
#                                            PNG, with its frame flags and formats listed
#   tools/inspect.sh ink POINTS.txt OUT.png [--mode M] [--width PX] [--color RRGGBB] [--size WxH]
#                                            one pen stroke recorded from "x y time pressure"
#                                            lines, smoothed and drawn as the view draws it
#   tools/inspect.sh drag PAGE.png PICTURE STEPS OUTDIR [--angle DEG] [--blend]
#                                            the frames of a floating-image drag over a page
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KR_INSPECT_BUILD:-$top/build/plain}

run() {
  local tool=$1
  shift
  if [ ! -x "$build/tools/$tool" ] || [ -n "${KR_INSPECT_REBUILD:-}" ]; then
    if [ ! -f "$build/build.ninja" ]; then
      cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" >/dev/null
    fi
    cmake --build "$build" -j3 --target "$tool" >/dev/null
  fi
  exec "$build/tools/$tool" "$@"
}

case "${1:-}" in
  container | extract) run kr_inspect_container "$@" ;;
  package | part | zip-copy) run kr_inspect_package "$@" ;;
  geometry) run kr_inspect_geometry "$@" ;;
  picture) shift && run kr_inspect_picture "$@" ;;
  shape) run kr_inspect_shape "$@" ;;
  officeart) run kr_inspect_officeart "$@" ;;
  ink | drag) run kr_inspect_interaction "$@" ;;
  *)
    echo "inspect: usage: $0 container FILE | extract FILE NAME OUT | package FILE [--password|--password-fd N] | part FILE NAME | zip-copy IN OUT [--raw] | geometry [--ooxml] PRESET W H | picture FILE OUT.png [--fit WxH] | shape PRESET W H OUT.png [options] | officeart FILE.doc OUTDIR | ink POINTS.txt OUT.png [options] | drag PAGE.png PICTURE STEPS OUTDIR [options]" >&2
    exit 1
    ;;
esac
