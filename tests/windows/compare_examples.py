#!/usr/bin/env python3
"""plotvane.exe under Wine against the Linux plotvane, on every example and on JPEG quality.

    compare_examples.py --windows-exe plotvane.exe --linux-exe plotvane \\
                        --examples examples/ --out build/windows/examples

Both programs run every examples/*.pv in a folder of their own; every file they write is decoded
here with Pillow. The two sides must write the same files, of the same format, mode and size, and
the same pixels everywhere but in text: GDI and FreeType draw glyphs (and size text cells) a
little differently, so pixels may differ only in small, text-sized patches; inside each patch
both sides show only colours found around it on the other side, and the ink covers the same box
(within a few pixels) with about as many pixels. Planted faults check that the comparison sees. A JPEG of the same chart at quality 20, 75
and 95 must be the same bytes on both sides, and the three qualities must differ.

Wine runs with the environment's WINEPREFIX and WINEDEBUG (CTest sets them). Exit status 0 when
everything matches, 1 with a report otherwise.
"""

import argparse
import os
import pathlib
import shutil
import subprocess
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFilter

# A patch of differing pixels counts as text when its box is no taller and no wider (turned
# text) than this many pixels on its short side.
MAX_TEXT_SIDE = 40
# Differing pixels are joined into patches across gaps of up to this many pixels.
JOIN = 3
# Text drawn by either side has about as much ink: the counts may differ by this fraction (bold
# titles differ most, about an eighth) plus a few pixels.
INK_RATIO = 0.25
INK_PIXELS = 8
# Ink is measured in a patch grown by this many pixels, so that it covers whole glyphs ...
INK_MARGIN = 4
# ... and the ink boxes of one patch may differ by this many pixels on each side (a comma's
# tail, for one, reaches a little lower under GDI).
INK_SLACK = 3

JPEG_SCRIPT = """Width = 300
Height = 200
GraphType = dgtPie
Title = "Quality"
AddData "North", 120, &H3030C0
AddData "South", 80, &HC03030
AddData "West", 45, &H30A030
DrawGraph
JpegQuality = 20
SaveToFile "q20.jpg"
JpegQuality = 75
SaveToFile "q75.jpg"
JpegQuality = 95
SaveToFile "q95.jpg"
"""


def run(command, cwd):
    done = subprocess.run(command, cwd=cwd, capture_output=True, text=True, timeout=300)
    if done.returncode != 0:
        raise SystemExit(f"{' '.join(map(str, command))} failed ({done.returncode}):\n"
                         f"{done.stdout}{done.stderr}")


def render(exe, wine, scripts, folder):
    if folder.exists():
        shutil.rmtree(folder)
    folder.mkdir(parents=True)
    for script in scripts:
        run(([wine] if wine else []) + [str(exe), str(script)], folder)
    return sorted(p.name for p in folder.iterdir())


def patches(mask):
    """Boxes (left, top, right, bottom) of the connected patches of a 1-bit mask."""
    grown = mask.filter(ImageFilter.MaxFilter(2 * JOIN + 1))
    w, h = grown.size
    on = grown.load()
    seen = set()
    boxes = []
    for y in range(h):
        for x in range(w):
            if not on[x, y] or (x, y) in seen:
                continue
            stack = [(x, y)]
            seen.add((x, y))
            left, top, right, bottom = x, y, x, y
            while stack:
                px, py = stack.pop()
                left, top = min(left, px), min(top, py)
                right, bottom = max(right, px), max(bottom, py)
                for nx, ny in ((px + 1, py), (px - 1, py), (px, py + 1), (px, py - 1)):
                    if 0 <= nx < w and 0 <= ny < h and on[nx, ny] and (nx, ny) not in seen:
                        seen.add((nx, ny))
                        stack.append((nx, ny))
            boxes.append((left, top, right + 1, bottom + 1))
    return boxes


def ink(image, box):
    """The box and the count of the pixels in `box` that differ from the colour most common on
    its border."""
    region = image.crop(box)
    w, h = region.size
    px = region.load()
    border = [px[x, 0] for x in range(w)] + [px[x, h - 1] for x in range(w)] + \
             [px[0, y] for y in range(h)] + [px[w - 1, y] for y in range(h)]
    background = max(set(border), key=border.count)
    ink_mask = Image.new("1", (w, h))
    ink_mask.putdata([1 if p != background else 0 for p in region.getdata()])
    found = ink_mask.getbbox()
    count = sum(1 for p in ink_mask.getdata() if p)
    if found is None:
        return None, 0
    return (found[0] + box[0], found[1] + box[1], found[2] + box[0], found[3] + box[1]), count


