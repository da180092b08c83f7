#!/usr/bin/python3
"""Generates the engine's compiled-in faces (font/builtin/*.ttf) from free
Debian font packages, and keeps each source's licence beside them.

    /usr/bin/python3 tools/fonts/make_builtin_faces.py [output-dir]

Needs python3-fonttools, fonts-liberation2, fonts-dejavu-core and fonts-nanum.
Every face is renamed (the substitutes carry the family names the engine looks
for), subset to the characters it promises, stripped of hinting and layout
tables (the engine renders unhinted and shapes itself), and merged where one
source lacks a script (Arabic and Hebrew come from DejaVu Sans).

The coverage each face promises is listed in COVERAGE below; the font tests
check every entry against the generated files.
"""

import copy
import os
import shutil
import sys

from fontTools import subset
from fontTools.pens.recordingPen import DecomposingRecordingPen
from fontTools.pens.transformPen import TransformPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.tables._c_m_a_p import CmapSubtable

LIB = "/usr/share/fonts/truetype/liberation2/"
DEJAVU = "/usr/share/fonts/truetype/dejavu/"
NANUM = "/usr/share/fonts/truetype/nanum/"

LICENSES = {
    "LICENSE-Liberation.txt": "/usr/share/doc/fonts-liberation2/copyright",
    "LICENSE-DejaVu.txt": "/usr/share/doc/fonts-dejavu-core/copyright",
    "LICENSE-Nanum.txt": "/usr/share/doc/fonts-nanum/copyright",
}


def rng(a, b):
    return list(range(a, b + 1))


LATIN1 = rng(0x20, 0x7E) + rng(0xA0, 0xFF)
# Western punctuation and symbols every Latin face should carry.
PUNCT = rng(0x2010, 0x2027) + rng(0x2030, 0x203A) + [0x20AC, 0x2122, 0x25A1, 0x2190, 0x2192]
ARABIC_HEBREW = rng(0x0590, 0x06FF) + rng(0xFB00, 0xFDFF) + rng(0xFE70, 0xFEFF)
ARROWS = rng(0x2190, 0x2195)
LATIN_EXT = rng(0x0100, 0x024F)
GREEK_CYRILLIC = rng(0x0370, 0x04FF)

# The full-width symbols that the engine measures as U+2030 in the Korean face.
KOREAN_SYMBOLS = (
    rng(0xFF01, 0xFF5E) + rng(0xFFE0, 0xFFE6) + rng(0x2160, 0x2169) + rng(0x2460, 0x2473) +
    rng(0x2500, 0x254B) + rng(0x3000, 0x3015) + rng(0x3131, 0x318E) + rng(0x1100, 0x11F9) +
    [0x2010, 0x2015, 0x2025, 0x2030, 0x203B, 0x2103, 0x2116, 0x2121, 0x212B, 0x2190, 0x2192,
     0x21D2, 0x21D4, 0x2200, 0x2203, 0x2207, 0x2208, 0x220B, 0x221D, 0x221F, 0x2220,
     0x2227, 0x2228, 0x2229, 0x222A, 0x2234, 0x2235, 0x223D, 0x2252, 0x2261, 0x2266, 0x2267,
     0x226A, 0x226B, 0x2282, 0x2283, 0x2286, 0x2287, 0x22A5, 0x2312, 0x25A1, 0x25CE, 0x25EF,
     0x2605, 0x2606, 0x266D, 0x3012, 0x301D, 0x301F, 0x3231, 0x3232, 0x3239, 0x32A4, 0x32A5,
     0x32A6, 0x32A7, 0x32A8, 0x338E, 0x338F, 0x339C, 0x339D, 0x339E, 0x33A1, 0x33C4, 0x33CD])


