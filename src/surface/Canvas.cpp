// Shapes and lines. (Placeholder bodies: they log only, until the rasteriser lands.)
#include "surface/Canvas.h"

#include <utility>

namespace pv {

CanvasOp TCanvas::MakeOp(CanvasOp::Kind kind, std::vector<int> args, std::string_view text) const {
  CanvasOp op{kind, std::move(args), std::string(text)};
  op.pen = Pen.Color;
  op.pen_width = Pen.Width;
  op.pen_style = Pen.Style;
  op.brush = Brush.Color();
  op.brush_clear = Brush.Style() == TBrushStyle::bsClear;
  op.font_color = Font.Color;
  op.escapement = Font.Escapement;
  op.align = text_align_;
  return op;
}

void TCanvas::Log(CanvasOp::Kind kind, std::vector<int> args, std::string_view text) {
  if (log_ != nullptr) log_->push_back(MakeOp(kind, std::move(args), text));
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  Log(CanvasOp::kRectangle, {x1, y1, x2, y2});
}
void TCanvas::Ellipse(int x1, int y1, int x2, int y2) { Log(CanvasOp::kEllipse, {x1, y1, x2, y2}); }
void TCanvas::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  Log(CanvasOp::kPie, {x1, y1, x2, y2, x3, y3, x4, y4});
}
void TCanvas::Polygon(std::span<const TPoint> points) {
  std::vector<int> args;
  for (const auto& p : points) {
    args.push_back(p.x);
    args.push_back(p.y);
  }
  Log(CanvasOp::kPolygon, std::move(args));
}
void TCanvas::MoveTo(int x, int y) {
  Log(CanvasOp::kMoveTo, {x, y});
  pen_pos_ = {x, y};
}
void TCanvas::LineTo(int x, int y) {
  Log(CanvasOp::kLineTo, {x, y});
  pen_pos_ = {x, y};
}
void TCanvas::FillRect(const TRect&) {}
void TCanvas::Draw(int, int, const TBitmap&) {}

}  // namespace pv
