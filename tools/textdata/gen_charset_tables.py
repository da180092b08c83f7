#!/usr/bin/python3
"""Generates the tables of the plain-text charset detector:
font/generated/CharsetTables.inc.

  * 256-byte character maps, one per code-page family, from the code page's
    own structure (Python's codecs; IBM420, which Python lacks, through ICU's
    uconv): letters map to the byte of their lower-case form, the apostrophe
    to 0, everything else to the space (0x20, or 0x40 in EBCDIC). Where a
    windows code page puts letters in 0x80..0x9F that its ISO sibling lacks
    there (windows-1250's s and z with caron, windows-1252's oe), those bytes
    map as letters too, to the ISO byte of the lower-case letter when it has
    one.
  * 64 trigram codes per single-byte recogniser: the 64 most frequent
    trigrams of each language's running text, encoded in the code page and
    passed through the map the way the scorer walks it (mapped 0 skipped,
    runs of spaces counted once, a final space), the map's own space being
    the space. Ties go to the lower code.
  * the common double-byte characters of the CJK recognisers: the most
    frequent double-byte characters of the language's running text in that
    encoding, within the bounds of each table.

The running text comes from Debian packages, listed in textsources.py
(TABLE_SOURCES): the translated manual pages (manpages-da, -de, -es, -fr,
-it, -nl, -nb, -pt-br, -sv, -cs, -hu, -pl, -ro, -ru, -tr, -el, -ja, -zh),
the English fortune cookies (fortunes) and manual pages (manpages), the
Korean Debian FAQ (debian-faq-ko) and LibreOffice's Arabic, Hebrew, Greek,
Korean, Russian, Japanese and Simplified Chinese message catalogues
(libreoffice-l10n-ar, -he, -el, -ko, -ru, -ja, -zh-cn: the interface's own
words, nearer to what people write than manual pages are). None of them
feeds the detector's tests (LibreOffice's help pages, libreoffice-help-*,
feed the web-page test texts). Install them with apt-get before running.

The trigram codes that the engine's design names serve as a check of the
counting and are asserted, not inserted: the English list begins 0x206120,
0x20616E, 0x206265, 0x20636F; the Swedish one has 0x2066F6 among its first
eight; the IBM424 right-to-left one begins 0x404146. The common-character
tables have fixed first and last values (COMMON); those two are always in the
table (the ideographic space, the first of most of them, is rare in manual
pages), the rest are the most frequent characters between them.

Run from anywhere: /usr/bin/python3 tools/textdata/gen_charset_tables.py
"""
import collections
import os
import subprocess
import sys
import unicodedata

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import textsources  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
OUT = os.path.join(ROOT, "font", "generated", "CharsetTables.inc")

# Characters of running text per language that the tables are built from.
LIMIT = 3000000


def uconv(data, src, dst):
    return subprocess.run(["uconv", "--callback", "skip", "-f", src, "-t", dst], input=data,
                          capture_output=True, check=True).stdout


def decode_byte(b, codec):
    if codec == "ibm-420":
        out = uconv(bytes([b]), "ibm-420", "utf-8").decode("utf-8")
        return out if len(out) == 1 else None
    try:
        return bytes([b]).decode(codec)
    except UnicodeDecodeError:
        return None


def encode_text(text, codec):
    """The text in the code page; characters it lacks become spaces."""
    if codec == "ibm-420":
        supported = set()
        for b in range(256):
            ch = decode_byte(b, codec)
            if ch is not None:
                supported.add(ch)
        text = "".join(ch if ch in supported else " " for ch in text)
        return uconv(text.encode("utf-8"), "utf-8", "ibm-420")
    return textsources.encodable(text, [codec]).encode(codec)


def is_letter(ch):
    return ch is not None and unicodedata.category(ch).startswith("L")


