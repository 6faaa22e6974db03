"""Renders 1,000 pie charts to PNG bytes on a thread pool and prints the charts per second.
Each thread draws with its own Draw object; DrawGraph and the exports run without the GIL,
so the threads draw in parallel.

    python3 thread_pool.py [threads] [charts]
"""

import os
import sys
import time
from concurrent.futures import ThreadPoolExecutor

import plotvane

SLICES = [("Apples", 412, 0x3C14DC), ("Bananas", 288, 0x00D7FF), ("Cherries", 120, 0x3C1490),
          ("Grapes", 196, 0x8B3D48), ("Oranges", 254, 0x008CFF)]


def chart(i):
    d = plotvane.Draw()
    d.Width, d.Height = 400, 300
    d.GraphType = plotvane.dgtPie
    d.Title = f"Fruit sold in week {i}"
    d.TitleX, d.TitleY = 200, 8
    d.TitleTextAlign = plotvane.vgtaTopCentre
    d.CenterX, d.CenterY, d.PieDia, d.Offset = 165, 165, 170, 16
    for name, value, colour in SLICES:
        d.AddData(name, value + i % 50, colour)
    d.LegendX, d.LegendY = 310, 55
    d.DrawGraph()
    return d.BinData(plotvane.vgitPNG)


def main():
    threads = int(sys.argv[1]) if len(sys.argv) > 1 else os.cpu_count() or 1
    charts = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    start = time.perf_counter()
    with ThreadPoolExecutor(max_workers=threads) as pool:
        total = sum(len(png) for png in pool.map(chart, range(charts)))
    elapsed = time.perf_counter() - start
    print(f"{charts} charts on {threads} threads in {elapsed:.2f} s: "
          f"{charts / elapsed:.0f} charts per second ({total / charts / 1024:.1f} KiB each)")


if __name__ == "__main__":
    main()
