#!/usr/bin/env python3
"""Draws the plug-ins' 32 x 32 icon (a catalogue card over a film strip) into main32.ico.

Run it again after changing the drawing; the .ico is committed so builds need no Python.
"""
import struct
import sys
from pathlib import Path

SIZE = 32


def inside_rounded(x, y, x0, y0, x1, y1, r):
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r and x0 <= x <= x1 and y0 <= y <= y1


def pixel(x, y):
    """RGBA of the pixel centre (x + 0.5, y + 0.5)."""
    px, py = x + 0.5, y + 0.5
    if not inside_rounded(px, py, 1, 1, 31, 31, 6):
        return (0, 0, 0, 0)
    # Background: a vertical teal gradient.
    t = py / SIZE
    bg = (int(20 + 30 * t), int(110 - 40 * t), int(140 - 50 * t), 255)
    # Film strip across the lower half, with perforations.
    if 17 <= py <= 27:
        if (18 <= py <= 19.5 or 24.5 <= py <= 26) and int(px) % 4 in (1, 2) and 3 <= px <= 29:
            return (230, 230, 220, 255)
        if 3 <= px <= 29:
            return (30, 30, 36, 255)
    # Catalogue card with three text lines.
    if 6 <= px <= 24 and 4 <= py <= 16:
        if 8 <= px <= 22 and any(abs(py - ly) < 0.6 for ly in (7.5, 10.5, 13.5)):
            return (120, 130, 150, 255) if py > 8 else (200, 70, 40, 255)
        return (250, 248, 240, 255)
    return bg


def ico_bytes():
    rows = []
    for y in range(SIZE - 1, -1, -1):  # bottom-up bitmap
        for x in range(SIZE):
            r, g, b, a = pixel(x, y)
            rows.append(struct.pack("BBBB", b, g, r, a))
    xor = b"".join(rows)
    and_mask = bytes(SIZE * 4)  # alpha carries transparency; the mask stays clear
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, len(xor) + len(and_mask), 0, 0, 0, 0)
    image = header + xor + and_mask
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(image), 22)
    return directory + image


if __name__ == "__main__":
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).with_name("main32.ico")
    out.write_bytes(ico_bytes())
