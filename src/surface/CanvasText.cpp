// Text output and measurement. (Placeholder bodies until the glyph source lands.)
#include "surface/Canvas.h"

namespace pv {

void TCanvas::TextOut(int x, int y, std::string_view text) { Log(CanvasOp::kTextOut, {x, y}, text); }
int TCanvas::TextWidth(std::string_view text) { return TextExtent(text).cx; }
int TCanvas::TextHeight(std::string_view text) { return TextExtent(text).cy; }
TSize TCanvas::TextExtent(std::string_view) { return {}; }
TTextMetric TCanvas::GetTextMetrics() { return {}; }
unsigned TCanvas::SetTextAlign(unsigned align) {
  const unsigned previous = text_align_;
  text_align_ = align;
  return previous;
}
int TCanvas::DrawTextEx(std::string_view text, TRect& r, unsigned format) {
  if ((format & DT_CALCRECT) == 0) Log(CanvasOp::kDrawText, {r.Left, r.Top}, text);
  return 0;
}

}  // namespace pv
