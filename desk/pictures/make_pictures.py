#!/usr/bin/env python3
"""Draws the desk's pictures into this folder.

odb_{n,s,f,d}_{1..6}.bmp: the faces of the main window's owner-drawn
buttons, 32 x 32 in 16 colours, in the four states the desk picks from
(normal, selected, focused, disabled), for six pictures: 1 a waste bin
(Delete), 2 a magic wand (Modify), 3 a printer (Print), 4 a magnifying
glass (Search), 5 a figure running out of a door (Exit), 6 a question mark
(Help).
srvca.png: the desk's icon, 32 x 32 with transparency: a request form with
a telephone receiver.
The build embeds these files (desk/CMakeLists.txt); run this script again
after changing a drawing. The file writers are the gallery's.
"""
import math
import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parents[1] / "tools" / "gallery" / "pictures"))
from make_pictures import PALETTE, SIZE, bmp, png  # noqa: E402

BLACK, NAVY, GREEN, TEAL, MAROON, PURPLE, OLIVE, SILVER = range(8)
GREY, BLUE, LIME, CYAN, RED, MAGENTA, YELLOW, WHITE = range(8, 16)


def near_segment(x, y, ax, ay, bx, by, width):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - ax - t * dx, y - ay - t * dy) <= width


def waste_bin(x, y):
    if 7 <= x <= 24 and 7 <= y <= 8:  # The lid.
        return BLACK
    if 13 <= x <= 18 and y == 5 or (x in (13, 18) and y == 6):  # Its handle.
        return BLACK
    inset = (y - 10) // 6
    left, right = 9 + inset, 22 - inset
    if 10 <= y <= 26 and left <= x <= right:
        if x in (left, right) or y in (10, 26):
            return BLACK
        return GREY if (x - left) % 4 == 2 else SILVER if (x - left) % 4 == 0 else WHITE
    return None


def magic_wand(x, y):
    if near_segment(x, y, 6, 26, 19, 13, 1.3):
        return BLACK
    if near_segment(x, y, 19, 13, 21, 11, 1.3):
        return WHITE
    for (cx, cy, r) in ((24, 8, 4), (12, 8, 2), (26, 18, 2)):
        if (abs(x - cx) <= r and y == cy) or (abs(y - cy) <= r and x == cx):
            return YELLOW if r > 2 else OLIVE
    return None


def printer(x, y):
    if 10 <= x <= 21 and 4 <= y <= 12:  # The sheet going in.
        return BLACK if x in (10, 21) or y == 4 else WHITE
    if 5 <= x <= 26 and 12 <= y <= 22:  # The body.
        if x in (5, 26) or y in (12, 22):
            return BLACK
        if y == 15 and 21 <= x <= 23:
            return LIME  # The power light.
        return GREY if y >= 19 else SILVER
    if 9 <= x <= 22 and 22 <= y <= 27:  # The sheet coming out.
        if x in (9, 22) or y == 27:
            return BLACK
        return BLACK if y == 24 and 11 <= x <= 20 else WHITE
    return None


def magnifier(x, y):
    d = math.hypot(x - 13, y - 12)
    if d <= 5.5:
        return CYAN if (x - 13) + (y - 12) < -2 else WHITE
    if d <= 7.8:
        return BLACK
    if near_segment(x, y, 19, 18, 26, 25, 2.0):
        return MAROON
    return None


def running_exit(x, y):
    if 18 <= x <= 27 and 4 <= y <= 27:  # The door, open: its frame and the dark way out.
        if x in (18, 27) or y == 4:
            return MAROON
        return BLACK if x >= 21 else OLIVE
    if math.hypot(x - 13, y - 8) <= 2.2:  # The head.
        return RED
    limbs = ((12, 11, 10, 19), (11, 14, 6, 12), (11, 14, 16, 15), (10, 19, 5, 24), (10, 19, 15, 26))
    if any(near_segment(x, y, *limb, 1.1) for limb in limbs):
        return RED
    return None


def question_mark(x, y):
    d = math.hypot(x - 16, y - 11)
    if 4.5 <= d <= 7.5 and not (y > 11 and x < 16):
        return BLUE
    if near_segment(x, y, 16, 18, 16, 21, 1.6):
        return BLUE
    if math.hypot(x - 16, y - 26) <= 1.9:
        return BLUE
    return None


PICTURES = [waste_bin, magic_wand, printer, magnifier, running_exit, question_mark]


def face(picture, state):
    rows = [[SILVER] * SIZE for _ in range(SIZE)]
    light, dark = (GREY, WHITE) if state == "s" else (WHITE, GREY)
    for i in range(SIZE):
        rows[0][i] = rows[i][0] = light
        rows[SIZE - 1][i] = rows[i][SIZE - 1] = BLACK
        rows[SIZE - 2][i] = rows[i][SIZE - 2] = dark
    shift = 1 if state == "s" else 0
    for y in range(2, SIZE - 2):
        for x in range(2, SIZE - 2):
            if state == "d":  # Engraved: grey with a white edge below and right.
                if picture(x - 1, y - 1) is not None:
                    rows[y][x] = WHITE
                if picture(x, y) is not None:
                    rows[y][x] = GREY
                continue
            colour = picture(x - shift, y - shift)
            if colour is not None:
                rows[y][x] = colour
    if state == "f":  # A dotted focus rectangle.
        for i in range(3, SIZE - 3, 2):
            rows[3][i] = rows[SIZE - 4][i] = rows[i][3] = rows[i][SIZE - 4] = BLACK
    return rows


def icon():
    def rgba(index):
        r, g, b = PALETTE[index]
        return (r, g, b, 255)
    pixels = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            pixel = (0, 0, 0, 0)
            if 5 <= x <= 22 and 2 <= y <= 29:  # The form.
                pixel = rgba(BLACK) if x in (5, 22) or y in (2, 29) else rgba(WHITE)
                if y in (7, 11, 15, 19) and 8 <= x <= 19:
                    pixel = rgba(NAVY)
            receiver = near_segment(x, y, 17, 26, 28, 15, 1.8)
            if receiver or math.hypot(x - 17, y - 26) <= 3 or math.hypot(x - 28, y - 15) <= 3:
                pixel = rgba(RED)
            row.append(pixel)
        pixels.append(row)
    return png(pixels)


def main():
    for number, picture in enumerate(PICTURES, start=1):
        for state in "nsfd":
            (HERE / f"odb_{state}_{number}.bmp").write_bytes(bmp(face(picture, state)))
    (HERE / "srvca.png").write_bytes(icon())


if __name__ == "__main__":
    main()
