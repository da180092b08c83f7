#!/usr/bin/python3
"""Generates the tables of the plain-text charset detector:
font/generated/CharsetTables.inc.

  * 256-byte character maps, one per code-page family: built from the code
    page's own structure (Python's codecs; IBM420, which Python lacks, through
    ICU's uconv): letters map to the byte of their lower-case form, the
    apostrophe to 0, everything else to the space (0x20, or 0x40 in EBCDIC).
  * 64 trigram codes per single-byte recogniser: the most frequent trigrams of
    a short text written for this purpose (tools/textdata/texts/*.txt), passed
    through the code page and the map exactly as the detector's scorer does.
  * the common double-byte characters of the CJK recognisers: the most frequent
    characters of the same texts, within the value range each table covers.

A few codes are fixed by the engine's design (the first English trigrams, a
Swedish one, the first IBM424 one, the ends of the common-character ranges);
they are always included and the "starts with" constraints enforced.

Run from anywhere: /usr/bin/python3 tools/textdata/gen_charset_tables.py
"""
import collections
import os
import subprocess
import unicodedata

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
TEXTS = os.path.join(HERE, "texts")
OUT = os.path.join(ROOT, "font", "generated", "CharsetTables.inc")


def read_text(name):
    with open(os.path.join(TEXTS, name + ".txt"), encoding="utf-8") as f:
        return f.read()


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
    if codec == "ibm-420":
        return uconv(text.encode("utf-8"), "utf-8", "ibm-420")
    return text.encode(codec, errors="ignore")


def build_map(codec, ebcdic):
    space = 0x40 if ebcdic else 0x20
    apostrophe = 0x7D if ebcdic else 0x27
    table = []
    chars = [decode_byte(b, codec) for b in range(256)]
    reverse = {}
    for b, ch in enumerate(chars):
        if ch is not None and ch not in reverse:
            reverse[ch] = b
    for b, ch in enumerate(chars):
        if b == apostrophe:
            table.append(0)
        elif ch is not None and unicodedata.category(ch).startswith("L"):
            low = ch.lower()
            table.append(reverse.get(low, b) if len(low) == 1 else b)
        else:
            table.append(space)
    return table


def trigram_counts(data, cmap):
    """The scorer's walk: mapped 0 skipped, runs of 0x20 counted once,
    rolling 24-bit code, a final space."""
    counts = collections.Counter()
    code = 0
    prev = 0

    def feed(m):
        nonlocal code, prev
        if m == 0:
            return
        if m == 0x20 and prev == 0x20:
            return
        prev = m
        code = ((code << 8) + m) & 0xFFFFFF
        counts[code] += 1

    for b in data:
        feed(cmap[b])
    feed(0x20)
    return counts


def pick_trigrams(counts, starts=(), among=None):
    """The 64 most frequent full trigrams (ties by code), with the fixed codes."""
    def full(c):
        return c > 0xFFFF and (c >> 16) != 0 and ((c >> 8) & 0xFF) != 0
    ranked = sorted((c for c in counts if full(c)), key=lambda c: (-counts[c], c))
    floor = max(starts) if starts else -1
    chosen = list(starts)
    fixed_among = among[0] if among else None
    if fixed_among is not None:
        chosen.append(fixed_among)
    for c in ranked:
        if len(chosen) == 64:
            break
        if c in chosen or c <= floor:
            continue
        if among and c < among[0] and sum(1 for x in chosen if x < among[0]) >= among[1] - 1:
            continue
        chosen.append(c)
    assert len(chosen) == 64, len(chosen)
    chosen.sort()
    assert list(chosen[:len(starts)]) == list(starts)
    if among:
        assert among[0] in chosen[:among[1]]
    return chosen


def pick_common(text, codec, lo, hi, count):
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
    chosen = [lo, hi]
    for v in sorted(freq, key=lambda v: (-freq[v], v)):
        if len(chosen) == count:
            break
        if v not in chosen:
            chosen.append(v)
    assert len(chosen) == count, (codec, len(chosen))
    return sorted(chosen)


# name, codec, EBCDIC
MAPS = [
    ("Latin1", "iso8859_1", False),
    ("Latin2", "iso8859_2", False),
    ("Iso8859_5", "iso8859_5", False),
    ("Iso8859_6", "iso8859_6", False),
    ("Iso8859_7", "iso8859_7", False),
    ("Iso8859_8", "iso8859_8", False),
    ("Windows1251", "cp1251", False),
    ("Windows1256", "cp1256", False),
    ("Koi8r", "koi8_r", False),
    ("Iso8859_9", "iso8859_9", False),
    ("Ibm424", "cp424", True),
    ("Ibm420", "ibm-420", True),
]

