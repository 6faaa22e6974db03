"""The module's output equals the plotvane script host's for the same calls: every gallery
script is run by the host and, translated line by line, through the module."""

import re
import subprocess

import pytest

import plotvane
from conftest import REPO

GALLERY = sorted((REPO / "examples").glob("*.pv"))
TOKEN = re.compile(r'"(?:[^"]|"")*"|[^,]+')


def value(text):
    text = text.strip()
    if text.startswith('"'):
        return text[1:-1].replace('""', '"')
    if text.upper().startswith("&H"):
        return int(text[2:], 16)
    if text.lower() in ("true", "false"):
        return text.lower() == "true"
    if re.fullmatch(r"-?\d+", text):
        return int(text)
    if re.fullmatch(r"-?[\d.]+(e[-+]?\d+)?", text, re.I):
        return float(text)
    return getattr(plotvane, text)  # an enumeration value


def strip_comment(line):
    inside = False
    for i, c in enumerate(line):
        if c == '"':
            inside = not inside
        elif c == "'" and not inside:
            return line[:i]
    return line


def run_in_python(script, out_dir):
    """The script's lines as Python: puts, calls, and files saved under out_dir."""
    d = plotvane.Draw()
    for raw in script.read_text().splitlines():
        line = strip_comment(raw).strip()
        if not line or line.startswith("#"):
            continue
        m = re.fullmatch(r"([A-Za-z.]+)\s*=\s*(.+)", line)
        if m:
            *path, last = m.group(1).split(".")
            target = d
            for name in path:
                target = getattr(target, name)
            setattr(target, last, value(m.group(2)))
            continue
        name, _, rest = line.partition(" ")
        args = [value(t) for t in TOKEN.findall(rest)] if rest.strip() else []
        if name.lower() == "savetofile":
            args = [out_dir / args[0]]  # a pathlib.Path
        getattr(d, name)(*args)


@pytest.mark.parametrize("script", GALLERY, ids=[p.stem for p in GALLERY])
def test_gallery_scripts_give_the_script_hosts_bytes(script, tmp_path, plotvane_exe):
    host_dir = tmp_path / "host"
    py_dir = tmp_path / "python"
    host_dir.mkdir()
    py_dir.mkdir()
    subprocess.run([plotvane_exe, str(script)], cwd=host_dir, check=True)
    run_in_python(script, py_dir)
    host_files = sorted(p.name for p in host_dir.iterdir())
    assert host_files and host_files == sorted(p.name for p in py_dir.iterdir())
    for name in host_files:
        assert (py_dir / name).read_bytes() == (host_dir / name).read_bytes(), name


def test_printed_values_match(tmp_path, plotvane_exe):
    script = tmp_path / "values.pv"
    script.write_text("OriginX = -1\nGridStyle = 7\nAddData \"A\", 2.5, &HFF\n"
                      "? OriginX\n? GridStyle\n? ReadValue(0)\n? DataCount\n")
    out = subprocess.run([plotvane_exe, str(script)], capture_output=True, text=True, check=True)
    d = plotvane.Draw()
    d.OriginX = -1
    d.GridStyle = 7
    d.AddData("A", 2.5, 0xFF)
    assert out.stdout.split() == [str(d.OriginX), str(d.GridStyle), repr(d.ReadValue(0)),
                                  str(d.DataCount())]
