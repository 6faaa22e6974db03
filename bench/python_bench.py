"""The Python module's costs (run by scripts/bench-python, which installs what it needs):

  * the overhead of an attribute put, a method call and AddData over the direct C++ call,
    from package_bench's figures for the same calls (target: at most 300 ns);
  * charts per second for the gallery's pie at 400 x 300 to PNG bytes, on 1 and 2 threads
    (target: 2 threads give at least 1.8 times the charts of one on two cores);
  * matplotlib (Agg) drawing a similar pie to PNG in the same process, for the ratio.

CPU times are used for the per-call figures (others' work on a busy machine stays out); the
charts per second are wall-clock rates in windows of fixed length, each the median of several
rounds. Two processes drawing side by side are measured alongside, the same way: what two
threads would reach if they shared nothing, on the cores the machine gives us at the time.
With each rate comes the CPU the workers had over the window (the cores they really had on a
busy machine) and, for two threads, how long a thread was blocked: the direct measure of
anything the threads serialise on.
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


# Charts per second are counted in a window of fixed length that every worker (thread or
# process) starts at the same instant, warmed up beforehand, and works through to its end: a
# chart counts when it is finished inside the window. Counting a fixed number of charts
# instead measures until the slowest worker is done, so the window's tail, where one worker
# runs alone after a preemption, and the stagger of starts weigh on the two-worker figures
# (with 100 charts a worker, a round lasted 60 ms and a few milliseconds of tail cost ten per
# cent). One thread, two threads and two processes are measured the same way, interleaved.


def schedstat():
    """This thread's time on a CPU and time waiting for one, in seconds (None if the kernel
    does not keep them)."""
    try:
        with open(f"/proc/self/task/{threading.get_native_id()}/schedstat") as f:
            run, wait = f.read().split()[:2]
        return int(run) / 1e9, int(wait) / 1e9
    except (OSError, ValueError):
        return None


def window(make, threads, start_at, stop_at):
    """Runs `make` on `threads` threads from `start_at` to `stop_at` (time.monotonic, which
    all processes share). Returns, per thread, (charts finished in the window, seconds the
    thread ran, seconds on a CPU, seconds waiting for a CPU or None, seconds blocked or None).
    Blocked is neither running nor waiting to run: waiting for the GIL or for a lock."""
    results = [None] * threads
    errors = []

    def work(i):
        try:
            results[i] = run()
        except BaseException as e:  # reported by the caller's thread
            errors.append(e)

    def run():
        # Each thread's first chart stays out of the window: the thread's own fonts, deflate
        # state and allocator arena are made then.
        make()
        time.sleep(max(0.0, start_at - time.monotonic()))
        sched0, cpu0, t0 = schedstat(), time.thread_time(), time.monotonic()
        charts = 0
        while True:
            make()
            if time.monotonic() > stop_at:
                break
            charts += 1
        elapsed, cpu, sched1 = time.monotonic() - t0, time.thread_time() - cpu0, schedstat()
        waited = blocked = None
        if sched0 and sched1:
            waited = sched1[1] - sched0[1]
            blocked = max(0.0, elapsed - (sched1[0] - sched0[0]) - waited)
        return charts, elapsed, cpu, waited, blocked

    pool = [threading.Thread(target=work, args=(i,)) for i in range(threads)]
    for t in pool:
        t.start()
    for t in pool:
        t.join()
    if errors:
        raise errors[0]
    return results


class Round:
    """One configuration's figures from one window."""

    def __init__(self, results, seconds):
        self.rate = sum(r[0] for r in results) / seconds
        self.cores = sum(r[2] for r in results) / max(r[1] for r in results)
        # CPU a chart costs (the uncounted last chart of each worker included on both sides).
        self.cpu_per_chart = sum(r[2] for r in results) / max(1, sum(r[0] + 1 for r in results))
        self.blocked = ([r[4] / r[1] for r in results]
                        if all(r[4] is not None for r in results) else None)
        self.waited = ([r[3] / r[1] for r in results]
                       if all(r[3] is not None for r in results) else None)