def ksx1001_hangul():
    """The 2,350 Hangul syllables of KS X 1001 (the Wansung set)."""
    out = []
    for lead in range(0xB0, 0xC9):
        for trail in range(0xA1, 0xFF):
            try:
                out.append(ord(bytes([lead, trail]).decode("euc_kr")))
            except UnicodeDecodeError:
                pass
    return out


# Adobe Symbol encoding, 0x20..0xFE -> Unicode (the Symbol font's layout).
SYMBOL = {
    0x20: 0x0020, 0x21: 0x0021, 0x22: 0x2200, 0x23: 0x0023, 0x24: 0x2203, 0x25: 0x0025,
    0x26: 0x0026, 0x27: 0x220B, 0x28: 0x0028, 0x29: 0x0029, 0x2A: 0x2217, 0x2B: 0x002B,
    0x2C: 0x002C, 0x2D: 0x2212, 0x2E: 0x002E, 0x2F: 0x002F, 0x3A: 0x003A, 0x3B: 0x003B,
    0x3C: 0x003C, 0x3D: 0x003D, 0x3E: 0x003E, 0x3F: 0x003F, 0x40: 0x2245, 0x5B: 0x005B,
    0x5C: 0x2234, 0x5D: 0x005D, 0x5E: 0x22A5, 0x5F: 0x005F, 0x60: 0x203E, 0x7B: 0x007B,
    0x7C: 0x007C, 0x7D: 0x007D, 0x7E: 0x223C, 0xA0: 0x20AC, 0xA1: 0x03D2, 0xA2: 0x2032,
    0xA3: 0x2264, 0xA4: 0x2044, 0xA5: 0x221E, 0xA6: 0x0192, 0xA7: 0x2663, 0xA8: 0x2666,
    0xA9: 0x2665, 0xAA: 0x2660, 0xAB: 0x2194, 0xAC: 0x2190, 0xAD: 0x2191, 0xAE: 0x2192,
    0xAF: 0x2193, 0xB0: 0x00B0, 0xB1: 0x00B1, 0xB2: 0x2033, 0xB3: 0x2265, 0xB4: 0x00D7,
    0xB5: 0x221D, 0xB6: 0x2202, 0xB7: 0x2022, 0xB8: 0x00F7, 0xB9: 0x2260, 0xBA: 0x2261,
    0xBB: 0x2248, 0xBC: 0x2026, 0xBD: 0x23D0, 0xBE: 0x23AF, 0xBF: 0x21B5, 0xC0: 0x2135,
    0xC1: 0x2111, 0xC2: 0x211C, 0xC3: 0x2118, 0xC4: 0x2297, 0xC5: 0x2295, 0xC6: 0x2205,
    0xC7: 0x2229, 0xC8: 0x222A, 0xC9: 0x2283, 0xCA: 0x2287, 0xCB: 0x2284, 0xCC: 0x2282,
    0xCD: 0x2286, 0xCE: 0x2208, 0xCF: 0x2209, 0xD0: 0x2220, 0xD1: 0x2207, 0xD2: 0x00AE,
    0xD3: 0x00A9, 0xD4: 0x2122, 0xD5: 0x220F, 0xD6: 0x221A, 0xD7: 0x22C5, 0xD8: 0x00AC,
    0xD9: 0x2227, 0xDA: 0x2228, 0xDB: 0x21D4, 0xDC: 0x21D0, 0xDD: 0x21D1, 0xDE: 0x21D2,
    0xDF: 0x21D3, 0xE0: 0x25CA, 0xE1: 0x2329, 0xE2: 0x00AE, 0xE3: 0x00A9, 0xE4: 0x2122,
    0xE5: 0x2211, 0xE6: 0x239B, 0xE7: 0x239C, 0xE8: 0x239D, 0xE9: 0x23A1, 0xEA: 0x23A2,
    0xEB: 0x23A3, 0xEC: 0x23A7, 0xED: 0x23A8, 0xEE: 0x23A9, 0xEF: 0x23AA, 0xF1: 0x232A,
    0xF2: 0x222B, 0xF3: 0x2320, 0xF4: 0x23AE, 0xF5: 0x2321, 0xF6: 0x239E, 0xF7: 0x239F,
    0xF8: 0x23A0, 0xF9: 0x23A4, 0xFA: 0x23A5, 0xFB: 0x23A6, 0xFC: 0x23AB, 0xFD: 0x23AC,
    0xFE: 0x23AD,
}
for _d in range(10):
    SYMBOL[0x30 + _d] = 0x30 + _d
