#!/usr/bin/env python3
"""Draws lvn's two built-in screens as 4000-byte text-mode images.

Each image is 25 rows of 80 cells, a CP437 character byte followed by an attribute byte,
exactly like VGA text memory. Run from anywhere:

    python3 scripts/draw_screens.py            # writes assets/menu_background.bin, reader_frame.bin
    python3 scripts/draw_screens.py --show     # also prints both screens to the terminal
"""

import pathlib
import sys

ROWS, COLS = 25, 80

FULL, UPPER, LOWER, LEFT, RIGHT = 0xDB, 0xDF, 0xDC, 0xDD, 0xDE
LIGHT, MEDIUM, DARK = 0xB0, 0xB1, 0xB2
DOT, SQUARE = 0xFA, 0xFE

# PC colours
BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, GRAY = range(8)
DGRAY, LBLUE, LGREEN, LCYAN, LRED, LMAGENTA, YELLOW, WHITE = range(8, 16)


def attr(fg, bg=BLACK):
    return (bg << 4) | fg


class Screen:
    def __init__(self, fill_attr=0x07):
        self.cells = [[(0x20, fill_attr) for _ in range(COLS)] for _ in range(ROWS)]

    def put(self, col, row, ch, a):
        """1-based column and row, like the program's own coordinates."""
        if 1 <= col <= COLS and 1 <= row <= ROWS:
            self.cells[row - 1][col - 1] = (ch if isinstance(ch, int) else ord(ch), a)

    def text(self, col, row, s, a):
        for i, c in enumerate(s):
            self.put(col + i, row, c, a)

    def fill(self, left, top, right, bottom, ch, a):
        for r in range(top, bottom + 1):
            for c in range(left, right + 1):
                self.put(c, r, ch, a)

    def to_bytes(self):
        out = bytearray()
        for row in self.cells:
            for ch, a in row:
                out += bytes((ch, a))
        assert len(out) == ROWS * COLS * 2
        return bytes(out)


# A 5x5 block font for the logo: '#' is a full block.
FONT = {
    "L": ["#    ", "#    ", "#    ", "#    ", "#####"],
    "U": ["#   #", "#   #", "#   #", "#   #", " ### "],
    "M": ["#   #", "## ##", "# # #", "#   #", "#   #"],
    "I": ["#####", "  #  ", "  #  ", "  #  ", "#####"],
    "V": ["#   #", "#   #", "#   #", " # # ", "  #  "],
    "A": [" ### ", "#   #", "#####", "#   #", "#   #"],
    "N": ["#   #", "##  #", "# # #", "#  ##", "#   #"],
    "E": ["#####", "#    ", "#### ", "#    ", "#####"],
}

# The issue number drawn with half blocks: each string row is one pixel row, two pixel rows
# make one text row.
BIG_NUMBER = [
    "   ##  ##     ##    ## ",
    "   ##  ##     ##    ## ",
    " ##########   ##    ## ",
    "  ##  ##      ##    ## ",
    "  ##  ##      ######## ",
    "##########          ## ",
    " ##  ##             ## ",
    " ##  ##             ## ",
    " ##  ##             ## ",
    "                   ####",
]


def draw_logo(s, left, top):
    # Rows of the letters shade from white through light cyan to cyan; a dark gray shadow
    # falls one cell right and one row down.
    row_colours = [WHITE, LCYAN, LCYAN, CYAN, CYAN]
    x = left
    for letter in "LUMIVANE":
        glyph = FONT[letter]
        for dy, line in enumerate(glyph):
            for dx, pix in enumerate(line):
                if pix != "#":
                    continue
                s.put(x + dx + 1, top + dy + 1, MEDIUM, attr(DGRAY))
        x += 6
    x = left
    for letter in "LUMIVANE":
        glyph = FONT[letter]
        for dy, line in enumerate(glyph):
            for dx, pix in enumerate(line):
                if pix == "#":
                    s.put(x + dx, top + dy, FULL, attr(row_colours[dy]))
        x += 6


