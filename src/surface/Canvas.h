// TCanvas: pen, brush and font drawing on a TBitmap, with the classic raster rules hosts rely
// on: rectangles and ellipses leave out their right column and bottom row, lines leave out their
// end point, polygons fill alternate, and dashed and dotted pens use the classic patterns (a
// wide pen keeps the pattern, each dash as wide as the pen).
//
//   pv::TBitmap bmp;  bmp.SetSize(100, 50);
//   pv::TCanvas canvas(bmp);
//   canvas.Brush.SetColor(pv::clWhite);
//   canvas.Pen.Color = pv::clBlack;
//   canvas.Rectangle(0, 0, 100, 50);
//   canvas.SetTextAlign(pv::taRight | pv::taBottom);
//   canvas.TextOut(90, 40, "Sales");
//
// Text is UTF-8; an invalid byte draws as U+FFFD. Tests can attach a CanvasLog to see the
// drawing calls with their coordinates instead of (as well as) pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "surface/Bitmap.h"
#include "surface/Font.h"
#include "surface/Types.h"

namespace pv {

class GlyphFont;  // platform/GlyphSource.h
struct GlyphImage;

enum class TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum class TBrushStyle { bsSolid, bsClear };

struct TPen {
  TColor Color = clBlack;
  int Width = 1;
  TPenStyle Style = TPenStyle::psSolid;
};

class TBrush {
 public:
  TColor Color() const { return color_; }
  // Setting a colour makes a clear brush solid again.
  void SetColor(TColor color) {
    color_ = color;
    style_ = TBrushStyle::bsSolid;
  }
  TBrushStyle Style() const { return style_; }
  void SetStyle(TBrushStyle style) { style_ = style; }

 private:
  TColor color_ = clWhite;
  TBrushStyle style_ = TBrushStyle::bsSolid;
};

// Text alignment flags, with the values the classic text API gives its TA_ flags; named apart
// from <windows.h>'s macros so that any source may include both.
constexpr unsigned taLeft = 0;
constexpr unsigned taRight = 2;
constexpr unsigned taCenter = 6;
constexpr unsigned taTop = 0;
constexpr unsigned taBottom = 8;
constexpr unsigned taBaseline = 24;

// DrawTextEx flags, with the values of its DT_ flags.
constexpr unsigned dtLeft = 0;
constexpr unsigned dtCenter = 1;
constexpr unsigned dtRight = 2;
constexpr unsigned dtNoClip = 0x100;
constexpr unsigned dtCalcRect = 0x400;

struct TTextMetric {
  int tmHeight = 0;
  int tmAscent = 0;
  int tmDescent = 0;
};

// One drawing call, as a CanvasLog records it.
struct CanvasOp {
  enum Kind { kRectangle, kEllipse, kPie, kPolygon, kMoveTo, kLineTo, kTextOut, kDrawText };
  Kind kind;
  std::vector<int> args;  // coordinates in call order (polygon: x0,y0,x1,y1,...)
  std::string text;       // TextOut and DrawText
  TColor pen = 0;
  int pen_width = 1;
  TPenStyle pen_style = TPenStyle::psSolid;
  TColor brush = 0;
  bool brush_clear = false;
  TColor font_color = 0;
  int escapement = 0;
  unsigned align = 0;
};
using CanvasLog = std::vector<CanvasOp>;

namespace detail {

// Working storage the shape rasteriser keeps between calls, so that drawing allocates nothing
// once warm. Only Canvas.cpp looks inside.
struct ScanEdge {
  double x_top;     // x where the edge starts
  double y_top;     // the edge covers scanlines y_top <= y < y_bottom
  double y_bottom;
  double slope;     // dx / dy
};
struct RowSpan {
  int x0 = 0;  // columns [x0, x1); empty when x0 >= x1
  int x1 = 0;
};
// An ellipse's outer (pen) and inner (brush) spans for the bitmap rows it touches. A pie chart
// draws a dozen slices over one box, so the rows are worked out once per box and pen.
struct EllipseRowsKey {
  std::int64_t left = 0, top = 0, right = 0, bottom = 0;
  int ring = -1, pen_width = 0, width = 0, height = 0;
  friend bool operator==(const EllipseRowsKey&, const EllipseRowsKey&) = default;
};
struct RasterScratch {
  std::vector<ScanEdge> edges;
  std::vector<std::uint32_t> active;
  std::vector<double> crossings;
  std::vector<double> path;  // x, y pairs of a polygon being filled
  EllipseRowsKey ellipse_key;
  int ellipse_first_row = 0;
  std::vector<RowSpan> ellipse_outer;
  std::vector<RowSpan> ellipse_inner;
};

// The glyphs of the canvas's text font that it drew lately, one per code point modulo the
// table's size: texts repeat few letters, and a glyph held here is painted without touching
// the shared glyph cache (whose lookups count references atomically). Emptied when the text
// font changes. Only CanvasText.cpp looks inside.
struct GlyphMemo {
  struct Entry {
    char32_t cp = 0;
    int angle = -1;  // none yet
    std::shared_ptr<const GlyphImage> image;
  };
  std::vector<Entry> entries;  // kGlyphMemoSize once used
};

}  // namespace detail

class TCanvas {
 public:
  explicit TCanvas(TBitmap& bitmap)
      : own_raster_(std::make_unique<detail::RasterScratch>()),
        raster_(own_raster_.get()),
        bitmap_(&bitmap) {}
  // Drawing with working storage the caller keeps, so that what the rasteriser keeps warm
  // (an ellipse's rows, its buffers) outlives the canvas: the engine's next chart reuses it. The
  // storage must outlive the canvas and serve one canvas at a time.
  TCanvas(TBitmap& bitmap, detail::RasterScratch& scratch) : raster_(&scratch), bitmap_(&bitmap) {}