# table name, map, text, visual order, fixed first codes, (code, within first n)
NGRAMS = [
    ("English", "Latin1", "en", False, (0x206120, 0x20616E, 0x206265, 0x20636F), None),
    ("Danish", "Latin1", "da", False, (), None),
    ("German", "Latin1", "de", False, (), None),
    ("Spanish", "Latin1", "es", False, (), None),
    ("French", "Latin1", "fr", False, (), None),
    ("Italian", "Latin1", "it", False, (), None),
    ("Dutch", "Latin1", "nl", False, (), None),
    ("Norwegian", "Latin1", "no", False, (), None),
    ("Portuguese", "Latin1", "pt", False, (), None),
    ("Swedish", "Latin1", "sv", False, (), (0x2066F6, 8)),
    ("Czech", "Latin2", "cs", False, (), None),
    ("Hungarian", "Latin2", "hu", False, (), None),
    ("Polish", "Latin2", "pl", False, (), None),
    ("Romanian", "Latin2", "ro", False, (), None),
    ("Iso8859_5_Russian", "Iso8859_5", "ru", False, (), None),
    ("Iso8859_6_Arabic", "Iso8859_6", "ar", False, (), None),
    ("Iso8859_7_Greek", "Iso8859_7", "el", False, (), None),
    ("Iso8859_8I_Hebrew", "Iso8859_8", "he", False, (), None),
    ("Iso8859_8_Hebrew", "Iso8859_8", "he", True, (), None),
    ("Windows1251_Russian", "Windows1251", "ru", False, (), None),
    ("Windows1256_Arabic", "Windows1256", "ar", False, (), None),
    ("Koi8r_Russian", "Koi8r", "ru", False, (), None),
    ("Iso8859_9_Turkish", "Iso8859_9", "tr", False, (), None),
    ("Ibm424Rtl_Hebrew", "Ibm424", "he", False, (0x404146,), None),
    ("Ibm424Ltr_Hebrew", "Ibm424", "he", True, (), None),
    ("Ibm420Rtl_Arabic", "Ibm420", "ar", False, (), None),
    ("Ibm420Ltr_Arabic", "Ibm420", "ar", True, (), None),
]

COMMON = [
    ("ShiftJis", "ja", "shift_jis", 0x8140, 0x95AA, 57),
    ("Gb18030", "zh_hans", "gb18030", 0xA1A1, 0xD6D0, 100),
    ("EucJp", "ja", "euc_jp", 0xA1A1, 0xCDD1, 100),
    ("EucKr", "ko", "euc_kr", 0xB0A1, 0xC8AD, 100),
    ("Big5", "zh_hant", "big5", 0xA140, 0xC45F, 96),
]

CODECS = {name: codec for name, codec, _ in MAPS}


def visual(text):
    return "\n".join(line[::-1] for line in text.split("\n"))


def main():
    out = ["// Generated by tools/textdata/gen_charset_tables.py from code-page structure\n"
           "// and the texts in tools/textdata/texts. Do not edit.\n"]
    maps = {}
    for name, codec, ebcdic in MAPS:
        maps[name] = build_map(codec, ebcdic)
        out.append("\nstatic const uint8_t kCharMap%s[256] = {\n" % name)
        for i in range(0, 256, 16):
            out.append("    " + " ".join("0x%02X," % v for v in maps[name][i:i + 16]) + "\n")
        out.append("};\n")
    for name, mapname, textname, is_visual, starts, among in NGRAMS:
        text = read_text(textname)
        if is_visual:
            text = visual(text)
        data = encode_text(text, CODECS[mapname])
        codes = pick_trigrams(trigram_counts(data, maps[mapname]), starts, among)
        out.append("\nstatic const int32_t kNgrams%s[64] = {\n" % name)
        for i in range(0, 64, 8):
            out.append("    " + " ".join("0x%06X," % v for v in codes[i:i + 8]) + "\n")
        out.append("};\n")
    for name, textname, codec, lo, hi, count in COMMON:
        values = pick_common(read_text(textname), codec, lo, hi, count)
        out.append("\nstatic const uint16_t kCommonChars%s[%d] = {\n" % (name, count))
        for i in range(0, count, 10):
            out.append("    " + " ".join("0x%04X," % v for v in values[i:i + 10]) + "\n")
        out.append("};\n")
    with open(OUT, "w", encoding="utf-8") as f:
        f.write("".join(out))
    print("wrote", OUT)


if __name__ == "__main__":
    main()
