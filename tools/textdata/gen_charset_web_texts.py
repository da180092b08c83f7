#!/usr/bin/python3
"""Makes the web-page test texts of the charset detector:
tests/font/charset-texts/web-<lang>.txt.

A web page saved as text is shorter than the running-text passages and full
of words in Latin letters (menu names, product names, numbers). Each passage
here is the visible text of one page of LibreOffice's translated help
(Debian packages libreoffice-help-ru, -ja and -zh-cn: HTML pages, none of
which feeds the detector's tables), tags and scripts removed, kept whole when
its encoded length lies between 300 bytes and 4 KB and most of its letters
are the language's own (pages left in English are left out). The test
(tests/font/CharsetRatesTest.cpp, WebPages) converts each passage with iconv
into the code pages the language is written in.

Run with /usr/bin/python3 tools/textdata/gen_charset_web_texts.py (the
packages must be installed); the output is committed.
"""
import html
import os
import re

import textsources

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
OUT = os.path.join(ROOT, "tests", "font", "charset-texts")

# Language, help package and language folder, the code pages the test
# converts its passages into (a character one of them lacks becomes a space,
# as a writer in that code page would lack it), passages.
LANGUAGES = [
    ("ru", "libreoffice-help-ru", "ru", ("koi8_r", "iso8859_5", "cp1251"), 24),
    ("ja", "libreoffice-help-ja", "ja", ("shift_jis", "euc_jp"), 24),
    ("zh_hans", "libreoffice-help-zh-cn", "zh-CN", ("gb2312",), 24),
]


def page_text(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        data = f.read()
    body = data.split("<body", 1)[-1]
    body = re.sub(r"(?is)<(script|style)\b.*?</\1>", " ", body)
    body = re.sub(r"(?i)<br\s*/?>|</(p|div|h\d|li|tr|td|table)>", "\n", body)
    body = re.sub(r"<[^>]*>", " ", body)
    body = html.unescape(body)
    lines = [re.sub(r"[ \t\u00a0]+", " ", l).strip() for l in body.split("\n")]
    return "\n".join(l for l in lines if l)


def main():
    for lang, package, folder, codecs, count in LANGUAGES:
        files = textsources.package_files(package, "*/help/%s/text/*.html" % folder)
        pages = []
        for path in files:
            text = textsources.encodable(textsources.plain_typography(page_text(path)), codecs)
            size = len(text.encode(codecs[0]))
            letters = [ch for ch in text if ch.isalpha()]
            native = sum(1 for ch in letters if ord(ch) > 0x24F)
            # A page left untranslated is an English page.
            if 300 <= size <= 4096 and native * 2 >= len(letters):
                pages.append(text)
        step = max(1, len(pages) // count)
        chosen = pages[::step][:count]
        assert len(chosen) == count, (lang, len(pages))
        header = ("Web-page test passages for the charset detector, language %s, made by "
                  "tools/textdata/gen_charset_web_texts.py from the HTML help pages of "
                  "the Debian package %s." % (lang, package))
        with open(os.path.join(OUT, "web-" + lang + ".txt"), "w", encoding="utf-8") as f:
            f.write(header + "\n\f\n" + "\n\f\n".join(chosen) + "\n")
        print(lang, len(pages), len(chosen))


if __name__ == "__main__":
    main()
