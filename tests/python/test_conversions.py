"""The automation conversions, as the module passes them through, and bytes and paths."""

import io
import os
import pathlib

import pytest
from PIL import Image

import plotvane
from conftest import pie


@pytest.mark.parametrize(
    "name, put, expected",
    [
        ("OriginX", -1, 65535),           # 16-bit settings keep the low 16 bits
        ("OriginX", 70000, 70000 - 65536),
        ("PieDia", 150.5, 150),           # rounding half to even
        ("PieDia", 151.5, 152),
        ("PieDia", "90", 90),             # a text where a number is wanted
        ("GridStyle", 7, plotvane.gsSolid),
        ("GridStyle", plotvane.gsDot, plotvane.gsDot),
        ("DateTimeFormat", 5, plotvane.vgdtDateTime),
        ("DateTimeFormat", 2, plotvane.vgdtTime),
        ("ShowGrid", 2, True),
        ("ShowGrid", 0, False),
        ("GraphPen", 0x80000005, 0x80000005),  # a system colour, beyond the signed range
        ("BGColor", 0xFFFFFF, 0xFFFFFF),
        ("Title", 12.5, "12.5"),
        ("StartAngle", 0.1, pytest.approx(0.1)),
        ("GraphType", 42, 42),            # enumerations pass unchecked
    ],
)
def test_property_conversions(name, put, expected):
    d = plotvane.Draw()
    setattr(d, name, put)
    assert getattr(d, name) == expected


def test_legend_align_ignores_values_outside_the_enumeration():
    d = plotvane.Draw()
    d.LegendAlign = plotvane.vgtaBottomRight
    d.LegendAlign = 9
    assert d.LegendAlign == plotvane.vgtaBottomRight


@pytest.mark.parametrize(
    "image_type, signature",
    [
        (plotvane.vgitBMP, b"BM"),
        (plotvane.vgitGIF, b"GIF8"),
        (plotvane.vgitJPG, b"\xff\xd8"),
        (plotvane.vgitPNG, b"\x89PNG\r\n\x1a\n"),
        (plotvane.vgitPCX, b"\x0a"),
        (7, b"BM"),  # any other type is BMP
        (-1, b"BM"),
    ],
)
def test_bin_data_returns_bytes_of_the_format(image_type, signature):
    data = pie(plotvane.Draw()).BinData(image_type)
    assert type(data) is bytes and data.startswith(signature)


def test_picture_data_and_objects():
    d = pie(plotvane.Draw())
    assert type(d.PictureData) is bytes and len(d.PictureData) > 1000
    picture = d.Picture
    assert isinstance(picture, plotvane.Object)
    assert picture.Type == 1 and picture.width == round(400 * 2540 / 96)


def test_repr_png_decodes_with_pillow_at_the_chart_size():
    d = pie(plotvane.Draw())
    image = Image.open(io.BytesIO(d._repr_png_()))
    image.load()
    assert image.size == (400, 300)
    # The same pixels as the BMP export, decoded by Pillow too.
    bmp = Image.open(io.BytesIO(d.BinData(plotvane.vgitBMP))).convert("RGB")
    assert image.convert("RGB").tobytes() == bmp.tobytes()
    assert len(bmp.getcolors(1 << 16)) > 5


def test_save_to_file_accepts_str_and_path_like(tmp_path):
    d = pie(plotvane.Draw())
    d.SaveToFile(str(tmp_path / "a.png"))
    d.SaveToFile(tmp_path / "b.png")

    class Custom(os.PathLike):
        def __fspath__(self):
            return str(tmp_path / "c.png")

    d.SaveToFile(Custom())
    first = (tmp_path / "a.png").read_bytes()
    assert first == (tmp_path / "b.png").read_bytes() == (tmp_path / "c.png").read_bytes()
    assert first == d.BinData(plotvane.vgitPNG)
    assert pathlib.Path(tmp_path / "a.png").stat().st_size > 0
