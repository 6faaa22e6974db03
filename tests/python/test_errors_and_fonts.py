"""Failures as plotvane.Error with the system's message and code, and live fonts."""

import pytest

import plotvane
from conftest import pie


def test_error_carries_the_message_and_the_hresult():
    with pytest.raises(plotvane.Error) as raised:
        plotvane.Draw().DrawGraph()
    assert str(raised.value) == "No data items or points defined."
    assert raised.value.hresult == 0x8000FFFF
    assert isinstance(raised.value, RuntimeError)


@pytest.mark.parametrize(
    "call, hresult",
    [
        (lambda d: setattr(d, "OriginX", 1e12), 0x8002000A),   # overflow
        (lambda d: d.SaveToFile("x.png"), 0x8000FFFF),  # nothing drawn yet
        (lambda d: (d.DrawGraph(), d.SaveToFile("/nonexistent-folder/x.png")), 0x8000FFFF),
        (lambda d: setattr(d.TitleFont, "Size", -3), 0x8000FFFF),
    ],
)
def test_failures_keep_their_codes(call, hresult):
    d = plotvane.Draw()
    d.AddData("North", 1, 0)
    with pytest.raises(plotvane.Error) as raised:
        call(d)
    assert raised.value.hresult == hresult
    assert str(raised.value)


def test_a_failed_call_leaves_the_object_usable():
    d = plotvane.Draw()
    with pytest.raises(plotvane.Error):
        d.DrawGraph()
    pie(d)
    assert d.DataCount() == 5


def test_fonts_are_live():
    d = plotvane.Draw()
    font = d.TitleFont
    font.Size = 14
    font.bold = True
    assert d.TitleFont.Size == 14 and d.titlefont.Bold is True
    assert isinstance(font, plotvane.Font)
    d.Title = "Quarterly"
    d.TitleX = 10
    d.TitleY = 10
    pie(d)
    big = d.BinData(plotvane.vgitBMP)
    d.TitleFont.Size = 8
    d.DrawGraph()
    assert d.BinData(plotvane.vgitBMP) != big
    d.TitleFont.Size = 14
    d.DrawGraph()
    assert d.BinData(plotvane.vgitBMP) == big
    with pytest.raises(AttributeError):
        font.Colour


def test_a_font_property_takes_another_font():
    d = plotvane.Draw()
    d.LabelFont.Name = "Liberation Serif"
    d.LabelFont.Size = 17
    d.TitleFont = d.LabelFont
    assert d.TitleFont.Name == "Liberation Serif" and d.TitleFont.Size == 17
    with pytest.raises(TypeError):
        d.TitleFont = 12