  TPen Pen;
  TBrush Brush;
  TFont Font;

  TBitmap& Bitmap() { return *bitmap_; }
  // Every drawing call is appended to the log while one is attached (nullptr detaches).
  void SetLog(CanvasLog* log) { log_ = log; }

  // Shapes: outlined with the pen, filled with the brush; corners in either order.
  void Rectangle(int x1, int y1, int x2, int y2);
  void Ellipse(int x1, int y1, int x2, int y2);
  // The slice of the box's ellipse counter-clockwise from the ray to (x3,y3) to the ray to
  // (x4,y4), both radii drawn.
  void Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
  void Polygon(std::span<const TPoint> points);
  void MoveTo(int x, int y);
  void LineTo(int x, int y);  // end point left out
  TPoint PenPos() const { return pen_pos_; }
  void FillRect(const TRect& r);  // brush only, no outline

  // Pixels: a read outside the bitmap gives -1.
  TColor GetPixel(int x, int y) const { return bitmap_->GetPixel(x, y); }
  void SetPixel(int x, int y, TColor c) { bitmap_->SetPixel(x, y, c); }
  // Copies a bitmap unscaled with its top-left at (x, y).
  void Draw(int x, int y, const TBitmap& source);

  // Text, honouring the alignment flags and the font's escapement. The text cell is painted in
  // the brush colour unless the brush is clear.
  void TextOut(int x, int y, std::string_view text);
  int TextWidth(std::string_view text);
  int TextHeight(std::string_view text);
  TSize TextExtent(std::string_view text);  // unrotated extent, also for a turned font
  TTextMetric GetTextMetrics();
  unsigned GetTextAlign() const { return text_align_; }
  unsigned SetTextAlign(unsigned align);  // returns the previous flags
  // dtCalcRect: sets r's right and bottom to fit the text, whose line breaks start lines, and
  // returns the height. Otherwise draws the lines from r's top-left (dtNoClip: unclipped).
  int DrawTextEx(std::string_view text, TRect& r, unsigned format);

 private:
  CanvasOp MakeOp(CanvasOp::Kind kind, std::vector<int> args, std::string_view text = {}) const;
  void Log(CanvasOp::Kind kind, std::vector<int> args, std::string_view text = {});
  // The resolved font for Font, kept until the name, height or style changes.
  const GlyphFont& TextFont();

  std::unique_ptr<detail::RasterScratch> own_raster_;  // unless the caller's is used
  detail::RasterScratch* raster_;
  TFont text_font_key_;
  std::shared_ptr<const GlyphFont> text_font_;
  TBitmap* bitmap_;
  CanvasLog* log_ = nullptr;
  TPoint pen_pos_;
  unsigned text_align_ = taLeft | taTop;
  detail::GlyphMemo glyph_memo_;
};

}  // namespace pv
