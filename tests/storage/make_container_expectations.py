#!/usr/bin/python3
"""Writes the byte-exact expectations of the container tests.

For every compound file of the corpus (olefile) it lists each stream of the
root storage and of its direct sub-storages with size and CRC-32; for every
ZIP archive it lists each file entry with the size and CRC-32 of the bytes
`unzip -p` delivers. The C++ tests read the list and compare their own reads,
so CI needs neither olefile nor unzip. Run it again when the corpus grows:

  /usr/bin/python3 tests/storage/make_container_expectations.py CORPUS_DIR OUT.tsv
"""
import os
import subprocess
import sys
import zipfile
import zlib

import olefile

FOLDERS = ["doc", "xls", "ppt", "hwp", "docx", "xlsx", "pptx", "encrypted"]


def low_bytes(name):
    # The engine keeps the low byte of every UTF-16 unit of a stream name.
    return bytes(ord(c) & 0xFF for c in name)[:31]


def ole_rows(corpus, rel):
    path = os.path.join(corpus, rel)
    try:
        ole = olefile.OleFileIO(path)
    except Exception:
        return []
    rows = []
    try:
        for entry in ole.listdir(streams=True, storages=False):
            if len(entry) > 2:
                continue
            try:
                data = ole.openstream(entry).read()
            except Exception:
                continue
            size = ole.get_size(entry)
            if len(data) != size:
                continue  # olefile itself could not read the whole stream
            names = "/".join(low_bytes(part).hex() for part in entry)
            rows.append("ole\t%s\t%s\t%d\t%08x" % (rel, names, size, zlib.crc32(data)))
    finally:
        ole.close()
    return rows


def zip_rows(corpus, rel):
    path = os.path.join(corpus, rel)
    try:
        with zipfile.ZipFile(path) as archive:
            infos = [i for i in archive.infolist() if not i.is_dir() and not i.flag_bits & 1]
    except Exception:
        return []
    rows = []
    seen = set()
    for info in infos:
        if info.filename in seen or info.compress_type not in (0, 8):
            continue
        seen.add(info.filename)
        # unzip treats [ ] * ? as patterns: escape them.
        pattern = "".join("[" + c + "]" if c in "[]*?" else c for c in info.filename)
        out = subprocess.run(["unzip", "-p", path, pattern], capture_output=True)
        if out.returncode != 0 or len(out.stdout) != info.file_size:
            continue
        rows.append("zip\t%s\t%s\t%d\t%08x" %
                    (rel, info.filename.encode("utf-8").hex(), info.file_size, zlib.crc32(out.stdout)))
    return rows


def main():
    corpus, out = sys.argv[1], sys.argv[2]
    rows = []
    for folder in FOLDERS:
        base = os.path.join(corpus, folder)
        if not os.path.isdir(base):
            continue
        for name in sorted(os.listdir(base)):
            rel = folder + "/" + name
            if not os.path.isfile(os.path.join(corpus, rel)):
                continue
            with open(os.path.join(corpus, rel), "rb") as f:
                magic = f.read(8)
            if magic == b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1":
                rows += ole_rows(corpus, rel)
            elif zipfile.is_zipfile(os.path.join(corpus, rel)):
                rows += zip_rows(corpus, rel)
    with open(out, "w") as f:
        f.write("# kind\tfile\tname (hex; sub-storage/stream for compound files)\tsize\tcrc32\n")
        f.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
