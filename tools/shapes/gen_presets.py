#!/usr/bin/env python3
"""Writes the preset geometry tables of graphics/shape/ from the DrawingML
preset shape definitions published with ECMA-376 (presetShapeDefinitions.xml).

Every DrawingML formula becomes one or more guide records in the engine's
8-byte format (operation word with three reference flags, three signed 16-bit
parameters); every path point becomes a vertex whose operands name guides;
every path command becomes a segment record.

The tables work in an isotropic coordinate space: the builder switches both
stretch limits on, so one coordinate unit has the same length on both axes,
the shorter side of the box is 21600 units and the references 322 and 323
(right and bottom) are the box's true width and height in those units. The
DrawingML formulas then hold unchanged: w and h are 322 and 323, and the
adjust values are read in their own unit (1/100000, 1/60000 degree).

Arcs (arcTo) become angle ellipse-to records (centre, radii, a pair of
parametric angles in degrees, given as 720.5 degrees more so that the engine's
truncation rounds them); the guides that give the centre and the end point are
generated alongside. The swing angle is an expression of the adjust values
and the box, so its sign is chosen by the guides too: the end angle lies
before the start angle exactly when the arc runs backwards, and the engine
turns each arc record (one per arc) to that direction.

Legacy adjust values (the 21600 space of the MS-ODRAW and VML readers) are
converted into the DrawingML unit by the builder, by the rule of each value in
legacy-adjust.tsv (written out here as a table beside the geometry).

Usage: gen_presets.py DEFINITIONS.xml NUMBERS.tsv LEGACY.tsv OUTPUT.cpp
"""
import sys
import xml.etree.ElementTree as ET

NS = '{http://schemas.openxmlformats.org/drawingml/2006/main}'

REF_LEFT, REF_TOP, REF_RIGHT, REF_BOTTOM = 320, 321, 322, 323
REF_ADJUST = 327
GUIDE_REF = 0x400
MAX_GUIDES = 1024

OP = {'+-': 0, '*/': 1, 'abs': 3, 'min': 4, 'max': 5, '?:': 6, 'mod': 7, 'at2': 8,
      'sin': 9, 'cos': 10, 'cat2': 11, 'sat2': 12, 'sqrt': 13, '+/': 17, 'pin': 20,
      'tan': 22}

ANGLES = {'cd2': 10800000, 'cd4': 5400000, 'cd8': 2700000, '3cd4': 16200000,
          '3cd8': 8100000, '5cd8': 13500000, '7cd8': 18900000}

SHADE = {'lightenLess': 1, 'lighten': 2, 'darkenLess': 3, 'darken': 4}


