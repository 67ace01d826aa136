#!/usr/bin/env python3
"""Builds demo/lvn.dat, a small content file of our own for trying lvn out.

Fourteen sections, each ended by a line holding only byte 0xF8, CR LF line ends:
1 and 3-9 plain text for the reader, 2 and 10-14 ANSI art. Every line stays within 80
bytes, because the program cuts content lines there (escape sequences included).

    python3 scripts/make_demo_pack.py [OUTPUT]      # default: demo/lvn.dat
"""

import math
import pathlib
import sys

SEPARATOR = b"\xf8"
MAX_LINE = 80
ESC = "\x1b"

FULL, UPPER, LOWER, LEFT, RIGHT = 0xDB, 0xDF, 0xDC, 0xDD, 0xDE
LIGHT, MEDIUM, DARK = 0xB0, 0xB1, 0xB2
BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, GRAY = range(8)
DGRAY, LBLUE, LGREEN, LCYAN, LRED, LMAGENTA, YELLOW, WHITE = range(8, 16)
PC_TO_ANSI = [0, 4, 2, 6, 1, 5, 3, 7]


# --- ANSI art ---------------------------------------------------------------------------------

class Canvas:
    """A grid of (char, fg, bg, blink) cells, written out as compact ANSI lines."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.cells = [[(0x20, GRAY, BLACK, False)] * width for _ in range(height)]

    def put(self, x, y, ch, fg, bg=BLACK, blink=False):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.cells[y][x] = (ch if isinstance(ch, int) else ord(ch), fg, bg, blink)

    def text(self, x, y, s, fg, bg=BLACK, blink=False):
        for i, c in enumerate(s):
            self.put(x + i, y, c, fg, bg, blink)

    def lines(self):
        state = (GRAY, BLACK, False)
        out = []
        for row in self.cells:
            end = len(row)
            while end > 0 and row[end - 1][0] == 0x20 and row[end - 1][2] == BLACK:
                end -= 1
            line = ""
            x = 0
            while x < end:
                ch, fg, bg, blink = row[x]
                if ch == 0x20 and bg == BLACK:
                    run = x
                    while run < end and row[run][0] == 0x20 and row[run][2] == BLACK:
                        run += 1
                    if run - x >= 4:
                        line += f"{ESC}[{run - x}C"
                        x = run
                        continue
                    # a blank only needs the background right
                    fg = state[0]
                    blink = state[2]
                want = (fg, bg, blink)
                if want != state:
                    line += sgr(state, want)
                    state = want
                line += chr(ch)
                x += 1
            out.append(line.encode("latin-1"))
        return out


def sgr(old, new):
    fg, bg, blink = new
    codes = []
    old_bold, old_blink = old[0] >= 8, old[2]
    if (old_bold and fg < 8) or (old_blink and not blink):
        codes.append("0")
        old = (GRAY, BLACK, False)
        old_bold, old_blink = False, False
    if fg >= 8 and not old_bold:
        codes.append("1")
    if blink and not old_blink:
        codes.append("5")
    if fg % 8 != old[0] % 8:
        codes.append(str(30 + PC_TO_ANSI[fg % 8]))
    if bg != old[1]:
        codes.append(str(40 + PC_TO_ANSI[bg]))
    return f"{ESC}[{';'.join(codes)}m" if codes else ""


def contributors():
    c = Canvas(62, 22)
    c.text(2, 0, "\xc9" + "\xcd" * 56 + "\xbb", LBLUE)
    for y in range(1, 20):
        c.put(2, y, 0xBA, LBLUE)
        c.put(59, y, 0xBA, LBLUE)
    c.text(2, 20, "\xc8" + "\xcd" * 56 + "\xbc", LBLUE)
    title = " CONTRIBUTORS "
    c.text(31 - len(title) // 2, 0, title, WHITE)
    people = [
        ("Brindleworth", "editor, words", LCYAN),
        ("Quennic", "co-editor, proofs", LCYAN),
        ("Tesk", "interview, two pieces", YELLOW),
        ("Zorvath", "the picks, one piece", LMAGENTA),
        ("Ollibrand", "half-block landscapes", LGREEN),
        ("Mirefox", "neon, blinking things", LRED),
        ("Skaldra", "patterns", WHITE),
    ]
    for i, (name, role, colour) in enumerate(people):
        y = 3 + i * 2
        c.put(5, y, 0xFE, colour)
        c.text(7, y, name, colour)
        for x in range(8 + len(name), 27):
            c.put(x, y, 0xFA, DGRAY)
        c.text(28, y, role, GRAY)
    c.text(6, 18, "issue five? leave a note on the usual boards.", DGRAY)
    for x in range(3, 59):
        c.put(x, 21, LOWER if x % 2 else UPPER, BLUE)
    return c.lines()


def tall_landscape():
    """Night sky over hills and a lake: 40 rows, so it scrolls."""
    w, h = 50, 40
    c = Canvas(w, h)
    sky = [(BLUE, BLACK, LIGHT), (BLUE, BLACK, MEDIUM), (BLUE, BLACK, DARK), (BLUE, BLACK, FULL)]
    for y in range(0, 16):
        fg, bg, ch = sky[min(3, y // 4)]
        for x in range(w):
            c.put(x, y, ch, fg, bg)
    for y, x in [(0, 5), (1, 30), (6, 11), (7, 44), (8, 25), (10, 6), (11, 38)]:
        c.put(x, y, "*", GRAY, BLACK)
    # moon
    for y in range(2, 6):
        for x in range(34, 42):
            if (x - 37.5) ** 2 / 4 + (y - 3.5) ** 2 * 1.0 < 4.2:
                c.put(x, y, FULL, YELLOW)
    # hills: two ridges
    for x in range(w):
        r1 = 17 + int(3 * math.sin(x / 7.0))
        r2 = 20 + int(2 * math.sin(x / 4.0 + 1))
        for y in range(r1, 26):
            c.put(x, y, FULL, GREEN)
        for y in range(r2, 26):
            c.put(x, y, DARK, GREEN, BLACK)
        c.put(x, r1 - 1, LOWER, GREEN, BLUE if r1 - 1 < 16 else BLACK)
    # lake with the moon's reflection
    for y in range(26, 38):
        for x in range(w):
            c.put(x, y, MEDIUM if (x + y) % 3 else LIGHT, BLUE)
        if y < 34:
            for x in range(36, 40):
                c.put(x, y, MEDIUM, YELLOW, BLUE)
    c.text(2, 38, "still water", DGRAY)
    c.text(38, 39, "- ollibrand", LGREEN)
    return c.lines()


def neon_sign():
    """A bar sign with a blinking word: needs attribute bit 7 as blink."""
    c = Canvas(60, 14)
    for x in range(4, 56):
        c.put(x, 1, 0xCD, LMAGENTA)
        c.put(x, 12, 0xCD, LMAGENTA)
    for y in range(2, 12):
        c.put(3, y, 0xBA, LMAGENTA)
        c.put(56, y, 0xBA, LMAGENTA)
    c.put(3, 1, 0xC9, LMAGENTA)
    c.put(56, 1, 0xBB, LMAGENTA)
    c.put(3, 12, 0xC8, LMAGENTA)
    c.put(56, 12, 0xBC, LMAGENTA)
    c.text(17, 4, "T H E   V A N E   R O O M", LCYAN)
    c.text(24, 7, "  O P E N  ", WHITE, RED, blink=True)
    c.text(16, 10, "art \xfa tea \xfa late hours \xfa no sysops", YELLOW)
    return c.lines()


def weathervane():
    """Half-block sprite of the pack's weathervane, drawn with cursor positioning."""
    lines = [f"{ESC}[2J".encode()]
    art = [
        "            YY            ",
        "           YYYY           ",
        "  YYYYYYYYYYYYYYYYYYYYYY  ",
        " YYYYYYYYYYYYYYYYYYYYYYYYY",
        "           bbbb           ",
        "    W      bbbb      W    ",
        "   WWW     bbbb     WWW   ",
        "    W      bbbb      W    ",
        "           bbbb           ",
        "           bbbb           ",
        "         bbbbbbbb         ",
        "       bbbbbbbbbbbb       ",
    ]
    colours = {"Y": YELLOW, "b": BROWN, "W": WHITE}
    for pair in range(0, len(art), 2):
        top, bottom = art[pair], art[pair + 1]
        row = 4 + pair // 2
        line = f"{ESC}[{row};20H"
        cur = None
        for i in range(len(top)):
            t, b = top[i], bottom[i]
            if t == " " and b == " ":
                ch, fg = " ", cur or BROWN
            elif t != " " and b != " " and t == b:
                ch, fg = chr(FULL), colours[t]
            elif t != " " and b == " ":
                ch, fg = chr(UPPER), colours[t]
            elif t == " ":
                ch, fg = chr(LOWER), colours[b]
            else:
                ch, fg = chr(UPPER), colours[t]
            if fg != cur:
                line += f"{ESC}[{'1;' if fg >= 8 else '0;'}{30 + PC_TO_ANSI[fg % 8]}m"
                cur = fg
            line += ch
        lines.append(line.rstrip().encode("latin-1"))
    lines.append(f"{ESC}[12;22H{ESC}[0;37mN{ESC}[20CE".encode())
    lines.append(f"{ESC}[s{ESC}[2;2H{ESC}[1;30m(c) skaldra{ESC}[u".encode())
    lines.append(f"{ESC}[14;19H{ESC}[0;33m" .encode() + bytes([LOWER]) * 28)
    lines.append(f"{ESC}[0m".encode())
    return lines


