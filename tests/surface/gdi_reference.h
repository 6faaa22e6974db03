// What Windows' own text API says about "Arial", for the canvas text tests on Windows: the
// reference there is GDI itself (Wine's GDI, for one, rounds the metrics of the face it gives for
// "Arial" its own way, a pixel off Windows' Arial). The test sources that use it stay free of
// <windows.h>, whose TextOut and GetTextMetrics macros would rename the canvas's members.
#pragma once

#ifdef _WIN32

#include <string_view>

#include "surface/Canvas.h"

namespace pv {

// GetTextMetricsW of an "Arial" font of the given LOGFONT height.
TTextMetric GdiMetrics(int height);
// GetTextExtentPoint32W's width of the text in that font.
int GdiTextWidth(std::u32string_view text, int height);

}  // namespace pv

#endif
