#!/usr/bin/env python3
"""Writes common/platform/pc/vga_font.cpp, the 8 x 8 code page 437 font of the VGA model.

Sources (see common/platform/pc/vga_font.README.md for their licences):
  clR8x8.bdf  Schumacher Clean 8x8 (X11 misc fonts), printable ASCII
  5x8.bdf     X11 misc-fixed 5x8 (public domain), every other glyph it has
Box drawing, block and shade characters are generated here, so that lines meet at
the cell edges. Convert the PCF files of Debian's xfonts-base with pcf2bdf first:
  pcf2bdf -o clR8x8.bdf /usr/share/fonts/X11/misc/clR8x8.pcf.gz
  pcf2bdf -o 5x8.bdf /usr/share/fonts/X11/misc/5x8.pcf.gz
Usage: make_vga_font.py clR8x8.bdf 5x8.bdf > common/platform/pc/vga_font.cpp
"""
import sys

# Code page 437 glyphs of the bytes 0..31 and 127; 128..255 come from Python's codec.
LOW = ("\u0000☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼")


def cp437(b):
    if b < 32:
        return LOW[b]
    if b == 127:
        return "⌂"
    return bytes([b]).decode("cp437")


def read_bdf(path):
    """Glyphs by code point: 8 rows of 8 bits (bit 7 the left column), and the ink width."""
    glyphs = {}
    ascent = 7
    with open(path, encoding="latin-1") as f:
        lines = iter(f.read().splitlines())
    for line in lines:
        if line.startswith("FONT_ASCENT"):
            ascent = int(line.split()[1])
        if not line.startswith("STARTCHAR"):
            continue
        code, bbx = None, None
        for line in lines:
            if line.startswith("ENCODING"):
                code = int(line.split()[1])
            elif line.startswith("BBX"):
                bbx = [int(v) for v in line.split()[1:]]
            elif line == "BITMAP":
                break
        w, h, xoff, yoff = bbx
        rows = [0] * 8
        top = ascent - (yoff + h)
        for i in range(h):
            bits = int(next(lines), 16)
            nbytes = (w + 7) // 8
            bits >>= nbytes * 8 - w  # left-justified in whole bytes
            y = top + i
            if 0 <= y < 8:
                for x in range(w):
                    if bits & (1 << (w - 1 - x)):
                        px = xoff + x
                        if 0 <= px < 8:
                            rows[y] |= 0x80 >> px
        glyphs[code] = rows
    return glyphs


def shift(rows, dx):
    return [(r >> dx) & 0xFF for r in rows]


# Box drawing: weight per direction (up, down, left, right), 0 none, 1 single, 2 double.
BOX = {
    "│": (1, 1, 0, 0), "┤": (1, 1, 1, 0), "╡": (1, 1, 2, 0), "╢": (2, 2, 1, 0), "╖": (0, 2, 1, 0),
    "╕": (0, 1, 2, 0), "╣": (2, 2, 2, 0), "║": (2, 2, 0, 0), "╗": (0, 2, 2, 0), "╝": (2, 0, 2, 0),
    "╜": (2, 0, 1, 0), "╛": (1, 0, 2, 0), "┐": (0, 1, 1, 0), "└": (1, 0, 0, 1), "┴": (1, 0, 1, 1),
    "┬": (0, 1, 1, 1), "├": (1, 1, 0, 1), "─": (0, 0, 1, 1), "┼": (1, 1, 1, 1), "╞": (1, 1, 0, 2),
    "╟": (2, 2, 0, 1), "╚": (2, 0, 0, 2), "╔": (0, 2, 0, 2), "╩": (2, 0, 2, 2), "╦": (0, 2, 2, 2),
    "╠": (2, 2, 0, 2), "═": (0, 0, 2, 2), "╬": (2, 2, 2, 2), "╧": (1, 0, 2, 2), "╨": (2, 0, 1, 1),
    "╤": (0, 1, 2, 2), "╥": (0, 2, 1, 1), "╙": (2, 0, 0, 1), "╘": (1, 0, 0, 2), "╒": (0, 1, 0, 2),
    "╓": (0, 2, 0, 1), "╫": (2, 2, 1, 1), "╪": (1, 1, 2, 2), "┘": (1, 0, 1, 0), "┌": (0, 1, 0, 1),
}


