#!/usr/bin/env python3
"""Looks for a mode 13h picture in a screenshot of a real terminal.

    picture_on_screen.py SHOT.ppm FRAME PICTURE.ppm

FRAME is a headless snapshot's 64000 palette indices and PICTURE.ppm the same frame in
its palette colours (the snapshot's PNG). The picture must be somewhere in the shot at
one whole scale: every frame pixel a scale x scale square of its palette colour, give or
take the rounding a terminal applies (sixel colours are percentages). Prints what it
found and exits 0, or says why not and exits 1. SHOT is the terminal window alone.
"""
import sys

WIDTH, HEIGHT = 320, 200
TOLERANCE = 3  # per channel
MARGIN = 40  # the picture starts at the top left of the text area, inside the window


def read_ppm(path):
    data = open(path, "rb").read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b"P6" or fields[3] != b"255":
        sys.exit(f"{path}: not an 8-bit P6 picture")
    return int(fields[1]), int(fields[2]), data[pos + 1:]


def main():
    shot_w, shot_h, shot = read_ppm(sys.argv[1])
    frame = open(sys.argv[2], "rb").read()
    pic_w, pic_h, pic = read_ppm(sys.argv[3])
    if len(frame) != WIDTH * HEIGHT or (pic_w, pic_h) != (WIDTH, HEIGHT):
        sys.exit("the reference frame is not 320 x 200")
    colour_of = {}
    for i, index in enumerate(frame):
        colour_of.setdefault(index, tuple(pic[3 * i:3 * i + 3]))

    def close(a, b):
        return all(abs(x - y) <= TOLERANCE for x, y in zip(a, b))

    def shot_at(x, y):
        i = 3 * (y * shot_w + x)
        return tuple(shot[i:i + 3])

    # Candidate places near the window's top left, each scale from the largest: a grid
    # of frame pixels is tried first, then the whole picture.
    probes = [(x, y) for y in range(0, HEIGHT, 23) for x in range(0, WIDTH, 29)]
    for scale in range(8, 0, -1):
        if WIDTH * scale > shot_w or HEIGHT * scale > shot_h:
            continue
        for oy in range(0, min(MARGIN, shot_h - HEIGHT * scale) + 1):
            for ox in range(0, min(MARGIN, shot_w - WIDTH * scale) + 1):
                if not all(close(shot_at(ox + x * scale, oy + y * scale), colour_of[frame[y * WIDTH + x]])
                           for x, y in probes):
                    continue
                counts, wrong = {}, []
                for y in range(HEIGHT * scale):
                    row = frame[(y // scale) * WIDTH:(y // scale + 1) * WIDTH]
                    for x in range(WIDTH * scale):
                        index = row[x // scale]
                        if close(shot_at(ox + x, oy + y), colour_of[index]):
                            counts[index] = counts.get(index, 0) + 1
                        elif len(wrong) < 5:
                            wrong.append((x, y, index, shot_at(ox + x, oy + y)))
                if wrong:
                    print(f"at {ox},{oy} scale {scale}: pixels off their palette colour (x, y, index, shown): {wrong}")
                    sys.exit(1)
                for index, n in counts.items():
                    expected = frame.count(index) * scale * scale
                    if n != expected:
                        print(f"colour {index}: {n} pixels, expected {expected}")
                        sys.exit(1)
                print(f"picture at {ox},{oy}, scale {scale}: {len(counts)} colours, each over its pixel count"
                      f" x {scale * scale}")
                return 0
    print("no picture of the frame at any whole scale")
    return 1


if __name__ == "__main__":
    sys.exit(main())
