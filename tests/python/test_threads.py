"""Charts drawn on a thread pool equal the same charts drawn one after another."""

from concurrent.futures import ThreadPoolExecutor

import plotvane
from conftest import pie


def chart(i):
    d = plotvane.Draw()
    d.Title = f"Chart {i}"
    d.TitleX = 10
    d.TitleY = 5
    pie(d, n=2 + i % 6)
    if i % 3 == 0:
        d.GraphType = plotvane.dgtVBar
        d.ShowGrid = True
        d.DrawGraph()
    return d.BinData(plotvane.vgitPNG if i % 2 else plotvane.vgitGIF)


def test_thread_pool_results_equal_serial_results():
    serial = [chart(i) for i in range(24)]
    with ThreadPoolExecutor(max_workers=4) as pool:
        parallel = list(pool.map(chart, range(24)))
    assert parallel == serial
    assert len(set(serial)) == len(serial)


def test_one_object_shared_by_threads_stays_consistent():
    d = pie(plotvane.Draw())
    expected = d.BinData(plotvane.vgitPNG)

    def work(_):
        d.DrawGraph()
        return d.BinData(plotvane.vgitPNG)

    with ThreadPoolExecutor(max_workers=4) as pool:
        assert set(pool.map(work, range(16))) == {expected}