def waves():
    """Interference of two waves in shade characters, one colour per row."""
    c = Canvas(72, 25)
    shades = [0x20, LIGHT, MEDIUM, DARK, FULL]
    colours = [BLUE, BLUE, CYAN, CYAN, LCYAN, WHITE, LCYAN, CYAN, CYAN, BLUE, BLUE, MAGENTA]
    for y in range(24):
        fg = colours[y % len(colours)]
        for x in range(72):
            v = math.sin(x / 6.0 + y / 4.0) + math.sin(math.hypot(x - 36, (y - 12) * 2) / 4.0)
            level = int((v + 2) / 4 * len(shades))
            c.put(x, y, shades[min(level, len(shades) - 1)], fg)
    c.text(31, 24, " skaldra ", WHITE, BLUE)
    return c.lines()


def signature():
    """A short greeting card."""
    c = Canvas(70, 9)
    for x in range(70):
        c.put(x, 0, UPPER, CYAN)
        c.put(x, 8, LOWER, CYAN)
    c.text(3, 2, "thanks for reading lumivane #4.", WHITE)
    c.text(3, 4, "every piece in here is new and made for this issue.", GRAY)
    c.text(3, 6, "see you at the next thaw.", LCYAN)
    c.text(48, 6, "- brindleworth", DGRAY)
    return c.lines()


