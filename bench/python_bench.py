"""The Python module's costs (run by scripts/bench-python, which installs what it needs):

  * the overhead of an attribute put, a method call and AddData over the direct C++ call,
    from package_bench's figures for the same calls (target: at most 300 ns);
  * charts per second for the gallery's pie at 400 x 300 to PNG bytes, on 1 and 2 threads
    (target: 2 threads give at least 1.8 times the charts of one on two cores);
  * matplotlib (Agg) drawing a similar pie to PNG in the same process, for the ratio.

CPU times are used for the per-call figures (others' work on a busy machine stays out); the
charts per second are wall-clock rates, each the median of several rounds.
"""

import argparse
import io
import json
import statistics
import subprocess
import sys
import threading
import time
import timeit

import plotvane

SLICES = [("Apples", 412, 0x3C14DC), ("Bananas", 288, 0x00D7FF), ("Cherries", 120, 0x3C1490),
          ("Grapes", 196, 0x8B3D48), ("Oranges", 254, 0x008CFF)]


def plotvane_pie():
    """The gallery's pie (examples/pie.pv) at 400 x 300, as PNG bytes."""
    d = plotvane.Draw()
    d.Width = 400
    d.Height = 300
    d.GraphType = plotvane.dgtPie
    d.BGColor = 0xFFFFFF
    d.Title = "Fruit sold this week"
    d.TitleX = 200
    d.TitleY = 8
    d.TitleTextAlign = plotvane.vgtaTopCentre
    d.TitleFont.Size = 14
    d.TitleFont.Bold = True
    d.CenterX = 165
    d.CenterY = 165
    d.PieDia = 170
    d.Offset = 16
    d.StartAngle = 90
    d.LabelFont.Size = 9
    for name, value, colour in SLICES:
        d.AddData(name, value, colour)
    d.LegendX = 310
    d.LegendY = 55
    d.LegendFont.Size = 9
    d.DrawGraph()
    return d.BinData(plotvane.vgitPNG)


def matplotlib_pie():
    """A similar pie through matplotlib's Agg backend: labels, values, legend, title."""
    from matplotlib.figure import Figure

    fig = Figure(figsize=(4, 3), dpi=100)
    ax = fig.add_axes((0.02, 0.02, 0.7, 0.86))
    colours = [((c & 0xFF) / 255, ((c >> 8) & 0xFF) / 255, (c >> 16) / 255) for _, _, c in SLICES]
    ax.pie([v for _, v, _ in SLICES], labels=[n for n, _, _ in SLICES], colors=colours,
           startangle=90, autopct="%d", textprops={"fontsize": 8})
    fig.legend([n for n, _, _ in SLICES], loc="upper right", fontsize=8)
    fig.suptitle("Fruit sold this week", fontsize=12, fontweight="bold")
    out = io.BytesIO()
    fig.savefig(out, format="png")
    return out.getvalue()


def per_call_ns(statement, setup="pass", number=200_000, repeat=7, env=None):
    timer = timeit.Timer(statement, setup, timer=time.process_time, globals=env)
    return statistics.median(timer.repeat(repeat, number)) / number * 1e9


SHARES = {}


def rate(make, threads, charts):
    """Charts per second with `threads` threads making `charts` charts between them. The CPU
    the process got over the wall time is kept in SHARES: on a busy machine it shows how many
    cores the run really had."""
    each = charts // threads
    barrier = threading.Barrier(threads + 1)

    def work():
        barrier.wait()
        for _ in range(each):
            make()

    pool = [threading.Thread(target=work) for _ in range(threads)]
    for t in pool:
        t.start()
    start = time.perf_counter()
    cpu = time.process_time()
    barrier.wait()
    for t in pool:
        t.join()
    wall = time.perf_counter() - start
    SHARES.setdefault((make.__name__, threads), []).append((time.process_time() - cpu) / wall)
    return each * threads / wall


def two_processes(charts):
    """Charts per second of two single-threaded processes drawing side by side: what two
    threads would reach if they shared nothing, on the cores this machine gives us now."""
    procs = [subprocess.Popen([sys.executable, __file__, "--child", str(charts)],
                              stdout=subprocess.PIPE, text=True) for _ in range(2)]
    return sum(float(p.communicate()[0]) for p in procs)


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--child":
        print(rate(plotvane_pie, 1, int(sys.argv[2])))
        return
    parser = argparse.ArgumentParser()
    parser.add_argument("--direct", help="package_bench's JSON output")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--charts", type=int, default=200)
    args = parser.parse_args()

    d = plotvane.Draw()
    env = {"d": d, "plotvane": plotvane}
    python = {
        "PutOriginX": per_call_ns("d.OriginX = 5", env=env),
        "DataCount": per_call_ns("d.DataCount()", env=env),
        # AddData in rounds of 1000 calls and a ClearData, as package_bench makes them.
        "AddData": per_call_ns(
            "for _ in r: d.AddData('North', 120, 0x0000FF)\nd.ClearData()",
            setup="r = range(1000)", number=200, env=env) / 1000,
    }
    direct = {}
    if args.direct:
        with open(args.direct) as f:
            for b in json.load(f)["benchmarks"]:
                if b.get("aggregate_name") == "median":
                    unit = {"ns": 1, "us": 1e3, "ms": 1e6}[b["time_unit"]]
                    direct[b["run_name"].removeprefix("BM_")] = b["cpu_time"] * unit
    print("Per call, CPU ns (medians): python | direct C++ | Invoke | overhead over direct")
    for name, ns in python.items():
        d_ns = direct.get("Direct" + name)
        i_ns = direct.get("Invoke" + name)
        if d_ns is None:
            print(f"  {name:12} {ns:7.0f}")
        else:
            print(f"  {name:12} {ns:7.0f} | {d_ns:7.1f} | {i_ns:7.1f} | {ns - d_ns:7.0f}")

    assert plotvane_pie().startswith(b"\x89PNG")
    have_matplotlib = True
    try:
        matplotlib_pie()
    except ImportError:
        have_matplotlib = False
    one, two, procs, mpl = [], [], [], []
    for _ in range(args.rounds):
        one.append(rate(plotvane_pie, 1, args.charts))
        two.append(rate(plotvane_pie, 2, args.charts))
        procs.append(two_processes(args.charts // 2))
        if have_matplotlib:
            mpl.append(rate(matplotlib_pie, 1, max(20, args.charts // 10)))
    print(f"plotvane pie 400x300 to PNG, charts/s over {args.rounds} rounds:")
    print(f"  1 thread : median {statistics.median(one):7.1f}  best {max(one):7.1f}")
    print(f"  2 threads: median {statistics.median(two):7.1f}  best {max(two):7.1f}")
    print(f"  2 processes of 1 thread: median {statistics.median(procs):7.1f}  "
          f"(2 threads reach {statistics.median(two) / statistics.median(procs):.2f} of it)")
    for threads in (1, 2):
        share = statistics.median(SHARES[("plotvane_pie", threads)])
        print(f"  {threads} thread(s): the process had {share:.2f} cores (median CPU / wall)")
    print(f"  2/1 ratio: median {statistics.median(two) / statistics.median(one):.2f}  "
          f"best {max(two) / max(one):.2f}")
    if have_matplotlib:
        print(f"matplotlib (Agg) pie to PNG, 1 thread: median {statistics.median(mpl):7.1f} charts/s"
              f"  -> plotvane is {statistics.median(one) / statistics.median(mpl):.1f}x faster")


if __name__ == "__main__":
    main()
