#!/usr/bin/env python3
"""Draws the wait dialog's pictures and writes them where the engine finds them.

The six frames "PC_1" .. "PC_6" are a clock face whose hand turns a sixth
of the way round from one to the next; "PC_TIMER_MASK" is black where the
face is and white around it, so the dialog keeps its own background there.
Each frame is black outside the face, as drawing through the mask needs.

Writes pc_1.bmp .. pc_6.bmp and pc_timer_mask.bmp beside this script (32 x 32;
16 colours and monochrome). The build embeds the files into the engine
(engine/frame/CMakeLists.txt); run the script again after changing a picture.
"""
import math
import pathlib
import struct

HERE = pathlib.Path(__file__).resolve().parent
SIZE = 32
CENTRE = (SIZE - 1) / 2
FACE = 14.5  # Radius of the face, rim included.

# The 16-colour palette as (red, green, blue), in the classic order.
PALETTE = [
    (0, 0, 0), (0, 0, 128), (0, 128, 0), (0, 128, 128), (128, 0, 0), (128, 0, 128),
    (128, 128, 0), (192, 192, 192), (128, 128, 128), (0, 0, 255), (0, 255, 0),
    (0, 255, 255), (255, 0, 0), (255, 0, 255), (255, 255, 0), (255, 255, 255),
]
BLACK, NAVY, GREY, RED, WHITE = 0, 1, 8, 12, 15


def inside(x, y, radius):
    return (x - CENTRE) ** 2 + (y - CENTRE) ** 2 <= radius ** 2


def near_segment(x, y, angle, length, width):
    """Within `width` of the hand from the centre at `angle` (0 = up)."""
    dx, dy = math.sin(angle), -math.cos(angle)
    px, py = x - CENTRE, y - CENTRE
    t = max(0.0, min(length, px * dx + py * dy))
    return (px - t * dx) ** 2 + (py - t * dy) ** 2 <= width ** 2


def frame_pixels(frame):
    angle = (frame - 1) * math.pi / 3
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            if not inside(x, y, FACE):
                row.append(BLACK)
            elif not inside(x, y, FACE - 1.5):
                row.append(NAVY)  # The rim.
            elif near_segment(x, y, angle, 10.5, 1.3):
                row.append(RED)
            elif any(near_segment(x, y, k * math.pi / 6, 12.5, 0.6) and
                     not inside(x, y, 10.5) for k in range(12)):
                row.append(GREY)  # The hour marks.
            else:
                row.append(WHITE)
        rows.append(row)
    return rows


def bmp(rows, bits, palette):
    width = len(rows[0])
    stride = (width * bits + 31) // 32 * 4
    data = bytearray()
    for row in reversed(rows):  # Bottom row first.
        line = bytearray(stride)
        for x, value in enumerate(row):
            if bits == 4:
                line[x // 2] |= value << (4 if x % 2 == 0 else 0)
            else:
                line[x // 8] |= value << (7 - x % 8)
        data += line
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in palette)
    offset = 14 + 40 + len(table)
    info = struct.pack("<IiiHHIIiiII", 40, width, len(rows), 1, bits, 0, len(data), 2835, 2835,
                       len(palette), 0)
    return struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset) + info + table + data


def main():
    files = {}
    for frame in range(1, 7):
        files[f"pc_{frame}.bmp"] = bmp(frame_pixels(frame), 4, PALETTE)
    mask = [[0 if inside(x, y, FACE) else 1 for x in range(SIZE)] for y in range(SIZE)]
    files["pc_timer_mask.bmp"] = bmp(mask, 1, [(0, 0, 0), (255, 255, 255)])
    for name, data in files.items():
        (HERE / name).write_bytes(data)


if __name__ == "__main__":
    main()
