"""Plotvane charts for Python.

    import plotvane
    d = plotvane.Draw()
    d.GraphType = plotvane.dgtVBar
    d.AddData("North", 120, 0x0000FF)
    d.DrawGraph()
    png = d.BinData(plotvane.vgitPNG)

Draw is late-bound through the automation member table: the same member names (ignoring
case), conversions and errors as the Plotvane.Draw automation object. Failures raise
plotvane.Error, which carries .hresult. The enumerations are IntEnum classes
(plotvane.TxGraphType.dgtPie) and module constants (plotvane.dgtPie).
"""

import enum as _enum

from ._plotvane import Draw, Error, Font, Object, __version__, members
from ._plotvane import _enums

__all__ = ["Draw", "Error", "Font", "Object", "members", "__version__"]


def _define_enumerations():
    # Built from the type library's tables at import, so no list of values is kept here.
    for name, doc, values in _enums():
        cls = _enum.IntEnum(name, values, module=__name__)
        if doc:
            cls.__doc__ = doc
        globals()[name] = cls
        __all__.append(name)
        for member in cls:
            globals()[member.name] = member
            __all__.append(member.name)


_define_enumerations()
del _define_enumerations
