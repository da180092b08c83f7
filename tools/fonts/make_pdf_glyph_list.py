#!/usr/bin/python3
"""Writes pdf/font/PdfGlyphListData.cpp: the engine's built-in glyph list
(Unicode value, glyph name) made from the Adobe Glyph List and the Adobe
Glyph List For New Fonts as shipped in fontTools/agl.py (Debian
python3-fonttools), with the engine's own additions (Cyrillic, Greek and
Thai names, the Arabic and Vietnamese selections).

Run: /usr/bin/python3 tools/fonts/make_pdf_glyph_list.py pdf/font/PdfGlyphListData.cpp
"""
import sys
import unicodedata

import fontTools.agl as agl

aglEntries = []  # (name, [values])
for line in agl._aglText.splitlines():
    if not line or line.startswith('#'):
        continue
    name, vals = line.split(';')
    aglEntries.append((name, [int(v, 16) for v in vals.split()]))
agl1 = {n: v for n, v in aglEntries}
aglfn = {}
for line in agl._aglfnText.splitlines():
    if not line or line.startswith('#'):
        continue
    v, name, _ = line.split(';')
    aglfn[name] = int(v, 16)

extra46 = """Gcommaaccent Kcommaaccent Lcommaaccent Ncommaaccent Rcommaaccent Scommaaccent
Tcommaaccent gcommaaccent kcommaaccent lcommaaccent ncommaaccent rcommaaccent scommaaccent
tcommaaccent ff fi fl ffi ffl nbspace nonbreakingspace nsuperior onesuperior twosuperior
threesuperior foursuperior fivesuperior sixsuperior sevensuperior eightsuperior ninesuperior
zerosuperior parenleftsuperior parenrightsuperior zeroinferior oneinferior twoinferior
threeinferior fourinferior fiveinferior sixinferior seveninferior eightinferior nineinferior
parenleftinferior parenrightinferior""".split()
assert len(extra46) == 46

ab = {}
for name, v in aglfn.items():
    ab[name] = v
for name, vals in aglEntries:
    if name.startswith('afii') and name != 'afii08941' and len(vals) == 1:
        ab[name] = vals[0]
    elif (len(vals) == 1 and 0xE000 <= vals[0] <= 0xF8FF and name != 'apple'
          and not name.endswith('thai')):
        ab[name] = vals[0]
for name in extra46:
    ab[name] = agl1[name][0]
for name, v in (('copyrightsans', 0xA9), ('copyrightserif', 0xA9), ('registersans', 0xAE),
                ('registerserif', 0xAE), ('trademarksans', 0x2122), ('trademarkserif', 0x2122)):
    if name in ab:
        ab[name] = v
for c in range(0x21, 0x7F):
    ch = chr(c)
    if ch.isalpha() or ch == '[':
        continue
    ab[ch] = c
ab['exclamleft'] = 0x21

def blockA(n):
    return n[0] == '!' or '#' <= n[0] <= 'Z'

names = sorted(ab, key=lambda s: s.encode())
entries = [(ab[n], n) for n in names if blockA(n)]
entries += [(ab[n], n) for n in names if not blockA(n)]

cyr = 'As Buki Wjedi Glagol Dobro Jest Schiwete Selmja Ische Ischebreve Kako Ljudi Muislete ' \
      'Nasche On Pakoj Rzui Slovo Twerdo Uk Fert Cherr Zui Tscherw Scha Schtscha Jerr Ju Ja'.split()
cyrVals = list(range(0x410, 0x42B)) + [0x42E, 0x42F]
assert len(cyr) == 29 and len(cyrVals) == 29
entries += list(zip(cyrVals, cyr))
entries += [(v + 0x20, n[0].lower() + n[1:]) for v, n in zip(cyrVals, cyr)]
entries += [(0x396, 'Dzeta'), (0x39E, 'Ksi'), (0x39F, 'Omikron'), (0x3A7, 'Khi'),
            (0x3B2, 'betatwo'), (0x3B6, 'dzeta'), (0x3BE, 'ksi'), (0x3BF, 'omikron'),
            (0x3C2, 'sigmafinal'), (0x3C6, 'phitwo'), (0x3C7, 'khi')]

def thaiName(c):
    words = unicodedata.name(chr(c)).split()[1:]
    out = ''
    for w in words:
        parts = w.split('-')
        out += parts[0].capitalize() + ''.join('-' + p.lower() for p in parts[1:])
    return 'Thai' + out

