"""Direct evaluation of DrawingML preset shape definitions in floating point.

Used by gen_reference.py (the reference outlines of the tests). It
evaluates the formulas of presetShapeDefinitions.xml as written, on a box of
the given size, with no fixed-point tables in between.
"""
import math
import xml.etree.ElementTree as ET

NS = '{http://schemas.openxmlformats.org/drawingml/2006/main}'


def load(path):
    return {s.tag: s for s in ET.parse(path).getroot()}


def _deg(v):
    return v / 60000.0 * math.pi / 180.0


def guides(shape, w, h, adjust=None):
    """Returns the dictionary of every name of the shape evaluated for w x h.
    adjust maps an adjust index (0-based) to a value replacing its default."""
    env = {'l': 0.0, 't': 0.0, 'r': w, 'b': h, 'w': w, 'h': h, 'hc': w / 2, 'vc': h / 2,
           'ss': min(w, h), 'ls': max(w, h), 'cd2': 10800000, 'cd4': 5400000, 'cd8': 2700000,
           '3cd4': 16200000, '3cd8': 8100000, '5cd8': 13500000, '7cd8': 18900000}
    for n in (2, 3, 4, 5, 6, 8, 10, 12, 16, 32):
        env['wd%d' % n] = w / n
        env['hd%d' % n] = h / n
        env['ssd%d' % n] = min(w, h) / n

    def val(tok):
        if tok in env:
            return env[tok]
        return float(int(tok))

    av = shape.find(NS + 'avLst')
    if av is not None:
        for i, gd in enumerate(av):
            v = float(int(gd.get('fmla').split()[1]))
            if adjust and i in adjust:
                v = float(adjust[i])
            env[gd.get('name')] = v
    gl = shape.find(NS + 'gdLst')
    if gl is not None:
        for gd in gl:
            p = gd.get('fmla').split()
            op, a = p[0], [val(t) for t in p[1:4]]
            if op == 'val':
                r = a[0]
            elif op == '*/':
                r = a[0] * a[1] / a[2] if a[2] not in (0.0, 1.0) else a[0] * a[1]
            elif op == '+-':
                r = a[0] + a[1] - a[2]
            elif op == '+/':
                r = (a[0] + a[1]) / a[2]
            elif op == '?:':
                r = a[1] if a[0] > 0 else a[2]
            elif op == 'abs':
                r = abs(a[0])
            elif op == 'at2':
                r = math.atan2(a[1], a[0]) * 180 / math.pi * 60000
            elif op == 'cat2':
                r = a[0] * math.cos(math.atan2(a[2], a[1]))
            elif op == 'sat2':
                r = a[0] * math.sin(math.atan2(a[2], a[1]))
            elif op == 'cos':
                r = a[0] * math.cos(_deg(a[1]))
            elif op == 'sin':
                r = a[0] * math.sin(_deg(a[1]))
            elif op == 'tan':
                r = a[0] * math.tan(_deg(a[1]))
            elif op == 'max':
                r = max(a[0], a[1])
            elif op == 'min':
                r = min(a[0], a[1])
            elif op == 'mod':
                r = math.sqrt(a[0] ** 2 + a[1] ** 2 + a[2] ** 2)
            elif op == 'pin':
                r = a[0] if a[1] < a[0] else (a[2] if a[1] > a[2] else a[1])
            elif op == 'sqrt':
                r = math.sqrt(a[0])
            else:
                raise ValueError(op)
            env[gd.get('name')] = r
    return env


def outline(shape, w, h, adjust=None):
    """The outline as a list of (command, [values...]) in box units.
    Arcs give ('arc', (cx, cy, rx, ry, start, k, swing, sweep, current point))
    with parametric angles in degrees: k is the end less the start, sweep the
    signed parametric sweep the arc takes."""
    env = guides(shape, w, h, adjust)

    def val(tok):
        return env[tok] if tok in env else float(int(tok))

    result = []
    for path in shape.find(NS + 'pathLst'):
        pw, ph = path.get('w'), path.get('h')
        sx = w / int(pw) if pw is not None and int(pw) else 1.0
        sy = h / int(ph) if ph is not None and int(ph) else 1.0
        if pw is not None and int(pw) == 0:
            sx = 0.0
        if ph is not None and int(ph) == 0:
            sy = 0.0
        cur = start = (0.0, 0.0)
        for cmd in path:
            tag = cmd.tag[len(NS):]
            pts = [(val(p.get('x')) * sx, val(p.get('y')) * sy) for p in cmd.findall(NS + 'pt')]
            if tag in ('moveTo', 'lnTo', 'cubicBezTo', 'quadBezTo'):
                result.append((tag, pts))
                cur = pts[-1]
                if tag == 'moveTo':
                    start = cur
            elif tag == 'close':
                cur = start
            elif tag == 'arcTo':
                # The angles are visual ones on the arc as written in the
                # path's own space; stretching to the box keeps the
                # parametric angles they stand for.
                rxp, ryp = val(cmd.get('wR')), val(cmd.get('hR'))
                rx, ry = rxp * sx, ryp * sy
                st, sw = val(cmd.get('stAng')) / 60000.0, val(cmd.get('swAng')) / 60000.0
                r = math.pi / 180
                ps = math.atan2(rxp * math.sin(st * r), ryp * math.cos(st * r)) / r
                cx = cur[0] - rx * math.cos(ps * r)
                cy = cur[1] - ry * math.sin(ps * r)
                ve = st + sw
                pe_raw = math.atan2(rxp * math.sin(ve * r), ryp * math.cos(ve * r)) / r
                k = pe_raw - ps
                result.append(('arc', (cx, cy, rx, ry, ps, k, sw)))
                # The end point follows from the sweep chosen by the builder:
                # of k, k + 360 and k - 360 the one nearest the swing.
                sweep = k + 360 if sw - k > 180 else k - 360 if sw - k < -180 else k
                result[-1] = ('arc', (cx, cy, rx, ry, ps, k, sw, sweep, cur))
                pe = ps + sweep
                cur = (cx + rx * math.cos(pe * r), cy + ry * math.sin(pe * r))
    return result