class Child:
    """A process drawing on one thread, told each window by a line on its standard input."""

    def __init__(self):
        self.proc = subprocess.Popen([sys.executable, __file__, "--child"],
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        if self.proc.stdout.readline().strip() != "ready":
            raise RuntimeError("the drawing process did not start")

    def start(self, start_at, stop_at):
        self.proc.stdin.write(f"{start_at!r} {stop_at!r}\n")
        self.proc.stdin.flush()

    def result(self):
        return json.loads(self.proc.stdout.readline())

    def close(self):
        self.proc.stdin.close()
        self.proc.wait()


def child():
    plotvane_pie()
    print("ready", flush=True)
    for line in sys.stdin:
        start_at, stop_at = map(float, line.split())
        print(json.dumps(window(plotvane_pie, 1, start_at, stop_at)[0]), flush=True)


# Workers are told to start this long after the window is set, time to be ready.
LEAD = 0.25


def measure_threads(make, threads, seconds):
    start_at = time.monotonic() + LEAD
    return Round(window(make, threads, start_at, start_at + seconds), seconds)


def measure_processes(children, seconds):
    start_at = time.monotonic() + LEAD
    for c in children:
        c.start(start_at, start_at + seconds)
    return Round([c.result() for c in children], seconds)


def median(values):
    return statistics.median(values)


def main():
    if sys.argv[1:] == ["--child"]:
        child()
        return
    parser = argparse.ArgumentParser()
    parser.add_argument("--direct", help="package_bench's JSON output")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--seconds", type=float, default=1.0, help="length of a window")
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
    children = [Child(), Child()]
    one, two, procs, mpl = [], [], [], []
    try:
        for _ in range(args.rounds):
            one.append(measure_threads(plotvane_pie, 1, args.seconds))
            two.append(measure_threads(plotvane_pie, 2, args.seconds))
            procs.append(measure_processes(children, args.seconds))
            if have_matplotlib:
                mpl.append(measure_threads(matplotlib_pie, 1, max(2.0, args.seconds)))
    finally:
        for c in children:
            c.close()

    def rates(rounds):
        return [r.rate for r in rounds]

    print(f"plotvane pie 400x300 to PNG, charts/s in windows of {args.seconds:g} s, "
          f"{args.rounds} rounds:")
    for name, rounds in (("1 thread", one), ("2 threads", two), ("2 processes", procs)):
        print(f"  {name:11}: median {median(rates(rounds)):7.1f}  best {max(rates(rounds)):7.1f}"
              f"  cores (CPU / wall) median {median([r.cores for r in rounds]):.2f}"
              f"  CPU a chart {median([r.cpu_per_chart for r in rounds]) * 1e6:5.0f} us")
    print(f"  2/1 ratio: median {median([b.rate / a.rate for a, b in zip(one, two)]):.2f} "
          f"(round by round), {median(rates(two)) / median(rates(one)):.2f} (of the medians), "
          f"best {max(rates(two)) / max(rates(one)):.2f}")
    print(f"  2 threads reach {median([t.rate / p.rate for t, p in zip(two, procs)]):.2f} "
          f"of 2 processes (median round by round)")
    if all(r.blocked is not None for r in two):
        blocked = median([max(r.blocked) for r in two])
        waited = median([max(r.waited) for r in two])
        print(f"  2 threads, the more hindered thread: blocked (GIL or a lock) {blocked:.1%} of "
              f"the window, waiting for a CPU (others' work) {waited:.1%} (medians)")
    if have_matplotlib:
        print(f"matplotlib (Agg) pie to PNG, 1 thread: median {median(rates(mpl)):7.1f} charts/s"
              f"  -> plotvane is {median(rates(one)) / median(rates(mpl)):.1f}x faster")

if __name__ == "__main__":
    main()
