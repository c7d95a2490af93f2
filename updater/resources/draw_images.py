#!/usr/bin/env python3
"""Draws the updater's pictures: the two 16 x 16 step glyphs (one bit per pixel, palette entry 0
black and 1 white) and the application icon (32 x 32 and 16 x 16, 32-bit with alpha).

    draw_images.py OUTPUT_FOLDER
"""
import os
import struct
import sys

# Black pixels of each glyph: row -> columns, counted from the top-left corner.
TICK = {4: [11, 12], 5: [10, 11], 6: [5, 9, 10], 7: [4, 5, 8, 9], 8: [4, 5, 7, 8], 9: [4, 5, 6, 7],
        10: [4, 5, 6], 11: [4, 5]}
CROSS = {4: [4, 5, 10, 11], 5: [5, 6, 9, 10], 6: [6, 7, 8, 9], 7: [7, 8], 8: [6, 7, 8, 9], 9: [5, 6, 9, 10],
         10: [4, 5, 10, 11]}


def mono_bmp(black):
    size = 16
    stride = 4  # 16 bits padded to a 32-bit boundary
    rows = []
    for y in reversed(range(size)):  # bottom-up
        bits = 0xFFFF
        for x in black.get(y, []):
            bits &= ~(0x8000 >> x)
        rows.append(struct.pack('>H', bits) + b'\0\0')
    pixels = b''.join(rows)
    palette = bytes([0, 0, 0, 0, 255, 255, 255, 0])
    info = struct.pack('<IiiHHIIiiII', 40, size, size, 1, 1, 0, len(pixels), 2835, 2835, 2, 2)
    offset = 14 + len(info) + len(palette)
    header = struct.pack('<2sIHHI', b'BM', offset + len(pixels), 0, 0, offset)
    assert len(pixels) == stride * size
    return header + info + palette + pixels


def icon_pixel(x, y, n):
    """The icon: a dark-blue rounded tile holding a white arrow that points down into a tray."""
    s = n / 32.0
    fx, fy = (x + 0.5) / s, (y + 0.5) / s  # position in the 32-unit design grid
    r = 6
    cx = min(max(fx, r), 32 - r)
    cy = min(max(fy, r), 32 - r)
    if (fx - cx) ** 2 + (fy - cy) ** 2 > r * r:
        return (0, 0, 0, 0)
    tile = (40, 84, 160, 255)
    white = (255, 255, 255, 255)
    if 13 <= fx <= 19 and 5 <= fy <= 15:  # arrow shaft
        return white
    if 15 <= fy <= 21 and abs(fx - 16) <= 21 - fy:  # arrow head
        return white
    if 23 <= fy <= 26 and 6 <= fx <= 26:  # tray bottom
        return white
    if 19 <= fy <= 26 and (6 <= fx <= 9 or 23 <= fx <= 26):  # tray sides
        return white
    return tile


def icon_image(n):
    xor = bytearray()
    for y in reversed(range(n)):
        for x in range(n):
            r, g, b, a = icon_pixel(x, y, n)
            xor += bytes([b, g, r, a])
    mask_stride = ((n + 31) // 32) * 4
    mask = bytes(mask_stride * n)  # alpha carries the shape
    info = struct.pack('<IiiHHIIiiII', 40, n, 2 * n, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    return info + bytes(xor) + mask


def ico(sizes):
    images = [icon_image(n) for n in sizes]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for n, data in zip(sizes, images):
        out += struct.pack('<BBBBHHII', n % 256, n % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b''.join(images)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, data in (('steplist_passed.bmp', mono_bmp(TICK)), ('steplist_failed.bmp', mono_bmp(CROSS)),
                       ('hxupdater.ico', ico([32, 16]))):
        with open(os.path.join(out, name), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main()