class Builder:
    def __init__(self, name):
        self.name = name
        self.guides = []      # (op, (ref, value) x 3)
        self.names = {}       # DrawingML name -> parameter (ref flag, value)
        self.cache = {}       # generated expression -> parameter
        self.vertices = []    # encoded operand pairs
        self.segments = []    # [command, count]
        self.items = []
        self.has_shade = False

    # A parameter is (is_reference, value).
    def guide(self, op, a, b=(False, 0), c=(False, 0)):
        key = (op, a, b, c)
        if key in self.cache:
            return self.cache[key]
        if len(self.guides) >= MAX_GUIDES:
            raise SystemExit('%s: too many guides' % self.name)
        self.guides.append((op, a, b, c))
        p = (True, GUIDE_REF + len(self.guides) - 1)
        self.cache[key] = p
        return p

    def const(self, v):
        v = int(v)
        if -32768 <= v <= 32767:
            return (False, v)
        lo = ((v & 0xFFFF) ^ 0x8000) - 0x8000
        hi = (v - lo) >> 16
        return self.guide(23, (False, lo), (False, hi), (False, 0))

    def builtin(self, name):
        W, H = (True, REF_RIGHT), (True, REF_BOTTOM)
        if name in ('l', 't'):
            return (False, 0)
        if name in ('r', 'w'):
            return W
        if name in ('b', 'h'):
            return H
        if name == 'ss':
            return self.guide(4, W, H)
        if name == 'ls':
            return self.guide(5, W, H)
        if name == 'hc':
            return self.guide(1, W, (False, 1), (False, 2))
        if name == 'vc':
            return self.guide(1, H, (False, 1), (False, 2))
        if name in ANGLES:
            return self.const(ANGLES[name])
        for prefix, base in (('wd', W), ('hd', H), ('ssd', None)):
            if name.startswith(prefix) and name[len(prefix):].isdigit():
                if base is None:
                    base = self.builtin('ss')
                return self.guide(1, base, (False, 1), (False, int(name[len(prefix):])))
        return None

    def param(self, token):
        if token in self.names:
            return self.names[token]
        try:
            return self.const(int(token))
        except ValueError:
            pass
        p = self.builtin(token)
        if p is None:
            raise SystemExit('%s: unknown name %s' % (self.name, token))
        return p

    def formula(self, fmla):
        parts = fmla.split()
        # A few definitions carry a stray fourth operand; it has no meaning.
        op, args = parts[0], [self.param(t) for t in parts[1:4]]
        if op == 'val':
            return self.guide(0, args[0])
        if op in ('sin', 'cos', 'tan'):
            deg = self.degrees(args[1])
            return self.guide(OP[op], args[0], deg)
        if op == 'at2':
            deg = self.guide(8, args[0], args[1])
            return self.guide(1, deg, self.const(60000), (False, 1))
        while len(args) < 3:
            args.append((False, 0))
        return self.guide(OP[op], *args)

    def degrees(self, p):
        return self.guide(1, p, (False, 1), self.const(60000))

    def value_guide(self, p):
        # Vertices name guides; a bare reference or constant gets one.
        if p[0] and GUIDE_REF <= p[1] < GUIDE_REF + MAX_GUIDES:
            return p[1] - GUIDE_REF
        return self.guide(0, p)[1] - GUIDE_REF

    def coord(self, token, scale_ref, extent):
        p = self.param(token)
        if extent is not None:
            p = self.guide(1, p, (True, scale_ref), self.const(extent))
        return p

    def vertex(self, x, y, kind=0x8000):
        self.vertices.append(((kind << 16) | self.value_guide(x),
                              (kind << 16) | self.value_guide(y)))

    def segment(self, command, count=1, arc=False):
        if not arc and self.segments and self.segments[-1][0] == command and command in (1, 2, 3):
            self.segments[-1][1] += count
        else:
            self.segments.append([command, count])


