#!/usr/bin/env python3
"""Compares the images Plotvane.dll wrote under Wine with the Linux build's images of the same
chart scripts, decoding both with ImageMagick.

Every text in the charts is magenta (see charts/*.pv), so text pixels are known on both sides.
GDI and FreeType may set different pixels inside a glyph, so text is compared by its bounding
boxes; every pixel away from text must be identical. JPEG is compared away from text in whole
16-pixel blocks, with one block of margin, since the encoder works in blocks.

  compare_images.py LINUX_DIR WINE_DIR chart ...
Exits 1 and says what differs when an image does not match.
"""
import subprocess
import sys

TEXT = (255, 0, 255)
FORMATS = ["bmp", "gif", "png", "pcx", "jpg"]
BOX_TOLERANCE = 3  # pixels each edge of a text's box may move between GDI and FreeType


def decode(path):
    """(width, height, rows of (r, g, b)) through ImageMagick."""
    ppm = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True,
                         capture_output=True).stdout
    fields = []
    pos = 0
    while len(fields) < 4:
        while ppm[pos:pos + 1].isspace():
            pos += 1
        end = pos
        while not ppm[end:end + 1].isspace():
            end += 1
        fields.append(ppm[pos:end])
        pos = end
    pos += 1
    width, height = int(fields[1]), int(fields[2])
    data = ppm[pos:]
    pixels = [tuple(data[i:i + 3]) for i in range(0, 3 * width * height, 3)]
    return width, height, pixels


def text_pixels(width, pixels):
    return {(i % width, i // width) for i, p in enumerate(pixels) if p == TEXT}


def grow(points, radius, width, height):
    out = set()
    for x, y in points:
        for dy in range(-radius, radius + 1):
            for dx in range(-radius, radius + 1):
                if 0 <= x + dx < width and 0 <= y + dy < height:
                    out.add((x + dx, y + dy))
    return out


def blobs(points):
    """Connected groups of points (8-neighbourhood)."""
    left = set(points)
    groups = []
    while left:
        seed = left.pop()
        group, todo = {seed}, [seed]
        while todo:
            x, y = todo.pop()
            for dy in (-1, 0, 1):
                for dx in (-1, 0, 1):
                    n = (x + dx, y + dy)
                    if n in left:
                        left.remove(n)
                        group.add(n)
                        todo.append(n)
        groups.append(group)
    return groups


def box(points):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return min(xs), min(ys), max(xs), max(ys)


def compare(linux_path, wine_path, linux_text, wine_text, blocks):
    lw, lh, lp = decode(linux_path)
    ww, wh, wp = decode(wine_path)
    if (lw, lh) != (ww, wh):
        return [f"size {ww}x{wh}, expected {lw}x{lh}"]
    problems = []
    text = grow(linux_text | wine_text, 2, lw, lh)
    if blocks:
        cells = {(x // 16, y // 16) for x, y in text}
        cells = {(cx + dx, cy + dy) for cx, cy in cells for dx in (-1, 0, 1) for dy in (-1, 0, 1)}
        away = lambda x, y: (x // 16, y // 16) not in cells
    else:
        away = lambda x, y: (x, y) not in text
    differing = [(i % lw, i // lw) for i in range(lw * lh)
                 if lp[i] != wp[i] and away(i % lw, i // lw)]
    if differing:
        problems.append(f"{len(differing)} pixels away from text differ, first at "
                        f"{differing[0]}: {wp[differing[0][1] * lw + differing[0][0]]} instead "
                        f"of {lp[differing[0][1] * lw + differing[0][0]]}")
    if not blocks:
        for group in blobs(grow(linux_text | wine_text, 4, lw, lh)):
            ours = linux_text & group
            theirs = wine_text & group
            if not ours or not theirs:
                problems.append(f"text near {box(group)} drawn on one side only")
                continue
            a, b = box(ours), box(theirs)
            if max(abs(u - v) for u, v in zip(a, b)) > BOX_TOLERANCE:
                problems.append(f"text box {b}, expected {a}")
    return problems


def main(argv):
    linux_dir, wine_dir, charts = argv[1], argv[2], argv[3:]
    failures = 0
    compared = 0
    for chart in charts:
        lw, _, lp = decode(f"{linux_dir}/{chart}.png")
        ww, _, wp = decode(f"{wine_dir}/{chart}.png")
        linux_text, wine_text = text_pixels(lw, lp), text_pixels(ww, wp)
        if not linux_text:
            print(f"FAIL {chart}: the Linux image has no text to compare")
            failures += 1
        for fmt in FORMATS:
            problems = compare(f"{linux_dir}/{chart}.{fmt}", f"{wine_dir}/{chart}.{fmt}",
                               linux_text, wine_text, blocks=(fmt == "jpg"))
            compared += 1
            for p in problems:
                print(f"FAIL {chart}.{fmt}: {p}")
            failures += 1 if problems else 0
    print(f"{compared - failures} images match, {failures} differ")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