def draw_half_blocks(s, pattern, left, top, colour_for_row):
    for pair in range(0, len(pattern), 2):
        upper_line, lower_line = pattern[pair], pattern[pair + 1]
        row = top + pair // 2
        for i in range(len(upper_line)):
            u = upper_line[i] == "#"
            lo = lower_line[i] == "#"
            fg = colour_for_row(pair // 2)
            if u and lo:
                s.put(left + i, row, FULL, attr(fg))
            elif u:
                s.put(left + i, row, UPPER, attr(fg))
            elif lo:
                s.put(left + i, row, LOWER, attr(fg))


def menu_background():
    s = Screen(fill_attr=attr(GRAY))

    # Night-sky texture across the art area: sparse dots, denser toward the bottom.
    for r in range(11, 21):
        for c in range(1, 53):
            h = (c * 7919 + r * 104729 + c * r * 31) % 97
            if h < 3:
                s.put(c, r, DOT, attr(BLUE))
            elif h < 5:
                s.put(c, r, ord("."), attr(DGRAY))

    # Frame around the art: half-block rule top and bottom, a thin shade at the right edge.
    for c in range(1, 53):
        s.put(c, 1, LOWER, attr(BLUE))
        s.put(c, 25, UPPER, attr(BLUE))
    for r in range(2, 25):
        s.put(52, r, LEFT, attr(BLUE))

    # Logo across rows 3 to 8.
    draw_logo(s, 3, 3)

    # Divider with a shaded taper under the logo.
    for c in range(3, 51):
        d = min(c - 3, 50 - c)
        ch = LIGHT if d < 4 else MEDIUM if d < 10 else DARK
        s.put(c, 10, ch, attr(BLUE))
    s.text(17, 10, " an ANSI art pack ", attr(LCYAN, BLUE))

    # A weathervane on the left: the pack's namesake.
    vane = [
                (6, 13, LOWER, YELLOW), (7, 13, LOWER, YELLOW), (8, 13, LOWER, YELLOW),
        (9, 13, FULL, YELLOW), (10, 13, LOWER, YELLOW), (11, 13, LOWER, YELLOW),
        (12, 13, LOWER, YELLOW), (13, 13, RIGHT, BROWN), (14, 13, FULL, BROWN),
        (5, 13, 0x11, YELLOW),
        (9, 12, 0x1E, YELLOW),
        (9, 14, FULL, BROWN), (9, 15, FULL, BROWN), (9, 16, FULL, BROWN),
        (9, 17, FULL, BROWN), (9, 18, FULL, BROWN),
        (7, 19, LOWER, BROWN), (8, 19, FULL, BROWN), (9, 19, FULL, BROWN),
        (10, 19, FULL, BROWN), (11, 19, LOWER, BROWN),
        (8, 15, ord("N"), WHITE), (10, 15, ord("E"), DGRAY),
    ]
    for col, row, ch, fg in vane:
        if fg is None:
            continue
        s.put(col, row, ch, attr(fg))

    # Issue number "#4" in half blocks, light magenta over magenta.
    number_colours = [LMAGENTA, LMAGENTA, MAGENTA, MAGENTA, MAGENTA]
    draw_half_blocks(s, BIG_NUMBER, 23, 13, lambda i: number_colours[i])
    # Its shadow, one cell to the right, only where the number itself is not.
    for i in range(len(BIG_NUMBER) // 2):
        for j in range(len(BIG_NUMBER[0])):
            c, r = 23 + j + 1, 13 + i
            if s.cells[r - 1][c - 1][0] in (0x20, DOT, ord(".")) and (
                BIG_NUMBER[2 * i][j] == "#" or BIG_NUMBER[2 * i + 1][j] == "#"
            ):
                s.put(c, r, LIGHT, attr(DGRAY))

    # Ground: a shade ramp from dark to light blue.
    for c in range(2, 52):
        s.put(c, 21, LIGHT, attr(BLUE))
        s.put(c, 22, MEDIUM, attr(BLUE))
        s.put(c, 23, DARK, attr(BLUE))
        s.put(c, 24, FULL, attr(BLUE))
    s.text(4, 24, " issue four ", attr(WHITE, BLUE))
    s.text(34, 24, " winter cut ", attr(LCYAN, BLUE))
    for c in range(17, 34):
        s.put(c, 24, SQUARE if c % 4 == 1 else FULL, attr(LBLUE, BLUE))

    # The menu column: blanks in white (row 1 in light gray), where the menus write.
    for r in range(1, 24):
        for c in range(53, 81):
            s.put(c, r, 0x20, attr(GRAY) if r == 1 else attr(WHITE))
    for c in range(53, 81):
        s.put(c, 24, 0x20, attr(GRAY))
        s.put(c, 25, 0x20, attr(GRAY))
    s.text(54, 24, "menu & screens: lvn crew", attr(DGRAY))
    s.text(54, 25, "arrows move, Enter picks", attr(DGRAY))
    return s


def reader_frame():
    s = Screen(fill_attr=attr(WHITE))

    # Title bar.
    title = " Lumivane #4 "
    s.fill(1, 1, 80, 1, FULL, attr(BLUE))
    s.text(1, 1, title, attr(WHITE, BLUE))
    ramp = [DARK, DARK, MEDIUM, MEDIUM, LIGHT, LIGHT]
    for i, ch in enumerate(ramp):
        s.put(len(title) + 1 + i, 1, ch, attr(BLUE, BLACK) if False else attr(LBLUE, BLUE))
    s.text(58, 1, " the reader ", attr(LCYAN, BLUE))

    # Text window: rows 2 to 20 stay blank in white.
    s.fill(1, 2, 80, 20, 0x20, attr(WHITE))

    # Frame on rows 21 to 25.
    s.fill(1, 21, 80, 21, LOWER, attr(BLUE))
    s.fill(1, 22, 80, 24, FULL, attr(BLUE))
    s.fill(1, 25, 80, 25, UPPER, attr(BLUE))
    for r in range(22, 25):
        s.put(1, r, DARK, attr(LBLUE, BLUE))
        s.put(80, r, DARK, attr(LBLUE, BLUE))
    # Author plate: the label, then solid light-gray blocks where the name is written.
    s.text(3, 23, " Author : ", 0x7F)
    s.fill(13, 23, 60, 23, FULL, attr(GRAY))
    s.put(61, 23, RIGHT, attr(GRAY, BLUE))
    s.fill(3, 22, 61, 22, LOWER, attr(DGRAY, BLUE))
    s.fill(3, 24, 61, 24, UPPER, attr(DGRAY, BLUE))
    s.text(64, 22, "\x18\x19 PgUp PgDn", attr(LCYAN, BLUE))
    s.text(64, 24, "Enter/Esc back", attr(LCYAN, BLUE))
    return s


def show(s):
    cp437 = bytes(range(256)).decode("cp437")
    for row in s.cells:
        print("".join(cp437[ch] if ch >= 32 else "?" for ch, _ in row))


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    screens = {"menu_background.bin": menu_background(), "reader_frame.bin": reader_frame()}
    for name, screen in screens.items():
        (root / "assets" / name).write_bytes(screen.to_bytes())
        if "--show" in sys.argv:
            show(screen)


if __name__ == "__main__":
    main()
