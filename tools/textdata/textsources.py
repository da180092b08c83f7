"""Running text of many languages, taken from installed Debian packages.

Shared by the charset-table generator (gen_charset_tables.py) and the maker
of the detector's test texts (gen_charset_test_texts.py). Each source is a
Debian package and a file pattern within it; the package must be installed
(`apt-get install <package>`). Three kinds of file are read:

  * manual pages (troff, gzip): macro lines dropped except the text of font
    and heading macros, escapes removed;
  * gettext message catalogues (.mo): the translated strings, with menu
    accelerators and format placeholders removed;
  * plain text files, gzip-compressed or not (fortune files, FAQ texts).

Text that is not the language itself (file names, options, code) stays in;
it is a small part and a real file in that language carries it too.
"""
import fnmatch
import gettext
import gzip
import os
import re
import subprocess
import unicodedata


def package_files(package, pattern, exclude=()):
    """The files of an installed package that match the glob pattern and
    none of the exclude patterns."""
    try:
        out = subprocess.run(["dpkg", "-L", package], capture_output=True, check=True,
                             text=True).stdout
    except (OSError, subprocess.CalledProcessError):
        raise SystemExit("package %s is not installed (apt-get install %s)" % (package, package))
    files = [f for f in out.split("\n") if fnmatch.fnmatch(f, pattern) and os.path.isfile(f)
             and os.path.getsize(f) > 0 and not f.endswith(".dat")
             and not any(fnmatch.fnmatch(f, x) for x in exclude)]
    # Fortune packages ship each file twice, as it is and as X.u8.
    names = set(files)
    files = [f for f in files if not (f.endswith(".u8") and f[:-3] in names)]
    return sorted(files)


def _read(path):
    with open(path, "rb") as f:
        data = f.read()
    if path.endswith(".gz"):
        data = gzip.decompress(data)
    return data.decode("utf-8", "replace")


_MACRO_TEXT = re.compile(r"[.'](?:B|I|BR|BI|IB|IR|RB|RI|SH|SS|SM|SB)\s+(.*)")


def man_text(path):
    out = []
    for line in _read(path).split("\n"):
        if line.startswith(".\\\"") or line.startswith("'\\\""):
            continue
        if line.startswith(".") or line.startswith("'"):
            m = _MACRO_TEXT.match(line)
            if not m:
                continue
            line = m.group(1).replace('"', "")
        line = re.sub(r"\\f(\[[^\]]*\]|\(..|.)", "", line)
        line = re.sub(r"\\\*?(\(..|\[[^\]]*\])", " ", line)
        line = re.sub(r"\\s[+-]?\d", "", line)
        line = line.replace("\\-", "-")
        line = re.sub(r"\\.", " ", line)
        out.append(line)
    return "\n".join(out)


def mo_text(path):
    with open(path, "rb") as f:
        catalog = gettext.GNUTranslations(f)._catalog  # the parsed strings
    out = []
    for key in sorted(catalog, key=str):
        msgid = key[0] if isinstance(key, tuple) else key
        value = catalog[key]
        if not msgid or not value or value == msgid:
            continue  # the header, and strings left in English
        value = re.sub(r"<[^>]*>", " ", value)
        value = re.sub(r"%[A-Z][A-Z0-9_]+%?|\$\(\w+\)", " ", value)  # %PRODUCTNAME, $(ARG1)
        value = re.sub(r"%[-+ #0-9.]*[a-zA-Z]|%\(\w+\)\w|\$\w+|\{[^}]*\}", " ", value)
        value = re.sub(r"[~_&](?=\w)", "", value)
        out.append(value)
    return "\n".join(out)


def plain_text(path):
    text = _read(path)
    text = re.sub(r"\x1b\[[0-9;]*[A-Za-z]", "", text)  # terminal colours of fortunes
    text = re.sub(r"[\x00-\x08\x0b-\x1f\x7f]", "", text)
    return text.replace("\n%\n", "\n\n")  # fortune separators