def box(up, down, left, right):
    grid = [[0] * 8 for _ in range(8)]

    def put(x, y):
        grid[y][x] = 1

    # Single lines run through column 3 / row 3; double lines through 2 and 5.
    vcols = {1: [3], 2: [2, 5]}
    hrows = {1: [3], 2: [2, 5]}
    vert = max(up, down)
    horiz = max(left, right)
    # A line runs from its edge to the far line of the crossing; where two double lines
    # meet, the inner line of each stops at the near line of the other.
    for direction, weight in (("up", up), ("down", down)):
        for c in vcols.get(weight, []):
            if direction == "up":
                end = (max(hrows.get(horiz, [3])) if horiz else 3)
                if horiz == 2 and weight == 2:
                    # inner line of a double corner stops at the near horizontal line
                    end = 2 if ((c == 2 and left == 2) or (c == 5 and right == 2)) else 5
                    if left == 2 and right == 2:
                        end = 2
                for y in range(0, end + 1):
                    put(c, y)
            else:
                start = min(hrows.get(horiz, [3])) if horiz else 3
                if horiz == 2 and weight == 2:
                    start = 5 if ((c == 2 and left == 2) or (c == 5 and right == 2)) else 2
                    if left == 2 and right == 2:
                        start = 5
                for y in range(start, 8):
                    put(c, y)
    for direction, weight in (("left", left), ("right", right)):
        for r in hrows.get(weight, []):
            if direction == "left":
                end = max(vcols.get(vert, [3])) if vert else 3
                if vert == 2 and weight == 2:
                    end = 2 if ((r == 2 and up == 2) or (r == 5 and down == 2)) else 5
                    if up == 2 and down == 2:
                        end = 2
                for x in range(0, end + 1):
                    put(x, r)
            else:
                start = min(vcols.get(vert, [3])) if vert else 3
                if vert == 2 and weight == 2:
                    start = 5 if ((r == 2 and up == 2) or (r == 5 and down == 2)) else 2
                    if up == 2 and down == 2:
                        start = 5
                for x in range(start, 8):
                    put(x, r)
    return [sum(0x80 >> x for x in range(8) if grid[y][x]) for y in range(8)]


BLOCKS = {
    "█": [0xFF] * 8,
    "▄": [0] * 4 + [0xFF] * 4,
    "▀": [0xFF] * 4 + [0] * 4,
    "▌": [0xF0] * 8,
    "▐": [0x0F] * 8,
    "░": [0x88, 0x22] * 4,
    "▒": [0xAA, 0x55] * 4,
    "▓": [0xDD, 0x77] * 4,
    "■": [0, 0, 0x3C, 0x3C, 0x3C, 0x3C, 0, 0],
    "\u00a0": [0] * 8,
    "\u0000": [0] * 8,
}


def main():
    clean = read_bdf(sys.argv[1])
    fixed = read_bdf(sys.argv[2])
    out = []
    missing = []
    origin = {}
    for b in range(256):
        ch = cp437(b)
        cp = ord(ch)
        if ch in BLOCKS:
            rows, origin[b] = BLOCKS[ch], "generated"
        elif ch in BOX:
            rows, origin[b] = box(*BOX[ch]), "generated"
        elif 32 <= cp < 127 and cp in clean:
            rows, origin[b] = clean[cp], "Schumacher Clean 8x8"
        elif cp in fixed:
            rows, origin[b] = shift(fixed[cp], 1), "misc-fixed 5x8"
        else:
            rows, origin[b] = [0] * 8, "missing"
            missing.append(f"{b:02X} U+{cp:04X}")
        out.append(rows)
    if missing:
        print("missing: " + ", ".join(missing), file=sys.stderr)
    print("// Generated by tools/font/make_vga_font.py; sources and licences in vga_font.README.md.")
    print('#include "platform/pc/vga_font.hpp"')
    print()
    print("namespace platform {")
    print()
    print("const std::array<Glyph8x8, 256> VgaFont = {{")
    for b, rows in enumerate(out):
        ch = cp437(b)
        label = ch if ch.isprintable() and b >= 32 else f"U+{ord(ch):04X}"
        body = ", ".join(f"0x{r:02X}" for r in rows)
        print(f"    {{{{{body}}}}},  // {b:02X} {label} ({origin[b]})")
    print("}};")
    print()
    print("}  // namespace platform")


main()
