// The chart engine's value types: its enumerations, the record of a text item, and the small
// vocabulary the settings table is written in (Word, Integer, ..., and the variant that carries
// any one setting through the generic accessors).
//
//   pv::TGraphType t = pv::dgtLine;              // enumerators are usable bare
//   pv::SettingValue v = pv::Integer{3};         // a setting in transit, e.g. Decimals
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "surface/Canvas.h"
#include "surface/Types.h"

namespace pv {

// Enumerations keep their ordinals: hosts pass the numbers straight through, unchecked, so a
// value outside the named ones can arrive and must be carried without harm.
enum TGraphType : int {
  dgtPie = 0,
  dgtVBar = 1,
  dgtHBar = 2,
  dgtLine = 3,
  dgtVStackedBar = 4,
  dgtHStackedBar = 5,
};

enum TPointStyle : int {
  dgpsNone = 0,
  dgpsDot = 1,
  dgpsCircle = 2,
  dgpsDCross = 3,
  dgpsVCross = 4,
  dgpsSquare = 5,
  dgpsDiamond = 6,
  dgpsTriangleU = 7,
  dgpsTriangleD = 8,
};

// A vertical anchor (top, baseline, bottom) combined with a horizontal one (left, centre, right).
enum TTextAlign : int {
  dgtaTopLeft = 0,
  dgtaTopCentre = 1,
  dgtaTopRight = 2,
  dgtaBaselineLeft = 3,
  dgtaBaselineCentre = 4,
  dgtaBaselineRight = 5,
  dgtaBottomLeft = 6,
  dgtaBottomCentre = 7,
  dgtaBottomRight = 8,
};

enum TStackedTextAlign : int {
  dgstCentreH = 0,
  dgstCentreV = 1,
  dgstLeftH = 2,
  dgstLeftV = 3,
  dgstRightH = 4,
  dgstRightV = 5,
};

enum TDateTimeFormat : int {
  dtDateTime = 0,
  dtDate = 1,
  dtTime = 2,
};

// A free text (pixel coordinates) or a line-graph text (graph coordinates).
struct TTextItem {
  std::string Value;
  double x = 0;
  double y = 0;
  float Angle = 0;  // degrees, counter-clockwise
  friend bool operator==(const TTextItem&, const TTextItem&) = default;
};

// The type names the settings table is written in. They live in their own namespace so that the
// table's rows can name them (setting_types::Word) without putting "Word" or "String" into pv.
namespace setting_types {
using Word = std::uint16_t;
using Integer = std::int32_t;
using Double = double;
using Single = float;
using Boolean = bool;
using String = std::string;  // UTF-8
using TColor = ::pv::TColor;
using TTextAlign = ::pv::TTextAlign;
using TStackedTextAlign = ::pv::TStackedTextAlign;
using TPointStyle = ::pv::TPointStyle;
using TPenStyle = ::pv::TPenStyle;
using TDateTimeFormat = ::pv::TDateTimeFormat;
}  // namespace setting_types

// Expands a type name of the settings table to its C++ type.
#define PV_SETTING_TYPE(Type) ::pv::setting_types::Type

// The type tag of a setting: "st" and the type name of the settings table. TColor shares
// Integer's C++ type but keeps its own tag, so that the control and automation can convert
// colours differently from plain integers.
enum class SettingType {
  stWord,
  stInteger,
  stDouble,
  stSingle,
  stBoolean,
  stString,
  stTColor,
  stTTextAlign,
  stTStackedTextAlign,
  stTPointStyle,
  stTPenStyle,
  stTDateTimeFormat,
};

std::string_view SettingTypeName(SettingType type);

// One setting's value in transit. A TColor travels as the Integer alternative.
using SettingValue =
    std::variant<setting_types::Word, setting_types::Integer, setting_types::Double,
                 setting_types::Single, setting_types::Boolean, setting_types::String, TTextAlign,
                 TStackedTextAlign, TPointStyle, TPenStyle, TDateTimeFormat>;

// One row of a runtime descriptor table (settings, read-back values, fonts).
struct SettingInfo {
  std::string_view name;
  SettingType type;
};

}  // namespace pv