READERS = {"man": man_text, "mo": mo_text, "text": plain_text}


def source_text(sources, limit):
    """The text of a list of (kind, package, pattern[, excluded patterns])
    sources, at most limit characters, taking whole files in sorted order,
    round robin over the sources so that each contributes."""
    per_source = [[(source[0], f) for f in package_files(*source[1:])] for source in sources]
    if not any(per_source):
        raise SystemExit("no files in %s" % (sources,))
    parts = []
    total = 0
    index = 0
    while total < limit and any(index < len(files) for files in per_source):
        for files in per_source:
            if index < len(files) and total < limit:
                kind, path = files[index]
                text = unicodedata.normalize("NFC", READERS[kind](path))
                parts.append(text)
                total += len(text)
        index += 1
    return "\n".join(parts)[:limit]


# Typographic characters that many legacy code pages lack, and what a writer
# in such a code page types instead.
_PLAIN = {"\u2018": "'", "\u2019": "'", "\u201A": "'", "\u201C": '"', "\u201D": '"',
          "\u201E": '"', "\u2013": "-", "\u2014": "-", "\u2026": "...", "\u00A0": " ",
          "\u2212": "-", "\u2010": "-", "\u2011": "-"}


def plain_typography(text):
    return "".join(_PLAIN.get(ch, ch) for ch in text)


def encodable(text, codecs):
    """The text with every character that one of the codecs cannot encode
    replaced by a space (as a writer in that code page would lack it)."""
    out = []
    for ch in text:
        ok = True
        for codec in codecs:
            try:
                ch.encode(codec)
            except UnicodeEncodeError:
                ok = False
                break
        out.append(ch if ok else " ")
    return "".join(out)


# Where the running text of each language comes from. The table generator
# reads TABLE_SOURCES; the test texts come from TEST_SOURCES, which never
# share a file with the table sources of the same language. LibreOffice's
# Arabic and Hebrew catalogues are split: these modules feed the tests only.
_LO_TEST_MODULES = ("*/sfx.mo", "*/svt.mo", "*/dba.mo")
TABLE_SOURCES = {
    "en": [("text", "fortunes", "/usr/share/games/fortunes/*"),
           ("man", "manpages", "/usr/share/man/man*/*.gz")],
    "da": [("man", "manpages-da", "/usr/share/man/da/*.gz")],
    "de": [("man", "manpages-de", "/usr/share/man/de/*.gz")],
    "es": [("man", "manpages-es", "/usr/share/man/es/*.gz")],
    "fr": [("man", "manpages-fr", "/usr/share/man/fr/*.gz")],
    "it": [("man", "manpages-it", "/usr/share/man/it/*.gz")],
    "nl": [("man", "manpages-nl", "/usr/share/man/nl/*.gz")],
    "no": [("man", "manpages-nb", "/usr/share/man/nb/*.gz")],
    "pt": [("man", "manpages-pt-br", "/usr/share/man/pt_BR/*.gz")],
    "sv": [("man", "manpages-sv", "/usr/share/man/sv/*.gz")],
    "cs": [("man", "manpages-cs", "/usr/share/man/cs/*.gz")],
    "hu": [("man", "manpages-hu", "/usr/share/man/hu/*.gz")],
    "pl": [("man", "manpages-pl", "/usr/share/man/pl/*.gz")],
    "ro": [("man", "manpages-ro", "/usr/share/man/ro/*.gz")],
    "ru": [("man", "manpages-ru", "/usr/share/man/ru/*.gz"),
           ("mo", "libreoffice-l10n-ru", "*/resource/ru/LC_MESSAGES/*.mo", _LO_TEST_MODULES)],
    "tr": [("man", "manpages-tr", "/usr/share/man/tr/*.gz")],
    "el": [("man", "manpages-el", "/usr/share/man/el/*.gz"),
           ("mo", "libreoffice-l10n-el", "*/resource/el/LC_MESSAGES/*.mo")],
    "ar": [("mo", "libreoffice-l10n-ar", "*/resource/ar/LC_MESSAGES/*.mo", _LO_TEST_MODULES)],
    "he": [("mo", "libreoffice-l10n-he", "*/resource/he/LC_MESSAGES/*.mo", _LO_TEST_MODULES)],
    "ja": [("man", "manpages-ja", "/usr/share/man/ja/*.gz"),
           ("mo", "libreoffice-l10n-ja", "*/resource/ja/LC_MESSAGES/*.mo", _LO_TEST_MODULES)],
    "zh_hans": [("man", "manpages-zh", "/usr/share/man/zh_CN/*.gz"),
                ("mo", "libreoffice-l10n-zh-cn", "*/resource/zh-CN/LC_MESSAGES/*.mo",
                 _LO_TEST_MODULES)],
    "zh_hant": [("man", "manpages-zh", "/usr/share/man/zh_TW/*.gz")],
    "ko": [("text", "debian-faq-ko", "*/debian-faq.ko.txt.gz"),
           ("mo", "libreoffice-l10n-ko", "*/resource/ko/LC_MESSAGES/*.mo")],
}

