#!/usr/bin/env python3
"""Draws the program's icon and writes it as app/moltravik.ico.

The picture: a dark handheld with a light screen showing a "J", and a
keyboard of small keys below it. Two 16-colour images, 32x32 and 16x16,
in the icon file layout that the resource compiler embeds as it is.

Usage: make_icon.py [OUTPUT]   (default: app/moltravik.ico beside this script)
"""
import pathlib
import struct
import sys

# The standard 16-colour palette, as (red, green, blue).
PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
BLACK, DARK_CYAN, SILVER, GREY, WHITE = 0, 6, 7, 8, 15
TRANSPARENT = None

# The "J" on the screen, one string a row, "#" lit.
J_LARGE = [
    "..#####",
    "....#..",
    "....#..",
    "....#..",
    "#...#..",
    "#...#..",
    ".###...",
]
J_SMALL = [
    ".###",
    "...#",
    "#..#",
    ".##.",
]


class Canvas:
    def __init__(self, size):
        self.size = size
        self.pixels = [[TRANSPARENT] * size for _ in range(size)]

    def fill(self, left, top, right, bottom, colour):
        """Fills the rectangle from (left, top) to (right, bottom), inclusive."""
        for y in range(top, bottom + 1):
            for x in range(left, right + 1):
                self.pixels[y][x] = colour

    def frame(self, left, top, right, bottom, colour):
        self.fill(left, top, right, top, colour)
        self.fill(left, bottom, right, bottom, colour)
        self.fill(left, top, left, bottom, colour)
        self.fill(right, top, right, bottom, colour)

    def glyph(self, left, top, rows, colour):
        for dy, row in enumerate(rows):
            for dx, cell in enumerate(row):
                if cell == "#":
                    self.pixels[top + dy][left + dx] = colour

    def round_corners(self, left, top, right, bottom):
        for x, y in ((left, top), (right, top), (left, bottom), (right, bottom)):
            self.pixels[y][x] = TRANSPARENT


def draw_large():
    c = Canvas(32)
    c.fill(6, 1, 25, 30, GREY)             # the body
    c.frame(6, 1, 25, 30, BLACK)
    c.round_corners(6, 1, 25, 30)
    c.fill(9, 4, 22, 15, BLACK)            # the screen's bezel
    c.fill(10, 5, 21, 14, WHITE)           # the screen
    c.glyph(12, 6, J_LARGE, DARK_CYAN)
    c.fill(13, 17, 18, 18, BLACK)          # the trackball's well
    c.fill(15, 17, 16, 18, SILVER)
    for row in range(3):                   # the keyboard: four keys a row
        y = 21 + row * 3
        for key in range(4):
            x = 9 + key * 4
            c.fill(x, y, x + 2, y + 1, SILVER)
    return c


def draw_small():
    c = Canvas(16)
    c.fill(3, 0, 12, 15, GREY)
    c.frame(3, 0, 12, 15, BLACK)
    c.round_corners(3, 0, 12, 15)
    c.fill(5, 2, 10, 7, WHITE)
    c.glyph(6, 3, J_SMALL, DARK_CYAN)
    for row in range(2):
        y = 10 + row * 2
        for key in range(3):
            x = 5 + key * 2
            c.fill(x, y, x, y, SILVER)
    return c


def row_bytes(bits_per_row):
    """Bytes of one bitmap row, padded to a 32-bit boundary."""
    return (bits_per_row + 31) // 32 * 4


def encode_image(canvas):
    """One icon image: header, palette, colour bits and mask, rows bottom-up."""
    size = canvas.size
    colour_stride = row_bytes(size * 4)
    mask_stride = row_bytes(size)
    colour_bits = bytearray()
    mask_bits = bytearray()
    for y in reversed(range(size)):
        colours = bytearray(colour_stride)
        mask = bytearray(mask_stride)
        for x, pixel in enumerate(canvas.pixels[y]):
            index = 0 if pixel is TRANSPARENT else pixel
            colours[x // 2] |= index << (4 if x % 2 == 0 else 0)
            if pixel is TRANSPARENT:
                mask[x // 8] |= 0x80 >> (x % 8)
        colour_bits += colours
        mask_bits += mask
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0,
                         len(colour_bits) + len(mask_bits), 0, 0, 0, 0)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    return header + palette + bytes(colour_bits) + bytes(mask_bits)


def encode_icon(canvases):
    images = [encode_image(canvas) for canvas in canvases]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    entries = b""
    for canvas, image in zip(canvases, images):
        entries += struct.pack("<BBBBHHII", canvas.size, canvas.size, 16, 0, 1, 4, len(image), offset)
        offset += len(image)
    return directory + entries + b"".join(images)


def main():
    default = pathlib.Path(__file__).resolve().parent.parent / "app" / "moltravik.ico"
    output = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else default
    output.write_bytes(encode_icon([draw_large(), draw_small()]))


if __name__ == "__main__":
    main()