_GREEK_UPPER = "ΑΒΧΔΕΦΓΗΙϑΚΛΜΝΟΠΘΡΣΤΥςΩΞΨΖ"
_GREEK_LOWER = "αβχδεφγηιϕκλμνοπθρστυϖωξψζ"
for _i, _ch in enumerate(_GREEK_UPPER):
    SYMBOL[0x41 + _i] = ord(_ch)
for _i, _ch in enumerate(_GREEK_LOWER):
    SYMBOL[0x61 + _i] = ord(_ch)

# Wingdings codes -> the Unicode symbols that stand for them (the bullets,
# boxes, check marks, arrows and pointing hands documents use most).
WINGDINGS = {
    0x20: 0x0020, 0x21: 0x270F, 0x22: 0x2702, 0x23: 0x2701, 0x28: 0x260E, 0x29: 0x2706,
    0x2A: 0x2709, 0x36: 0x231B, 0x37: 0x2328, 0x3E: 0x2707, 0x3F: 0x270D, 0x40: 0x270C,
    0x41: 0x270C, 0x42: 0x261D, 0x43: 0x261C, 0x44: 0x261E, 0x45: 0x261C, 0x46: 0x261E,
    0x47: 0x261D, 0x48: 0x261F, 0x4A: 0x263A, 0x4B: 0x2639, 0x4C: 0x2639, 0x4D: 0x2623,
    0x4E: 0x2620, 0x50: 0x2708, 0x51: 0x263C, 0x52: 0x2744, 0x53: 0x271E, 0x54: 0x271F,
    0x55: 0x2720, 0x56: 0x2721, 0x57: 0x262A, 0x58: 0x262F, 0x59: 0x0950, 0x5A: 0x2638,
    0x5B: 0x2648, 0x5C: 0x2649, 0x5D: 0x264A, 0x5E: 0x264B, 0x5F: 0x264C, 0x60: 0x264D,
    0x61: 0x264E, 0x62: 0x264F, 0x63: 0x2650, 0x64: 0x2651, 0x65: 0x2652, 0x66: 0x2653,
    0x67: 0x0026, 0x68: 0x0026, 0x69: 0x25CF, 0x6A: 0x274D, 0x6B: 0x25A0, 0x6C: 0x25CF,
    0x6D: 0x274D, 0x6E: 0x25A0, 0x6F: 0x25A1, 0x70: 0x25FB, 0x71: 0x2751, 0x72: 0x2752,
    0x73: 0x2B27, 0x74: 0x29EB, 0x75: 0x25C6, 0x76: 0x2756, 0x77: 0x2B25, 0x78: 0x2327,
    0x79: 0x2353, 0x7A: 0x2318, 0x7B: 0x2740, 0x7C: 0x273F, 0x7D: 0x275D, 0x7E: 0x275E,
    0x80: 0x24EA, 0x81: 0x2460, 0x82: 0x2461, 0x83: 0x2462, 0x84: 0x2463, 0x85: 0x2464,
    0x86: 0x2465, 0x87: 0x2466, 0x88: 0x2467, 0x89: 0x2468, 0x8A: 0x2469, 0x8B: 0x24FF,
    0x8C: 0x2776, 0x8D: 0x2777, 0x8E: 0x2778, 0x8F: 0x2779, 0x90: 0x277A, 0x91: 0x277B,
    0x92: 0x277C, 0x93: 0x277D, 0x94: 0x277E, 0x95: 0x277F, 0x9E: 0x00B7, 0x9F: 0x2022,
    0xA0: 0x25AA, 0xA1: 0x25CB, 0xA2: 0x2B55, 0xA3: 0x2B55, 0xA4: 0x25C9, 0xA5: 0x25CE,
    0xA7: 0x25AA, 0xA8: 0x25FB, 0xAA: 0x2726, 0xAB: 0x2605, 0xAC: 0x2736, 0xAD: 0x2734,
    0xAE: 0x2739, 0xAF: 0x2735, 0xB1: 0x2316, 0xB2: 0x27E1, 0xB3: 0x2311, 0xB5: 0x272A,
    0xB6: 0x2730, 0xD5: 0x232B, 0xD6: 0x2326, 0xD8: 0x27A2, 0xDF: 0x2190, 0xE0: 0x2192,
    0xE1: 0x2191, 0xE2: 0x2193, 0xE3: 0x2196, 0xE4: 0x2197, 0xE5: 0x2199, 0xE6: 0x2198,
    0xE7: 0x2190, 0xE8: 0x2192, 0xE9: 0x2191, 0xEA: 0x2193, 0xEF: 0x21E6, 0xF0: 0x21E8,
    0xF1: 0x21E7, 0xF2: 0x21E9, 0xF3: 0x2B04, 0xF4: 0x21F3, 0xF5: 0x2B01, 0xF6: 0x2B00,
    0xF7: 0x2B03, 0xF8: 0x2B02, 0xF9: 0x25AD, 0xFA: 0x25AB, 0xFB: 0x2717, 0xFC: 0x2714,
    0xFD: 0x2612, 0xFE: 0x2611,
}


