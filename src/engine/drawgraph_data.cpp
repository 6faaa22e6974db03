// The data API: Add..., Read..., Clear... and the name=value entry helpers.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/drawgraph.h"
#include "platform/NumberText.h"

namespace pv {

// NameList, ValueList and ColourList grow together, so one index reads a matching entry through
// ReadName, ReadValue and ReadColor. Any colour text other than "R" goes through SetColour with
// fallback 0, so "#ff0000" is stored as "FF0000" and an unreadable text as "000000".
void TDrawGraph::AddData(std::string_view Name, double Value, std::string_view Colour) {
  NameList.emplace_back(Name);
  ValueList.push_back(RoundToGeneral(Value));
  if (Colour == "R" || Colour == "r") {
    // FRNDColour must lie in 0..210 for this indexing. NextRandomColour then keeps it in 0..209.
    ColourList.emplace_back(RandomColourTable[static_cast<std::size_t>(FRNDColour)]);
    NextRandomColour(FRNDColour);
  } else {
    ColourList.push_back(GetColour(SetColour(Colour, 0)));
  }
}

void TDrawGraph::AddPoint(double X, double Y, std::string_view Color, std::string_view LineName) {
  // Colours are grouped by their upper-case text. Colours from the control are upper case
  // already (six hex digits); only a text with a lower-case letter needs a copy.
  const bool lower = std::any_of(Color.begin(), Color.end(),
                                 [](char c) { return c >= 'a' && c <= 'z'; });
  if (lower) {
    Points.Add(RoundToGeneral(X), RoundToGeneral(Y), UpperCaseText(Color), LineName);
  } else {
    Points.Add(RoundToGeneral(X), RoundToGeneral(Y), Color, LineName);
  }
}

// ColourText writes its digits from an upper-case table, so no case check is needed before
// grouping.
void TDrawGraph::AddPoint(double X, double Y, const TColourText& Color, std::string_view LineName) {
  Points.Add(RoundToGeneral(X), RoundToGeneral(Y), Color.View(), LineName);
}

// The value is stored as its absolute value, so −3 and 3 stack the same. Each entry is kept as
// "Group=Name", and EntryNamePart and EntryValuePart split it again.
void TDrawGraph::AddStackedData(std::string_view Group, std::string_view Name, double Value,
                                std::string_view Colour) {
  // try_emplace inserts only for an unseen group, and the index it records is the position the
  // group is about to take in StackedGroupList. The list therefore names each group once, in order
  // of first use.
  if (StackedGroupIndex.try_emplace(std::string(Group), StackedGroupList.size()).second) {
    StackedGroupList.emplace_back(Group);
  }
  std::string entry(Group);
  entry += '=';
  entry += Name;
  StackedNameList.push_back(std::move(entry));
  StackedValueList.push_back(RoundToGeneral(std::fabs(Value)));
  StackedColourList.push_back(GetColour(SetColour(Colour, 0)));
}

// The key is the number as general text with seven significant digits, so numbers that print alike
// share a key. TAxisLabelList::Add drops only an entry whose whole "key=value" text compares
// equal, and its result is not checked.
void TDrawGraph::AddXValue(double Name, std::string_view Value) {
  XAxisValues.Add(FloatToStrGeneral(Name, 7) + "=" + std::string(Value));
}

void TDrawGraph::AddYValue(double Name, std::string_view Value) {
  YAxisValues.Add(FloatToStrGeneral(Name, 7) + "=" + std::string(Value));
}

// Integer pixel positions are widened to double, so they share the TTextItem type that
// AddLineGraphText fills from floats.
void TDrawGraph::AddText(std::string_view Value, std::int32_t X, std::int32_t Y, float Angle) {
  TextList.push_back(TTextItem{std::string(Value), static_cast<double>(X),
                               static_cast<double>(Y), Angle});
}

void TDrawGraph::AddLineGraphText(std::string_view Value, float X, float Y, float Angle) {
  LineGraphTextList.push_back(TTextItem{std::string(Value), static_cast<double>(X),
                                        static_cast<double>(Y), Angle});
}

// Stores the seven numbers as decimal text joined by commas, with the colour as its signed
// integer. For example, (0,5,100,5,2, pen style 0, colour 255) becomes "0,5,100,5,2,0,255".
void TDrawGraph::AddExtraLine(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2,
                              std::int32_t Thickness, TPenStyle PenStyle, TColor Colour) {
  std::string entry;
  for (std::int32_t v : {X1, Y1, X2, Y2, Thickness, static_cast<std::int32_t>(PenStyle),
                         static_cast<std::int32_t>(Colour)}) {
    if (!entry.empty()) entry += ',';
    entry += std::to_string(v);
  }
  ExtraLines.push_back(std::move(entry));
}

void TDrawGraph::AddCustomLegend(std::string_view Value, std::string_view Colour) {
  CustomLegendNameList.emplace_back(Value);
  CustomLegendColourList.push_back(GetColour(SetColour(Colour, 0)));
}

// ReadName, ReadValue and ReadColor answer an out-of-range index with "", 0 and "000000"
// respectively instead of failing.
std::string TDrawGraph::ReadName(std::int32_t Index) const {
  if (Index < 0 || Index >= static_cast<std::int32_t>(NameList.size())) return {};
  return NameList[static_cast<std::size_t>(Index)];
}

double TDrawGraph::ReadValue(std::int32_t Index) const {
  if (Index < 0 || Index >= static_cast<std::int32_t>(ValueList.size())) return 0;
  return ValueList[static_cast<std::size_t>(Index)];
}

std::string TDrawGraph::ReadColor(std::int32_t Index) const {
  if (Index < 0 || Index >= static_cast<std::int32_t>(ColourList.size())) return "000000";
  return ColourList[static_cast<std::size_t>(Index)];
}

// Axis labels and the custom legend survive this call; ClearAxisLabels and ClearCustomLegend clear
// them separately.
void TDrawGraph::ClearData() {
  NameList.clear();
  ValueList.clear();
  ColourList.clear();
  Points.Clear();
  TextList.clear();
  LineGraphTextList.clear();
  StackedNameList.clear();
  StackedValueList.clear();
  StackedColourList.clear();
  StackedGroupList.clear();
  StackedGroupIndex.clear();
  ExtraLines.clear();
// Every field listed by PV_READBACKS is reset to 0.
#define PV_X(Property, Field, Type) Field = 0;
  PV_READBACKS(PV_X)
#undef PV_X
}

void TDrawGraph::ClearAxisLabels() {
  XAxisValues.Clear();
  YAxisValues.Clear();
}

void TDrawGraph::ClearCustomLegend() {
  CustomLegendNameList.clear();
  CustomLegendColourList.clear();
}

// Splits at the last "=", so "a=b=c" has the name "a=b" and the value "c". A text without "=" is
// all value with an empty name.
std::string TDrawGraph::EntryValuePart(std::string_view entry) {
  const std::size_t eq = entry.rfind('=');
  return std::string(eq == std::string_view::npos ? entry : entry.substr(eq + 1));
}

std::string TDrawGraph::EntryNamePart(std::string_view entry) {
  const std::size_t eq = entry.rfind('=');
  return eq == std::string_view::npos ? std::string() : std::string(entry.substr(0, eq));
}

// The list overloads return an empty text for an out-of-range index.
std::string TDrawGraph::EntryValuePart(const std::vector<std::string>& list, std::int32_t index) {
  if (index < 0 || index >= static_cast<std::int32_t>(list.size())) return {};
  return EntryValuePart(list[static_cast<std::size_t>(index)]);
}

std::string TDrawGraph::EntryNamePart(const std::vector<std::string>& list, std::int32_t index) {
  if (index < 0 || index >= static_cast<std::int32_t>(list.size())) return {};
  return EntryNamePart(list[static_cast<std::size_t>(index)]);
}

}  // namespace pv
