#!/usr/bin/env python3
"""Draws quelt's icon, a thermometer, and writes it in the two forms the
project keeps: res/icon/quelt_icon_image.bin, the 96 x 96 icon image in the
standard icon layout (40-byte bitmap header, 32-bit rows bottom up, zero
mask), and res/icon/quelt.png for the desktop. Run it again only when the
artwork changes; both outputs are committed."""

import math
import pathlib
import struct
import zlib

SIZE = 96
SAMPLES = 4  # per axis, for smooth edges

OUTLINE = (60, 64, 72)
GLASS = (236, 242, 248)
MERCURY = (214, 40, 40)
TICK = (90, 96, 108)


def capsule_distance(x, y, cx, top, bottom, radius):
    """Signed distance to a vertical capsule from (cx, top) to (cx, bottom)."""
    ny = min(max(y, top), bottom)
    return math.hypot(x - cx, y - ny) - radius


def circle_distance(x, y, cx, cy, radius):
    return math.hypot(x - cx, y - cy) - radius


def shape_at(x, y):
    """Colour and coverage of the artwork at one sample point, or None."""
    tube = capsule_distance(x, y, 48, 14, 66, 9)
    bulb = circle_distance(x, y, 48, 72, 15)
    body = min(tube, bulb)
    if body > 0:
        return None
    if body > -3:
        return OUTLINE
    mercury_column = capsule_distance(x, y, 48, 34, 66, 3.5)
    mercury_bulb = circle_distance(x, y, 48, 72, 10)
    if min(mercury_column, mercury_bulb) <= 0:
        return MERCURY
    for tick_y in range(20, 62, 8):
        if 52 <= x <= 56 and abs(y - tick_y) <= 1:
            return TICK
    return GLASS


def render():
    pixels = []
    for row in range(SIZE):
        line = []
        for column in range(SIZE):
            red = green = blue = covered = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    colour = shape_at(column + (sx + 0.5) / SAMPLES, row + (sy + 0.5) / SAMPLES)
                    if colour is not None:
                        covered += 1
                        red += colour[0]
                        green += colour[1]
                        blue += colour[2]
            if covered == 0:
                line.append((0, 0, 0, 0))
            else:
                alpha = round(255 * covered / (SAMPLES * SAMPLES))
                line.append((round(red / covered), round(green / covered), round(blue / covered), alpha))
        pixels.append(line)
    return pixels


def icon_image(pixels):
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, 2 * SIZE, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = bytearray()
    for line in reversed(pixels):
        for red, green, blue, alpha in line:
            colour += bytes((blue, green, red, alpha))
    mask = bytes(SIZE * SIZE // 8)
    return header + bytes(colour) + mask


def png(pixels):
    raw = b"".join(b"\x00" + bytes(value for pixel in line for value in pixel) for line in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    folder = pathlib.Path(__file__).resolve().parent.parent / "res" / "icon"
    pixels = render()
    image = icon_image(pixels)
    assert len(image) == 38056
    (folder / "quelt_icon_image.bin").write_bytes(image)
    (folder / "quelt.png").write_bytes(png(pixels))


if __name__ == "__main__":
    main()
