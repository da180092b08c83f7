#!/usr/bin/env python3
"""Writes the small BMP fixtures of the picture decoder's tests: the forms
that real writers produce and decoders disagree on. The reference pictures
beside them (NAME.bmp.png, RGBA) are ImageMagick's decodes, made by
make-references.sh; the tests need neither script."""
import struct

W, H = 5, 4


def file_header(size, off):
    return b"BM" + struct.pack("<IHHI", size, 0, 0, off)


def info(size, w, h, bits, comp, image_size=0, clr_used=0):
    return struct.pack("<IiiHHIIiiII", size, w, h, 1, bits, comp, image_size, 2835, 2835,
                       clr_used, 0)


def write(name, header, palette, pixels):
    off = 14 + len(header) + len(palette)
    with open(name, "wb") as f:
        f.write(file_header(off + len(pixels), off) + header + palette + pixels)


def colour(x, y):
    return (40 * x + 20) & 255, (60 * y + 10) & 255, (35 * (x + y)) & 255  # r, g, b


def rows32(pack):
    out = b""
    for y in reversed(range(H)):  # bottom-up
        for x in range(W):
            out += pack(x, y)
    return out


# 32 bits, V5 header with an alpha mask, every alpha byte 0: writers that
# leave alpha unset (many screenshot tools) produce this.
masks = struct.pack("<IIII", 0xFF0000, 0xFF00, 0xFF, 0xFF000000)
v5 = info(124, W, H, 32, 3) + masks + b"BGRs" + bytes(36) + bytes(12) + struct.pack("<IIII", 4, 0, 0, 0)
write("fake-alpha-v5.bmp", v5, b"",
      rows32(lambda x, y: bytes((colour(x, y)[2], colour(x, y)[1], colour(x, y)[0], 0))))

# 32 bits, V4 header, bit fields with an alpha mask in the low byte
# (R8 G8 B8 A8 from the top) and alpha varying over the picture.
masks = struct.pack("<IIII", 0xFF000000, 0xFF0000, 0xFF00, 0xFF)
v4 = info(108, W, H, 32, 3) + masks + b"BGRs" + bytes(36) + bytes(12)
write("bitfields-alpha-v4.bmp", v4, b"",
      rows32(lambda x, y: struct.pack("<I", colour(x, y)[0] << 24 | colour(x, y)[1] << 16 |
                                       colour(x, y)[2] << 8 | (255 * (x + y) // (W + H - 2)))))

# OS/2 2.x headers: the full 64-byte form (8-bit palette of 4-byte entries)
# and the short 16-byte form (24 bits).
pal = b"".join(bytes((b, g, r, 0)) for r, g, b in
               [(0, 0, 0), (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0), (90, 90, 90)] +
               [(i, i, i) for i in range(250)])
os2 = info(64, W, H, 8, 0, 0, 256) + bytes(24)
rows = b""
for y in reversed(range(H)):
    rows += bytes(((x + y) % 6) for x in range(W)) + bytes(3)  # padded to 8
write("os2v2-pal8.bmp", os2, pal, rows)
# Its twin with the Windows header: the reference for both (ImageMagick
# reads the OS/2 2.x palette as 3-byte entries).
write("win-pal8.bmp", info(40, W, H, 8, 0, 0, 256), pal, rows)
os2s = struct.pack("<IiiHH", 16, W, H, 1, 24)
rows = b""
for y in reversed(range(H)):
    for x in range(W):
        r, g, b = colour(x, y)
        rows += bytes((b, g, r))
    rows += bytes((4 - (3 * W) % 4) % 4)
write("os2v2-short24.bmp", os2s, b"", rows)
write("win-24.bmp", info(40, W, H, 24, 0), b"", rows)  # its twin (ImageMagick refuses it)

# RLE8 with delta moves and rows ended early: the pixels that no code
# reaches are the gaps.
pal = b"".join(bytes((b, g, r, 0)) for r, g, b in
               [(10, 20, 30), (255, 0, 0), (0, 255, 0), (0, 0, 255)]) + bytes(4 * 252)
rle = bytes((
    2, 1,        # row 0 (bottom): 2 x index 1
    0, 2, 1, 1,  # delta: right 1, up 1 -> row 1, x 3
    2, 2,        # 2 x index 2 at x 3..4
    0, 0,        # end of row 1
    0, 3, 3, 2, 1, 0,  # row 2: absolute run of 3 (3 2 1), padded
    0, 0,        # end of row 2
    1, 3,        # row 3: one pixel of index 3, then the picture ends
    0, 1))
rle += bytes(2)  # writers pad the data to a whole word
write("rle8-delta-gaps.bmp", info(40, W, H, 8, 1, len(rle), 4), pal[:16], rle)
