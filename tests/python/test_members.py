"""Member access through the member table: both spellings, dir(), the stub and the errors of
unknown names and wrong calls."""

import ast
import importlib.metadata
import pathlib

import pytest

import plotvane


def test_exact_and_other_spellings_reach_the_same_member():
    d = plotvane.Draw()
    d.GraphType = plotvane.dgtLine
    assert d.graphtype == plotvane.dgtLine
    d.GRAPHTYPE = plotvane.dgtVBar
    assert d.GraphType == plotvane.dgtVBar
    d.adddata("North", 120, 0x0000FF)
    d.AddData("South", 80, 0x00FF00)
    assert d.DataCount() == 2 and d.DATACOUNT() == 2
    assert d.ReadName(1) == "South" and d.readname(0) == "North"
    assert d.ReadColor(0) == 0x0000FF
    d.yTop = 250.5
    assert d.YTop == 250.5


def test_dir_lists_every_member_in_its_exact_spelling():
    names = {name for name, *_ in plotvane.members()}
    assert len(names) == 176
    assert names <= set(dir(plotvane.Draw())), names - set(dir(plotvane.Draw()))
    assert "graphtype" not in dir(plotvane.Draw())


def test_stub_declares_every_member_with_its_help():
    stub = (pathlib.Path(plotvane.__file__).parent / "__init__.pyi").read_text()
    ast.parse(stub)
    for name, kind, _signature, help_text in plotvane.members():
        assert f"def {name}(self" in stub, name
        if help_text:
            assert help_text.replace('"', '\\"') in stub, name
    assert "class TxGraphType(enum.IntEnum):" in stub
    assert "    dgtHStackedBar = 5\n" in stub
    assert "def BinData(self, ImageType: TxImageType | int) -> bytes:" in stub
    assert "def SaveToFile(self, FileName: str | os.PathLike[str]) -> None:" in stub


@pytest.mark.parametrize("name", ["Foo", "GraphTypes", "", "Draw_Graph"])
def test_unknown_names_raise_attribute_error(name):
    d = plotvane.Draw()
    with pytest.raises(AttributeError):
        getattr(d, name)
    with pytest.raises(AttributeError):
        setattr(d, name, 1)


def test_read_only_properties_refuse_puts_in_any_spelling():
    d = plotvane.Draw()
    for name in ("Version", "version", "FirstBarPos", "firstbarpos"):
        with pytest.raises(AttributeError):
            setattr(d, name, 1)
    assert d.Version.startswith("Plotvane 2.0.1.0")


@pytest.mark.parametrize(
    "call, signature",
    [
        (lambda d: d.AddData("North"), "Draw.AddData(Name: BSTR, Value: double, Colour: OLE_COLOR)"),
        (lambda d: d.AddData("N", 1, 2, 3), "Draw.AddData(Name: BSTR, Value: double, Colour: OLE_COLOR)"),
        (lambda d: d.AddData("N", "lots", 2), "Draw.AddData(Name: BSTR, Value: double, Colour: OLE_COLOR)"),
        (lambda d: d.AddData("N", [1], 2), "Draw.AddData(Name: BSTR, Value: double, Colour: OLE_COLOR)"),
        (lambda d: d.DrawGraph(1), "Draw.DrawGraph() -> void"),
        (lambda d: d.BinData(), "Draw.BinData(ImageType: TxImageType) -> VARIANT"),
        (lambda d: setattr(d, "OriginX", "abc"), "Draw.OriginX: long"),
        (lambda d: setattr(d, "Title", object()), "Draw.Title: BSTR"),
    ],
)
def test_wrong_argument_counts_and_kinds_raise_type_error_with_the_signature(call, signature):
    with pytest.raises(TypeError) as raised:
        call(plotvane.Draw())
    assert signature in str(raised.value)


def test_enumerations_are_int_enums_and_module_constants():
    assert issubclass(plotvane.TxGraphType, __import__("enum").IntEnum)
    assert plotvane.TxGraphType.dgtPie is plotvane.dgtPie
    assert [m.name for m in plotvane.TxImageType] == ["vgitBMP", "vgitGIF", "vgitJPG", "vgitPNG", "vgitPCX"]
    assert plotvane.vgitPNG == 3 and plotvane.gsDash == 2 and plotvane.dgstRightV == 5
    d = plotvane.Draw()
    d.PointStyle = plotvane.TxPointStyle.dgpsCircle
    assert d.PointStyle == 2


def test_installed_distribution_and_module_versions_agree():
    assert importlib.metadata.version("plotvane") == plotvane.__version__
    assert plotvane.Draw().Version.startswith("Plotvane " + plotvane.__version__)