thai = [c for c in list(range(0xE01, 0xE3B)) + list(range(0xE3F, 0xE5C))
        if unicodedata.name(chr(c), None)]
entries += [(c, thaiName(c)) for c in thai]
for n, v in (('ThanthakhatLowLeft', 0xE4C), ('MaiThoLeft', 0xE49), ('SaraULow', 0xE38),
             ('MaiHanAkat', 0xE31), ('MaiChattawaLeft', 0xE4B), ('SaraUeeLeft', 0xE37),
             ('MaiTriLeft', 0xE4A), ('PhinthuLow', 0xE3A), ('MaiEkLeft', 0xE48),
             ('MaiThoLow', 0xE49), ('YoYingDescless', 0xE0D), ('MaiChattawaLow', 0xE4B),
             ('MaiTriLow', 0xE4A), ('MaiEkLow', 0xE48), ('MaiHanAkatLeft', 0xE31),
             ('ThanthakhatLeft', 0xE4C), ('SaraILeft', 0xE34), ('NikhahitLeft', 0xE4D),
             ('Baht', 0xE3F), ('MaiThoLowLeft', 0xE49), ('MaiChattawaLowLeft', 0xE4B),
             ('ThanthakhatLow', 0xE4C), ('SaraUuLow', 0xE39), ('MaiTriLowLeft', 0xE4A),
             ('SaraIiLeft', 0xE35), ('MaiEkLowLeft', 0xE48), ('MaitaikhuLeft', 0xE47),
             ('ThoThanDescless', 0xE10), ('SaraUeLeft', 0xE36)):
    entries.append((v, 'ThaiCharacter' + n))

def arabicRange(v):
    return (0x600 <= v <= 0x6FF or 0xFB50 <= v <= 0xFDFF or 0xFE30 <= v <= 0xFE6F
            or 0xFE70 <= v <= 0xFEFF or 0xFF00 <= v <= 0xFFEF)

blockF = sorted(((vals[0], n) for n, vals in aglEntries
                 if len(vals) == 1 and arabicRange(vals[0]) and n not in ab),
                key=lambda e: (e[0], e[1].encode()))
pos = [i for i, e in enumerate(blockF) if e[1] == 'aleffinalarabic']
blockF.insert(pos[0] + 1 if pos else len(blockF), (0xFE8D, 'alefisolated'))
entries += blockF
skip = {0x1EC1, 0x1EC3, 0x1EC4, 0x1ECD, 0x1ED1, 0x1ED5, 0x1EF2, 0x1EF3}
entries += sorted(((vals[0], n) for n, vals in aglEntries
                   if len(vals) == 1 and 0x1EA0 <= vals[0] <= 0x1EF9 and vals[0] not in skip),
                  key=lambda e: (e[0], e[1].encode()))

out = open(sys.argv[1], 'w')
out.write('// Generated by tools/fonts/make_pdf_glyph_list.py from the Adobe Glyph List\n'
          '// and the Adobe Glyph List For New Fonts (fontTools/agl.py). Do not edit.\n'
          '// clang-format off\n'
          '#include "pdf/font/PdfGlyphList.h"\n\n'
          'const PdfGlyphListEntry kPdfGlyphListEntries[] = {\n')
for v, n in entries:
    esc = n.replace('\\', '\\\\').replace('"', '\\"')
    out.write('    {0x%04X, "%s"},\n' % (v, esc))
out.write('    {0, nullptr},\n};\n\nconst int32_t kPdfGlyphListCount = %d;\n\n' % len(entries))
# Name order (first entry of a name wins) and value order (first entry of a
# value wins) for the binary searches of the lookups.
byName = {}
byValue = {}
for i, (v, n) in enumerate(entries):
    byName.setdefault(n, i)
    if v != 0xFE8D:
        byValue.setdefault(v, i)
out.write('const uint16_t kPdfGlyphNameOrder[] = {\n')
for n in sorted(byName, key=lambda s: s.encode()):
    out.write('    %d,\n' % byName[n])
out.write('};\nconst int32_t kPdfGlyphNameOrderCount = %d;\n\n' % len(byName))
out.write('const uint16_t kPdfGlyphValueOrder[] = {\n')
for v in sorted(byValue):
    out.write('    %d,\n' % byValue[v])
out.write('};\nconst int32_t kPdfGlyphValueOrderCount = %d;\n' % len(byValue))
print(len(entries), 'entries', file=sys.stderr)
