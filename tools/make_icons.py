#!/usr/bin/env python3
"""Writes the program's two icons as .ico files.

Both: 16 and 32 pixels in 16 colours, 256 colours and 32-bit colour, for every system;
and 20, 24 and 48 pixels in 256 colours for the screens of 125 %, 150 % and 200 %, where
the small icon is drawn at 20 or 24 pixels and the large one at 48 (the drawing has no
partial transparency, so 256 colours look as 32 bits would, at a third of the size).
DELICON: a closed archive box with a red cross (the program as the shell shows it).
QYXICON: the archive box with a blue band (the dialogs' icon).
The 9x family and NT 4.0 draw only the palette images at 16 and 32 pixels; later systems
take the 32-bit ones, or the one made for the size they draw.
Usage: make_icons.py OUTDIR
"""
import os
import struct
import sys

EDGE = (40, 60, 90, 255)
BOX = (205, 160, 95, 255)
LID = (170, 120, 60, 255)
ACCENT = (60, 90, 200, 255)
CROSS = (210, 30, 30, 255)
CLEAR = (0, 0, 0, 0)

# The standard 16-colour palette, and where each of the drawing's colours goes in it.
VGA = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
       (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
       (255, 0, 255), (0, 255, 255), (255, 255, 255)]
VGA_INDEX = {CLEAR: 0, EDGE: 4, BOX: 11, LID: 3, ACCENT: 12, CROSS: 9}
# 256 colours: the drawing's own colours exactly, transparent pixels black.
OWN = [CLEAR, EDGE, BOX, LID, ACCENT, CROSS]


def box(size, accent, cross):
    px = [[CLEAR] * size for _ in range(size)]
    m = max(1, size // 8)
    top, bottom, left, right = m + size // 8, size - m, m, size - m
    for y in range(top, bottom):
        for x in range(left, right):
            edge = y in (top, bottom - 1) or x in (left, right - 1)
            px[y][x] = EDGE if edge else BOX
    # The lid and the band across the box.
    for y in range(top - size // 8, top + 1):
        for x in range(left - 1 if left > 0 else 0, min(size, right + 1)):
            px[y][x] = EDGE if y == top - size // 8 or y == top else LID
    band = (top + bottom) // 2
    for y in range(band - max(1, size // 16), band + max(1, size // 16) + 1):
        for x in range(left + 1, right - 1):
            px[y][x] = accent
    if cross:
        w = max(1, size // 12)
        for i in range(size // 2, size - 1):
            for d in range(-w, w + 1):
                for (x, y) in ((i + d, i), (size - 1 - i + size // 2 + d, i)):
                    if 0 <= x < size and 0 <= y < size:
                        px[y][x] = CROSS
    return px


def pack_row(values, bpp):
    """One scan line of indexes (4 or 8 bits) or BGRA pixels, padded to 4 bytes."""
    if bpp == 32:
        row = bytes(c for p in values for c in (p[2], p[1], p[0], p[3]))
    elif bpp == 8:
        row = bytes(values)
    else:
        row = bytes((values[i] << 4) | (values[i + 1] if i + 1 < len(values) else 0)
                    for i in range(0, len(values), 2))
    return row + bytes(-len(row) % 4)


def dib(px, bpp):
    size = len(px)
    if bpp == 32:
        palette = b''
        lines = [px[y] for y in range(size)]
    else:
        colours = VGA if bpp == 4 else [c[:3] for c in OWN] + [(0, 0, 0)] * (256 - len(OWN))
        index = VGA_INDEX if bpp == 4 else {c: i for i, c in enumerate(OWN)}
        palette = b''.join(struct.pack('<BBBB', b, g, r, 0) for (r, g, b) in colours)
        lines = [[index[p] for p in px[y]] for y in range(size)]
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, bpp, 0, 0, 0, 0, 0, 0)
    colour = b''.join(pack_row(lines[y], bpp) for y in range(size - 1, -1, -1))
    mask = b''.join(pack_row_bits([p[3] == 0 for p in px[y]]) for y in range(size - 1, -1, -1))
    return header + palette + colour + mask


def pack_row_bits(bits):
    row = bytearray(((len(bits) + 31) // 32) * 4)
    for x, on in enumerate(bits):
        if on:
            row[x // 8] |= 0x80 >> (x % 8)
    return bytes(row)


def write_ico(path, images):
    """images: (pixels, bits per pixel) pairs."""
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    blobs = []
    for px, bpp in images:
        data = dib(px, bpp)
        size = len(px)
        colours = 16 if bpp == 4 else 0
        out += struct.pack('<BBBBHHII', size % 256, size % 256, colours, 0, 1, bpp, len(data), offset)
        offset += len(data)
        blobs.append(data)
    with open(path, 'wb') as f:
        f.write(out + b''.join(blobs))


def main():
    outdir = sys.argv[1]
    os.makedirs(outdir, exist_ok=True)
    images = [(s, bpp) for s in (16, 32) for bpp in (4, 8, 32)] + [(s, 8) for s in (20, 24, 48)]
    write_ico(os.path.join(outdir, 'delicon.ico'), [(box(s, ACCENT, True), bpp) for s, bpp in images])
    write_ico(os.path.join(outdir, 'qyxicon.ico'), [(box(s, ACCENT, False), bpp) for s, bpp in images])


if __name__ == '__main__':
    main()