def build_map(codec, ebcdic, windows=None):
    space = 0x40 if ebcdic else 0x20
    apostrophe = 0x7D if ebcdic else 0x27
    chars = [decode_byte(b, codec) for b in range(256)]
    reverse = {}
    for b, ch in enumerate(chars):
        if ch is not None and ch not in reverse:
            reverse[ch] = b
    table = []
    for b, ch in enumerate(chars):
        if b == apostrophe:
            table.append(0)
        elif is_letter(ch):
            low = ch.lower()
            table.append(reverse.get(low, b) if len(low) == 1 else b)
        else:
            table.append(space)
    if windows is not None:
        for b in range(0x80, 0xA0):
            ch = decode_byte(b, windows)
            if table[b] == space and is_letter(ch):
                low = ch.lower()
                if low in reverse:
                    table[b] = reverse[low]
                else:
                    low_byte = low.encode(windows, errors="ignore")
                    table[b] = low_byte[0] if len(low_byte) == 1 else b
    return table


def trigram_counts(data, cmap, space):
    """The scorer's walk: mapped 0 skipped, runs of spaces counted once,
    rolling 24-bit code, a final space."""
    counts = collections.Counter()
    code = 0
    prev = 0
    for m in list(cmap[b] for b in data) + [space]:
        if m == 0:
            continue
        if m == space and prev == space:
            continue
        prev = m
        code = ((code << 8) + m) & 0xFFFFFF
        counts[code] += 1
    return counts


def pick_trigrams(counts):
    """The 64 most frequent trigrams (ties by code), ascending."""
    ranked = sorted(counts, key=lambda c: (-counts[c], c))
    return sorted(ranked[:64])


def pick_common(text, codec, lo, hi, count):
    """The table's fixed first and last values and the most frequent
    double-byte characters between them, ascending."""
    freq = collections.Counter()
    for ch in text:
        try:
            enc = ch.encode(codec)
        except UnicodeEncodeError:
            continue
        if len(enc) == 2:
            v = (enc[0] << 8) | enc[1]
            if lo <= v <= hi:
                freq[v] += 1
    ranked = [v for v in sorted(freq, key=lambda v: (-freq[v], v)) if v not in (lo, hi)]
    return sorted([lo, hi] + ranked[:count - 2])


# name, codec, EBCDIC, windows sibling whose 0x80..0x9F letters join the map
MAPS = [
    ("Latin1", "iso8859_1", False, "cp1252"),
    ("Latin2", "iso8859_2", False, "cp1250"),
    ("Iso8859_5", "iso8859_5", False, None),
    ("Iso8859_6", "iso8859_6", False, None),
    ("Iso8859_7", "iso8859_7", False, None),
    ("Iso8859_8", "iso8859_8", False, None),
    ("Windows1251", "cp1251", False, None),
    ("Windows1256", "cp1256", False, None),
    ("Koi8r", "koi8_r", False, None),
    ("Iso8859_9", "iso8859_9", False, "cp1254"),
    ("Ibm424", "cp424", True, None),
    ("Ibm420", "ibm-420", True, None),
]

# table name, map, language, visual order
NGRAMS = [
    ("English", "Latin1", "en", False),
    ("Danish", "Latin1", "da", False),
    ("German", "Latin1", "de", False),
    ("Spanish", "Latin1", "es", False),
    ("French", "Latin1", "fr", False),
    ("Italian", "Latin1", "it", False),
    ("Dutch", "Latin1", "nl", False),
    ("Norwegian", "Latin1", "no", False),
    ("Portuguese", "Latin1", "pt", False),
    ("Swedish", "Latin1", "sv", False),
    ("Czech", "Latin2", "cs", False),
    ("Hungarian", "Latin2", "hu", False),
    ("Polish", "Latin2", "pl", False),
    ("Romanian", "Latin2", "ro", False),
    ("Iso8859_5_Russian", "Iso8859_5", "ru", False),
    ("Iso8859_6_Arabic", "Iso8859_6", "ar", False),
    ("Iso8859_7_Greek", "Iso8859_7", "el", False),
    ("Iso8859_8I_Hebrew", "Iso8859_8", "he", False),
    ("Iso8859_8_Hebrew", "Iso8859_8", "he", True),
    ("Windows1251_Russian", "Windows1251", "ru", False),
    ("Windows1256_Arabic", "Windows1256", "ar", False),
    ("Koi8r_Russian", "Koi8r", "ru", False),
    ("Iso8859_9_Turkish", "Iso8859_9", "tr", False),
    ("Ibm424Rtl_Hebrew", "Ibm424", "he", False),
    ("Ibm424Ltr_Hebrew", "Ibm424", "he", True),
    ("Ibm420Rtl_Arabic", "Ibm420", "ar", False),
    ("Ibm420Ltr_Arabic", "Ibm420", "ar", True),
]

