#!/usr/bin/env python3
"""Writes the seed corpus for the cursor fuzzer: one small, valid cursor file per payload kind
(1, 4, 8, 24 and 32-bit bitmaps, a PNG payload, and a file with two images). Run it again to
regenerate tests/fuzz/cursor_corpus/ after changing the seeds."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "cursor_corpus")


def row_bytes(width, bits):
    return (width * bits + 31) // 32 * 4


def dib(width, height, bits):
    colours = 1 << bits if bits <= 8 else 0
    header = struct.pack("<IiiHHIIiiII", 40, width, 2 * height, 1, bits, 0, 0, 0, 0, 0, 0)
    palette = b"".join(struct.pack("<BBBB", (i * 37) & 255, (i * 91) & 255, (i * 13) & 255, 0)
                       for i in range(colours))
    rows = bytearray()
    for y in range(height):
        row = bytearray(row_bytes(width, bits))
        for x in range(width):
            if bits <= 8:
                index = (x + y) % colours
                bit = x * bits
                row[bit // 8] |= index << (8 - bits - bit % 8)
            else:
                px = bytes([x * 7 & 255, y * 5 & 255, (x ^ y) & 255] + ([255] if bits == 32 else []))
                row[x * len(px):(x + 1) * len(px)] = px
        rows += row
    mask = bytearray()
    for y in range(height):
        row = bytearray(row_bytes(width, 1))
        for x in range(width):
            if (x < 2) or (y < 2):  # a transparent border on two sides
                row[x // 8] |= 0x80 >> (x % 8)
        mask += row
    return header + palette + bytes(rows) + bytes(mask)


def png(width, height):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\0" + bytes((x * 9 + y) & 255 for x in range(width * 4)) for y in range(height))
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw)) +
            chunk(b"IEND", b""))


def cursor(images):
    """images: list of (width, height, hotspot_x, hotspot_y, payload)."""
    out = struct.pack("<HHH", 0, 2, len(images))
    offset = 6 + 16 * len(images)
    payloads = b""
    for w, h, hx, hy, payload in images:
        out += struct.pack("<BBBBHHII", w & 255, h & 255, 0, 0, hx, hy, len(payload), offset)
        offset += len(payload)
        payloads += payload
    return out + payloads


def main():
    os.makedirs(OUT, exist_ok=True)
    seeds = {
        "bits1_32x32.cur": cursor([(32, 32, 3, 4, dib(32, 32, 1))]),
        "bits4_16x16.cur": cursor([(16, 16, 0, 0, dib(16, 16, 4))]),
        "bits8_8x5.cur": cursor([(8, 5, 7, 4, dib(8, 5, 8))]),
        "bits24_5x3.cur": cursor([(5, 3, 2, 1, dib(5, 3, 24))]),
        "bits32_4x4.cur": cursor([(4, 4, 1, 1, dib(4, 4, 32))]),
        "png_6x6.cur": cursor([(6, 6, 5, 5, png(6, 6))]),
        "two_images.cur": cursor([(16, 16, 1, 1, dib(16, 16, 1)), (6, 6, 2, 2, png(6, 6))]),
    }
    for name, data in seeds.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
