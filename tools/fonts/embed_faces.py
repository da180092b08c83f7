#!/usr/bin/env python3
"""Turns the compiled-in face files into one C++ source of byte arrays.

    embed_faces.py <output.cpp> <face.ttf>...

Each face NAME.ttf becomes `const FontBuiltinImage kFontBuiltin_NAME`
(declared in font/FontBuiltinData.h). Needs only the standard library."""

import os
import sys


def main():
    out, faces = sys.argv[1], sys.argv[2:]
    parts = ['// Generated at build time by tools/fonts/embed_faces.py; do not edit.',
             '#include "font/FontBuiltinData.h"', '']
    for path in faces:
        name = os.path.splitext(os.path.basename(path))[0]
        with open(path, "rb") as fh:
            data = fh.read()
        parts.append("alignas(8) static const uint8_t k%s_bytes[%d] = {" % (name, len(data)))
        for i in range(0, len(data), 24):
            parts.append(",".join(str(b) for b in data[i:i + 24]) + ",")
        parts.append("};")
        parts.append("const FontBuiltinImage kFontBuiltin_%s = {k%s_bytes, %d};" %
                     (name, name, len(data)))
        parts.append("")
    tmp = out + ".tmp"
    with open(tmp, "w") as fh:
        fh.write("\n".join(parts))
    os.replace(tmp, out)


if __name__ == "__main__":
    main()