# table name, language, codec, first value, last value, size
COMMON = [
    ("ShiftJis", "ja", "shift_jis", 0x8140, 0x95AA, 57),
    ("Gb18030", "zh_hans", "gb18030", 0xA1A1, 0xD6D0, 100),
    ("EucJp", "ja", "euc_jp", 0xA1A1, 0xCDD1, 100),
    ("EucKr", "ko", "euc_kr", 0xB0A1, 0xC8AD, 100),
    ("Big5", "zh_hant", "big5", 0xA140, 0xC45F, 96),
]

CODECS = {name: codec for name, codec, _, _ in MAPS}
SPACES = {name: 0x40 if ebcdic else 0x20 for name, _, ebcdic, _ in MAPS}


def visual(text):
    return "\n".join(line[::-1] for line in text.split("\n"))


_texts = {}


def language_text(lang):
    if lang not in _texts:
        text = textsources.source_text(textsources.TABLE_SOURCES[lang], LIMIT)
        _texts[lang] = textsources.plain_typography(text)
    return _texts[lang]


def check(condition, what):
    if not condition:
        raise SystemExit("the counts do not give " + what)


def main():
    out = ["// Generated by tools/textdata/gen_charset_tables.py from code-page structure\n"
           "// and running text of Debian packages (see the generator). Do not edit.\n"]
    maps = {}
    for name, codec, ebcdic, windows in MAPS:
        maps[name] = build_map(codec, ebcdic, windows)
        out.append("\nstatic const uint8_t kCharMap%s[256] = {\n" % name)
        for i in range(0, 256, 16):
            out.append("    " + " ".join("0x%02X," % v for v in maps[name][i:i + 16]) + "\n")
        out.append("};\n")
    lists = {}
    for name, mapname, lang, is_visual in NGRAMS:
        text = language_text(lang)
        if is_visual:
            text = visual(text)
        data = encode_text(text, CODECS[mapname])
        codes = pick_trigrams(trigram_counts(data, maps[mapname], SPACES[mapname]))
        lists[name] = codes
        out.append("\nstatic const int32_t kNgrams%s[64] = {\n" % name)
        for i in range(0, 64, 8):
            out.append("    " + " ".join("0x%06X," % v for v in codes[i:i + 8]) + "\n")
        out.append("};\n")
        print(name, len(text), "characters")
    check(lists["English"][:4] == [0x206120, 0x20616E, 0x206265, 0x20636F], "the English start")
    check(0x2066F6 in lists["Swedish"][:8], "the Swedish code")
    check(lists["Ibm424Rtl_Hebrew"][0] == 0x404146, "the IBM424 start")
    for name, lang, codec, lo, hi, count in COMMON:
        values = pick_common(language_text(lang), codec, lo, hi, count)
        check(len(values) == count and values[0] == lo and values[-1] == hi,
              "the %s bounds (%04X..%04X)" % (name, values[0], values[-1]))
        out.append("\nstatic const uint16_t kCommonChars%s[%d] = {\n" % (name, count))
        for i in range(0, count, 10):
            out.append("    " + " ".join("0x%04X," % v for v in values[i:i + 10]) + "\n")
        out.append("};\n")
    with open(OUT, "w", encoding="utf-8") as f:
        f.write("".join(out))
    print("wrote", OUT)


if __name__ == "__main__":
    main()
