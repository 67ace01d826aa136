#!/usr/bin/env python3
"""Writes sample pieces in every scene format lvn reads besides ANSI (BIN, XBin, ArtWorx ADF,
iCE Draw IDF, TundraDraw, PCBoard, plain text), from seeded random cell grids, for comparing
lvn-render with ansilove: python3 bench/make_format_samples.py DIR [COUNT]
                     bench/scene_vs_ansilove.sh build DIR
XBin pieces use all four run types and a font of 8, 14 or 16 lines; IDF pieces use runs;
TundraDraw pieces change to a new 24-bit colour every few cells."""
import os
import random
import struct
import sys

GLYPHS = [0x20, 0xB0, 0xB1, 0xB2, 0xDB, 0xDC, 0xDF, 0xC4, 0xCD]


def grid(rng, width, height):
    """Rows of (character, attribute) with runs of equal characters and attributes."""
    rows = []
    for _ in range(height):
        row = []
        while len(row) < width:
            count = min(rng.choice([1, 2, 3, 5, 8, 20, 70]), width - len(row))
            glyph = rng.choice(GLYPHS + [0x41 + rng.randrange(26)])
            attribute = rng.randrange(256)
            same_glyph, same_attribute = rng.random() < 0.5, rng.random() < 0.5
            for i in range(count):
                row.append((glyph if same_glyph else rng.choice([0x20, 0xB1, 0x41 + i % 26]),
                            attribute if same_attribute else rng.randrange(256)))
        rows.append(row)
    return rows


def raw(rows):
    return bytes(b for row in rows for cell in row for b in cell)


def xbin_row(row):
    """One row in XBin's runs: both repeated, character repeated, attribute repeated, raw."""
    out, i = b"", 0
    while i < len(row):
        def run(same):
            j = i + 1
            while j < len(row) and j - i < 64 and same(row[j], row[i]):
                j += 1
            return j
        j = run(lambda a, b: a == b)
        if j - i >= 2:
            out += bytes([0xC0 | (j - i - 1), *row[i]])
        elif (j := run(lambda a, b: a[0] == b[0])) - i >= 3:
            out += bytes([0x40 | (j - i - 1), row[i][0]]) + bytes(a for _, a in row[i:j])
        elif (j := run(lambda a, b: a[1] == b[1])) - i >= 3:
            out += bytes([0x80 | (j - i - 1), row[i][1]]) + bytes(c for c, _ in row[i:j])
        else:
            j = i + 1
            out += bytes([0x00, *row[i]])
        i = j
    return out


def idf_runs(rows):
    cells = [cell for row in rows for cell in row]
    out, i = b"", 0
    while i < len(cells):
        j = i + 1
        while j < len(cells) and cells[j] == cells[i] and j - i < 255:
            j += 1
        if j - i >= 3 or cells[i] == (1, 0):
            out += b"\x01\x00" + struct.pack("<H", j - i) + bytes(cells[i])
            i = j
        else:
            out += bytes(cells[i])
            i += 1
    return out


def write_samples(directory, seed):
    rng = random.Random(seed)
    name = lambda extension: os.path.join(directory, f"sample{seed}.{extension}")
    width, height = rng.choice([(80, 25), (80, 40), (132, 30), (40, 10)])
    palette = lambda count: bytes(rng.randrange(64) for _ in range(count))
    font = lambda lines: bytes(rng.randrange(256) for _ in range(256 * lines))

    with open(name("bin"), "wb") as f:  # 160 columns, as a BIN without SAUCE is read
        f.write(raw(grid(rng, 160, height)))
    lines = rng.choice([8, 14, 16])
    with open(name("xb"), "wb") as f:  # palette, font, compressed, non-blink
        f.write(b"XBIN\x1a" + struct.pack("<HHBB", width, height, lines, 0x0F) + palette(48)
                + font(lines) + b"".join(xbin_row(r) for r in grid(rng, width, height)))
    with open(name("adf"), "wb") as f:
        f.write(b"\x01" + palette(192) + font(16) + raw(grid(rng, 80, height)))
    with open(name("idf"), "wb") as f:
        f.write(b"\x041.4" + struct.pack("<HHHH", 0, 0, 79, height - 1)
                + idf_runs(grid(rng, 80, height)) + font(16) + palette(48))
    tundra = b"\x18TUNDRA24"
    for i in range(80 * height):
        glyph = rng.choice([0x20, 0xB0, 0xDB, 0x41 + i % 26])
        if i == 0 or rng.random() < 0.2:
            tundra += bytes([6, glyph]) + struct.pack(">II", rng.randrange(1 << 24),
                                                       rng.randrange(1 << 24))
        else:
            tundra += bytes([glyph])
    with open(name("tnd"), "wb") as f:
        f.write(tundra)
    pcboard = b"@CLS@"
    for _ in range(height):
        for _ in range(rng.randrange(1, 8)):
            text = bytes(rng.choice(b"ABCxyz \xb0\xb1\xdb") for _ in range(rng.randrange(1, 9)))
            pcboard += b"@X%02X" % rng.randrange(128) + text
        pcboard += b"\r\n"
    with open(name("pcb"), "wb") as f:
        f.write(pcboard)
    with open(name("nfo"), "wb") as f:
        f.write(b"".join(bytes(rng.choice(b"abcdefghij .,:\xb0\xb1\xb2\xdb")
                               for _ in range(rng.randrange(79))) + b"\r\n"
                         for _ in range(height)))


if __name__ == "__main__":
    os.makedirs(sys.argv[1], exist_ok=True)
    for seed in range(1, 1 + (int(sys.argv[2]) if len(sys.argv) > 2 else 6)):
        write_samples(sys.argv[1], seed)
