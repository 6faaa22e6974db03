"""Shared helpers of the Python module's tests (run by scripts/test-packages in a fresh venv
against the installed module)."""

import os
import pathlib

import pytest

REPO = pathlib.Path(__file__).resolve().parents[2]


@pytest.fixture(scope="session")
def plotvane_exe():
    """The built plotvane script host, which the module's output must match byte for byte."""
    exe = os.environ.get("PV_PLOTVANE_EXE")
    if not exe or not os.access(exe, os.X_OK):
        pytest.fail("PV_PLOTVANE_EXE must name the built plotvane program")
    return exe


def pie(d, n=5):
    """The gallery's pie at 400 x 300: a few slices with labels, values and a legend."""
    import plotvane

    d.Width = 400
    d.Height = 300
    d.GraphType = plotvane.dgtPie
    d.CenterX = 160
    d.CenterY = 160
    d.PieDia = 180
    d.ShowNumbers = True
    for i in range(n):
        d.AddData(f"Slice {i}", 50 + 37 * i, (0x3C14DC * (i + 1)) & 0xFFFFFF)
    d.LegendX = 300
    d.LegendY = 40
    d.DrawGraph()
    return d