def _locale_mo(lang, *packages):
    return [("mo", package, "/usr/share/locale/%s/LC_MESSAGES/*.mo" % lang)
            for package in packages]


_UI = ("bash", "libgtk2.0-common", "libglib2.0-data")
_MORE = ("libgtk2.0-common", "libglib2.0-data", "gsettings-desktop-schemas",
         "shared-mime-info", "diffutils", "grep", "sed", "wget", "make", "login",
         "packagekit", "appstream", "libpam-runtime")

TEST_SOURCES = {
    "en": [("text", "base-files", "/usr/share/common-licenses/*")],
    "da": _locale_mo("da", *_UI),
    "de": [("text", "fortunes-de", "/usr/share/games/fortunes/de/*")],
    "es": [("text", "fortunes-es", "/usr/share/games/fortunes/es/*")],
    "fr": _locale_mo("fr", *_UI),
    "it": [("text", "fortunes-it", "/usr/share/games/fortunes/it/*")],
    "nl": _locale_mo("nl", *_UI),
    "no": _locale_mo("nb", *_UI),
    "pt": [("text", "fortunes-br", "/usr/share/games/fortunes/brasil")],
    "sv": _locale_mo("sv", *_UI),
    "cs": [("text", "fortunes-cs", "/usr/share/games/fortunes/cs/[!k]*")],
    "hu": _locale_mo("hu", *_UI),
    "pl": [("text", "fortunes-pl", "/usr/share/games/fortunes/pl/*")],
    "ro": _locale_mo("ro", *_UI),
    "ru": [("text", "fortunes-ru", "/usr/share/games/fortunes/ru/*")],
    "tr": _locale_mo("tr", *_UI),
    "el": _locale_mo("el", *_UI),
    "ar": [("mo", "libreoffice-l10n-ar", "*/resource/ar/LC_MESSAGES/" + m[2:])
           for m in _LO_TEST_MODULES] + _locale_mo("ar", *_MORE),
    "he": [("mo", "libreoffice-l10n-he", "*/resource/he/LC_MESSAGES/" + m[2:])
           for m in _LO_TEST_MODULES] + _locale_mo("he", *_MORE),
    "ja": _locale_mo("ja", "coreutils", "bash", "libgtk2.0-common"),
    "zh_hans": [("text", "fortunes-zh", "/usr/share/games/fortunes/chinese.u8")],
    "zh_hant": _locale_mo("zh_TW", "coreutils", "bash", "libgtk2.0-common"),
    "ko": _locale_mo("ko", "coreutils", "bash", "libgtk2.0-common"),
}
