// The render pipeline: validation, the passes of each graph type, bitmap preparation, and the
// reads that work on the last drawing.
#include <charconv>
#include <set>
#include <utility>

#include "engine/drawgraph.h"
#include "platform/Exception.h"

namespace pv {

namespace {

constexpr const char* kNoData = "No data items or points defined.";


// The colour written at the end of an extra-line entry, after its last ",".
TColor ExtraLineColour(const std::string& entry) {
  const std::size_t comma = entry.rfind(',');
  const char* first = entry.data() + (comma == std::string::npos ? 0 : comma + 1);
  std::int32_t value = 0;
  std::from_chars(first, entry.data() + entry.size(), value);
  return value;
}

}  // namespace

namespace {
// A spare chart larger than this is let go: holding on to a huge chart's pages between
// drawings would cost more memory than refaulting them costs time.
constexpr std::size_t kMaxSpareBytes = std::size_t{16} << 20;
}  // namespace

void TDrawGraph::NewWorkingBitmap() {
  // Storage nobody else holds is used again: the bitmap being replaced (a drawing prepares
  // its bitmap after the pipeline has set one up) or the spare from the chart before.
  std::shared_ptr<TBitmap> bitmap;
  if (FBitmap && FBitmap.use_count() == 1) {
    bitmap = std::move(FBitmap);
  } else if (FSpareBitmap && FSpareBitmap.use_count() == 1) {
    bitmap = std::move(FSpareBitmap);
  }
  if (bitmap) {
    bitmap->Recycle();
  } else {
    bitmap = std::make_shared<TBitmap>();
  }
  auto canvas = std::make_unique<TCanvas>(*bitmap);
  canvas->SetLog(canvas_log_);
  FCanvas = std::move(canvas);
  FBitmap = std::move(bitmap);
}

void TDrawGraph::SetCanvasLog(CanvasLog* log) {
  canvas_log_ = log;
  FCanvas->SetLog(log);
}

std::vector<TDrawPass> TDrawGraph::PassesFor(TGraphType GraphType) const {
  using P = TDrawPass;
  const bool lines_over_bars = FShowLinesWithBars && !Points.Empty();
  std::vector<P> passes;
  passes.reserve(8);  // the longest list; also spares gcc a false out-of-bounds warning at -O3
  switch (GraphType) {
    case dgtPie:
      passes = {P::Pie, P::DataLegend, P::Title};
      break;
    case dgtVBar:
    case dgtHBar:
      passes.push_back(GraphType == dgtVBar ? P::VBars : P::HBars);
      if (FShowTrendLine) passes.push_back(P::TrendLine);
      if (lines_over_bars) passes.push_back(P::LinesWithBars);
      passes.insert(passes.end(), {P::DataLegend, P::Title, P::AxisText});
      break;
    case dgtLine:
      passes = {P::LineGraph, P::LineLegend, P::Title, P::AxisText, P::LineGraphText};
      break;
    case dgtVStackedBar:
    case dgtHStackedBar:
      passes.push_back(GraphType == dgtVStackedBar ? P::VStackedBars : P::HStackedBars);
      if (lines_over_bars) passes.push_back(P::LinesWithBars);
      passes.insert(passes.end(), {P::StackedLegend, P::Title, P::AxisText});
      break;
  }
  passes.push_back(P::TextItems);
  if (!ExtraLines.empty()) passes.push_back(P::ExtraLines);
  return passes;
}

void TDrawGraph::RunPass(TDrawPass pass, TGraphType GraphType) {
  switch (pass) {
    case TDrawPass::Pie: DrawPie(); break;
    case TDrawPass::DataLegend: DrawDataLegend(GraphType); break;
    case TDrawPass::Title: DrawTitle(); break;
    case TDrawPass::AxisText: DrawAxisText(GraphType); break;
    case TDrawPass::TextItems: DrawTextItems(); break;
    case TDrawPass::ExtraLines: DrawExtraLines(); break;
    case TDrawPass::VBars: DrawVBars(); break;
    case TDrawPass::HBars: DrawHBars(); break;
    case TDrawPass::TrendLine: DrawTrendLine(GraphType); break;
    case TDrawPass::LinesWithBars: DrawLinesWithBars(GraphType); break;
    case TDrawPass::LineGraph: DrawLineGraph(); break;
    case TDrawPass::LineLegend: DrawLineLegend(); break;
    case TDrawPass::LineGraphText: DrawLineGraphText(); break;
    case TDrawPass::VStackedBars: DrawVStackedBars(); break;
    case TDrawPass::HStackedBars: DrawHStackedBars(); break;
    case TDrawPass::StackedLegend: DrawStackedLegend(); break;
    case TDrawPass::Count: break;
  }
}

namespace {

// Every plain setting, as a drawing found them.
struct TSettingValues {
#define PV_X(Property, Field, Type, Default) PV_SETTING_TYPE(Type) Field;
  PV_SETTINGS(PV_X)
#undef PV_X
};

}  // namespace

void TDrawGraph::GetGraph(TBitmap& out, TGraphType GraphType) {
  const std::shared_ptr<TBitmap> drawn = DrawGraph(GraphType);
  out = *drawn;
}

std::shared_ptr<TBitmap> TDrawGraph::DrawGraph(TGraphType GraphType) {
  bool has_data = true;
  switch (GraphType) {
    case dgtVBar:
    case dgtHBar: has_data = !NameList.empty(); break;
    case dgtLine: has_data = !Points.Empty(); break;
    case dgtVStackedBar:
    case dgtHStackedBar: has_data = !StackedGroupList.empty(); break;
    case dgtPie: break;
  }
  if (!has_data) throw EInvalidGraphic(kNoData);
  const std::vector<TDrawPass> passes = PassesFor(GraphType);

  // The drawing goes into new bitmaps; the previous chart and the caller's bitmap are only
  // replaced once everything has succeeded. The axis passes write the scale they settle on into
  // the settings and the chart passes put the caller's values back at their end; a drawing that
  // fails half-way puts every setting back here, or the next drawing would inherit its scale.
  std::shared_ptr<TBitmap> previous_bitmap = std::move(FBitmap);
  std::unique_ptr<TCanvas> previous_canvas = std::move(FCanvas);
  const TSettingValues saved{
#define PV_X(Property, Field, Type, Default) Field,
      PV_SETTINGS(PV_X)
#undef PV_X
  };
  try {
    NewWorkingBitmap();
    for (TDrawPass pass : passes) RunPass(pass, GraphType);
  } catch (...) {
    FCanvas = std::move(previous_canvas);
    FBitmap = std::move(previous_bitmap);
#define PV_X(Property, Field, Type, Default) Field = saved.Field;
    PV_SETTINGS(PV_X)
#undef PV_X
    throw;
  }
  if (previous_bitmap && previous_bitmap->Bits().size() <= kMaxSpareBytes) {
    FSpareBitmap = std::move(previous_bitmap);
  }
  return FBitmap;
}

void TDrawGraph::PrepareBitmap(TGraphType GraphType) {
  NewWorkingBitmap();

  std::set<std::string> colours;
  auto add_upper = [&colours](std::string_view text) { colours.insert(UpperCaseText(text)); };
  auto add_point_colours = [&] {
    for (const TPointList::Series& s : Points.Groups()) add_upper(s.Colour);
  };
  const bool bars = GraphType == dgtVBar || GraphType == dgtHBar;
  const bool stacked = GraphType == dgtVStackedBar || GraphType == dgtHStackedBar;
  if (GraphType == dgtPie || bars) {
    for (const std::string& c : ColourList) add_upper(c);
  } else if (GraphType == dgtLine) {
    add_point_colours();
  } else if (stacked) {
    for (const std::string& c : StackedColourList) add_upper(EntryValuePart(c));
  }
  if ((bars || stacked) && FShowLinesWithBars) add_point_colours();
  if (FCustomLegend) {
    for (const std::string& c : CustomLegendColourList) add_upper(c);
  }
  for (TColor c : {FBGColour, FLabelBGColour, FLabelFont->Color, FLegendBGColour,
                   FLegendFont->Color, FTitleBGColour, FTitleFont->Color, FAxisTextBGColour,
                   FAxisTextFont->Color, FGridColour, FTransColour, FGraphPen, FPlotAreaColor,
                   FTextBGColor, FTextFont->Color, FLineGraphTextBGColor, FLineGraphFont->Color,
                   FLineGraphBorderColor, FLineGraphLeaderColor, FStackedTextBGColor,
                   FStackedTextFont->Color, FTrendLineColour}) {
    colours.insert(GetColour(c));
  }
  for (const std::string& entry : ExtraLines) colours.insert(GetColour(ExtraLineColour(entry)));

  ColoursUsed.assign(colours.begin(), colours.end());
  const std::size_t n = ColoursUsed.size();
  if (n > 256) {
    FBitmap->SetPixelFormat(TPixelFormat::pf24bit);
    return;
  }
  const std::size_t entries = n > 16 ? 256 : 16;
  FBitmap->SetPixelFormat(n > 16 ? TPixelFormat::pf8bit : TPixelFormat::pf4bit);
  std::vector<TColor> palette(entries, clBlack);
  for (std::size_t i = 0; i < n; ++i) palette[i] = SetColour(ColoursUsed[i], 0) & 0xFFFFFF;
  FBitmap->SetPalette(std::move(palette));
}

void TDrawGraph::SetUpBitmap() {
  FBitmap->SetSize(FWidth, FHeight);
  FCanvas->Brush.SetColor(FBGColour);
  FCanvas->Pen.Color = FBGColour;
  FCanvas->Rectangle(0, 0, FWidth, FHeight);
}

void TDrawGraph::FillPlotArea(const TRect& area) {
  FCanvas->Brush.SetColor(FPlotAreaColor);
  FCanvas->Pen.Color = FPlotAreaColor;
  FCanvas->Rectangle(area.Left, area.Top, area.Right, area.Bottom);
}

void TDrawGraph::OutlinePlotArea(const TRect& area) {
  if (!FShowPlotBorder) return;
  FCanvas->Pen.Color = FGraphPen;
  FCanvas->Brush.SetStyle(TBrushStyle::bsClear);
  FCanvas->Rectangle(area.Left, area.Top, area.Right, area.Bottom);
}

double TDrawGraph::GraphX(std::int32_t PixelX) const {
  if (XLinePX == 0) return 0;
  return FXOffset + (PixelX - static_cast<double>(FOriginX)) / XLinePX;
}

double TDrawGraph::GraphY(std::int32_t PixelY) const {
  if (YLinePX == 0) return 0;
  return FYOffset - (PixelY - static_cast<double>(FOriginY)) / YLinePX;
}

TColor TDrawGraph::PixelColour(std::int32_t X, std::int32_t Y) const {
  return FBitmap->GetPixel(X, Y);
}

}  // namespace pv
