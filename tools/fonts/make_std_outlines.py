#!/usr/bin/python3
"""Writes pdf/font/PdfStdOutlineData.cpp: the ten compact outline fonts the
viewer draws the 14 standard PDF fonts with, made from the Type 1 programs
of the URW base 35 fonts (Debian fonts-urw-base35, metric-compatible with the
standard 14; licence in pdf/font/LICENSE-urw-base35.txt) through fontTools
(Debian python3-fonttools).

Each font has 256 glyphs, one per code of its encoding (WinAnsi for the Latin
faces, the built-in encodings of Symbol and ZapfDingbats, as the engine's own
tables in pdf/font/PdfStdFontData.cpp give them). Curves are flattened into
polygons in units of 250 per em. A font is stored as a zlib stream packed in
16-bit words (high byte first) of this data:
  4 bytes      the length L of the rest (big-endian)
  512 bytes    per code, the left edge of the glyph's box (signed 16-bit)
  512 bytes    per code, the top of the glyph's box above the baseline
  512 bytes    per code, the byte length of the glyph's outline
  the outlines, one after the other.
An outline is a list of contours of points relative to the bottom-left corner
of the glyph's box (y up), each point a (dx, dy) step from the one before:
each step one signed byte, or the byte 0 and a 16-bit big-endian value. A
contour ends when its points return to its first one; the first point of the
next contour is a step from the first point of the one before, coded alike
but with the escape byte 0x80. Outer contours run counter-clockwise.

Run: /usr/bin/python3 tools/fonts/make_std_outlines.py pdf/font/PdfStdOutlineData.cpp
"""
import math
import re
import sys
import zlib

from fontTools import t1Lib
from fontTools.pens.basePen import BasePen

DIR = '/usr/share/fonts/type1/urw-base35/'
# Outline font n: (URW program, encoding table of PdfStdFontData.cpp).
FONTS = [('NimbusMonoPS-Regular', 'kPdfWinAnsiEncoding'),
         ('NimbusMonoPS-Bold', 'kPdfWinAnsiEncoding'),
         ('NimbusSans-Regular', 'kPdfWinAnsiEncoding'),
         ('NimbusSans-Bold', 'kPdfWinAnsiEncoding'),
         ('StandardSymbolsPS', 'kPdfSymbolEncoding'),
         ('NimbusRoman-Bold', 'kPdfWinAnsiEncoding'),
         ('NimbusRoman-Regular', 'kPdfWinAnsiEncoding'),
         ('D050000L', 'kPdfZapfDingbatsEncoding'),
         ('NimbusRoman-Italic', 'kPdfWinAnsiEncoding'),
         ('NimbusRoman-BoldItalic', 'kPdfWinAnsiEncoding')]
UNITS = 250.0
TOLERANCE = 0.2  # of a unit: the greatest distance of a flattened curve


def readEncodings(path):
    text = open(path).read()
    tables = {}
    for m in re.finditer(r'const char\* const (\w+)\[256\] = \{(.*?)\};', text, re.S):
        names = []
        for item in m.group(2).split(','):
            item = item.strip()
            if not item:
                continue
            names.append(None if item == 'nullptr' else item.strip('"'))
        assert len(names) == 256, m.group(1)
        tables[m.group(1)] = names
    return tables


class FlatPen(BasePen):
    def __init__(self, scale):
        BasePen.__init__(self, None)
        self.scale = scale
        self.contours = []
        self.cur = None

    def pt(self, p):
        return (p[0] * self.scale, p[1] * self.scale)

    def _moveTo(self, p):
        self.cur = [self.pt(p)]
        self.contours.append(self.cur)

    def _lineTo(self, p):
        self.cur.append(self.pt(p))

    def _curveToOne(self, p1, p2, p3):
        p0 = self.cur[-1]
        p1, p2, p3 = self.pt(p1), self.pt(p2), self.pt(p3)
        d = max(math.hypot(p0[0] - 2 * p1[0] + p2[0], p0[1] - 2 * p1[1] + p2[1]),
                math.hypot(p1[0] - 2 * p2[0] + p3[0], p1[1] - 2 * p2[1] + p3[1]))
        n = max(1, int(math.ceil(math.sqrt(0.75 * d / TOLERANCE))))
        for i in range(1, n + 1):
            t = i / n
            u = 1 - t
            self.cur.append((u * u * u * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] +
                             t * t * t * p3[0], u * u * u * p0[1] + 3 * u * u * t * p1[1] +
                             3 * u * t * t * p2[1] + t * t * t * p3[1]))

    def _closePath(self):
        self.cur = None

    _endPath = _closePath


