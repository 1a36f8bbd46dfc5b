#!/usr/bin/env python3
"""The text of a PDF page that CUPS's texttopdf made, as a reader sees it.

texttopdf embeds its monospace font whole, as a CID font whose codes are the font's
glyph numbers, with no table back to characters, so pdftotext cannot read it. The
page's text runs are read here instead, each line a run of glyph numbers at a place,
and turned back into characters through the font's own character map (the system's
monospace font, the one the filter embedded). Pages are separated by form feeds.

Usage: pdf_text.py FILE.pdf   (the text on standard output, UTF-8)
"""
import re
import struct
import subprocess
import sys
import zlib


def glyph_characters(font_path):
    """Glyph number -> character, from the font's Unicode cmap (format 4 or 12)."""
    data = open(font_path, "rb").read()
    tables = {}
    (count,) = struct.unpack(">H", data[4:6])
    for i in range(count):
        tag, _, offset, _ = struct.unpack(">4sIII", data[12 + 16 * i:28 + 16 * i])
        tables[tag] = offset
    cmap = tables[b"cmap"]
    (subtables,) = struct.unpack(">H", data[cmap + 2:cmap + 4])
    chars = {}
    for i in range(subtables):
        platform, encoding, offset = struct.unpack(">HHI", data[cmap + 4 + 8 * i:cmap + 12 + 8 * i])
        if platform != 3 or encoding not in (1, 10):
            continue
        at = cmap + offset
        (fmt,) = struct.unpack(">H", data[at:at + 2])
        if fmt == 4:
            (segs2,) = struct.unpack(">H", data[at + 6:at + 8])
            segs = segs2 // 2
            ends = struct.unpack(">%dH" % segs, data[at + 14:at + 14 + segs2])
            starts = struct.unpack(">%dH" % segs, data[at + 16 + segs2:at + 16 + 2 * segs2])
            deltas = struct.unpack(">%dh" % segs, data[at + 16 + 2 * segs2:at + 16 + 3 * segs2])
            range_at = at + 16 + 3 * segs2
            offsets = struct.unpack(">%dH" % segs, data[range_at:range_at + segs2])
            for s in range(segs):
                for code in range(starts[s], ends[s] + 1):
                    if code == 0xFFFF:
                        continue
                    if offsets[s] == 0:
                        glyph = (code + deltas[s]) & 0xFFFF
                    else:
                        where = range_at + 2 * s + offsets[s] + 2 * (code - starts[s])
                        (glyph,) = struct.unpack(">H", data[where:where + 2])
                        if glyph:
                            glyph = (glyph + deltas[s]) & 0xFFFF
                    if glyph:
                        chars.setdefault(glyph, chr(code))
        elif fmt == 12:
            (groups,) = struct.unpack(">I", data[at + 12:at + 16])
            for g in range(groups):
                first, last, glyph = struct.unpack(">III", data[at + 16 + 12 * g:at + 28 + 12 * g])
                for code in range(first, last + 1):
                    chars.setdefault(glyph + code - first, chr(code))
    return chars


def page_streams(pdf):
    """The decompressed content streams that draw text, in file order (one a page)."""
    data = open(pdf, "rb").read()
    for m in re.finditer(rb">>\s*stream\r?\n", data):
        end = data.find(b"endstream", m.end())
        try:
            content = zlib.decompress(data[m.end():end])
        except zlib.error:
            continue
        if b" Tj" in content:
            yield content.decode("latin-1")


def page_text(content, chars):
    """Lines top to bottom; each text run put at its column, so leading blanks stay."""
    runs = []
    for m in re.finditer(r"([-\d.]+) ([-\d.]+) Td\s+([\d.]+) Tz\s+/\w+ ([\d.]+) Tf <([0-9a-fA-F]*)> Tj", content):
        x, y, scale, size, glyphs = float(m[1]), float(m[2]), float(m[3]), float(m[4]), m[5]
        text = "".join(chars.get(int(glyphs[i:i + 4], 16), "\ufffd") for i in range(0, len(glyphs), 4))
        runs.append((y, x, CharacterAdvance * size * scale / 100, text))
    if not runs:
        return ""
    left = min(r[1] for r in runs)
    lines = {}
    for y, x, advance, text in runs:
        line = lines.setdefault(y, "")
        column = round((x - left) / advance)
        lines[y] = line.ljust(column) + text
    return "\n".join(lines[y] for y in sorted(lines, reverse=True)) + "\n"


# The width of a character of the monospace font, in units of its size.
CharacterAdvance = 1233 / 2048


def main():
    font = subprocess.run(["fc-match", "-f", "%{file}", "monospace"], capture_output=True, text=True).stdout
    chars = glyph_characters(font)
    pages = [page_text(content, chars) for content in page_streams(sys.argv[1])]
    sys.stdout.write("\f".join(pages))


main()
