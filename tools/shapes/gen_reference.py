#!/usr/bin/env python3
"""Writes the reference outlines of the preset tests: for every preset number
and three boxes (1:1, 4:1, 1:4), the points a DrawingML shape with default
values builds, in twips.

The points come from evaluating the DrawingML definitions directly in double
precision on the box itself (dml_eval.py), not from the generated tables, so
the test checks the translation into guide records, the guide evaluation and
the scaling together. Arcs appear as their three points: centre, radii and
the pair of parametric angles in whole degrees (rounded, two turns on).

It also lists the presets that draw arcs in a path with a coordinate space of
its own, with the mask of those paths, for the test that stretches them, and
the outlines of presets whose arcs change direction with their adjust values
at a few non-default values (ADJUSTED).

Usage: gen_reference.py DEFINITIONS.xml NUMBERS.tsv OUTPUT.inc
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dml_eval  # noqa: E402

LEFT, TOP = 100, 200
BOXES = [(2880, 2880), (5760, 1440), (1440, 5760)]

RECT = [(0, 0), (21600, 0), (21600, 21600), (0, 21600), (0, 0)]
POLYGONS = {
    4: [(10800, 0), (21600, 10800), (10800, 21600), (0, 10800), (10800, 0)],
    6: [(0, 0), (21600, 21600), (0, 21600), (0, 0)],
    20: [(0, 0), (21600, 21600)],
    56: [(10800, 0), (0, 8260), (4230, 21600), (17370, 21600), (21600, 8260), (10800, 0)],
    110: [(0, 10800), (10800, 0), (21600, 10800), (10800, 21600), (0, 10800)],
    111: [(4230, 0), (21600, 0), (17370, 21600), (0, 21600), (4230, 0)],
    117: [(4350, 0), (17250, 0), (21600, 10800), (17250, 21600), (4350, 21600), (0, 10800),
          (4350, 0)],
    118: [(0, 4300), (21600, 0), (21600, 21600), (0, 21600), (0, 4300)],
    119: [(0, 0), (21600, 0), (17250, 21600), (4350, 21600), (0, 0)],
    121: [(4300, 0), (21600, 0), (21600, 21600), (0, 21600), (0, 4300), (4300, 0)],
    125: [(0, 0), (21600, 21600), (0, 21600), (21600, 0), (0, 0)],
    127: [(10800, 0), (21600, 21600), (0, 21600), (10800, 0)],
    128: [(0, 0), (21600, 0), (10800, 21600), (0, 0)],
    177: [(0, 0), (21600, 0), (21600, 17150), (10800, 21600), (0, 17150), (0, 0)],
    315: [(0, 7906), (2894, 2894), (7906, 0), (13694, 0), (18706, 2894), (21600, 7906),
          (21600, 13694), (18706, 18706), (13694, 21600), (7906, 21600), (2894, 18706),
          (0, 13694)],
}
for n in (1, 3, 24, 25, 26, 27, 28, 29, 30, 31, 75, 109, 129, 201, 202, 211, 401):
    POLYGONS[n] = RECT
SHARED = {14: 13, 17: 62, 18: 59, 178: 41, 179: 41, 180: 47, 181: 47}


def trunc(v):
    return int(v)


def seal_points(n, a1=2700):
    """The seals' points at whole-degree turns trunc(k * 180 / M) of the left
    point (the eight-point star every third point of the 24-point rule),
    outer ones at radius 10800, inner ones a1 further in; a1 2700 is the
    DrawingML default 37500."""
    deg = 0.01745329238474369
    points = {58: 8, 60: 32, 92: 24}.get(n, 16)
    m, step = (24, 3) if n == 58 else (points, 1)
    out = []
    for j in range(2 * points):
        turn = (j * step * 180 // m) * deg
        a = (0 if j % 2 == 0 else a1) - 10800.0
        out.append((trunc(math.cos(turn) * a + 10800.0), trunc(10800.0 - math.sin(turn) * a)))
    return out + out[:1]


for n in (18, 58, 59, 60, 92):
    POLYGONS[n] = seal_points(n)
# The predefined process: its frame, then its inner lines at 2540 and 19060.
POLYGONS[112] = [(0, 0), (21600, 0), (21600, 21600), (0, 21600), (2540, 0), (2540, 21600),
                 (19060, 0), (19060, 21600)]


def table_names(numbers, shapes):
    first = {}
    for name in sorted(numbers, key=lambda s: s.encode()):
        n = numbers[name]
        if n >= 0 and n not in first:
            first[n] = name if name in shapes else None
    return first


# Presets whose swing angles change sign with their adjust values (or with
# the box), with the values given: (name, box, {index: value}). Each list
# holds the default too, so a case turning the wrong way stands beside one
# that does not.
ADJUSTED = [
    ('gear9', (2880, 2880), {}),
    ('gear9', (2880, 2880), {0: 25000, 1: 5000}),
    ('gear9', (2880, 2880), {0: 100000, 1: 10000}),
    ('gear9', (5760, 1440), {0: 25000, 1: 5000}),
    ('curvedUpArrow', (2880, 2880), {}),
    ('curvedUpArrow', (2880, 2880), {0: 50000, 1: 50000}),
    ('curvedUpArrow', (1440, 5760), {0: 50000, 1: 50000}),
    ('curvedLeftArrow', (2880, 2880), {0: 10000, 2: 100000}),
    ('curvedLeftArrow', (1440, 5760), {0: 25000, 2: 100000}),
    ('circularArrow', (2880, 2880), {1: 5400000, 2: 16200000}),
    ('leftCircularArrow', (2880, 2880), {1: -5400000, 2: 5400000}),
    ('blockArc', (2880, 2880), {0: 16200000, 1: 5400000}),
    ('blockArc', (5760, 1440), {0: 1000000, 1: 10800000, 2: 10000}),
    ('arc', (2880, 2880), {0: 0, 1: 16200000}),
    ('arc', (1440, 5760), {0: 10800000, 1: 5400000}),
]


# Presets whose shape without adjust values builds with other values than the
# definition's defaults: the no-smoking sign reads a missing ring as the
# legacy default (2700 of 21600), the four-point star has narrower arms.
UNSET = {57: {0: 12500}, 187: {0: 8097}}


def points_of(shape, w, h, adjust=None):
    out = []
    for tag, data in dml_eval.outline(shape, float(w), float(h), adjust):
        if tag == 'arc':
            cx, cy, rx, ry, ps, k, sw, sweep, cur = data
            a, b = trunc(ps + 720.5), trunc(ps + sweep + 720.5)
            if abs(sweep) < 1:
                # An arc of less than a degree shrinks to the point it
                # starts from.
                out.append((LEFT + cur[0], TOP + cur[1]))
                out.append((0, 0))
            else:
                out.append((LEFT + cx, TOP + cy))
                out.append((rx, ry))
            out.append((a, b))
        else:
            for x, y in data:
                out.append((LEFT + x, TOP + y))
    return [(round(x), round(y)) for x, y in out]


def main():
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    shapes = dml_eval.load(sys.argv[1])
    numbers = {}
    with open(sys.argv[2]) as f:
        for line in f:
            if line.strip() and not line.startswith('#'):
                name, n = line.split('\t')
                numbers[name] = int(n)
    first = table_names(numbers, shapes)
    wanted = sorted(set(n for n in numbers.values() if n > 0 and not 136 <= n <= 175)
                    | set(SHARED) | set(POLYGONS))
    cases = []
    for n in wanted:
        for w, h in BOXES:
            if n in POLYGONS:
                pts = [(LEFT + trunc(x * w / 21600.0 + 0.0), TOP + trunc(y * h / 21600.0))
                       for x, y in POLYGONS[n]]
            else:
                name = first.get(SHARED.get(n, n))
                if name is None:
                    continue
                pts = points_of(shapes[name], w, h, UNSET.get(n))
            cases.append((n, w, h, pts))
    # Presets drawing arcs in a path with a coordinate space of its own, with
    # the mask of those paths: the test stretches them to other boxes.
    own = []
    for n in sorted(first):
        name = first[n]
        if name is None or n in POLYGONS or 136 <= n <= 175:
            continue
        mask, arcs = 0, False
        for i, path in enumerate(shapes[name].find(dml_eval.NS + 'pathLst')):
            if path.get('w') is not None and path.get('h') is not None:
                mask |= 1 << i
                arcs = arcs or path.find(dml_eval.NS + 'arcTo') is not None
        if arcs:
            own.append((n, mask))
    with open(sys.argv[3], 'w') as out:
        out.write('// Generated by tools/shapes/gen_reference.py; do not edit.\n')
        for i, (n, w, h, pts) in enumerate(cases):
            flat = ', '.join('%d, %d' % p for p in pts)
            out.write('const int32_t kRef%d[] = {%s};\n' % (i, flat))
        out.write('const PresetReference kPresetReferences[] = {\n')
        for i, (n, w, h, pts) in enumerate(cases):
            out.write('    {%d, %d, %d, %d, kRef%d},\n' % (n, w, h, len(pts), i))
        out.write('};\n')
        rows = []
        for i, (name, (w, h), adjust) in enumerate(ADJUSTED):
            pts = points_of(shapes[name], w, h, adjust)
            out.write('const int32_t kAdj%d[] = {%s};\n' % (i, ', '.join('%d, %d' % p for p in pts)))
            pairs = sorted(adjust.items()) + [(-1, 0)] * (3 - len(adjust))
            given = ', '.join('{%d, %d}' % kv for kv in pairs)
            rows.append('    {"%s", %d, %d, {%s}, %d, kAdj%d},\n' % (name, w, h, given, len(pts), i))
        out.write('const AdjustedReference kAdjustedReferences[] = {\n')
        out.writelines(rows)
        out.write('};\n')
        out.write('const OwnSpacePreset kOwnSpacePresets[] = {\n')
        for n, mask in own:
            out.write('    {%d, 0x%X},\n' % (n, mask))
        out.write('};\n')


if __name__ == '__main__':
    main()