def signedArea(c):
    return sum(c[i][0] * c[(i + 1) % len(c)][1] - c[(i + 1) % len(c)][0] * c[i][1]
               for i in range(len(c))) / 2.0


def clean(contour):
    pts = []
    for x, y in contour:
        p = (int(round(x)), int(round(y)))
        if not pts or pts[-1] != p:
            pts.append(p)
    while len(pts) > 1 and pts[-1] == pts[0]:
        pts.pop()
    # A point back on the first one would end the contour early.
    pts = [pts[0]] + [p for p in pts[1:] if p != pts[0]] if pts else []
    out = []
    for p in pts:
        if not out or out[-1] != p:
            out.append(p)
    return out if len(out) >= 3 else []


def putStep(buf, d, escape):
    # Plain steps escape with 0 (so 0 itself takes the long form), first
    # points with 0x80 (so -128 does).
    short = (d != 0 and -128 <= d <= 127) if escape == 0 else (-127 <= d <= 127)
    if short:
        buf.append(d & 0xFF)
    else:
        assert -32768 <= d <= 32767
        buf.append(escape)
        buf += bytes(((d >> 8) & 0xFF, d & 0xFF))


def encodeGlyph(contours):
    buf = bytearray()
    run = (0, 0)
    first = True
    for c in contours:
        start = c[0]
        esc = 0 if first else 0x80
        putStep(buf, start[0] - run[0], esc)
        putStep(buf, start[1] - run[1], esc)
        first = False
        prev = start
        for p in c[1:] + [start]:
            putStep(buf, p[0] - prev[0], 0)
            putStep(buf, p[1] - prev[1], 0)
            prev = p
        run = start
    return bytes(buf)


def makeFont(base, names):
    font = t1Lib.T1Font(DIR + base + '.t1')
    glyphs = font.getGlyphSet()
    left, top, outlines = [0] * 256, [0] * 256, []
    for code in range(256):
        name = names[code]
        if name is None or name not in glyphs:
            outlines.append(b'')
            continue
        pen = FlatPen(UNITS / 1000.0)
        glyphs[name].draw(pen)
        contours = [c for c in (clean(c) for c in pen.contours) if c]
        if not contours:
            outlines.append(b'')
            continue
        if sum(signedArea(c) for c in contours) < 0:
            contours = [list(reversed(c)) for c in contours]
        minX = min(p[0] for c in contours for p in c)
        minY = min(p[1] for c in contours for p in c)
        maxY = max(p[1] for c in contours for p in c)
        left[code], top[code] = minX, maxY
        contours = [[(x - minX, y - minY) for x, y in c] for c in contours]
        outlines.append(encodeGlyph(contours))
    body = bytearray()
    for table in (left, top, [len(o) for o in outlines]):
        for v in table:
            body += bytes(((v >> 8) & 0xFF, v & 0xFF))
    for o in outlines:
        body += o
    data = len(body).to_bytes(4, 'big') + bytes(body)
    packed = zlib.compress(data, 9)
    return packed


def main():
    tables = readEncodings('pdf/font/PdfStdFontData.cpp')
    out = open(sys.argv[1], 'w')
    w = out.write
    w('// Generated by tools/fonts/make_std_outlines.py from the Type 1 programs of\n'
      '// fonts-urw-base35 (licence: LICENSE-urw-base35.txt). Do not edit.\n'
      '// clang-format off\n'
      '#include "pdf/font/PdfStdOutlines.h"\n\n'
      'namespace {\n\n')
    sizes = []
    for n, (base, enc) in enumerate(FONTS):
        packed = makeFont(base, tables[enc])
        sizes.append(len(packed))
        if len(packed) % 2:
            packed += b'\0'
        words = [(packed[i] << 8) | packed[i + 1] for i in range(0, len(packed), 2)]
        w('// %s\nconst uint16_t kOutline%d[] = {\n' % (base, n))
        for i in range(0, len(words), 12):
            w('    ' + ', '.join('0x%04x' % v for v in words[i:i + 12]) + ',\n')
        w('};\n\n')
    w('}  // namespace\n\n')
    w('const uint16_t* const kPdfStdOutlineSources[kPdfOutlineFontCount] = {\n')
    w(''.join('    kOutline%d,\n' % n for n in range(len(FONTS))))
    w('};\n\n')
    w('const int32_t kPdfStdOutlineSizes[kPdfOutlineFontCount] = {\n')
    w('    ' + ', '.join(str(s) for s in sizes) + ',\n};\n')


main()