def compare_image(name, linux_path, windows_path):
    problems = []
    a, b = Image.open(linux_path), Image.open(windows_path)
    if (a.format, a.mode, a.size) != (b.format, b.mode, b.size):
        return [f"{name}: Linux {a.format} {a.mode} {a.size}, Windows {b.format} {b.mode} {b.size}"], 0
    a, b = a.convert("RGB"), b.convert("RGB")
    mask = ImageChops.difference(a, b).convert("L").point(lambda v: 255 if v else 0).convert("1")
    boxes = patches(mask) if mask.getbbox() else []
    pm = mask.load()
    for box in boxes:
        width, height = box[2] - box[0], box[3] - box[1]
        if min(width, height) > MAX_TEXT_SIDE:
            problems.append(f"{name}: pixels differ in {box}, larger than text")
            continue
        grown = (max(0, box[0] - INK_MARGIN), max(0, box[1] - INK_MARGIN),
                 min(a.width, box[2] + INK_MARGIN), min(a.height, box[3] + INK_MARGIN))
        # Where glyphs (or the text cells behind them) differ, each side shows colours the other
        # side has around there too: text colour, cell colour, what lies under the text. A shape
        # drawn on one side only brings a colour of its own.
        strange = set()
        for side, other in ((a, b), (b, a)):
            near = set(other.crop(grown).getdata())
            pixels = side.load()
            for y in range(box[1], box[3]):
                for x in range(box[0], box[2]):
                    if pm[x, y] and pixels[x, y] not in near:
                        strange.add(pixels[x, y])
        if strange:
            problems.append(f"{name}: pixels in {box} take colours {sorted(strange)} found only "
                            f"on one side")
            continue
        (box_a, count_a), (box_b, count_b) = ink(a, grown), ink(b, grown)
        if (box_a is None) != (box_b is None) or (
                box_a and any(abs(p - q) > INK_SLACK for p, q in zip(box_a, box_b))):
            problems.append(f"{name}: text in {box} inks {box_a} on Linux, {box_b} on Windows")
        elif abs(count_a - count_b) > INK_RATIO * max(count_a, count_b) + INK_PIXELS:
            problems.append(f"{name}: text in {box} has {count_a} ink pixels on Linux, "
                            f"{count_b} on Windows")
    return problems, len(boxes)


def comparison_sees_faults(sample, folder):
    """The comparison itself must not go blind: faults planted in a Linux image are reported,
    and the image against itself is not."""
    base = Image.open(sample).convert("RGB")
    w, h = base.size
    shifted = base.copy()
    shifted.paste(base.crop((0, 0, w - 4, h)), (4, 0))
    line = base.copy()
    ImageDraw.Draw(line).line((10, h // 3, w - 10, h // 3), fill=(255, 0, 1))
    dot = base.copy()
    ImageDraw.Draw(dot).rectangle((w // 2, h // 2, w // 2 + 3, h // 2 + 3), fill=(1, 2, 3))
    block = base.copy()
    ImageDraw.Draw(block).rectangle((20, 20, 90, 90), fill=base.getpixel((w - 1, h - 1)))
    reference = folder / "self-test-reference.png"
    base.save(reference)
    for fault, image in (("shift", shifted), ("line", line), ("dot", dot), ("block", block)):
        planted = folder / f"self-test-{fault}.png"
        image.save(planted)
        if not compare_image(fault, reference, planted)[0]:
            return f"the comparison does not see a planted {fault}"
    if compare_image("same", reference, reference)[0]:
        return "the comparison finds faults in an image against itself"
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--windows-exe", required=True, type=pathlib.Path)
    parser.add_argument("--linux-exe", required=True, type=pathlib.Path)
    parser.add_argument("--examples", required=True, type=pathlib.Path)
    parser.add_argument("--out", required=True, type=pathlib.Path)
    parser.add_argument("--wine", default="wine")
    args = parser.parse_args()
    if not args.linux_exe.exists():
        print(f"compare_examples: no Linux plotvane at {args.linux_exe}; build the release preset")
        return 77  # CTest's skip code

    args.out.mkdir(parents=True, exist_ok=True)
    jpeg_script = args.out / "jpeg-quality.pv"
    jpeg_script.write_text(JPEG_SCRIPT)
    scripts = sorted(args.examples.glob("*.pv")) + [jpeg_script.resolve()]
    scripts = [s.resolve() for s in scripts]

    linux = render(args.linux_exe.resolve(), None, scripts, args.out / "linux")
    windows = render(args.windows_exe.resolve(), args.wine, scripts, args.out / "windows")
    problems = []
    if linux != windows:
        problems.append(f"Linux wrote {linux}, Windows wrote {windows}")

    patches_seen = 0
    for name in sorted(set(linux) & set(windows)):
        lp, wp = args.out / "linux" / name, args.out / "windows" / name
        if name.endswith(".jpg"):
            if lp.read_bytes() != wp.read_bytes():
                problems.append(f"{name}: JPEG bytes differ ({lp.stat().st_size} on Linux, "
                                f"{wp.stat().st_size} on Windows)")
            continue
        found, count = compare_image(name, lp, wp)
        problems += found
        patches_seen += count
    qualities = [(args.out / "windows" / f"q{q}.jpg") for q in (20, 75, 95)]
    if all(q.exists() for q in qualities):
        sizes = [q.stat().st_size for q in qualities]
        if not sizes[0] < sizes[1] < sizes[2]:
            problems.append(f"JPEG quality has no effect on Windows: sizes {sizes}")

    samples = sorted((args.out / "linux").glob("*.png"))
    if samples:
        blind = comparison_sees_faults(samples[0], args.out)
        if blind:
            problems.append(blind)

    for p in problems:
        print(p)
    print(f"compare_examples: {len(scripts)} scripts, {len(linux)} files, "
          f"{patches_seen} text patches, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
