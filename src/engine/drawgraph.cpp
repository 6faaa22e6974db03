// TDrawGraph: creation, the descriptor tables and generic setting access.
#include "engine/drawgraph.h"

#include <utility>

#include "engine/case_fold.h"
#include "platform/Exception.h"

namespace pv {

namespace {

// Scans the names in order and returns the index of the first one that matches ignoring ASCII
// case, so with duplicate names the earliest wins; returns nullopt when none matches.
template <typename Names, typename NameOf>
std::optional<std::size_t> FindByName(const Names& names, NameOf name_of, std::string_view name) {
  for (std::size_t i = 0; i < std::size(names); ++i) {
    if (SameAsciiText(name_of(names[i]), name)) return i;
  }
  return std::nullopt;
}

// Every font starts as Arial, size 8, black; `bold` sets fsBold as the only style.
std::shared_ptr<TFont> NewFont(bool bold) {
  auto font = std::make_shared<TFont>();
  font->Name = "Arial";
  font->SetSize(8);
  font->Color = clBlack;
  font->Style = bold ? fsBold : 0;
  return font;
}

}  // namespace

std::string_view SettingTypeName(SettingType type) {
  static constexpr std::string_view kNames[] = {
      "Word",    "Integer",    "Double",     "Single",            "Boolean",     "String",
      "TColor",  "TTextAlign", "TStackedTextAlign", "TPointStyle", "TPenStyle", "TDateTimeFormat"};
  // Indexes the array by the enumerator's value, so the names must follow the order of
  // SettingType. No bounds check is made here.
  return kNames[static_cast<std::size_t>(type)];
}

std::optional<std::size_t> FindSetting(std::string_view name) {
  return FindByName(kSettingInfo, [](const SettingInfo& s) { return s.name; }, name);
}
std::optional<std::size_t> FindReadback(std::string_view name) {
  return FindByName(kReadbackInfo, [](const SettingInfo& s) { return s.name; }, name);
}
std::optional<std::size_t> FindFont(std::string_view name) {
  return FindByName(kFontNames, [](std::string_view s) { return s; }, name);
}

std::string_view DrawPassName(TDrawPass pass) {
  static constexpr std::string_view kNames[] = {
      "DrawPie",      "DrawDataLegend",    "DrawTitle",     "DrawAxisText",
      "DrawTextItems", "DrawExtraLines",   "DrawVBars",     "DrawHBars",
      "DrawTrendLine", "DrawLinesWithBars", "DrawLineGraph", "DrawLineLegend",
      "DrawLineGraphText", "DrawVStackedBars", "DrawHStackedBars", "DrawStackedLegend"};
  // Ties the name count to TDrawPass::Count, so adding a pass without a name fails to compile.
  static_assert(std::size(kNames) == static_cast<std::size_t>(TDrawPass::Count));
  return kNames[static_cast<std::size_t>(pass)];
}

TDrawGraph::TDrawGraph() {
// Expands to one assignment per font row, giving each font field its own new object before the
// working bitmap is created.
#define PV_X(Property, Field, Bold) Field = NewFont(Bold);
  PV_FONTS(PV_X)
#undef PV_X
  NewWorkingBitmap();
}

TDrawGraph::~TDrawGraph() = default;

void TDrawGraph::SetRNDColor(std::int32_t Value) {
  // Values outside 0 to kRandomColourCount - 1 are ignored, keeping the current index.
  if (Value >= 0 && Value < kRandomColourCount) FRNDColour = Value;
}

SettingValue TDrawGraph::GetSetting(std::size_t index) const {
  // Each settings row expands to a case that returns its field as the variant alternative for its
  // type. Count and any larger index fall through to the throw.
  switch (static_cast<SettingId>(index)) {
#define PV_X(Property, Field, Type, Default) \
  case SettingId::Property:                  \
    return SettingValue(std::in_place_type<PV_SETTING_TYPE(Type)>, Field);
    PV_SETTINGS(PV_X)
#undef PV_X
    case SettingId::Count:
      break;
  }
  throw EConvertError("No setting has the index " + std::to_string(index) + ".");
}

void TDrawGraph::SetSetting(std::size_t index, const SettingValue& value) {
  switch (static_cast<SettingId>(index)) {
// Assigns only when the variant holds exactly the setting's type, with no conversion. For example,
// passing a double to an Integer setting raises EConvertError naming "Integer".
#define PV_X(Property, Field, Type, Default)                                              \
  case SettingId::Property:                                                               \
    if (const auto* v = std::get_if<PV_SETTING_TYPE(Type)>(&value)) {                     \
      Field = *v;                                                                         \
      return;                                                                             \
    }                                                                                     \
    throw EConvertError(std::string("The setting " #Property " takes a value of type ") + \
                        std::string(SettingTypeName(SettingType::st##Type)) + ".");
    PV_SETTINGS(PV_X)
#undef PV_X
    case SettingId::Count:
      break;
  }
  throw EConvertError("No setting has the index " + std::to_string(index) + ".");
}

SettingValue TDrawGraph::GetReadback(std::size_t index) const {
  switch (static_cast<ReadbackId>(index)) {
#define PV_X(Property, Field, Type) \
  case ReadbackId::Property:        \
    return SettingValue(std::in_place_type<PV_SETTING_TYPE(Type)>, Field);
    PV_READBACKS(PV_X)
#undef PV_X
    case ReadbackId::Count:
      break;
  }
  throw EConvertError("No read-back value has the index " + std::to_string(index) + ".");
}

// Returns a reference to the engine's own shared pointer, so callers share the live font object.
const std::shared_ptr<TFont>& TDrawGraph::FontAt(std::size_t index) const {
  switch (static_cast<FontId>(index)) {
#define PV_X(Property, Field, Bold) \
  case FontId::Property:            \
    return Field;
    PV_FONTS(PV_X)
#undef PV_X
    case FontId::Count:
      break;
  }
  throw EConvertError("No font has the index " + std::to_string(index) + ".");
}

}  // namespace pv
