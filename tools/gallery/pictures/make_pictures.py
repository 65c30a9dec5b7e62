#!/usr/bin/env python3
"""Draws the gallery's pictures into this folder.

gal_{n,s,f,d}_{1,2}.bmp: the owner-drawn buttons' faces, 32 x 32 in 16
colours, in the four states the programs pick from (normal, selected,
focused, disabled) for two pictures (1 a check mark, 2 a cross).
gallery.png: the gallery's icon, 32 x 32 with transparency.
The build embeds these files (tools/gallery/CMakeLists.txt); run this
script again after changing a drawing.
"""
import pathlib
import struct
import zlib

HERE = pathlib.Path(__file__).resolve().parent
SIZE = 32
PALETTE = [
    (0, 0, 0), (0, 0, 128), (0, 128, 0), (0, 128, 128), (128, 0, 0), (128, 0, 128),
    (128, 128, 0), (192, 192, 192), (128, 128, 128), (0, 0, 255), (0, 255, 0),
    (0, 255, 255), (255, 0, 0), (255, 0, 255), (255, 255, 0), (255, 255, 255),
]
BLACK, GREEN, SILVER, GREY, RED, WHITE = 0, 2, 7, 8, 12, 15


def check_mark(x, y):
    # Two strokes: down-right from (8, 16) to (13, 21), up-right to (24, 9).
    def near(ax, ay, bx, by):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        return (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= 4.5
    return near(8, 16, 13, 21) or near(13, 21, 24, 9)


def cross(x, y):
    return 8 <= x <= 23 and 8 <= y <= 23 and (abs(x - y) <= 1.5 or abs(x + y - 31) <= 1.5)


def face(symbol, colour, state):
    rows = [[SILVER] * SIZE for _ in range(SIZE)]
    light, dark = (GREY, WHITE) if state == "s" else (WHITE, GREY)
    for i in range(SIZE):
        rows[0][i] = rows[i][0] = light
        rows[SIZE - 1][i] = rows[i][SIZE - 1] = BLACK
        rows[SIZE - 2][i] = rows[i][SIZE - 2] = dark
    shift = 1 if state == "s" else 0
    for y in range(2, SIZE - 2):
        for x in range(2, SIZE - 2):
            if state == "d":
                if symbol(x - 1, y - 1):
                    rows[y][x] = WHITE
                if symbol(x, y):
                    rows[y][x] = GREY
            elif symbol(x - shift, y - shift):
                rows[y][x] = colour
    if state == "f":  # A dotted focus rectangle.
        for i in range(4, SIZE - 4, 2):
            rows[4][i] = rows[SIZE - 5][i] = rows[i][4] = rows[i][SIZE - 5] = BLACK
    return rows


def bmp(rows):
    stride = 16
    data = bytearray()
    for row in reversed(rows):
        line = bytearray(stride)
        for x, value in enumerate(row):
            line[x // 2] |= value << (4 if x % 2 == 0 else 0)
        data += line
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
    offset = 14 + 40 + len(table)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 4, 0, len(data), 2835, 2835, 16, 0)
    return struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset) + info + table + data


def png(pixels):
    raw = b"".join(b"\x00" + b"".join(struct.pack("BBBB", *p) for p in row) for row in pixels)

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def icon():
    # A window with a blue title bar and a check mark, on nothing.
    pixels = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            if not (3 <= x <= 28 and 4 <= y <= 27):
                row.append((0, 0, 0, 0))
            elif x in (3, 28) or y in (4, 27):
                row.append((0, 0, 0, 255))
            elif y <= 9:
                row.append((0, 0, 160, 255))
            elif check_mark(x, y + 3):
                row.append((0, 150, 0, 255))
            else:
                row.append((255, 255, 255, 255))
        pixels.append(row)
    return png(pixels)


def main():
    for number, (symbol, colour) in enumerate([(check_mark, GREEN), (cross, RED)], start=1):
        for state in "nsfd":
            (HERE / f"gal_{state}_{number}.bmp").write_bytes(bmp(face(symbol, colour, state)))
    (HERE / "gallery.png").write_bytes(icon())


if __name__ == "__main__":
    main()