def load(path):
    # Keep the source timestamps: the output is the same on every run.
    return TTFont(path, recalcBBoxes=False, recalcTimestamp=False)


def copy_glyph(dst, src, name, prefix):
    """Copies glyph `name` of src into dst, components flattened and scaled to
    dst's em; returns the new name."""
    new_name = prefix + name
    dst_glyf = dst["glyf"]
    if new_name in dst_glyf.glyphs:
        return new_name
    scale = dst["head"].unitsPerEm / src["head"].unitsPerEm
    glyph_set = src.getGlyphSet()
    recording = DecomposingRecordingPen(glyph_set)
    glyph_set[name].draw(recording)
    pen = TTGlyphPen(None)
    recording.replay(TransformPen(pen, (scale, 0, 0, scale, 0, 0)))
    g = pen.glyph()
    order = dst.getGlyphOrder()
    order.append(new_name)
    dst_glyf.glyphs[new_name] = g
    dst_glyf.glyphOrder = order
    advance, lsb = src["hmtx"].metrics[name]
    g.recalcBounds(dst_glyf)
    dst["hmtx"].metrics[new_name] = (round(advance * scale), getattr(g, "xMin", 0))
    dst.setGlyphOrder(order)
    return new_name


def merge_missing(dst, src, codes, prefix):
    """Adds the characters of `codes` that dst lacks and src has."""
    dcmap = dst.getBestCmap()
    scmap = src.getBestCmap()
    added = {}
    for c in codes:
        if c not in dcmap and c in scmap:
            added[c] = copy_glyph(dst, src, scmap[c], prefix)
    for table in dst["cmap"].tables:
        if table.isUnicode():
            for c, n in added.items():
                if table.format == 4 and c > 0xFFFF:
                    continue
                table.cmap[c] = n
    dst["maxp"].numGlyphs = len(dst.getGlyphOrder())


