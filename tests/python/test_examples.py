"""The Python examples run, and the CSV example reproduces the gallery's line chart exactly."""

import subprocess
import sys

from conftest import REPO

EXAMPLES = REPO / "examples" / "python"


def test_csv_example_draws_the_gallery_line_chart(tmp_path, plotvane_exe):
    subprocess.run([plotvane_exe, str(REPO / "examples" / "line.pv")], cwd=tmp_path, check=True)
    out = tmp_path / "from-csv.png"
    subprocess.run([sys.executable, str(EXAMPLES / "line_from_csv.py"),
                    str(EXAMPLES / "temperature.csv"), str(out)], check=True)
    assert out.read_bytes() == (tmp_path / "line.png").read_bytes()


def test_thread_pool_example_prints_its_rate():
    run = subprocess.run([sys.executable, str(EXAMPLES / "thread_pool.py"), "2", "40"],
                         capture_output=True, text=True, check=True)
    assert run.stdout.startswith("40 charts on 2 threads in ")
    assert "charts per second" in run.stdout


def test_readme_example_draws_a_bar_chart(tmp_path):
    readme = (REPO / "README.md").read_text()
    section = readme.split("## From Python", 1)[1]
    code = section.split("```python\n", 1)[1].split("```", 1)[0]
    assert len(code.strip().splitlines()) == 6
    subprocess.run([sys.executable, "-c", code], cwd=tmp_path, check=True)
    from PIL import Image

    with Image.open(tmp_path / "bars.png") as image:
        assert image.format == "PNG"