# --- texts ------------------------------------------------------------------------------------

EDITORIAL = """\
          L U M I V A N E   #  4
          ----------------------

Welcome back. It has been a long winter on the boards, and the
fourth issue of Lumivane took longer to assemble than any of the
three before it. That is not a complaint. It is a sign that more
people sent work than we could sort in a weekend.

What you hold is a menu, a reader and a handful of pieces in
colour. Move through the list on the right with the arrow keys,
press Enter to open an item, and Enter or Esc to come back.

In the reader, the arrows and the page keys move one line at a
time. That is on purpose: these are letters, not manuals, and we
would like you to read them at the speed they were written.

In the viewer, hold a key to scroll. F3 switches the blinking
cells to bright backgrounds and back; F4 walks through the
colour, gray and plain views. Esc takes you home.

This issue, in brief:

 * Tesk sits down with us to talk about working in half blocks,
   and about the weekend the whole board went dark.
 * We look at Vorn Illustrated, the sketchbook series that keeps
   turning up in the corners of other people's art.
 * A page of fine print from Pyx, who paid for nothing and
   asked for even less.
 * Three short reports: a fire at Plimsk, a buyout at Zyloq and
   the Quorl affair, which turned out to be much smaller than the
   rumours said.
 * A visit to Mellin Studios, two rooms and one radiator.
 * Zorvath picked five pieces. They are behind the last menu
   item but one, and they are worth the walk.

A word on tools. Everything in this pack was drawn in 80 by 25,
sixteen colours, one code page. No one used anything clever. If
a piece looks clever, that is the artist, not the tool.

A word on thanks. To everyone who sent work and did not get in:
we kept all of it, and some of it will open issue five.

To everyone who did get in: do not let it go to your head. The
next deadline is the first thaw.

Read slowly. Scroll gently.

                  Brindleworth and Quennic
"""

INTERVIEW = """\
 INTERVIEW : TESK
 ================

 We caught Tesk between two deadlines, which is the only place
 anyone has ever caught Tesk.

 Q: How did you start?
 A: By copying. Everyone starts by copying. I took a logo I
    liked, redrew it cell by cell, and then spent a week trying
    to work out why mine looked flat. The answer was shading.

 Q: Half blocks or full blocks?
 A: Half blocks, always. You get twice the rows for free. The
    price is that every cell has two colours to worry about,
    and one of them is always the wrong one.

 Q: What happened the weekend the board went dark?
 A: The sysop's cat and a power strip. Nobody lost anything.
    We did lose two days, and three of us drew more in those
    two days offline than in the month before.

 Q: What are you working on now?
 A: A piece that is forty rows tall and mostly water. Water is
    hard. It never stays the colour you left it.

 Q: Any advice for people starting out?
 A: Keep your palette small. Save often. Show your work to one
    person who will be honest and one who will be kind.

 Thanks, Tesk.
"""