def build(shape):
    b = Builder(shape.tag)
    adjust_defaults = []
    av = shape.find(NS + 'avLst')
    if av is not None:
        for i, gd in enumerate(av):
            b.names[gd.get('name')] = (True, REF_ADJUST + i)
            adjust_defaults.append(int(gd.get('fmla').split()[1]))
    gl = shape.find(NS + 'gdLst')
    if gl is not None:
        for gd in gl:
            b.names[gd.get('name')] = b.formula(gd.get('fmla'))
    for path in shape.find(NS + 'pathLst'):
        pw, ph = path.get('w'), path.get('h')
        pw = int(pw) if pw is not None else None
        ph = int(ph) if ph is not None else None
        fill, stroke = path.get('fill'), path.get('stroke')
        if fill == 'none':
            b.segment(18)
        if stroke == 'false':
            b.segment(19)
        code = SHADE.get(fill, 0)
        if code:
            b.has_shade = True
        b.items.append(code)
        cur = None
        start = None
        for cmd in path:
            tag = cmd.tag[len(NS):]
            pts = [(b.coord(pt.get('x'), REF_RIGHT, pw), b.coord(pt.get('y'), REF_BOTTOM, ph))
                   for pt in cmd.findall(NS + 'pt')]
            if tag == 'moveTo':
                b.vertex(*pts[0])
                b.segment(4)
                cur = start = pts[0]
            elif tag == 'lnTo':
                b.vertex(*pts[0])
                b.segment(1)
                cur = pts[0]
            elif tag == 'cubicBezTo':
                for p in pts:
                    b.vertex(*p)
                b.segment(2)
                cur = pts[2]
            elif tag == 'quadBezTo':
                for p in pts:
                    b.vertex(*p)
                b.segment(3)
                cur = pts[1]
            elif tag == 'close':
                b.segment(16)
                cur = start
            elif tag == 'arcTo':
                rx = b.coord(cmd.get('wR'), REF_RIGHT, pw)
                ry = b.coord(cmd.get('hR'), REF_BOTTOM, ph)
                st = b.degrees(b.param(cmd.get('stAng')))
                sw = b.degrees(b.param(cmd.get('swAng')))
                # Parametric start angle of the visual angle st on the ellipse.
                # A path with a coordinate space of its own draws its arcs in
                # that space and is then stretched to the box, so the angles
                # are read on the radii as written, not on the stretched ones.
                rxp, ryp = b.param(cmd.get('wR')), b.param(cmd.get('hR'))
                ps = b.guide(8, b.guide(10, ryp, st), b.guide(9, rxp, st))
                cx = b.guide(0, cur[0], (False, 0), b.guide(10, rx, ps))
                cy = b.guide(0, cur[1], (False, 0), b.guide(9, ry, ps))
                ve = b.guide(0, st, sw)
                pe_raw = b.guide(8, b.guide(10, ryp, ve), b.guide(9, rxp, ve))
                k = b.guide(0, pe_raw, (False, 0), ps)
                # The parametric sweep is k, k + 360 or k - 360: the one
                # nearest the swing angle of the values the shape is built
                # with (the two never differ by a quarter turn). So an arc
                # runs the way its swing goes, a swing of 0 stays 0 and a full
                # turn stays a full turn; the builder then turns the record to
                # the direction of its angle pair.
                d = b.guide(0, sw, (False, 0), k)
                over = b.guide(0, d, (False, 0), (False, 180))
                under = b.guide(0, (False, -180), (False, 0), d)
                sweep = b.guide(6, over, b.guide(0, k, (False, 360)),
                                b.guide(6, under, b.guide(0, k, (False, 0), (False, 360)), k))
                pe = b.guide(0, ps, sweep)
                # An arc of less than a degree would come out with equal
                # whole-degree angles, which read as a whole ellipse: it
                # shrinks to the point it starts from instead.
                short = b.guide(0, (False, 1), (False, 0), b.guide(3, sweep))
                cx = b.guide(6, short, cur[0], cx)
                cy = b.guide(6, short, cur[1], cy)
                rx = b.guide(6, short, (False, 0), rx)
                ry = b.guide(6, short, (False, 0), ry)
                b.vertex(cx, cy)
                b.vertex(rx, ry, 0xC000)
                # Two full turns and half a degree on top: the engine truncates
                # guide angles, so they come out rounded to the nearest degree
                # (and positive); arcs read their angles modulo 360.
                half = b.guide(17, (False, 1441), (False, 0), (False, 2))
                b.vertex(b.guide(0, ps, half), b.guide(0, pe, half), 0xA000)
                # Each arc keeps a record of its own: its direction is settled
                # once the angles are known.
                b.segment(8, arc=True)
                cur = (b.guide(0, cx, b.guide(10, rx, pe)), b.guide(0, cy, b.guide(9, ry, pe)))
        b.segment(17)
    return b, adjust_defaults


def check_references(b):
    for op, *params in b.guides:
        for is_ref, v in params:
            if is_ref and v >= GUIDE_REF and v - GUIDE_REF >= MAX_GUIDES:
                raise SystemExit('%s: reference out of range' % b.name)


def u16(v):
    return v & 0xFFFF


RULES = {'-': 0, 'L': 1, 'LH': 2, 'LW': 3, 'LS': 4, 'L2': 5, 'L2H': 6, 'L2S': 7, 'M10800': 8,
         'M21600': 9, 'M21600H': 10, 'A': 11, 'K': 12, 'OWN': 13, 'DML': 14}


def read_legacy(path):
    rows = []
    with open(path) as f:
        for line in f:
            if line.startswith('#') or not line.strip():
                continue
            number, defaults, rules = line.rstrip('\n').split('\t')
            vals = []
            if defaults != '-':
                for d in defaults.split(','):
                    v, _, rng = d.partition(':')
                    lo, hi, deg = -2147483647 - 1, 2147483647, 0
                    if rng == 'deg':
                        deg = 1
                    elif rng:
                        lo, hi = (int(x) for x in rng.split('..'))
                    vals.append((int(v), lo, hi, deg))
            rows.append((int(number), vals, [RULES[r] for r in rules.split(',')]))
    return rows


