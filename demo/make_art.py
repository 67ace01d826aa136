#!/usr/bin/env python3
"""Draws the demo pack's six ANSI pieces into demo/art/ and assembles demo/lvn.dat.

    python3 demo/make_art.py           # writes the .ans files named in demo/manifest.txt
    python3 demo/make_art.py --pack    # the same, then builds demo/lvn.dat from the manifest

Every line written stays within 80 bytes, escape sequences included, because the menu cuts
content lines there before the viewer sees them. A row that needs more bytes is drawn in
several lines: the later ones step back up with ESC[A and across with ESC[nC. A row whose
last cell is column 80 wraps the cursor by itself, so its line ends with ESC[A as well.

Standard library only, so that a fresh machine can run it.
"""

import math
import pathlib
import random
import sys

ESC = "\x1b"
MAX_LINE = 80
WIDTH = 80

FULL, UPPER, LOWER, LEFT, RIGHT = 0xDB, 0xDF, 0xDC, 0xDD, 0xDE
LIGHT, MEDIUM, DARK = 0xB0, 0xB1, 0xB2
SPACE = 0x20
BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, GRAY = range(8)
DGRAY, LBLUE, LGREEN, LCYAN, LRED, LMAGENTA, YELLOW, WHITE = range(8, 16)
PC_TO_ANSI = [0, 4, 2, 6, 1, 5, 3, 7]

BAYER = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]


# --- canvas and encoder -----------------------------------------------------------------------


def cell(ch, fg=GRAY, bg=BLACK, blink=False):
    return (ch if isinstance(ch, int) else ord(ch), fg, bg, blink)


BLANK = cell(SPACE)