VORN = """\
 VORN ILLUSTRATED
 ================

 If you have looked closely at the corners of this year's packs,
 you have seen Vorn: a small lantern-headed figure, three cells
 tall, tucked into the margins of other people's pieces.

 Nobody admits to starting it. The first one we can find sits in
 the bottom left of a logo from last spring, drawn in dark gray
 so that you only see it when the colours are turned down.

 Since then Vorn has been fishing, flying a kite, sleeping under
 a signature and, once, holding up a sign that said "more
 blue". The artists who add Vorn to their work do not sign the
 figure. It is understood that Vorn belongs to everybody.

 We asked around for a rule. There is only one: Vorn is never the
 subject. Vorn is always watching the subject from somewhere
 nearby, with a lantern, waiting to see how it turns out.

 Look for Vorn in this issue. We counted two. There may be more.
"""

PYX = """\
 PYX ADVERTISEMENTS
 ==================

 Pyx would like you to know that Pyx exists.

 Pyx sells nothing, answers no mail and has no number to call.
 Pyx has paid for this page with one cup of tea and a promise.

 Pyx thanks you for your attention and wishes you a short queue.

 (This page is not scrollable. Neither is Pyx.)
"""

PLIMSK = """\
 PLIMSK COMBUSTION
 =================

 Late on a Tuesday the Plimsk node stopped answering. The next
 morning its sysop posted a single line to the network: "Smoke,
 not fire. Mostly."

 What burned was a power supply, a stack of old disks and, the
 sysop says, "a chair that had it coming". What did not burn was
 the message base, which lived on a drive in another room for
 reasons nobody can now remember.

 Plimsk is back, slower than before, on borrowed parts. The file
 areas are being rebuilt from what the callers had kept. If you
 have anything that came from Plimsk, the sysop would like a copy.

 Lesson, from the sysop: "Keep the important thing in another
 room. You will not know which thing is the important one until
 the other room is the only one left."

 Plimsk welcomes callers again from nine in the evening.
"""

ZYLOQ = """\
 ZYLOQ ACQUISITION
 =================

 The rumour said that Zyloq, the little art group with the purple
 logos, had been bought. By whom was never clear, and for what was
 even less clear, because Zyloq owns three members, a logo font
 and an ongoing argument about the colour of the letter Q.

 We asked. The truth: Zyloq has merged with a group of two people
 who also draw in purple. There was no money. There was a long
 evening, a vote and a new shared font. The Q is still argued over.

 The new group keeps the name. Their first joint piece is due this
 spring, and we are told it is "very purple".

 Congratulations, all five of you.
"""

QUORL = """\
 QUORL CONSPIRACY
 ================

 For about a month the boards were full of talk about Quorl: a
 secret group, the story went, that was copying pieces from the
 packs and selling them as posters somewhere far away.

 We went looking. We found one poster. It was on the wall of a
 cafe, it was a print of a piece from two years ago, and the cafe
 owner's nephew had made it because he liked it.

 The artist has since been introduced to the nephew. They get on.
 The poster now carries the artist's name, and the cafe has asked
 for two more.

 There is no Quorl. There never was. There is only a nephew with a
 printer and good taste, and that is fine.
"""

MELLIN = """\
 MELLIN STUDIOS
 ==============

 Mellin Studios is two rooms above a bakery, one radiator and a
 window that does not quite close. Four artists share it on
 weekends and one of them, by common agreement, owns the chair
 nearest the radiator.

 We visited on a Saturday. Every screen was showing something
 unfinished: a dragon with no tail, a skyline without lights, a
 logo that still said LOREM in big blocks.

 "We only finish things when somebody is waiting for them," said
 the owner of the chair. "That is what packs are for."

 They are waiting for issue five, so expect the dragon's tail.
 The bakery, we can report, is excellent.
"""


def text_lines(text):
    lines = [line.encode("cp437") for line in text.splitlines()]
    for line in lines:
        assert len(line) < MAX_LINE, line
    return lines


def build():
    sections = [
        text_lines(EDITORIAL),
        contributors(),
        text_lines(INTERVIEW),
        text_lines(VORN),
        text_lines(PYX),
        text_lines(PLIMSK),
        text_lines(ZYLOQ),
        text_lines(QUORL),
        text_lines(MELLIN),
        tall_landscape(),
        neon_sign(),
        weathervane(),
        waves(),
        signature(),
    ]
    out = bytearray()
    for number, lines in enumerate(sections, start=1):
        for line in lines:
            if len(line) > MAX_LINE:
                raise SystemExit(f"section {number}: line of {len(line)} bytes: {line!r}")
            assert b"\r" not in line and b"\n" not in line
            if line == SEPARATOR:
                raise SystemExit(f"section {number}: a line holds only the separator")
            out += line + b"\r\n"
        out += SEPARATOR + b"\r\n"
    return bytes(out), sections


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    target = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else root / "demo" / "lvn.dat"
    data, sections = build()
    target.write_bytes(data)
    for number, lines in enumerate(sections, start=1):
        print(f"section {number:2}: {len(lines):3} lines, longest {max(map(len, lines))} bytes")


if __name__ == "__main__":
    main()