def strip(font, codes):
    opts = subset.Options()
    opts.hinting = False
    opts.layout_features = []
    opts.drop_tables += ["GSUB", "GPOS", "GDEF", "kern", "FFTM", "MATH", "gasp", "TSI0", "TSI1",
                         "TSI2", "TSI3", "TSI5", "DSIG", "hdmx", "LTSH", "VDMX"]
    opts.name_IDs = [0, 1, 2, 3, 4, 5, 6, 13, 14]
    opts.name_languages = [0x409]
    opts.notdef_outline = True
    opts.glyph_names = False
    opts.recalc_bounds = True
    sub = subset.Subsetter(opts)
    sub.populate(unicodes=codes)
    sub.subset(font)


def rename(font, family, style="Regular"):
    name = font["name"]
    full = family if style == "Regular" else family
    for rec in list(name.names):
        if rec.nameID in (16, 17, 21, 22):
            name.names.remove(rec)
    for plat, enc, lang in ((3, 1, 0x409), (1, 0, 0)):
        name.setName(family, 1, plat, enc, lang)
        name.setName(style, 2, plat, enc, lang)
        name.setName(family + ";" + style, 3, plat, enc, lang)
        name.setName(full, 4, plat, enc, lang)
        name.setName(family.replace(" ", "") + "-" + style, 6, plat, enc, lang)
    name.names = [r for r in name.names if (r.platformID, r.langID) in ((3, 0x409), (1, 0))]