class Canvas:
    """80 columns of (char, fg, bg, blink) cells."""

    def __init__(self, height, fill=BLANK):
        self.height = height
        self.cells = [[fill] * WIDTH for _ in range(height)]

    def put(self, x, y, ch, fg=GRAY, bg=BLACK, blink=False):
        assert 0 <= bg < 8, "a background is one of the eight dark colours"
        if 0 <= x < WIDTH and 0 <= y < self.height:
            self.cells[y][x] = cell(ch, fg, bg, blink)

    def set(self, x, y, c):
        if 0 <= x < WIDTH and 0 <= y < self.height:
            self.cells[y][x] = c

    def get(self, x, y):
        return self.cells[y][x]

    def text(self, x, y, s, fg, bg=None, blink=False):
        """Writes text; bg None keeps each cell's background."""
        for i, ch in enumerate(s):
            if 0 <= x + i < WIDTH and 0 <= y < self.height:
                under = self.cells[y][x + i][2] if bg is None else bg
                self.put(x + i, y, ch, fg, under, blink)

    def centre(self, y, s, fg, bg=None, blink=False):
        self.text((WIDTH - len(s)) // 2, y, s, fg, bg, blink)

    def box(self, x0, y0, x1, y1, fg, bg=BLACK, double=True):
        h, v, tl, tr, bl, br = (
            (0xCD, 0xBA, 0xC9, 0xBB, 0xC8, 0xBC) if double else (0xC4, 0xB3, 0xDA, 0xBF, 0xC0, 0xD9)
        )
        for x in range(x0 + 1, x1):
            self.put(x, y0, h, fg, bg)
            self.put(x, y1, h, fg, bg)
        for y in range(y0 + 1, y1):
            self.put(x0, y, v, fg, bg)
            self.put(x1, y, v, fg, bg)
        self.put(x0, y0, tl, fg, bg)
        self.put(x1, y0, tr, fg, bg)
        self.put(x0, y1, bl, fg, bg)
        self.put(x1, y1, br, fg, bg)

    def fill(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)


class Pen:
    """The interpreter's colour state as the encoder has left it."""

    def __init__(self):
        self.reset()

    def reset(self):
        self.fg, self.bold, self.blink, self.bg = GRAY, False, False, BLACK

    def to(self, fg, bg, blink):
        """SGR text that gives cells fg on bg; None means either will do."""
        want_bold = self.bold if fg is None else fg >= 8
        codes = []
        if (self.bold and not want_bold) or (self.blink and not blink):
            codes.append("0")
            self.reset()
        if want_bold and not self.bold:
            codes.append("1")
            self.bold = True
        if blink and not self.blink:
            codes.append("5")
            self.blink = True
        if fg is not None and fg % 8 != self.fg:
            codes.append(str(30 + PC_TO_ANSI[fg % 8]))
            self.fg = fg % 8
        if bg is not None and bg != self.bg:
            codes.append(str(40 + PC_TO_ANSI[bg]))
            self.bg = bg
        return f"{ESC}[{';'.join(codes)}m" if codes else ""

    def copy(self):
        other = Pen()
        other.fg, other.bold, other.blink, other.bg = self.fg, self.bold, self.blink, self.bg
        return other


def needs(c):
    """The colours a cell really shows: a blank has no foreground, a full block no background."""
    ch, fg, bg, blink = c
    if ch == SPACE:
        return None, bg, blink
    if ch == FULL and not blink:
        return fg, None, False
    return fg, bg, blink


def encode(canvas, pen=None, backdrop=BLANK, prefix=""):
    """The canvas as ANSI lines of at most 80 bytes. Cells equal to `backdrop` are left as the
    document already holds them (skipped with ESC[nC), so the caller decides what shows there."""
    pen = pen or Pen()
    lines = []

    def transparent(c):
        return c == backdrop or (
            c[0] == SPACE and backdrop[0] == SPACE and c[2] == backdrop[2] and c[3] == backdrop[3]
        )

    for number, row in enumerate(canvas.cells):
        end = WIDTH
        while end > 0 and transparent(row[end - 1]):
            end -= 1
        line = prefix if number == 0 else ""
        col = 0  # cursor column (0-based) at the end of `line`
        skip = 0  # cells to pass over before the next drawn one
        x = 0
        while x < end:
            c = row[x]
            if transparent(c):
                skip += 1
                x += 1
                continue
            trial = pen.copy()
            move = ""
            if skip:
                blanks_ok = backdrop[0] == SPACE and trial.bg == backdrop[2] and (
                    trial.blink == backdrop[3]
                )
                move = " " * skip if blanks_ok and skip <= 3 else f"{ESC}[{skip}C"
            fg, bg, blink = needs(c)
            token = move + trial.to(fg, bg, blink) + chr(c[0])
            closing = f"{ESC}[A" if x == WIDTH - 1 else ""
            if len(line) + len(token) + len(closing) > MAX_LINE:
                lines.append(line)
                line = f"{ESC}[A"
                trial = pen.copy()
                move = f"{ESC}[{x}C" if x else ""
                token = move + trial.to(fg, bg, blink) + chr(c[0])
                assert len(line) + len(token) + len(closing) <= MAX_LINE
            line += token + closing
            pen.__dict__.update(trial.__dict__)
            col = x + 1
            skip = 0
            x += 1
        del col
        lines.append(line)
    return [l.encode("latin-1") for l in lines], pen


def finish(canvas, pen=None, backdrop=BLANK, last_colours="0;30", prefix=""):
    """The piece's lines. The canvas's last row is left to the separator line that the pack
    puts after every section: it lands in column 1 there, drawn in `last_colours`."""
    assert all(c == canvas.cells[-1][0] for c in canvas.cells[-1])
    canvas.cells.pop()
    lines, _ = encode(canvas, pen, backdrop, prefix)
    return lines + [f"{ESC}[A{ESC}[{last_colours}m".encode()]


# --- shading, dithering, half blocks ----------------------------------------------------------


def ramp(colours):
    """Cells from the first colour to the last through the shade characters. A step from a
    dark colour (0-7) goes by ░▒▓ over it; a step between two bright colours by whole cells."""
    cells = [solid(colours[0])]
    for a, b in zip(colours, colours[1:]):
        if a < 8:
            cells += [cell(LIGHT, b, a), cell(MEDIUM, b, a), cell(DARK, b, a)]
        elif b < 8:
            cells += [cell(DARK, a, b), cell(MEDIUM, a, b), cell(LIGHT, a, b)]
        cells.append(solid(b))
    return cells


def solid(colour):
    return cell(SPACE, GRAY, colour) if colour < 8 else cell(FULL, colour, BLACK)


def dither(cells, t, x, y):
    """The ramp cell for t in 0..1 at (x, y), ordered-dithered between neighbours."""
    t = min(max(t, 0.0), 1.0)
    pos = t * (len(cells) - 1) + (BAYER[y % 4][x % 4] + 0.5) / 16 - 0.5
    return cells[min(max(int(math.floor(pos + 0.5)), 0), len(cells) - 1)]


def halves(top, bottom):
    """One cell showing two pixels of colour, stacked."""
    if top == bottom:
        return solid(top)
    if bottom < 8:
        return cell(UPPER, top, bottom)
    if top < 8:
        return cell(LOWER, bottom, top)
    return cell(UPPER, top, bottom - 8)


def paint_pixels(canvas, y0, rows, colour_at):
    """Rows of half-block pixels: colour_at(x, py) for py in 0..2*rows-1, or None to keep."""
    for r in range(rows):
        for x in range(WIDTH):
            top, bottom = colour_at(x, 2 * r), colour_at(x, 2 * r + 1)
            if top is None and bottom is None:
                continue
            old = canvas.get(x, y0 + r)
            if top is None or bottom is None:
                known = top if bottom is None else bottom
                keep = old[2] if old[0] in (SPACE, UPPER, LOWER) else old[1]
                top, bottom = (known, keep) if bottom is None else (keep, known)
            canvas.set(x, y0 + r, halves(top, bottom))


# --- lettering --------------------------------------------------------------------------------

FONT_ROWS = 5
FONT = {
    "A": [" ### ", "#   #", "#####", "#   #", "#   #"],
    "B": ["#### ", "#   #", "#### ", "#   #", "#### "],
    "C": [" ####", "#    ", "#    ", "#    ", " ####"],
    "D": ["#### ", "#   #", "#   #", "#   #", "#### "],
    "E": ["#####", "#    ", "#### ", "#    ", "#####"],
    "F": ["#####", "#    ", "#### ", "#    ", "#    "],
    "G": [" ####", "#    ", "#  ##", "#   #", " ####"],
    "H": ["#   #", "#   #", "#####", "#   #", "#   #"],
    "I": ["#####", "  #  ", "  #  ", "  #  ", "#####"],
    "K": ["#   #", "#  # ", "###  ", "#  # ", "#   #"],
    "L": ["#    ", "#    ", "#    ", "#    ", "#####"],
    "M": ["#   #", "## ##", "# # #", "#   #", "#   #"],
    "N": ["#   #", "##  #", "# # #", "#  ##", "#   #"],
    "O": [" ### ", "#   #", "#   #", "#   #", " ### "],
    "P": ["#### ", "#   #", "#### ", "#    ", "#    "],
    "R": ["#### ", "#   #", "#### ", "#  # ", "#   #"],
    "S": [" ####", "#    ", " ### ", "    #", "#### "],
    "T": ["#####", "  #  ", "  #  ", "  #  ", "  #  "],
    "U": ["#   #", "#   #", "#   #", "#   #", " ### "],
    "V": ["#   #", "#   #", "#   #", " # # ", "  #  "],
    "W": ["#   #", "#   #", "# # #", "## ##", "#   #"],
    "Y": ["#   #", " # # ", "  #  ", "  #  ", "  #  "],
    "Z": ["#####", "   # ", "  #  ", " #   ", "#####"],
    "#": [" # # ", "#####", " # # ", "#####", " # # "],
    "0": [" ### ", "#  ##", "# # #", "##  #", " ### "],
    "1": ["  #  ", " ##  ", "  #  ", "  #  ", " ### "],
    "2": [" ### ", "#   #", "  ## ", " #   ", "#####"],
    "3": ["#### ", "    #", " ### ", "    #", "#### "],
    "4": ["#  # ", "#  # ", "#####", "   # ", "   # "],
    "5": ["#####", "#    ", "#### ", "    #", "#### "],
    "6": [" ### ", "#    ", "#### ", "#   #", " ### "],
    "7": ["#####", "   # ", "  #  ", " #   ", " #   "],
    "8": [" ### ", "#   #", " ### ", "#   #", " ### "],
    "9": [" ### ", "#   #", " ####", "    #", " ### "],
    " ": ["     "] * 5,
}


def glyph_mask(word, scale=1, gap=1, vscale=1):
    """The word as a set of (x, y) pixels, each font pixel `scale` columns wide and `vscale`
    rows tall."""
    pixels, x = set(), 0
    for ch in word:
        rows = FONT[ch]
        for y, line in enumerate(rows):
            for i, mark in enumerate(line):
                if mark == "#":
                    for s in range(scale):
                        for t in range(vscale):
                            pixels.add((x + i * scale + s, y * vscale + t))
        x += (len(rows[0]) + gap) * scale
    return pixels, x - gap * scale


def block_letters(canvas, x0, y0, word, faces, shadow, scale=1, gap=1, vscale=1, edge=None):
    """Big letters: row y of the letters drawn with faces[y], a shade to the lower right and,
    given `edge`, a darker last column in every stroke (the light comes from the left)."""
    pixels, width = glyph_mask(word, scale, gap, vscale)
    if shadow is not None:
        for x, y in pixels:
            if (x + 1, y + 1) not in pixels:
                canvas.set(x0 + x + 1, y0 + y + 1, shadow)
    for x, y in pixels:
        face = faces[min(y * len(faces) // (FONT_ROWS * vscale), len(faces) - 1)]
        if edge is not None and (x + 1, y) not in pixels:
            face = edge[min(y * len(edge) // (FONT_ROWS * vscale), len(edge) - 1)]
        canvas.set(x0 + x, y0 + y, face)
    return width


def vorn(canvas, x, y, body=DGRAY):
    """The lantern-headed figure, three cells tall."""
    canvas.put(x, y, 0x0F, YELLOW)
    canvas.put(x, y + 1, FULL, body)
    canvas.put(x, y + 2, 0xCA, body)


# --- the pieces -------------------------------------------------------------------------------


def contributors():
    c = Canvas(52)
    band = ramp([BLACK, BLUE, LBLUE, LCYAN])
    for y in range(3):
        for x in range(WIDTH):
            t = 1 - abs(x - 39.5) / 40
            c.set(x, y, dither(band, t * (1 - y * 0.35), x, y))
    ice = [
        cell(FULL, WHITE),
        cell(DARK, WHITE, CYAN),
        cell(FULL, LCYAN),
        cell(DARK, LCYAN, CYAN),
        cell(MEDIUM, LCYAN, BLUE),
    ]
    ice_edge = [cell(DARK, LCYAN, CYAN), cell(MEDIUM, LCYAN, BLUE), cell(DARK, CYAN, BLUE),
                cell(MEDIUM, CYAN, BLUE), cell(LIGHT, CYAN, BLUE)]
    shadow = cell(LIGHT, BLUE, BLACK)
    block_letters(c, 3, 5, "LUMI", ice, shadow, scale=2, gap=1, edge=ice_edge)
    block_letters(c, 3, 11, "VANE", ice, shadow, scale=2, gap=1, edge=ice_edge)
    hot = [
        cell(FULL, WHITE),
        cell(FULL, YELLOW),
        cell(DARK, YELLOW, BROWN),
        cell(FULL, LRED),
        cell(DARK, LRED, RED),
        cell(MEDIUM, LRED, RED),
    ]
    hot_edge = [cell(DARK, YELLOW, BROWN), cell(MEDIUM, YELLOW, BROWN), cell(DARK, BROWN, RED),
                cell(MEDIUM, LRED, RED), cell(MEDIUM, RED, BLACK), cell(LIGHT, RED, BLACK)]
    block_letters(c, 53, 5, "#4", hot, cell(LIGHT, RED, BLACK), scale=2, gap=1, vscale=2,
                  edge=hot_edge)
    for x in range(2, 78):
        c.put(x, 17, 0xC4, BLUE if x % 3 else LBLUE)
    c.text(4, 18, "an art pack for long winter evenings", LBLUE)
    c.text(59, 18, "issue four", LCYAN)

    c.box(1, 20, 78, 45, LBLUE)
    c.text(31, 20, "\xb5 CONTRIBUTORS \xc6", WHITE)
    for y in range(21, 45):
        for x in range(2, 78):
            c.set(x, y, cell(SPACE, GRAY, BLACK))
    people = [
        ("Brindleworth", "editor, the words around the pictures", LCYAN, [BLUE, LBLUE, LCYAN]),
        ("Quennic", "co-editor, proofs, the menu screens", LCYAN, [CYAN, LCYAN, WHITE]),
        ("Tesk", "the long descent, the vane room", YELLOW, [BROWN, YELLOW, WHITE]),
        ("Zorvath", "the picks, and the eye test", LMAGENTA, [MAGENTA, LMAGENTA, WHITE]),
        ("Skaldra", "the wind chart", LGREEN, [GREEN, LGREEN, YELLOW]),
        ("Mirefox", "the skyline, with lights", LRED, [RED, LRED, YELLOW]),
        ("Ollibrand", "lettering on loan, the tea", WHITE, [DGRAY, GRAY, WHITE]),
        ("Vorn", "watching, as usual", DGRAY, [BLACK, DGRAY, GRAY]),
    ]
    for i, (name, role, colour, swatch) in enumerate(people):
        y = 22 + i * 3
        for k, s in enumerate(swatch):
            c.put(4 + k, y, FULL, s)
            c.put(4 + k, y + 1, UPPER, s, BLACK)
        c.text(9, y, name, colour)
        for x in range(10 + len(name), 27):
            c.put(x, y, 0xFA, DGRAY)
        c.text(28, y, role, GRAY)
        if i < len(people) - 1:
            for x in range(9, 76):
                c.put(x, y + 2, 0xC4 if x % 2 else 0xFA, BLUE if i % 2 else DGRAY)
    vorn(c, 74, 41)

    c.centre(47, "made in eighty columns, sixteen colours and one code page", DGRAY)
    fade = ramp([BLACK, BLUE, LBLUE])
    for y in (49, 50):
        for x in range(WIDTH):
            t = (1 - abs(x - 39.5) / 40) * (0.8 if y == 49 else 0.4)
            c.set(x, y, dither(fade, t, x, y))
    return finish(c)


def long_descent():
    """Sky to the planet's warm middle: one column of scenery, 560 rows tall."""
    rnd = random.Random(4)
    height = 561
    c = Canvas(height)

    # night sky, brightening towards the dawn below the clouds
    sky = ramp([BLACK, BLUE, LBLUE, LCYAN])
    for y in range(0, 100):
        for x in range(WIDTH):
            c.set(x, y, dither(sky, (y / 100) ** 1.5 * 0.95, x, y))
    for _ in range(90):
        x, y = rnd.randrange(WIDTH), rnd.randrange(0, 45)
        if c.get(x, y)[0] == SPACE:
            c.put(x, y, rnd.choice([0xFA, 0xFA, 0xF9, "*", 0x0F]), rnd.choice([GRAY, WHITE, DGRAY, YELLOW]))

    def moon(x, py):
        dx, dy = (x - 70) / 1.0, (py - 22) * 1.0
        d = math.hypot(dx, dy * 1.0)
        if d < 7.5:
            if math.hypot(dx - 3, dy - 2) < 2.2 or math.hypot(dx + 3, dy + 3) < 1.6:
                return GRAY
            return WHITE if dx + dy < 4 else YELLOW
        return None

    paint_pixels(c, 1, 10, lambda x, py: moon(x, py + 12))
    faces = [cell(FULL, WHITE), cell(DARK, WHITE, CYAN), cell(FULL, LCYAN), cell(DARK, LCYAN, BLUE), cell(MEDIUM, LBLUE, BLUE)]
    block_letters(c, 4, 9, "THE LONG", faces, cell(LIGHT, BLUE, BLACK), gap=2)
    block_letters(c, 4, 16, "DESCENT", faces, cell(LIGHT, BLUE, BLACK), gap=2)
    c.text(4, 22, "a picture to hold the Down key for", LCYAN)
    c.text(4, 23, "by tesk", GRAY)

    # clouds: soft puffs lit from above, thickening into a floor of cloud
    cloud = ramp([BLUE, GRAY, WHITE])
    puffs = [(rnd.randrange(-5, 85), rnd.randrange(50, 96), rnd.randrange(7, 17), rnd.uniform(1.8, 3.5))
             for _ in range(22)]
    for y in range(46, 100):
        for x in range(WIDTH):
            density = max(1 - ((x - cx) / rx) ** 2 - ((y - cy) / ry) ** 2 for cx, cy, rx, ry in puffs)
            density = max(density, (y - 88) / 8 + 0.15 * math.sin(x / 3.1) if y > 86 else -1)
            if density > 0:
                lit = min(1.0, density * 1.4 + 0.2)
                c.set(x, y, dither(cloud, 0.25 + 0.75 * lit, x, y))

    # mountains: three ridges, far to near, then the meadow
    ridges = [
        (100, 18, 0.09, [LBLUE, WHITE], 0.0),
        (112, 14, 0.13, [BLUE, LBLUE], 1.7),
        (124, 10, 0.21, [GREEN, LGREEN], 3.1),
    ]
    mountain_sky = ramp([LCYAN, WHITE])
    for y in range(100, 150):
        for x in range(WIDTH):
            c.set(x, y, dither(mountain_sky, 1 - (y - 100) / 50, x, y))
    for base, amp, freq, (dark, light), phase in ridges:
        for x in range(WIDTH):
            top = base - amp * (0.6 + 0.4 * math.sin(x * freq + phase)) * (0.7 + 0.3 * math.sin(x * freq * 2.7))
            top_px = int(top * 2)
            for py in range(top_px, 300):
                y, half = divmod(py, 2)
                if y >= 150:
                    break
                snow = py - top_px < 3 and light == WHITE
                colour = WHITE if snow else (light if (x + py // 3) % 5 == 0 and py - top_px < 8 else dark)
                old = c.get(x, y)
                if half == 0:
                    c.set(x, y, halves(colour, colour))
                else:
                    up = old[1] if old[0] in (UPPER, FULL) else old[2] if old[0] == SPACE else colour
                    if old[0] in (LIGHT, MEDIUM, DARK):
                        up = old[2] if old[2] else old[1]
                    c.set(x, y, halves(up, colour))
    # the tower with its weathervane
    for y in range(104, 126):
        for x in range(33, 38):
            c.put(x, y, FULL if x < 37 else DARK, GRAY if x < 35 else DGRAY, BLACK)
    for x in range(32, 39):
        c.put(x, 103, LOWER, RED, c.get(x, 103)[2] if c.get(x, 103)[0] == SPACE else BLACK)
    c.put(35, 110, FULL, YELLOW)
    c.put(35, 116, FULL, BROWN)
    for y in range(97, 103):
        c.put(35, y, 0xB3, DGRAY, c.get(35, y)[2] if c.get(35, y)[0] == SPACE else CYAN)
    c.text(31, 98, "\x11\xc4\xc4\xc5\xc4\xc4\x10", BROWN, None)
    c.text(33, 96, "N", YELLOW, None)
    # meadow: grass of half blocks with flowers
    grass = ramp([BLACK, GREEN, LGREEN])
    for y in range(150, 175):
        for x in range(WIDTH):
            t = 0.6 - (y - 150) / 40 + 0.12 * math.sin(x * 1.7 + y)
            c.set(x, y, dither(grass, t, x, y))
    for _ in range(60):
        x, y = rnd.randrange(WIDTH), rnd.randrange(150, 166)
        c.put(x, y, rnd.choice([0x05, 0x06, "*", 0x0F]), rnd.choice([YELLOW, LMAGENTA, WHITE, LRED]), GREEN)
    vorn(c, 12, 147, DGRAY)

    # soil: stripes of brown with roots and stones
    soil = ramp([BLACK, BROWN, YELLOW])
    for y in range(175, 270):
        depth = (y - 175) / 95
        for x in range(WIDTH):
            v = 0.55 - depth * 0.45 + 0.12 * math.sin(x / 5 + y * 0.8) + 0.08 * math.sin(y / 2.3)
            c.set(x, y, dither(soil, v, x, y))
    for root_x in (8, 27, 51, 70):
        x = root_x
        for y in range(175, 175 + rnd.randrange(40, 80)):
            step = rnd.choice([-1, 0, 0, 1])
            ch = 0xB3 if step == 0 else (0xBF if step < 0 else 0xDA)
            c.put(x, y, ch, YELLOW if y < 200 else BROWN, c.get(x, y)[2])
            x = min(max(x + step, 1), 78)
    for _ in range(40):
        x, y = rnd.randrange(2, 77), rnd.randrange(185, 268)
        c.text(x, y, "\xdc\xdc", DGRAY, BLACK)
        c.text(x, y + 1, "\xdf\xdf", DGRAY, BLACK)

    # the cave: dark stone, stalactites, and crystals that glow
    stone = ramp([BLACK, DGRAY])
    for y in range(270, 380):
        for x in range(WIDTH):
            c.set(x, y, BLANK)
    for y in range(270, 380):
        for x in range(WIDTH):
            roof = 282 + 6 * math.sin(x / 4.0) + 4 * math.sin(x / 1.7)
            floor = 368 - 5 * math.sin(x / 5.0 + 1) - 3 * math.sin(x / 2.1)
            if y < roof or y > floor:
                edge = min(abs(y - roof), abs(y - floor)) / 6
                c.set(x, y, dither(stone, 0.3 + min(edge, 0.7), x, y))
    for sx in range(3, 78, 7):
        length = rnd.randrange(4, 14)
        roof = int(282 + 6 * math.sin(sx / 4.0) + 4 * math.sin(sx / 1.7))
        for k in range(length):
            width = max(0, (length - k) // 4)
            for dx in range(-width, width + 1):
                c.put(sx + dx, roof + k, DARK if dx else FULL, DGRAY, BLACK)
        c.put(sx, roof + length, 0xF9, CYAN)
        for y in range(roof + length + 4, 340, rnd.randrange(5, 9)):
            c.put(sx, y, rnd.choice([0xF9, 0xFA]), rnd.choice([CYAN, BLUE]))
    for rx in (6, 20, 41, 66, 73):
        x = rx
        for y in range(274, 274 + rnd.randrange(18, 34)):
            if c.get(x, y) == BLANK:
                step = rnd.choice([-1, 0, 0, 0, 1])
                c.put(x, y, 0xB3 if step == 0 else (0xD9 if step < 0 else 0xC0), BROWN)
                x += step
    crystals = [(17, 6), (24, 9), (30, 5), (47, 12), (53, 7), (63, 8)]
    for cx, size in crystals:
        base = int(368 - 5 * math.sin(cx / 5.0 + 1) - 3 * math.sin(cx / 2.1))
        for y in range(base - size - 6, base + 2):
            for x in range(cx - 14, cx + 15):
                d = math.hypot((x - cx) / 2, y - (base - size / 2)) / (size + 3)
                if d < 1 and c.get(x, y) == BLANK and BAYER[y % 4][x % 4] / 16 < (1 - d) * 0.8:
                    c.put(x, y, LIGHT, MAGENTA, BLACK)
        for k in range(size):
            half = (size - k) // 3
            for dx in range(-half, half + 1):
                if k == size - 1:
                    c.put(cx + dx, base - k, 0x1E, WHITE, BLACK)
                elif dx < 0:
                    c.put(cx + dx, base - k, FULL, LMAGENTA)
                elif dx == 0:
                    c.put(cx + dx, base - k, DARK, WHITE, MAGENTA)
                else:
                    c.put(cx + dx, base - k, DARK, MAGENTA, BLACK)
    c.centre(331, "the one surprising thing", DGRAY)
    vorn(c, 31, 359, DGRAY)

    # the underground lake: the cave above it upside down, darker, with lines in it
    water = ramp([BLACK, BLUE, CYAN])
    for y in range(380, 450):
        for x in range(WIDTH):
            t = 0.55 - (y - 380) / 70 * 0.4 + 0.05 * math.sin(x / 6.0 + y * 0.7)
            c.set(x, y, dither(water, t, x, y))
    for cx, size in crystals:
        for k in range(size + 3):
            wobble = (k * 5 + cx) % 3 - 1
            half = (size - k) // 3 + 1
            for dx in range(-half - 1, half + 2):
                y = 383 + k
                c.put(cx + dx + wobble, y, MEDIUM if abs(dx) <= half else LIGHT, MAGENTA, BLUE)
    for _ in range(120):
        x, y = rnd.randrange(0, 77), rnd.randrange(381, 446)
        n = rnd.randrange(2, 5)
        for k in range(n):
            c.put(x + k, y, 0xC4, LCYAN if y < 400 else CYAN, BLUE)
    for fx, fy in ((20, 415), (58, 428), (37, 440)):
        c.text(fx, fy, "\x10\xfe\xfe", YELLOW, BLUE)

    # down through the rock into the warm middle
    heat = ramp([BLACK, RED, LRED, YELLOW, WHITE])
    bed = ramp([BLACK, DGRAY])
    for y in range(446, 458):
        for x in range(WIDTH):
            top = 448 + 2 * math.sin(x / 6.0) + math.sin(x / 2.3)
            if y >= top:
                c.set(x, y, dither(bed, 0.5 - (y - top) / 16, x, y))
    for y in range(458, 540):
        for x in range(WIDTH):
            t = ((y - 458) / 82) ** 1.3 + 0.08 * math.sin(x / 3.7 + y / 2.0) + 0.05 * math.sin(x * 1.3)
            c.set(x, y, dither(heat, t, x, y))
    for y in range(540, height - 1):
        for x in range(WIDTH):
            c.set(x, y, dither(heat, 0.95 - (y - 540) / 40, x, y))
    c.fill(13, 545, 66, 553, cell(SPACE, GRAY, RED))
    c.box(13, 545, 66, 553, YELLOW, RED)
    c.centre(547, "you made it all the way down.", WHITE)
    c.centre(549, "the kettle will have boiled by now.", YELLOW)
    c.centre(551, "- tesk, for lumivane #4 -", LRED)
    return finish(c)


def vane_room():
    """A neon sign on a brick wall in the rain: blinking letters, bold colours."""
    c = Canvas(41)
    for y in range(40):
        for x in range(WIDTH):
            brick = (x + (4 if y % 2 else 0)) % 8
            if y >= 30:
                continue
            c.set(x, y, cell(0xC4 if brick else 0xC2, RED, BLACK) if y % 2 == 0 else cell(MEDIUM if brick else 0xB3, RED, BLACK))
            if brick and y % 2:
                c.set(x, y, cell(LIGHT, RED, BLACK) if (x * 7 + y) % 5 else cell(MEDIUM, RED, BLACK))
    # the sign's board
    c.fill(8, 3, 71, 22, cell(SPACE, GRAY, BLACK))
    c.box(8, 3, 71, 22, LMAGENTA)
    c.box(10, 4, 69, 21, MAGENTA, double=False)
    tube = [cell(FULL, LCYAN)] * 5
    glow_shadow = cell(LIGHT, CYAN, BLACK)
    width = block_letters(c, 14, 6, "THE VANE", tube, glow_shadow, gap=2)
    del width
    block_letters(c, 22, 13, "ROOM", tube, glow_shadow, scale=2, gap=1)
    # the broken letter: its tube flickers
    for y in range(13, 18):
        for x in range(22, 70):
            col = c.get(x, y)
            if x >= 46 and x < 56 and col[0] == FULL:
                c.set(x, y, cell(FULL, LCYAN, BLACK, blink=True))
            elif x >= 46 and x < 57 and col[0] == SPACE:
                c.set(x, y, cell(SPACE, GRAY, BLACK, blink=True))
    # OPEN, blinking red with its own light box
    c.fill(30, 24, 49, 28, cell(SPACE, GRAY, RED, True))
    block_letters(c, 31, 24, "OPEN", [cell(FULL, YELLOW, RED, True)] * 5, cell(SPACE, GRAY, RED, True), gap=0)
    c.text(19, 19, "art \xfa tea \xfa late hours \xfa no sysops", YELLOW)
    c.text(19, 20, "upstairs from the bakery, ring twice", DGRAY)
    # blinking stars of light around the sign
    for x, y in ((5, 2), (74, 5), (3, 16), (76, 20), (12, 25), (66, 27)):
        c.put(x, y, "*", WHITE, BLACK, True)
    # the street: wet pavement that mirrors the wall upside down, dimmer and broken by ripples
    dim = {LCYAN: CYAN, LMAGENTA: MAGENTA, YELLOW: BROWN, WHITE: GRAY, RED: RED, CYAN: BLUE}
    pavement = ramp([BLACK, BLUE])
    for y in range(30, 40):
        wobble = (y * 3) % 3 - 1
        for x in range(WIDTH):
            above = c.get(min(max(x + wobble, 0), WIDTH - 1), 29 - (y - 30))
            colour = above[1] if above[0] != SPACE else above[2]
            if colour in dim and not (colour == RED and above[0] in (0xC4, 0xC2, LIGHT, MEDIUM, 0xB3)):
                shade = MEDIUM if y < 34 else LIGHT
                c.set(x, y, cell(shade, dim[colour], BLACK))
            else:
                c.set(x, y, dither(pavement, 0.35 - (y - 30) * 0.025, x, y))
    for k in range(70):
        x, y = (k * 37) % WIDTH, (k * 11) % 29
        if c.get(x, y)[1] == RED:
            c.put(x, y, "/", BLUE, BLACK)
    c.text(60, 38, "tesk '04", DGRAY, BLACK)
    return finish(c)


def wind_chart():
    """A chart of the eight winds, written the way a chart is drawn: out of order, by position,
    with saved places and short relative steps. One screen tall."""
    out = []

    def emit(s):
        assert len(s.encode("latin-1")) <= MAX_LINE, s
        out.append(s)

    # the sea: every row a band of blue filled with ESC[K
    for row in range(1, 26):
        shade = 44 if row > 2 else 40
        # a line that ends on screen row 25 would scroll the imagined screen: step back up
        emit(f"{ESC}[{row};1H{ESC}[0;{shade}m{ESC}[K" + (f"{ESC}[A" if row == 25 else ""))
    # waves: little marks placed across the water
    rnd = random.Random(12)
    for row in range(5, 25):
        marks = ""
        for _ in range(5):
            col = rnd.randrange(2, 78)
            marks += f"{ESC}[{row};{col}H~"
        emit(f"{ESC}[0;36;44m" + marks)
    # the title bar, then the compass, centred on row 14, column 40
    emit(f"{ESC}[1;1H{ESC}[0;1;37;40m  THE WIND CHART{ESC}[50C{ESC}[0;36mby skaldra")
    emit(f"{ESC}[2H{ESC}[0;30;44m" + "\xdf" * 60)
    emit(f"{ESC}[2;61H" + "\xdf" * 20)
    cy, cx = 14, 40
    # the ring, point by point
    ring = []
    for k in range(48):
        a = 2 * math.pi * k / 48
        ring.append((round(cy + 8.5 * math.sin(a)), round(cx + 19 * math.cos(a))))
    points = sorted(set(ring))
    line = f"{ESC}[0;1;34;44m"
    for r, col in points:
        step = f"{ESC}[{r};{col}H\xf9"
        if len(line) + len(step) > MAX_LINE:
            emit(line)
            line = ""
        line += step
    emit(line)
    # the four long rays: up and down one character at a time with relative moves
    for dr in (-1, 1):
        colour = "1;33" if dr < 0 else "0;33"
        move = f"{ESC}[D{ESC}[A" if dr < 0 else f"{ESC}[D{ESC}[B"
        emit(f"{ESC}[{cy + dr};{cx}H{ESC}[{colour};44m" + ("\xba" + move) * 7)
    emit(f"{ESC}[{cy};{cx - 17}H{ESC}[0;33;44m" + "\xcd" * 16 + f"{ESC}[3C" + "\xcd" * 16)
    # diagonals: saved at the centre, walked out with relative moves
    for dr, dc, ch in ((-1, 2, "/"), (1, -2, "/"), (-1, -2, "\\"), (1, 2, "\\")):
        line = f"{ESC}[{cy};{cx}H{ESC}[s{ESC}[0;36;44m"
        for k in range(1, 6):
            vert = f"{ESC}[{abs(dr)}{'A' if dr < 0 else 'B'}"
            horiz = f"{ESC}[{abs(dc) + 1}{'C' if dc > 0 else 'D'}" if dc < 0 else f"{ESC}[{dc - 1}C"
            step = vert + horiz + ch
            if len(line) + len(step) > MAX_LINE:
                emit(line)
                line = ""
            line += step
        emit(line + f"{ESC}[u")
    # the centre and the cardinal letters, each placed from a saved position
    emit(f"{ESC}[{cy};{cx - 1}H{ESC}[1;37;41m\x11\x0f\x10{ESC}[s")
    emit(f"{ESC}[u{ESC}[9A{ESC}[2D{ESC}[1;33;44m N {ESC}[u{ESC}[9B{ESC}[2D S ")
    emit(f"{ESC}[u{ESC}[22D{ESC}[1;33;44m W{ESC}[u{ESC}[19C E")
    # the legend, in a box on the left, drawn line by line with ESC[K-free spans
    words = ["north  the cold", "east   the tea", "south  the sea", "west   the way", "",
             "home lies", "between them"]
    legend = [("\xda" + "\xc4" * 17 + "\xbf", "0;37;44")]
    legend += [("\xb3 " + w.ljust(16) + "\xb3", "0;37;44") for w in words]
    legend.append(("\xc0" + "\xc4" * 17 + "\xd9", "0;37;44"))
    emit(f"{ESC}[16;2H{ESC}[s")
    for i, (text, colour) in enumerate(legend):
        emit(f"{ESC}[u{ESC}[{i}B{ESC}[{colour}m{text}" if i else f"{ESC}[u{ESC}[{colour}m{text}")
    # islands: every run of land is placed on its own, shore first, then the green inland
    for iy, ix, ry, rx in ((6, 66, 2.6, 9), (20, 30, 1.6, 6), (5, 11, 1.8, 6)):
        for r in range(int(iy - ry), int(iy + ry) + 1):
            half = rx * math.sqrt(max(0.0, 1 - ((r - iy) / (ry + 0.5)) ** 2))
            if half < 1:
                continue
            left, right = round(ix - half), round(ix + half)
            inner = max(0, right - left - 3)
            emit(f"{ESC}[{r};{left}H{ESC}[0;1;33;44m\xb0{ESC}[0;33;44m\xdb{ESC}[32;42m"
                 + "\xb2" * inner + f"{ESC}[33;44m\xdb{ESC}[1m\xb0")
            # then the trees, stepping right from the first land cell
            trees = f"{ESC}[{r};{left + 2}H{ESC}[1;32;42m"
            last = 0
            for k in range(inner):
                if (r * 5 + k * 3) % 7 == 0:
                    trees += (f"{ESC}[{k - last}C" if k > last else "") + "\x06"
                    last = k + 1
            emit(trees)
    # a small boat in the east, sailing by relative moves
    emit(f"{ESC}[20;62H{ESC}[s{ESC}[0;1;37;44m\x1e{ESC}[B{ESC}[2D\xdb\xdb\xdb")
    emit(f"{ESC}[u{ESC}[2B{ESC}[3D{ESC}[0;33;44m\xdf\xdb\xdb\xdb\xdb\xdf")
    emit(f"{ESC}[24;40H{ESC}[0;36;44m\xf9 the winds at lumivane, fourth winter \xf9")
    # the row the separator lands on stays dark
    emit(f"{ESC}[24;1H{ESC}[0;34;44m")
    return [s.encode("latin-1") for s in out]


def skyline():
    """A street of windows: first the draft without lights, then a clear of the whole document
    in night blue, then the finished skyline drawn over the blue."""
    height = 47
    rnd = random.Random(7)
    buildings = []
    x = 0
    while x < WIDTH:
        w = rnd.randrange(6, 13)
        top = rnd.randrange(14, 28)
        buildings.append((x, min(x + w, WIDTH) - 1, top))
        x += w + rnd.randrange(0, 2)

    draft = Canvas(height)
    draft.centre(2, "draft - no lights yet - do not ship", DGRAY)
    for x0, x1, top in buildings:
        draft.box(x0, top, x1, height - 4, DGRAY, double=False)
    draft.centre(height - 2, "LOREM", DGRAY)
    lines, pen = encode(draft)
    # the clear shares its line with the first row of the finished picture, so that the picture
    # starts on row 1, where the clear leaves the cursor
    clear = f"{ESC}[0;44m{ESC}[2J"
    pen.reset()
    pen.bg = BLUE

    # what the clear left (night blue) is the middle of the sky; darker above, dusk below
    sky = Canvas(height, cell(SPACE, GRAY, BLUE))
    night = ramp([BLACK, BLUE])
    for y in range(0, 9):
        for x in range(WIDTH):
            sky.set(x, y, dither(night, y / 9, x, y))
    dusk = ramp([BLUE, MAGENTA, RED])
    for y in range(18, 36):
        for x in range(WIDTH):
            sky.set(x, y, dither(dusk, (y - 18) / 20, x, y))
    for _ in range(40):
        x, y = rnd.randrange(WIDTH), rnd.randrange(0, 16)
        under = sky.get(x, y)
        if under[0] in (SPACE, LIGHT):
            sky.put(x, y, rnd.choice([0xFA, 0xF9, "*"]), rnd.choice([WHITE, LCYAN, GRAY]), under[2])

    def moon(x, py):
        if math.hypot(x - 66, (py - 9) * 1.0) < 5 and math.hypot(x - 68, (py - 8) * 1.0) >= 4.5:
            return YELLOW
        return None

    paint_pixels(sky, 1, 8, moon)

    street = height - 6
    # far buildings: flat black shapes with a few dim windows
    x = 0
    while x < WIDTH:
        w, top = rnd.randrange(5, 10), rnd.randrange(15, 24)
        for y in range(top, street):
            for k in range(x, min(x + w, WIDTH)):
                sky.put(k, y, SPACE, GRAY, BLACK)
                if (y - top) % 3 == 1 and (k - x) % 2 == 1 and rnd.random() < 0.25:
                    sky.put(k, y, 0xFE, BROWN, BLACK)
        x += w
    # near buildings: shaded walls, lit windows, a light on some roofs
    for x0, x1, top in buildings:
        top += 6
        wall = cell(LIGHT, DGRAY, BLACK) if rnd.random() < 0.6 else cell(LIGHT, BLUE, BLACK)
        for y in range(top, street):
            for x in range(x0, x1 + 1):
                sky.set(x, y, wall)
            sky.put(x1, y, MEDIUM, BLACK, wall[1] % 8)
        for x in range(x0, x1 + 1):
            sky.put(x, top - 1, LOWER, DGRAY, sky.get(x, top - 1)[2])
        for y in range(top + 1, street - 1, 2):
            for x in range(x0 + 1, x1 - 1, 2):
                if rnd.random() < 0.5:
                    sky.put(x, y, FULL, rnd.choice([YELLOW, YELLOW, YELLOW, BROWN, WHITE]))
                else:
                    sky.put(x, y, SPACE, GRAY, BLACK)
        if rnd.random() < 0.4:
            mid = (x0 + x1) // 2
            sky.put(mid, top - 2, 0xB3, DGRAY, sky.get(mid, top - 2)[2])
            sky.put(mid, top - 3, 0x07, LRED, sky.get(mid, top - 3)[2])
    # the street, with lamps
    road = ramp([BLACK, DGRAY])
    for y in range(street, height - 1):
        for x in range(WIDTH):
            sky.set(x, y, dither(road, 0.35 - (y - street) * 0.06, x, y))
    for x in range(4, WIDTH, 8):
        sky.text(x, height - 3, "\xc4\xc4\xc4", YELLOW, None)
    for lx in (9, 33, 57):
        for y in range(street - 5, street + 1):
            sky.put(lx, y, 0xB3, GRAY, sky.get(lx, y)[2] if sky.get(lx, y)[0] == SPACE else BLACK)
        sky.put(lx, street - 6, 0x0F, YELLOW, BLACK)
        for dx in (-2, -1, 1, 2):
            sky.put(lx + dx, street - 6, LIGHT if abs(dx) == 2 else MEDIUM, YELLOW, BLACK)
    sky.text(3, 1, "THE SKYLINE, WITH LIGHTS", WHITE, BLUE)
    sky.text(3, 2, "mirefox for mellin studios", LCYAN, BLUE)
    return lines + finish(sky, pen, cell(SPACE, GRAY, BLUE), prefix=clear)


def eye_test():
    """Three plates of coloured dots. Each hides a number in two colours that look alike in
    gray, and a line of fine print is written in its own background colour."""
    rnd = random.Random(14)
    c = Canvas(42)
    c.box(0, 0, 79, 3, GRAY)
    c.text(2, 1, "ZORVATH'S EYE TEST", WHITE)
    c.text(2, 2, "read the numbers, then press F4. then press it again.", GRAY)
    # each plate's figure and ground average to one gray: 35 for light red, light green and
    # light blue; 49 for yellow, light cyan and light magenta; 14 for red, green and blue
    plates = [
        (14, "7", [LRED], [LGREEN, LBLUE], BLACK),
        (40, "4", [LMAGENTA], [YELLOW, LCYAN], BLACK),
        (66, "2", [RED], [GREEN, BLUE], None),
    ]
    top = 6
    for cx, digit, figure, ground, bg in plates:
        pixels, width = glyph_mask(digit, scale=3, vscale=2)
        ox, oy = cx - width // 2, top + 2
        for y in range(top, top + 15):
            for x in range(cx - 12, cx + 13):
                if ((x - cx) / 12.5) ** 2 + ((y - top - 7) / 7.5) ** 2 > 1:
                    continue
                colours = figure if (x - ox, y - oy) in pixels else ground
                if bg is None:
                    # the dark plate is a mosaic of backgrounds with dots in the other colours
                    back = rnd.choice(colours)
                    others = [k for k in colours if k != back] or [back]
                    c.put(x, y, rnd.choice([0x07, 0xF9, SPACE, SPACE]), rnd.choice(others), back)
                else:
                    c.put(x, y, rnd.choice([0x07, 0xFE, 0xFE, 0x09, 0xF9, 0xDC]), rnd.choice(colours), bg)
    c.text(8, 23, "plate one", GRAY)
    c.text(34, 23, "plate two", GRAY)
    c.text(60, 23, "plate three", GRAY)
    c.box(0, 25, 79, 33, DGRAY, double=False)
    notes = [
        ("In gray, every colour becomes the plain mean of its red, green and", GRAY),
        ("blue. Red, green and blue all land on one gray; so do their light", GRAY),
        ("twins, and yellow, light cyan and light magenta. A picture that", GRAY),
        ("leans on those alone goes to fog. Draw with light and dark instead.", GRAY),
    ]
    for i, (s, colour) in enumerate(notes):
        c.text(3, 27 + i, s, colour)
    # fine print: each letter in the colour of the cell behind it
    secret = [
        "plain mode hides nothing: every cell light gray on black.",
        "the colours were never the point. the shapes were. - z.",
    ]
    for i, s in enumerate(secret):
        for k, ch in enumerate(s):
            bg = [BLUE, GREEN, CYAN, RED, MAGENTA, BROWN][(k // 4 + i) % 6]
            c.put(11 + k, 36 + i * 2, ch, bg, bg)
    c.text(2, 40, "the strip above says something. you will need F4 for it.", DGRAY)
    return finish(c)


PIECES = {
    "art/02-contributors.ans": contributors,
    "art/10-long-descent.ans": long_descent,
    "art/11-vane-room.ans": vane_room,
    "art/12-wind-chart.ans": wind_chart,
    "art/13-skyline.ans": skyline,
    "art/14-eye-test.ans": eye_test,
}


# --- the content file -------------------------------------------------------------------------


def read_manifest(directory):
    entries = []
    for number, raw in enumerate((directory / "manifest.txt").read_text().splitlines(), 1):
        line = raw.strip()
        if not line or line.startswith("#"):
            continue
        parts = line.split()
        if len(parts) != 2 or parts[0] not in ("text", "ansi"):
            raise SystemExit(f"manifest.txt:{number}: expected 'text FILE' or 'ansi FILE'")
        entries.append((parts[0], parts[1]))
    return entries


def source_lines(path):
    data = path.read_bytes()
    if b"\x1a" in data:
        raise SystemExit(f"{path}: holds a 0x1A byte, which ends the content file")
    lines = data.replace(b"\r\n", b"\n").split(b"\n")
    if lines and lines[-1] == b"":
        lines.pop()
    for n, line in enumerate(lines, 1):
        if b"\r" in line:
            raise SystemExit(f"{path}:{n}: a lone carriage return")
        if len(line) > MAX_LINE:
            raise SystemExit(f"{path}:{n}: {len(line)} bytes, more than {MAX_LINE}")
        if line == b"\xf8":
            raise SystemExit(f"{path}:{n}: a line that holds only the separator")
    return lines


def pack(directory, target):
    out = bytearray()
    for kind, name in read_manifest(directory):
        for line in source_lines(directory / name):
            out += line + b"\r\n"
        out += b"\xf8\r\n"
    target.write_bytes(bytes(out))


def main():
    directory = pathlib.Path(__file__).resolve().parent
    for name, draw in PIECES.items():
        path = directory / name
        path.parent.mkdir(exist_ok=True)
        lines = draw()
        for n, line in enumerate(lines, 1):
            assert len(line) <= MAX_LINE and b"\r" not in line and b"\n" not in line, (name, n)
            assert b"\x1a" not in line and line != b"\xf8", (name, n)
        path.write_bytes(b"".join(line + b"\r\n" for line in lines))
        print(f"{name}: {len(lines)} lines")
    if "--pack" in sys.argv[1:]:
        pack(directory, directory / "lvn.dat")
        print("lvn.dat written")


if __name__ == "__main__":
    main()
