#!/usr/bin/python3
"""Makes the test texts of the charset detector: tests/font/charset-texts/<lang>.txt.

Each file holds, in UTF-8, a header naming its source and then a number of
passages of running text, each a little over 1 KB once encoded in the
language's legacy code page, separated by lines holding a form feed. The test
(tests/font/CharsetRatesTest.cpp) converts every passage with iconv into each
code page that the language is written in and checks what the detector says.

The passages come from textsources.TEST_SOURCES: Debian packages that none of
the detector's tables were built from (fortune files, message catalogues of
bash, GTK and GLib, the licence texts of base-files). Those texts are free
software documentation and data under the licences of their packages.

Run with /usr/bin/python3 tools/textdata/gen_charset_test_texts.py (the
packages named in textsources.py must be installed); the output is committed.
"""
import os
import re

import textsources

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
OUT = os.path.join(ROOT, "tests", "font", "charset-texts")

# Language, the code page its passages are measured in, passages.
LANGUAGES = [
    ("en", "latin-1", 10), ("da", "latin-1", 10), ("de", "latin-1", 10),
    ("es", "latin-1", 10), ("fr", "latin-1", 10), ("it", "latin-1", 10),
    ("nl", "latin-1", 10), ("no", "latin-1", 10), ("pt", "latin-1", 10),
    ("sv", "latin-1", 10),
    ("cs", "iso8859_2", 10), ("hu", "iso8859_2", 10), ("pl", "iso8859_2", 10),
    ("ro", "iso8859_2", 10),
    ("ru", "cp1251", 20), ("el", "iso8859_7", 20), ("he", "iso8859_8", 20),
    ("ar", "cp1256", 20), ("tr", "iso8859_9", 20),
    ("ja", "shift_jis", 20), ("zh_hans", "gb18030", 20), ("zh_hant", "big5", 20),
    ("ko", "euc_kr", 20),
]

MIN_BYTES = 1100
LIMIT = 3000000


def letters(line):
    return sum(1 for ch in line if ch.isalpha())


def native(line):
    return sum(1 for ch in line if ch.isalpha() and ord(ch) > 0x24F)


def passages(text, codec, count, latin):
    lines = [l.rstrip() for l in text.split("\n")]
    # Lines that are mostly letters: running text, not tables of options;
    # in a language of another script, mostly letters of that script.
    lines = [l for l in lines if l.strip() and letters(l) * 2 >= len(l.strip())
             and (latin or native(l) * 2 >= letters(l))]
    out = []
    step = max(1, len(lines) // count)
    for k in range(count):
        i = k * step
        chunk = []
        size = 0
        while i < len(lines) and size < MIN_BYTES:
            chunk.append(lines[i])
            size += len(lines[i].encode(codec, errors="replace")) + 1
            i += 1
        if size >= MIN_BYTES:
            out.append("\n".join(chunk))
    assert len(out) == count, (codec, len(out))
    return out


def describe(sources):
    return "; ".join("%s (Debian package %s)" % (pattern, package)
                     for _, package, pattern in sources)


def main():
    os.makedirs(OUT, exist_ok=True)
    for lang, codec, count in LANGUAGES:
        sources = textsources.TEST_SOURCES[lang]
        text = textsources.source_text(sources, LIMIT)
        text = re.sub(r"[ \t]+", " ", text)
        chunks = passages(text, codec, count, codec in ("latin-1", "iso8859_2", "iso8859_9"))
        header = ("Test passages for the charset detector, language %s, made by "
                  "tools/textdata/gen_charset_test_texts.py from %s." % (lang, describe(sources)))
        with open(os.path.join(OUT, lang + ".txt"), "w", encoding="utf-8") as f:
            f.write(header + "\n\f\n" + "\n\f\n".join(chunks) + "\n")
        print(lang, len(chunks), sum(len(c.encode("utf-8")) for c in chunks))


if __name__ == "__main__":
    main()