def add_vertical_metrics(font):
    """A vhea/vmtx pair with a one-em advance, for vertical text."""
    upm = font["head"].unitsPerEm
    vhea = newTable("vhea")
    vhea.tableVersion = 0x00011000
    vhea.ascent = upm // 2
    vhea.descent = -(upm // 2)
    vhea.lineGap = 0
    vhea.advanceHeightMax = upm
    vhea.minTopSideBearing = 0
    vhea.minBottomSideBearing = 0
    vhea.yMaxExtent = upm
    vhea.caretSlopeRise = 0
    vhea.caretSlopeRun = 1
    vhea.caretOffset = 0
    vhea.reserved1 = vhea.reserved2 = vhea.reserved3 = vhea.reserved4 = 0
    vhea.metricDataFormat = 0
    order = font.getGlyphOrder()
    vhea.numberOfVMetrics = len(order)
    font["vhea"] = vhea
    vmtx = newTable("vmtx")
    glyf = font["glyf"]
    ascent = font["hhea"].ascent
    vmtx.metrics = {}
    for n in order:
        g = glyf[n]
        top = ascent - getattr(g, "yMax", ascent) if g.numberOfContours else 0
        vmtx.metrics[n] = (upm, max(0, top))
    font["vmtx"] = vmtx


def symbol_face(source, mapping, family):
    """A face whose only charmap is a Microsoft Symbol one over U+F020..U+F0FE."""
    font = load(source)
    cmap = font.getBestCmap()
    wanted = {code: cmap[uni] for code, uni in mapping.items() if uni in cmap}
    strip(font, sorted({mapping[c] for c in wanted}))
    cmap = font.getBestCmap()
    table = CmapSubtable.newSubtable(4)
    table.platformID, table.platEncID, table.language = 3, 0, 0
    table.cmap = {0xF000 + code: cmap[mapping[code]] for code in wanted}
    font["cmap"].tables = [table]
    os2 = font["OS/2"]
    os2.ulCodePageRange1 = 1 << 31
    os2.ulCodePageRange2 = 0
    os2.usFirstCharIndex = 0xF020
    os2.usLastCharIndex = 0xF0FE
    rename(font, family)
    return font


def latin_face(source, family, codes, merge_from=None, style="Regular"):
    font = load(source)
    if merge_from:
        merge_missing(font, load(merge_from), codes, "m.")
    strip(font, codes)
    rename(font, family, style)
    return font


def build(outdir):
    os.makedirs(outdir, exist_ok=True)
    serif_codes = LATIN1 + LATIN_EXT + PUNCT
    wide = LATIN1 + LATIN_EXT + GREEK_CYRILLIC + PUNCT + ARABIC_HEBREW + ARROWS + rng(0x0250, 0x036F)
    faces = {
        "HYTRSerif": lambda: latin_face(LIB + "LiberationSerif-Regular.ttf", "HYTRSerif",
                                        serif_codes),
        "HYTRSerif_Bold": lambda: latin_face(LIB + "LiberationSerif-Bold.ttf", "HYTRSerif_Bold",
                                             serif_codes, style="Bold"),
        "HYTRSerif_Italic": lambda: latin_face(LIB + "LiberationSerif-Italic.ttf",
                                               "HYTRSerif_Italic", serif_codes, style="Italic"),
        "HYTRSerif_BoldItalic": lambda: latin_face(LIB + "LiberationSerif-BoldItalic.ttf",
                                                   "HYTRSerif_BoldItalic", serif_codes,
                                                   style="Bold Italic"),
        # Arial and Courier New: Liberation's metrics, Arabic and Hebrew from DejaVu.
        "HYAGothic": lambda: latin_face(LIB + "LiberationSans-Regular.ttf", "HYAGothic", wide,
                                        DEJAVU + "DejaVuSans.ttf"),
        "HYCGothic": lambda: latin_face(LIB + "LiberationMono-Regular.ttf", "HYCGothic", wide,
                                        DEJAVU + "DejaVuSans.ttf"),
        # Tahoma is the narrow sibling of Verdana, as DejaVu Sans Condensed is of DejaVu Sans.
        "HYTGothic": lambda: latin_face(DEJAVU + "DejaVuSansCondensed.ttf", "HYTGothic", wide),
        "HYVGothic": lambda: latin_face(DEJAVU + "DejaVuSans.ttf", "HYVGothic",
                                        LATIN1 + LATIN_EXT + GREEK_CYRILLIC + rng(0x1E00, 0x1EFF) +
                                        PUNCT),
        # The Korean families' Latin; the accented letters Nanum lacks come from Liberation.
        "HYGulim": lambda: latin_face(NANUM + "NanumGothic.ttf", "HYGulim", LATIN1,
                                      LIB + "LiberationSans-Regular.ttf"),
        "HYDotum": lambda: latin_face(NANUM + "NanumBarunGothic.ttf", "HYDotum", LATIN1,
                                      LIB + "LiberationSans-Regular.ttf"),
        "HYBatang": lambda: latin_face(NANUM + "NanumMyeongjo.ttf", "HYBatang", LATIN1,
                                       LIB + "LiberationSerif-Regular.ttf"),
        # The complete serif face: everything Liberation Serif has.
        "TimesNewRomanFull": lambda: latin_face(
            LIB + "LiberationSerif-Regular.ttf", "Times New Roman",
            sorted(load(LIB + "LiberationSerif-Regular.ttf").getBestCmap().keys())),
        "EB_SinGothic": lambda: korean_face(),
        "HYSymbol": lambda: symbol_face(DEJAVU + "DejaVuSans.ttf", SYMBOL, "HYSymbol"),
        "HYWingding": lambda: symbol_face(DEJAVU + "DejaVuSans.ttf", WINGDINGS, "HYWingding"),
    }
    for name, make in faces.items():
        font = make()
        path = os.path.join(outdir, name + ".ttf")
        font.save(path)
        print("%-24s %8d bytes %6d glyphs" % (name, os.path.getsize(path),
                                               len(font.getGlyphOrder())))
    for dst, src in LICENSES.items():
        shutil.copyfile(src, os.path.join(outdir, dst))


def korean_face():
    codes = LATIN1 + PUNCT + KOREAN_SYMBOLS + ksx1001_hangul()
    font = load(NANUM + "NanumGothic.ttf")
    merge_missing(font, load(LIB + "LiberationSans-Regular.ttf"), codes, "m.")
    strip(font, codes)
    rename(font, "EB_SinGothic")
    add_vertical_metrics(font)
    return font


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "font", "builtin")
    build(os.path.normpath(out))
