#!/usr/bin/env python3
"""Whether two tmux pane captures (capture-pane -e -p) show the same cells: the same
characters in the same colours, where a blank's foreground colour (which nothing shows:
an erase leaves the terminal's default there) is not compared.

    same_cells.py A B    # exit 0: the same; 1: the first difference on standard error
"""
import re
import sys

SGR = re.compile(r"\x1b\[([0-9;:]*)m")


def cells(path):
    """Rows of (character, foreground, background, attributes) as the capture shows them."""
    rows = []
    fg, bg, attrs = "default", "default", frozenset()
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f.read().split("\n"):
            row, at = [], 0
            for m in list(SGR.finditer(line)) + [None]:
                end = m.start() if m else len(line)
                for ch in line[at:end]:
                    row.append((ch, None if ch == " " else fg, bg, attrs))
                if not m:
                    break
                at = m.end()
                params = [p for p in m.group(1).replace(":", ";").split(";")] or ["0"]
                i = 0
                while i < len(params):
                    p = int(params[i] or 0)
                    if p == 0:
                        fg, bg, attrs = "default", "default", frozenset()
                    elif p in (38, 48):
                        kind = params[i + 1] if i + 1 < len(params) else ""
                        n = 3 if kind == "2" else 1
                        colour = ";".join(params[i + 1:i + 2 + n])
                        if p == 38:
                            fg = colour
                        else:
                            bg = colour
                        i += 1 + n
                    elif p == 39:
                        fg = "default"
                    elif p == 49:
                        bg = "default"
                    elif 30 <= p <= 37 or 90 <= p <= 97:
                        fg = str(p)
                    elif 40 <= p <= 47 or 100 <= p <= 107:
                        bg = str(p)
                    else:
                        attrs = attrs | {p}
                    i += 1
            rows.append(row)
    return rows


def main():
    a, b = cells(sys.argv[1]), cells(sys.argv[2])
    for y in range(max(len(a), len(b))):
        ra = a[y] if y < len(a) else []
        rb = b[y] if y < len(b) else []
        for x in range(max(len(ra), len(rb))):
            ca = ra[x] if x < len(ra) else None
            cb = rb[x] if x < len(rb) else None
            if ca != cb:
                print(f"row {y + 1}, column {x + 1}: {ca} against {cb}", file=sys.stderr)
                return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