def emit_legacy(out, rows):
    out.write('\nconst LegacyAdjustRow kLegacyAdjust[] = {\n')
    for number, vals, rules in rows:
        vals = vals[:8]
        rules = (rules + [rules[-1]] * 8)[:8] if rules else [0] * 8
        out.write('    {%d, %d, {%s}, {%s}, {%s}, {%s}, {%s}},\n' % (
            number, len(vals),
            ', '.join(str(v[0]) for v in vals) or '0',
            ', '.join(str(v[1]) for v in vals) or '0',
            ', '.join(str(v[2]) for v in vals) or '0',
            ', '.join(str(v[3]) for v in vals) or '0',
            ', '.join(str(r) for r in rules)))
    out.write('};\nconst int32_t kLegacyAdjustCount = %d;\n' % len(rows))


def emit(out, shapes, numbers):
    out.write('// Generated by tools/shapes/gen_presets.py from the DrawingML preset shape\n')
    out.write('// definitions; do not edit. Re-run the script and commit its output instead.\n')
    out.write('#include "graphics/shape/KrPresetTables.h"\n\n')
    out.write('namespace {\n\n')
    entries = []
    for name, (b, adjust) in sorted(shapes.items()):
        cname = name[0].upper() + name[1:]
        g = ',\n'.join('    {0x%04X, 0x%04X, 0x%04X, 0x%04X}' % (
            op | (0x2000 if a[0] else 0) | (0x4000 if bb[0] else 0) | (0x8000 if c[0] else 0),
            u16(a[1]), u16(bb[1]), u16(c[1])) for op, a, bb, c in b.guides)
        out.write('const PresetGuideRecord kGuides%s[] = {\n%s};\n' % (cname, g))
        v = ',\n'.join('    {0x%08Xu, 0x%08Xu}' % xy for xy in b.vertices)
        out.write('const PresetVertexRecord kVertices%s[] = {\n%s};\n' % (cname, v))
        s = ', '.join('{%d, %d, 0}' % (c, n) for c, n in b.segments)
        out.write('const PresetSegmentRecord kSegments%s[] = {%s};\n' % (cname, s))
        if b.has_shade:
            out.write('const uint32_t kItems%s[] = {%s};\n' % (cname, ', '.join(str(i) for i in b.items)))
        out.write('\n')
        entries.append((name, cname, b, adjust))
    out.write('}  // namespace\n\n')
    out.write('const PresetTable kPresetTables[] = {\n')
    for name, cname, b, adjust in entries:
        adj = ', '.join(str(a) for a in adjust) or '0'
        items = ('kItems%s, %d' % (cname, len(b.items))) if b.has_shade else 'nullptr, 0'
        out.write('    {"%s", kGuides%s, %d, kVertices%s, %d, kSegments%s, %d, %s, %d, {%s}},\n' % (
            name, cname, len(b.guides), cname, len(b.vertices), cname, len(b.segments), items,
            len(adjust), adj))
    out.write('};\n')
    out.write('const int32_t kPresetTableCount = %d;\n\n' % len(entries))
    out.write('const PresetNameRecord kPresetNames[] = {\n')
    for name, number in sorted(numbers.items(), key=lambda kv: kv[0].encode()):
        out.write('    {"%s", %du},\n' % (name, number & 0xFFFFFFFF))
    out.write('};\n')
    out.write('const int32_t kPresetNameCount = %d;\n' % len(numbers))


def main():
    if len(sys.argv) != 5:
        raise SystemExit(__doc__)
    root = ET.parse(sys.argv[1]).getroot()
    numbers = {}
    with open(sys.argv[2]) as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith('#'):
                name, number = line.split('\t')
                numbers[name] = int(number)
    shapes = {}
    for shape in root:
        b, adjust = build(shape)
        check_references(b)
        shapes[shape.tag] = (b, adjust)
    with open(sys.argv[4], 'w') as out:
        emit(out, shapes, numbers)
        emit_legacy(out, read_legacy(sys.argv[3]))


if __name__ == '__main__':
    main()
