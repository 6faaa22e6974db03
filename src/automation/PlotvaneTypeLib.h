// The type library of the automation interface, described once: the identities, the
// enumerations, the events and every member of IPlotvane in the order of its function table.
// Dispatch (PlotvaneImpl1.cpp), the name lookups and the Windows type library's IDL all come
// from these tables.
//
//   for (const pv::TMemberInfo& m : pv::IPlotvaneMembers()) print(m.Id, m.Name, m.Help);
//   std::optional<pv::DispId> id = pv::FindMemberDispId("showgrid");      // 51
//   std::optional<std::int32_t> v = pv::FindEnumValue("vgitPNG");          // 3
//
// Sections: identities; IDL types; the member rows; enumerations; events; runtime tables and
// lookups.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "automation/PlotvaneVariant.h"

namespace pv {

// ---------------------------------------------------------------------------------------------
// Identities.

struct TTypeLibIdentity {
  // Every field has its value as a default member initialiser, so kTypeLib below is built with no
  // arguments and stays a constant expression; all the texts are string_views over literals, so
  // the struct owns no storage.
  std::string_view LibName = "Plotvane";
  // Identifiers are kept as GUID text without braces. This one and the interface, events, class
  // and enumeration GUIDs are separate literals, and nothing in these files checks that they
  // differ from each other.
  std::string_view LibId = "3f9a2c71-5e0b-4d8a-9c64-1b7e2a90d5c3";
  std::string_view LibHelp = "Plotvane Library";
  // The library version as two 16-bit parts, major then minor.
  std::uint16_t MajorVersion = 2;
  std::uint16_t MinorVersion = 0;
  // The library's locale identifier, kept as a plain 32-bit number.
  std::uint32_t Locale = 0x409;

  // The dispatch interface whose members are the PV_ROW rows below; the events interface named
  // next describes kIPlotvaneEvents.
  std::string_view InterfaceName = "IPlotvane";
  std::string_view InterfaceId = "a8e1f4d2-7b35-4c09-8e6a-52d0c3b7f911";
  std::string_view InterfaceHelp = "Dispatch interface for Plotvane Control";
  std::string_view EventsName = "IPlotvaneEvents";
  std::string_view EventsId = "5c27b9e0-1d4f-4a83-b6e2-9f0a7d3c8e45";
  std::string_view EventsHelp = "Events interface for Plotvane Control";
  // The coclass name. ProgId below is written out as its own literal, so renaming LibName or
  // ClassName does not change ProgId.
  std::string_view ClassName = "Draw";
  std::string_view ClassId = "e04d6a93-2f8c-4b71-a5d9-3c6e1f72b08a";
  std::string_view ClassHelp = "Plotvane Control";
  // The programmatic identifier, in library-dot-class form.
  std::string_view ProgId = "Plotvane.Draw";
};
// An inline constexpr variable, so every translation unit that includes this header refers to one
// and the same identity object.
inline constexpr TTypeLibIdentity kTypeLib{};

// ---------------------------------------------------------------------------------------------
// IDL types. The rows name them as the IDL does; `long`, `short`, `float`, `double` and `void`
// are the C++ keywords, the others are tag types here.

enum class IdlType : std::uint8_t {
  // The enumerator's value is the index into kIdlTypes, the name and variant table behind
  // IdlTypeName and IdlVarType. A static_assert there only checks that the row count equals
  // TxStackedTextAlign + 1, so that enumerator must stay last, and a type inserted anywhere needs
  // its row inserted at the same position, because a reordering alone still compiles.
  Void,
  // Long, Short, Float and Double travel as I4, I2, R4 and R8; their IDL spellings are the C++
  // keywords, which the TypeId specialisations below use as keys.
  Long,
  Short,
  Float,
  Double,
  // Travels as VarType::Bool; BSTR travels as String and OLE_COLOR as Color.
  VariantBool,
  Bstr,
  OleColor,
  // Both picture and font interfaces travel as VarType::Object, and their IDL spellings carry the
  // pointer star ("IFontDisp*") although the rows write the bare tag.
  FontDisp,
  PictureDisp,
  // VARIANT maps to VarType::Empty, the same as Void, so a VARIANT-typed member such as BinData or
  // PictureData fixes no kind for its value in these tables.
  Variant,
  // Each Tx enumeration type travels as I4. These eight enumerators follow the same order as the
  // rows of kTypeLibEnums.
  TxGraphType,
  TxPenStyle,
  TxPointStyle,
  TxHelpType,
  TxImageType,
  TxTextAlign,
  TxDateTimeFormat,
  TxStackedTextAlign,
};
// The IDL spelling ("long", "VARIANT_BOOL", "IFontDisp*", "TxGraphType").
std::string_view IdlTypeName(IdlType type);
// The kind a value of the type travels as (enumerations as 32-bit integers; VARIANT: Empty).
VarType IdlVarType(IdlType type);

namespace idl {
// Empty tag types whose names match the IDL spellings, so that a row can write BSTR or TxPenStyle
// and have TypeId turn it into an IdlType. They serve only as template arguments and are never
// created as values here.
struct VARIANT_BOOL {};
struct BSTR {};
struct OLE_COLOR {};
// The rows write IFontDisp without a star; the star exists only in the spelling returned by
// IdlTypeName.
struct IFontDisp {};
struct IPictureDisp {};
struct VARIANT {};
struct TxGraphType {};
struct TxPenStyle {};
struct TxPointStyle {};
struct TxHelpType {};
struct TxImageType {};
struct TxTextAlign {};
struct TxDateTimeFormat {};
struct TxStackedTextAlign {};

// Declared and never defined: a row that names a type with no specialisation below, say int, fails
// to compile instead of getting some default IdlType.
template <typename T>
struct TypeId;
// Makes one full specialisation per tag whose value is the matching IdlType enumerator; it is
// undefined again right after use so it does not leak out of the header.
#define PV_IDL_TYPE_ID(Tag, Id)                   \
  template <>                                     \
  struct TypeId<Tag> {                            \
    static constexpr IdlType value = IdlType::Id; \
  };
// The built-in types act as keys here just like the tags: `long` means IdlType::Long, the IDL's
// 32-bit integer, whatever width long has on the build's compiler.
PV_IDL_TYPE_ID(void, Void)
PV_IDL_TYPE_ID(long, Long)
PV_IDL_TYPE_ID(short, Short)
PV_IDL_TYPE_ID(float, Float)
PV_IDL_TYPE_ID(double, Double)
PV_IDL_TYPE_ID(VARIANT_BOOL, VariantBool)
PV_IDL_TYPE_ID(BSTR, Bstr)
PV_IDL_TYPE_ID(OLE_COLOR, OleColor)
PV_IDL_TYPE_ID(IFontDisp, FontDisp)
PV_IDL_TYPE_ID(IPictureDisp, PictureDisp)
PV_IDL_TYPE_ID(VARIANT, Variant)
PV_IDL_TYPE_ID(TxGraphType, TxGraphType)
PV_IDL_TYPE_ID(TxPenStyle, TxPenStyle)
PV_IDL_TYPE_ID(TxPointStyle, TxPointStyle)
PV_IDL_TYPE_ID(TxHelpType, TxHelpType)
PV_IDL_TYPE_ID(TxImageType, TxImageType)
PV_IDL_TYPE_ID(TxTextAlign, TxTextAlign)
PV_IDL_TYPE_ID(TxDateTimeFormat, TxDateTimeFormat)
PV_IDL_TYPE_ID(TxStackedTextAlign, TxStackedTextAlign)
#undef PV_IDL_TYPE_ID
}  // namespace idl

// ---------------------------------------------------------------------------------------------
// The members of IPlotvane, in function-table order (a method takes one entry, a property its
// get and, unless read-only, the next entry for its put):
//
//   PV_ROW(Dispid, Name, Kind, Flags, Type, Conversion, Target, Member, Help, Params)
//
//   Kind        Method or Property.
//   Flags       mfReadOnly, mfHidden, mfNonBrowsable (type-library flags), or mfNone.
//   Type        a method's result (void for none) or a property's type.
//   Conversion  the rule between the interface type and the control's (see TConversion).
//   Target      Ctl: Member of the control (a property: Member() and SetMember());
//               Own: Member of TPlotvane itself (fonts, their colours, Version, Picture, About).
//   Help        the help string; "" for none.
//   Params      PV_P(Type, Name) for each parameter in order (BinData is a property with one);
//               a property put adds its value after them. Expanders define PV_P.

enum TMemberFlags : std::uint8_t {
  // Single bits meant to be combined. Rows write combinations such as mfReadOnly | mfHidden, which
  // produce an int, so the row expander casts the value before storing it in TMemberInfo::Flags.
  mfNone = 0,
  // A read-only property gets only a get entry in the function table. A setting the control
  // forwards must not carry this flag, and each read-back value must carry it together with
  // mfHidden and mfNonBrowsable; compile-time checks in the type library's source enforce both
  // rules.
  mfReadOnly = 1,
  mfHidden = 2,
  mfNonBrowsable = 4,
};

// A Method takes one function-table entry. A Property takes its get, plus a put unless mfReadOnly
// is set. Every forwarded engine setting must be a Property.
enum class MemberKind : std::uint8_t { Method, Property };
// Ctl rows call the named member on the control; Own rows call it on TPlotvane, as the table
// legend above says.
enum class MemberTarget : std::uint8_t { Ctl, Own };

// How a value crosses between the interface and the control.
enum TConversion : std::uint8_t {
  cvNone,        // unchanged (numbers, booleans as VARIANT_BOOL, texts, colours as 32 bits)
  // For example, a put of 70000 stores 70000 & 0xFFFF = 4464, and a stored 0xFFFF reads back as
  // 65535, not -1. The build fails unless cvWord sits on exactly the rows whose published name
  // matches a 16-bit engine setting, leaving out Width and Height, plus JpegQuality.
  cvWord,        // a 16-bit setting: get zero-extends, put keeps the low 16 bits
  cvNarrow,      // doubles narrowed to float (ReadValue, AddLineGraphText's X and Y)
  // Used for GridStyle and for AddExtraLine's Style parameter. TxPenStyle is the one enumeration
  // whose values are not checked against engine constants at compile time, so this mapping is
  // where its 0 to 2 get their meaning.
  cvPenStyle,    // gsSolid/gsDot/gsDash <-> psSolid/psDot/psDash, anything else solid
  // The 0 to 8 range is the nine values of kTextAlign, so a put of 9 leaves the previous alignment
  // in place.
  cvAlign,       // put stores 0 to 8 and ignores other values
  // A put of 2 stores 2, while a put of 5 stores vgdtDateTime, which is 0.
  cvDateTime,    // put: 1 and 2 as they are, anything else vgdtDateTime; get: 0 to 2, else 0
  // vgitBMP is 0, so 0 and any value outside 1 to 4, say 7, both give a BMP image.
  cvImageType,   // 1 to 4 as they are, anything else BMP; the result is a byte array
  // Used for GraphType, PointStyle, HelpType and StackedTextAlign; a value outside their
  // enumeration reaches the control unchanged.
  cvUnchecked,   // an enumeration passed on without a range check
  // There must be exactly as many cvFont rows as the engine has font names, each under the
  // control's name for its font (LineGraphFont is published as LineGraphTextFont); this table has
  // seven.
  cvFont,        // a live font object for the role's font
  cvFontColour,  // the colour of the role's font
  cvHandle,      // a new bitmap handle as a 32-bit integer
  cvPicture,     // a picture object holding a new bitmap handle
  cvBytes,       // a byte array with lower bound 1
  cvFixed,       // a fixed text
  // Used for the members of the control's window, Width and Height among them; these stay off the
  // cvWord rule even if the engine keeps a setting of the same name as 16 bits.
  cvWindow,      // a plain member of the control's window
  cvAbout,       // the window host's About dialog
};

// clang-format off
#define PV_IPLOTVANE_MEMBERS(PV_ROW) \
  PV_ROW(1, AddData, Method, mfNone, void, cvNone, Ctl, AddData, "Adds data values for pie and bar charts.", PV_P(BSTR, Name) PV_P(double, Value) PV_P(OLE_COLOR, Colour)) \
  PV_ROW(2, AddPoint, Method, mfNone, void, cvNone, Ctl, AddPoint, "Adds point values to line graphs.", PV_P(double, X) PV_P(double, Y) PV_P(OLE_COLOR, Colour) PV_P(BSTR, LineName)) \
  PV_ROW(3, AddXValue, Method, mfNone, void, cvNone, Ctl, AddXValue, "Replace label X on the x-axis with a string value.", PV_P(double, X) PV_P(BSTR, Value)) \
  PV_ROW(4, AddYValue, Method, mfNone, void, cvNone, Ctl, AddYValue, "Replace label Y on the y-axis with a string value.", PV_P(double, Y) PV_P(BSTR, Value)) \
  PV_ROW(5, AddText, Method, mfNone, void, cvNone, Ctl, AddText, "Add a text item to the graph image.", PV_P(BSTR, Value) PV_P(long, X) PV_P(long, Y) PV_P(float, Angle)) \
  PV_ROW(6, ReadName, Method, mfNone, BSTR, cvNone, Ctl, ReadName, "Read the data label given by the index.", PV_P(long, Index)) \
  PV_ROW(7, ReadValue, Method, mfNone, float, cvNarrow, Ctl, ReadValue, "Read the data value given by the index.", PV_P(long, Index)) \
  PV_ROW(8, ReadColor, Method, mfNone, OLE_COLOR, cvNone, Ctl, ReadColor, "Read the data colour given by the index.", PV_P(long, Index)) \
  PV_ROW(9, ClearData, Method, mfNone, void, cvNone, Ctl, ClearData, "Clears all previously added data values.", ) \
  PV_ROW(10, DataCount, Method, mfNone, long, cvNone, Ctl, DataCount, "The number of data values added.", ) \
  PV_ROW(11, DrawGraph, Method, mfNone, void, cvNone, Ctl, DrawGraph, "Generate the graph.", ) \
  PV_ROW(12, CopyToClipboard, Method, mfNone, void, cvNone, Ctl, CopyToClipboard, "Copy the current graph to the Windows clipboard.", ) \
  PV_ROW(13, SaveToFile, Method, mfNone, void, cvNone, Ctl, SaveToFile, "Save the current graph to file.", PV_P(BSTR, FileName)) \
  PV_ROW(14, BMPHandle, Method, mfNone, long, cvHandle, Ctl, BMPHandle, "Return the Windows handle of the current image.", ) \
  PV_ROW(15, GraphType, Property, mfNone, TxGraphType, cvUnchecked, Ctl, GraphType, "The type of graph to be generated by DrawGraph", ) \
  PV_ROW(16, CenterX, Property, mfNone, long, cvWord, Ctl, CenterX, "The x-coordinate of the centre of a pie chart.", ) \
  PV_ROW(17, CenterY, Property, mfNone, long, cvWord, Ctl, CenterY, "The y-coordinate of the centre of a pie chart.", ) \
  PV_ROW(18, PieDia, Property, mfNone, long, cvWord, Ctl, PieDia, "The diameter of a pie chart in pixels.", ) \
  PV_ROW(19, Offset, Property, mfNone, long, cvWord, Ctl, Offset, "The spacing between the edge of a pie chart and the label text.", ) \
  PV_ROW(20, BGColor, Property, mfNone, OLE_COLOR, cvNone, Ctl, BGColor, "The background colour of the image.", ) \
  PV_ROW(21, LegendX, Property, mfNone, long, cvWord, Ctl, LegendX, "The x-coordinate of the legend box.", ) \
  PV_ROW(22, LegendY, Property, mfNone, long, cvWord, Ctl, LegendY, "The y-coordinate of the legend box.", ) \
  PV_ROW(23, Square, Property, mfNone, long, cvWord, Ctl, Square, "Size of the coloured squares in the legend box.", ) \
  PV_ROW(24, Padding, Property, mfNone, long, cvWord, Ctl, Padding, "Spacing between items inside the legend box.", ) \
  PV_ROW(25, GraphPen, Property, mfNone, OLE_COLOR, cvNone, Ctl, GraphPen, "Colour of the lines used to draw the graph.", ) \
  PV_ROW(26, ShowLabel, Property, mfNone, VARIANT_BOOL, cvNone, Ctl, ShowLabel, "Display labels as specified in AddData method (pie & bar charts)..", ) \
  PV_ROW(27, ShowPercent, Property, mfNone, VARIANT_BOOL, cvNone, Ctl, ShowPercent, "Display values as percentage of the total (pie and bar charts).", ) \
  PV_ROW(28, ShowNumbers, Property, mfNone, VARIANT_BOOL, cvNone, Ctl, ShowNumbers, "Show or hide numerical values on the graph.", ) \
  PV_ROW(29, LabelFont, Property, mfNone, IFontDisp, cvFont, Own, LabelFont, "The font properties of the label text.", ) \
  PV_ROW(30, ShowLegend, Property, mfNone, VARIANT_BOOL, cvNone, Ctl, ShowLegend, "Show or hide the legend.", ) \
  PV_ROW(31, ShowLegendBox, Property, mfNone, VARIANT_BOOL, cvNone, Ctl, ShowLegendBox, "Show or hide the outline of the legend box.", ) \
  PV_ROW(32, LegendFont, Property, mfNone, IFontDisp, cvFont, Own, LegendFont, "The font properties of the text inside the legend.", ) \
  PV_ROW(33, TitleX, Property, mfNone, long, cvWord, Ctl, TitleX, "The x-coordinate of the title text.", ) \
  PV_ROW(34, TitleY, Property, mfNone, long, cvWord, Ctl, TitleY, "The y-coordinate of the title text.", ) \
  PV_ROW(35, TitleFont, Property, mfNone, IFontDisp, cvFont, Own, TitleFont, "The font properties of the title text.", ) \
  PV_ROW(36, Title, Property, mfNone, BSTR, cvNone, Ctl, Title, "The string to display as a title.", ) \
  PV_ROW(37, AxisTextFont, Property, mfNone, IFontDisp, cvFont, Own, AxisTextFont, "The font properties of the text describing the axes.", ) \
  PV_ROW(38, XAxisText, Property, mfNone, BSTR, cvNone, Ctl, XAxisText, "The text label describing the x-axis.", ) \
  PV_ROW(39, YAxisText, Property, mfNone, BSTR, cvNone, Ctl, YAxisText, "The text label describing the y-axis.", ) \
  PV_ROW(40, Decimals, Property, mfNone, long, cvNone, Ctl, Decimals, "The number of decimal places to show in numeric values.", ) \
  PV_ROW(41, OriginX, Property, mfNone, long, cvWord, Ctl, OriginX, "The x-coordinate of the origin.", ) \
  PV_ROW(42, OriginY, Property, mfNone, long, cvWord, Ctl, OriginY, "The y-coordinate of the origin.", ) \
  PV_ROW(43, MaxX, Property, mfNone, long, cvWord, Ctl, MaxX, "Length of the x-axis in pixels.", ) \
  PV_ROW(44, MaxY, Property, mfNone, long, cvWord, Ctl, MaxY, "Length of the y-axis in pixels.", ) \
  PV_ROW(45, BarWidth, Property, mfNone, long, cvNone, Ctl, BarWidth, "Width of each bar in pixels. Zero for auto calibration.", ) \
  PV_ROW(46, BarGap, Property, mfNone, long, cvNone, Ctl, BarGap, "Gap between bars in pixels. Zero for auto calibration.", ) \
  PV_ROW(47, YGrad, Property, mfNone, double, cvNone, Ctl, YGrad, "Value between the graduations on the y-axis.", ) \
  PV_ROW(48, YTop, Property, mfNone, double, cvNone, Ctl, YTop, "The maximum value on the y-axis.", ) \
  PV_ROW(49, RNDColor, Property, mfNone, long, cvNone, Ctl, RNDColor, "Starting point in the sequence of random colours.", ) \
  PV_ROW(50, LabelVertical, Property, mfNone, VARIANT_BOOL, cvNone, Ctl, LabelVertical, "This determines the orientation of the bar labels on vertical bar charts.", ) \
  PV_ROW(51, ShowGrid, Property, mfNone, VARIANT_BOOL, cvNone, Ctl, ShowGrid, "Turns the grid on and off for bar charts and line graphs.", ) \
  PV_ROW(52, GridStyle, Property, mfNone, TxPenStyle, cvPenStyle, Ctl, GridStyle, "The line type used for the grid on bar charts and line graphs.", ) \
  PV_ROW(53, GridColor, Property, mfNone, OLE_COLOR, cvNone, Ctl, GridColor, "The colour used for the grid on bar charts and line graphs.", ) \
  PV_ROW(54, ShowBarTotal, Property, mfNone, VARIANT_BOOL, cvNone, Ctl, ShowBarTotal, "Determines whether the data values are displayed with the bars.", ) \
  PV_ROW(55, TransColor, Property, mfNone, OLE_COLOR, cvNone, Ctl, TransColor, "The colour to be transparent in GIF or PNG output.", ) \
  PV_ROW(56, XTop, Property, mfNone, double, cvNone, Ctl, XTop, "The maximum value on the x-axis.", ) \
  PV_ROW(57, XGrad, Property, mfNone, double, cvNone, Ctl, XGrad, "Value between the graduations on the x-axis.", ) \
  PV_ROW(58, XValuesVertical, Property, mfNone, VARIANT_BOOL, cvNone, Ctl, XValuesVertical, "Orientation of the x-axis values on line graphs and horizontal bar charts.", ) \
  PV_ROW(59, LineWidth, Property, mfNone, long, cvWord, Ctl, LineWidth, "The width of the plotted lines on line graphs.", ) \
  PV_ROW(60, PointStyle, Property, mfNone, TxPointStyle, cvUnchecked, Ctl, PointStyle, "The style of the plotted points on line graphs.", ) \
  PV_ROW(61, PointSize, Property, mfNone, long, cvWord, Ctl, PointSize, "The size of the plotted points on line graphs.", ) \
  PV_ROW(62, XOffset, Property, mfNone, double, cvNone, Ctl, XOffset, "The starting value on the x-axis.", ) \
  PV_ROW(63, YOffset, Property, mfNone, double, cvNone, Ctl, YOffset, "The starting value on the y-axis.", ) \
  PV_ROW(64, UseXAxisLabels, Property, mfNone, VARIANT_BOOL, cvNone, Ctl, UseXAxisLabels, "Set to true when text labels are to be used along the x-axis instead of numbers.", ) \
  PV_ROW(65, UseYAxisLabels, Property, mfNone, VARIANT_BOOL, cvNone, Ctl, UseYAxisLabels, "Set to true when text labels are to be used along the y-axis instead of numbers.", ) \
  PV_ROW(66, XMarkSize, Property, mfNone, long, cvWord, Ctl, XMarkSize, "The length of the graduation mark on the x-axis in pixels.", ) \
  PV_ROW(67, YMarkSize, Property, mfNone, long, cvWord, Ctl, YMarkSize, "The length of the graduation mark on the y-axis in pixels.", ) \
  PV_ROW(68, XAxisNegative, Property, mfNone, long, cvWord, Ctl, XAxisNegative, "Length of the negative x-axis in pixels.", ) \
  PV_ROW(69, YAxisNegative, Property, mfNone, long, cvWord, Ctl, YAxisNegative, "Length of the negative y-axis in pixels.", ) \
  PV_ROW(70, LabelBGColor, Property, mfNone, OLE_COLOR, cvNone, Ctl, LabelBGColor, "The background colour of the label text.", ) \
  PV_ROW(71, TitleBGColor, Property, mfNone, OLE_COLOR, cvNone, Ctl, TitleBGColor, "The background colour of the title text.", ) \
  PV_ROW(72, LegendBGColor, Property, mfNone, OLE_COLOR, cvNone, Ctl, LegendBGColor, "The background colour inside the legend.", ) \
  PV_ROW(73, AxisTextBGColor, Property, mfNone, OLE_COLOR, cvNone, Ctl, AxisTextBGColor, "Background colour of the text that describes the axes.", ) \
  PV_ROW(74, Prefix, Property, mfNone, BSTR, cvNone, Ctl, Prefix, "An optional string to prefix numeric values.", ) \
  PV_ROW(75, Suffix, Property, mfNone, BSTR, cvNone, Ctl, Suffix, "An optional string to suffix numeric values.", ) \
  PV_ROW(76, PlotAreaColor, Property, mfNone, OLE_COLOR, cvNone, Ctl, PlotAreaColor, "The background colour of the plotted area on line graphs and bar charts.", ) \
  PV_ROW(77, TextFont, Property, mfNone, IFontDisp, cvFont, Own, TextFont, "The font properties of the text added by the AddText method.", ) \
  PV_ROW(78, ShowLine, Property, mfNone, VARIANT_BOOL, cvNone, Ctl, ShowLine, "Show or hide the plotted lines on line graphs.", ) \
  PV_ROW(79, Transparent, Property, mfNone, VARIANT_BOOL, cvNone, Ctl, Transparent, "Determines whether a transparent colour is used in GIF or PNG output.", ) \
  PV_ROW(80, ShowSeparator, Property, mfNone, VARIANT_BOOL, cvNone, Ctl, ShowSeparator, "Determines whether a separator symbol is used between thousands in numeric values.", ) \
  PV_ROW(81, JpegQuality, Property, mfNone, long, cvWord, Ctl, JpegQuality, "The compression quality of exported JPEG images.", ) \
  PV_ROW(82, DoubleBuffered, Property, mfHidden, VARIANT_BOOL, cvWindow, Ctl, DoubleBuffered, "", ) \
  PV_ROW(83, AlignDisabled, Property, mfReadOnly | mfHidden, VARIANT_BOOL, cvWindow, Ctl, AlignDisabled, "", ) \
  PV_ROW(84, VisibleDockClientCount, Property, mfReadOnly | mfHidden, long, cvWindow, Ctl, VisibleDockClientCount, "", ) \
  PV_ROW(86, DrawTextBiDiModeFlagsReadingOnly, Method, mfNone, long, cvWindow, Ctl, DrawTextBiDiModeFlagsReadingOnly, "", ) \
  PV_ROW(-514, Enabled, Property, mfHidden, VARIANT_BOOL, cvWindow, Ctl, Enabled, "", ) \
  PV_ROW(87, InitiateAction, Method, mfNone, void, cvWindow, Ctl, InitiateAction, "", ) \
  PV_ROW(88, IsRightToLeft, Method, mfNone, VARIANT_BOOL, cvWindow, Ctl, IsRightToLeft, "", ) \
  PV_ROW(91, UseRightToLeftReading, Method, mfNone, VARIANT_BOOL, cvWindow, Ctl, UseRightToLeftReading, "", ) \
  PV_ROW(92, UseRightToLeftScrollBar, Method, mfNone, VARIANT_BOOL, cvWindow, Ctl, UseRightToLeftScrollBar, "", ) \
  PV_ROW(93, Visible, Property, mfHidden, VARIANT_BOOL, cvWindow, Ctl, Visible, "", ) \
  PV_ROW(94, Cursor, Property, mfNone, short, cvWindow, Ctl, Cursor, "", ) \
  PV_ROW(95, HelpType, Property, mfNone, TxHelpType, cvUnchecked, Ctl, HelpType, "", ) \
  PV_ROW(96, HelpKeyword, Property, mfNone, BSTR, cvWindow, Ctl, HelpKeyword, "", ) \
  PV_ROW(98, SetSubComponent, Method, mfNone, void, cvWindow, Ctl, SetSubComponent, "", PV_P(VARIANT_BOOL, IsSubComponent)) \
  PV_ROW(-552, AboutBox, Method, mfNone, void, cvAbout, Own, AboutBox, "", ) \
  PV_ROW(89, BinData, Property, mfReadOnly, VARIANT, cvImageType, Ctl, BinOut, "Returns an image of the graph in a binary format.", PV_P(TxImageType, ImageType)) \
  PV_ROW(85, Height, Property, mfNone, long, cvWindow, Ctl, Height, "The height of the control.", ) \
  PV_ROW(90, Width, Property, mfNone, long, cvWindow, Ctl, Width, "The width of the control.", ) \
  PV_ROW(97, UseRNDColor, Property, mfNone, VARIANT_BOOL, cvNone, Ctl, UseRNDColor, "Determines whether or not to use random colours with the AddData method.", ) \
  PV_ROW(99, TextBGColor, Property, mfNone, OLE_COLOR, cvNone, Ctl, TextBGColor, "The background colour of text added with AddText.", ) \
  PV_ROW(100, LabelTransparent, Property, mfNone, VARIANT_BOOL, cvNone, Ctl, LabelTransparent, "Determines whether or not the text labels have a transparent background.", ) \
  PV_ROW(101, TitleTransparent, Property, mfNone, VARIANT_BOOL, cvNone, Ctl, TitleTransparent, "Determines whether or not the title text has a transparent background.", ) \
  PV_ROW(102, AxisTextTransparent, Property, mfNone, VARIANT_BOOL, cvNone, Ctl, AxisTextTransparent, "Determines whether or not the axis text has a transparent background.", ) \
  PV_ROW(103, TextTransparent, Property, mfNone, VARIANT_BOOL, cvNone, Ctl, TextTransparent, "Determines whether or not the text added with AddText has a transparent background.", ) \
  PV_ROW(104, ShowTotalIfZero, Property, mfNone, VARIANT_BOOL, cvNone, Ctl, ShowTotalIfZero, "When ShowBarTotal is true, this determines whether a zero value is displayed.", ) \
  PV_ROW(105, Version, Property, mfReadOnly, BSTR, cvFixed, Own, Version, "The version of the Plotvane control.", ) \
  PV_ROW(106, LabelColor, Property, mfNone, OLE_COLOR, cvFontColour, Own, LabelColor, "The colour of the text labels.", ) \
  PV_ROW(107, LegendColor, Property, mfNone, OLE_COLOR, cvFontColour, Own, LegendColor, "The colour of the lines and text in the legend.", ) \
  PV_ROW(108, TitleColor, Property, mfNone, OLE_COLOR, cvFontColour, Own, TitleColor, "The colour of the title text.", ) \
  PV_ROW(109, AxisTextColor, Property, mfNone, OLE_COLOR, cvFontColour, Own, AxisTextColor, "The colour of the text that describes the axes.", ) \
  PV_ROW(110, TextColor, Property, mfNone, OLE_COLOR, cvFontColour, Own, TextColor, "The colour of the text added with AddText.", ) \
  PV_ROW(111, LineGraphTextFont, Property, mfNone, IFontDisp, cvFont, Own, LineGraphTextFont, "The font properties of the text added by the AddLineGraphText method.", ) \
  PV_ROW(112, LineGraphTextColor, Property, mfNone, OLE_COLOR, cvFontColour, Own, LineGraphTextColor, "The colour of the text added by the AddLineGraphText method.", ) \
  PV_ROW(113, LineGraphTextBGColor, Property, mfNone, OLE_COLOR, cvNone, Ctl, LineGraphTextBGColor, "The background colour of the text added by the AddLineGraphText method.", ) \
  PV_ROW(114, LineGraphTextTransparent, Property, mfNone, VARIANT_BOOL, cvNone, Ctl, LineGraphTextTransparent, "The transparency state of the text added by the AddLineGraphText method.", ) \
  PV_ROW(115, LineGraphTextBorder, Property, mfNone, VARIANT_BOOL, cvNone, Ctl, LineGraphTextBorder, "Toggle the border around the line graph text.", ) \
  PV_ROW(116, LineGraphTextLeader, Property, mfNone, VARIANT_BOOL, cvNone, Ctl, LineGraphTextLeader, "Toggle the leader for the line graph text.", ) \
  PV_ROW(117, LineGraphBorderColor, Property, mfNone, OLE_COLOR, cvNone, Ctl, LineGraphBorderColor, "The colour of the border round the line graph text.", ) \
  PV_ROW(118, LineGraphLeaderColor, Property, mfNone, OLE_COLOR, cvNone, Ctl, LineGraphLeaderColor, "The colour of the line graph text leader.", ) \
  PV_ROW(119, AddLineGraphText, Method, mfNone, void, cvNarrow, Ctl, AddLineGraphText, "Add text to a line graph using data coordinates.", PV_P(BSTR, Text) PV_P(double, X) PV_P(double, Y) PV_P(float, Angle)) \
  PV_ROW(120, LineGraphTextAlign, Property, mfNone, TxTextAlign, cvAlign, Ctl, LineGraphTextAlign, "Line graph text alignment option.", ) \
  PV_ROW(121, LineGraphTextX, Property, mfNone, long, cvNone, Ctl, LineGraphTextX, "X offset between line graph text coordinates and actual text.", ) \
  PV_ROW(122, LineGraphTextY, Property, mfNone, long, cvNone, Ctl, LineGraphTextY, "Y offset between line graph text coordinates and actual text.", ) \
  PV_ROW(123, ShowPlotBorder, Property, mfNone, VARIANT_BOOL, cvNone, Ctl, ShowPlotBorder, "Toggle border around plotted area of bar and line graphs.", ) \
  PV_ROW(124, TitleTextAlign, Property, mfNone, TxTextAlign, cvAlign, Ctl, TitleTextAlign, "Title text alignment option.", ) \
  PV_ROW(125, HideHGrid, Property, mfNone, VARIANT_BOOL, cvNone, Ctl, HideHGrid, "Hide horizontal grid lines when ShowGrid is true.", ) \
  PV_ROW(126, HideVGrid, Property, mfNone, VARIANT_BOOL, cvNone, Ctl, HideVGrid, "Hide vertical grid lines when ShowGrid is true.", ) \
  PV_ROW(127, Picture, Property, mfReadOnly, IPictureDisp, cvPicture, Own, Picture, "", ) \
  PV_ROW(128, ClearAxisLabels, Method, mfNone, void, cvNone, Ctl, ClearAxisLabels, "Clear any text values used for axis labels.", ) \
  PV_ROW(129, PictureData, Property, mfReadOnly, VARIANT, cvBytes, Ctl, PictureData, "The graph image in a form readable by MS Access PictureData.", ) \
  PV_ROW(130, UseXAxisDates, Property, mfNone, VARIANT_BOOL, cvNone, Ctl, UseXAxisDates, "Set to true when dates are to be used along the x-axis instead of numbers.", ) \
  PV_ROW(131, UseYAxisDates, Property, mfNone, VARIANT_BOOL, cvNone, Ctl, UseYAxisDates, "Set to true when dates are to be used along the y-axis instead of numbers.", ) \
  PV_ROW(132, DateTimeFormat, Property, mfNone, TxDateTimeFormat, cvDateTime, Ctl, DateTimeFormat, "", ) \
  PV_ROW(134, AddGroupedData, Method, mfNone, void, cvNone, Ctl, AddGroupedData, "Adds data values for stacked bar charts.", PV_P(BSTR, Group) PV_P(BSTR, Name) PV_P(double, Value) PV_P(OLE_COLOR, Colour)) \
  PV_ROW(135, ShowStackedValue, Property, mfNone, VARIANT_BOOL, cvNone, Ctl, ShowStackedValue, "Show or hide the values on stacked bar charts.", ) \
  PV_ROW(136, StackedTextFont, Property, mfNone, IFontDisp, cvFont, Own, StackedTextFont, "The font properties of the text used to display data values on stacked bar charts.", ) \
  PV_ROW(137, StackedTextBGColor, Property, mfNone, OLE_COLOR, cvNone, Ctl, StackedTextBGColor, "Background colour of text used to display data values on stacked bar charts.", ) \
  PV_ROW(138, StackedTextTransparent, Property, mfNone, VARIANT_BOOL, cvNone, Ctl, StackedTextTransparent, "The stacked bar chart values have transparent backgrounds.", ) \
  PV_ROW(139, StackedTextAlign, Property, mfNone, TxStackedTextAlign, cvUnchecked, Ctl, StackedTextAlign, "Alignment options of text values on stacked bar charts.", ) \
  PV_ROW(140, StackedTextColor, Property, mfNone, OLE_COLOR, cvFontColour, Own, StackedTextColor, "Colour of text used to display data values on stacked bar charts.", ) \
  PV_ROW(141, LegendVertical, Property, mfNone, VARIANT_BOOL, cvNone, Ctl, LegendVertical, "When true the legend is a vertical list, when false it is horizontal.", ) \
  PV_ROW(142, LegendAlign, Property, mfNone, TxTextAlign, cvAlign, Ctl, LegendAlign, "Specifies the point on the legend box that LegendX and LegendY locate.", ) \
  PV_ROW(143, DateFormatString, Property, mfNone, BSTR, cvNone, Ctl, DateFormatString, "String to specify date formats.", ) \
  PV_ROW(144, TimeFormatString, Property, mfNone, BSTR, cvNone, Ctl, TimeFormatString, "String to specify time formats.", ) \
  PV_ROW(145, AddExtraLine, Method, mfNone, void, cvPenStyle, Ctl, AddExtraLine, "Draw an extra line on the graph between specified coordinates.", PV_P(long, X1) PV_P(long, Y1) PV_P(long, X2) PV_P(long, Y2) PV_P(long, Thickness) PV_P(TxPenStyle, Style) PV_P(OLE_COLOR, Colour)) \
  PV_ROW(146, PrefixX, Property, mfNone, BSTR, cvNone, Ctl, PrefixX, "An optional string to prefix numeric values on the x-axis.", ) \
  PV_ROW(147, PrefixY, Property, mfNone, BSTR, cvNone, Ctl, PrefixY, "An optional string to prefix numeric values on the y-axis.", ) \
  PV_ROW(148, SuffixX, Property, mfNone, BSTR, cvNone, Ctl, SuffixX, "An optional string to suffix numeric values on the x-axis.", ) \
  PV_ROW(149, SuffixY, Property, mfNone, BSTR, cvNone, Ctl, SuffixY, "An optional string to suffix numeric values on the y-axis.", ) \
  PV_ROW(150, ShowSeparatorX, Property, mfNone, VARIANT_BOOL, cvNone, Ctl, ShowSeparatorX, "Determines whether a separator symbol is used between thousands in numeric values on the x-axis.", ) \
  PV_ROW(151, ShowSeparatorY, Property, mfNone, VARIANT_BOOL, cvNone, Ctl, ShowSeparatorY, "Determines whether a separator symbol is used between thousands in numeric values on the y-axis.", ) \
  PV_ROW(152, AddCursor, Method, mfNone, void, cvNone, Ctl, AddCursor, "Load a cursor from file and make it available to the Cursor property.", PV_P(long, Index) PV_P(BSTR, FileName)) \
  PV_ROW(153, LegendHideEmptyNames, Property, mfNone, VARIANT_BOOL, cvNone, Ctl, LegendHideEmptyNames, "Hide legend entries where the name is an empty string.", ) \
  PV_ROW(154, LegendInvert, Property, mfNone, VARIANT_BOOL, cvNone, Ctl, LegendInvert, "", ) \
  PV_ROW(155, StartAngle, Property, mfNone, float, cvNone, Ctl, StartAngle, "Starting position of the data in a pie chart.", ) \
  PV_ROW(156, FirstBarPos, Property, mfReadOnly | mfHidden | mfNonBrowsable, long, cvNone, Ctl, FirstBarPos, "", ) \
  PV_ROW(157, LastBarPos, Property, mfReadOnly | mfHidden | mfNonBrowsable, long, cvNone, Ctl, LastBarPos, "", ) \
  PV_ROW(158, ReadBarGap, Property, mfReadOnly | mfHidden | mfNonBrowsable, long, cvNone, Ctl, ReadBarGap, "", ) \
  PV_ROW(159, ReadBarWidth, Property, mfReadOnly | mfHidden | mfNonBrowsable, long, cvNone, Ctl, ReadBarWidth, "", ) \
  PV_ROW(160, ReadXGrad, Property, mfReadOnly | mfHidden | mfNonBrowsable, double, cvNone, Ctl, ReadXGrad, "", ) \
  PV_ROW(161, ReadXTop, Property, mfReadOnly | mfHidden | mfNonBrowsable, double, cvNone, Ctl, ReadXTop, "", ) \
  PV_ROW(162, ReadYGrad, Property, mfReadOnly | mfHidden | mfNonBrowsable, double, cvNone, Ctl, ReadYGrad, "", ) \
  PV_ROW(163, ReadYTop, Property, mfReadOnly | mfHidden | mfNonBrowsable, double, cvNone, Ctl, ReadYTop, "", ) \
  PV_ROW(164, ShowTrendLine, Property, mfNone, VARIANT_BOOL, cvNone, Ctl, ShowTrendLine, "", ) \
  PV_ROW(165, TrendLineColor, Property, mfNone, OLE_COLOR, cvNone, Ctl, TrendLineColor, "", ) \
  PV_ROW(166, TrendLineName, Property, mfNone, BSTR, cvNone, Ctl, TrendLineName, "", ) \
  PV_ROW(167, TrendLineWidth, Property, mfNone, long, cvNone, Ctl, TrendLineWidth, "", ) \
  PV_ROW(168, XPixelsPerUnit, Property, mfReadOnly | mfHidden | mfNonBrowsable, double, cvNone, Ctl, XPixelsPerUnit, "", ) \
  PV_ROW(169, YPixelsPerUnit, Property, mfReadOnly | mfHidden | mfNonBrowsable, double, cvNone, Ctl, YPixelsPerUnit, "", ) \
  PV_ROW(170, BarTotalVertical, Property, mfNone, VARIANT_BOOL, cvNone, Ctl, BarTotalVertical, "", ) \
  PV_ROW(171, ClearImage, Method, mfNone, void, cvNone, Ctl, ClearImage, "", ) \
  PV_ROW(172, ShowLinesWithBars, Property, mfNone, VARIANT_BOOL, cvNone, Ctl, ShowLinesWithBars, "", ) \
  PV_ROW(201, CustomLegend, Property, mfNone, VARIANT_BOOL, cvNone, Ctl, CustomLegend, "", ) \
  PV_ROW(202, AddCustomLegend, Method, mfNone, void, cvNone, Ctl, AddCustomLegend, "", PV_P(BSTR, Value) PV_P(OLE_COLOR, Colour)) \
  PV_ROW(203, ClearCustomLegend, Method, mfNone, void, cvNone, Ctl, ClearCustomLegend, "", )
// clang-format on

// ---------------------------------------------------------------------------------------------
// Enumerations of the type library. Each is a 32-bit integer on the wire.

struct TEnumValue {
  // The name that FindEnumValue resolves, ignoring ASCII case.
  std::string_view Name;
  // The value sent on the wire as a 32-bit integer.
  std::int32_t Value;
};

// One enumeration of the type library. The value names of all the enumerations share one
// case-insensitive index, so a name that appears in two enumerations resolves to the first one in
// kTypeLibEnums order.
struct TEnumInfo {
  std::string_view Name;
  std::string_view Guid;
  std::string_view Help;  // "" for none
  // Points at one of the constexpr arrays in typelib_detail, so the span never dangles.
  std::span<const TEnumValue> Values;
};

namespace typelib_detail {
// Checked value by value, in order, against the engine's dgt constants; reordering the rows or
// changing a number breaks the build.
inline constexpr TEnumValue kGraphType[] = {{"dgtPie", 0},         {"dgtVBar", 1},
                                            {"dgtHBar", 2},        {"dgtLine", 3},
                                            {"dgtVStackedBar", 4}, {"dgtHStackedBar", 5}};
// The only enumeration that no compile-time check ties to engine values; cvPenStyle translates it
// to the engine's pen styles when a value crosses.
inline constexpr TEnumValue kPenStyle[] = {{"gsSolid", 0}, {"gsDot", 1}, {"gsDash", 2}};
// Checked in order against the engine's dgps point styles.
inline constexpr TEnumValue kPointStyle[] = {
    {"dgpsNone", 0}, {"dgpsDot", 1}, {"dgpsCircle", 2}, {"dgpsDCross", 3}, {"dgpsVCross", 4}};
// Checked in order against htKeyword and htContext.
inline constexpr TEnumValue kHelpType[] = {{"htKeyword", 0}, {"htContext", 1}};
// The names carry the vgit prefix, while the engine constants they are checked against are itBMP
// to itPCX.
inline constexpr TEnumValue kImageType[] = {
    {"vgitBMP", 0}, {"vgitGIF", 1}, {"vgitJPG", 2}, {"vgitPNG", 3}, {"vgitPCX", 4}};
// The names carry the vgta prefix and are checked in order against the engine's dgta constants;
// the nine values 0 to 8 are the range cvAlign accepts.
inline constexpr TEnumValue kTextAlign[] = {
    {"vgtaTopLeft", 0},      {"vgtaTopCentre", 1},      {"vgtaTopRight", 2},
    {"vgtaBaselineLeft", 3}, {"vgtaBaselineCentre", 4}, {"vgtaBaselineRight", 5},
    {"vgtaBottomLeft", 6},   {"vgtaBottomCentre", 7},   {"vgtaBottomRight", 8}};
// Checked against dtDateTime, dtDate and dtTime; cvDateTime falls back to the first value, 0.
inline constexpr TEnumValue kDateTimeFormat[] = {
    {"vgdtDateTime", 0}, {"vgdtDate", 1}, {"vgdtTime", 2}};
// Checked in order against the engine's dgst constants. StackedTextAlign uses cvUnchecked, so
// values outside 0 to 5 pass through anyway.
inline constexpr TEnumValue kStackedTextAlign[] = {{"dgstCentreH", 0}, {"dgstCentreV", 1},
                                                   {"dgstLeftH", 2},   {"dgstLeftV", 3},
                                                   {"dgstRightH", 4},  {"dgstRightV", 5}};
}  // namespace typelib_detail

// The compile-time checks refer to these rows by position (0 and 2 to 7), so moving a row makes it
// face another enumeration's engine constants. The row order also matches the Tx enumerators of
// IdlType. TxHelpType carries an empty help string.
inline constexpr TEnumInfo kTypeLibEnums[] = {
    {"TxGraphType", "7b3e9d10-4c62-4f5a-8d17-e2a94c0b6f38", "Enumeration of graph types.",
     typelib_detail::kGraphType},
    {"TxPenStyle", "2d8f6a4c-9e13-4b70-a25d-6c1e8f3b9a07", "Enumeration of pen styles.",
     typelib_detail::kPenStyle},
    {"TxPointStyle", "c91e3b57-0a8d-4e26-9f43-7d5b2a6e1c80", "Enumeration of point styles.",
     typelib_detail::kPointStyle},
    {"TxHelpType", "48a2d7e9-6b1c-4f03-8e95-a0c7d3f25b16", "", typelib_detail::kHelpType},
    {"TxImageType", "f6b04c28-3e9a-4d57-b1c8-5a2e9d07f643",
     "Enumeration of available image formats.", typelib_detail::kImageType},
    {"TxTextAlign", "0e7c5a91-b24d-4c3f-96a8-d1f3e07b52c9",
     "Enumeration of text alignment options.", typelib_detail::kTextAlign},
    {"TxDateTimeFormat", "9d41b8e6-5f2a-4a0c-8b73-c6e9a1d04f25",
     "Enumeration of date and time options.", typelib_detail::kDateTimeFormat},
    {"TxStackedTextAlign", "6a3f1e8c-d70b-4b95-a4e2-0f8c5b39d7a1",
     "Enumeration of alignment options for stacked bar chart values.",
     typelib_detail::kStackedTextAlign},
};

// ---------------------------------------------------------------------------------------------
// Parameters, members and events.

struct TParamInfo {
  // The parameter name from the row text; an empty name marks the sentinel that closes each
  // parameter array.
  std::string_view Name;
  IdlType Type;
};

// One PV_ROW, spelled out by the expander below, with the row's fields in the same order.
struct TMemberInfo {
  // Dispids must be unique across the table, and so must names. Dispids 0 to 255 resolve through a
  // direct array built at compile time; any others, here -514 and -552, go into a list of at most
  // eight, and a ninth stops the build.
  DispId Id;
  // The member's name exactly as the row writes it. FindMemberIndex compares names ignoring ASCII
  // case, through a hash of the length and the first and last eight folded bytes.
  std::string_view Name;
  MemberKind Kind;
  // Stored as a byte rather than as TMemberFlags, because the rows' combined flags are ints; test
  // the bits through the helpers below.
  std::uint8_t Flags;  // TMemberFlags
  IdlType Type;        // a method's result, a property's value
  TConversion Conversion;
  MemberTarget Target;
  // The member of the target that gets called, usually the same as Name; BinData, for one, calls
  // BinOut.
  std::string_view Member;  // the member of the target that is called
  std::string_view Help;
  // Covers the real parameters only. The expander drops the closing sentinel by taking the array's
  // size minus one, so a member with no parameters gets an empty span over a one-entry array.
  std::span<const TParamInfo> Params;

  constexpr bool IsMethod() const { return Kind == MemberKind::Method; }
  constexpr bool ReadOnly() const { return (Flags & mfReadOnly) != 0; }
  constexpr bool Hidden() const { return (Flags & mfHidden) != 0; }
  constexpr bool NonBrowsable() const { return (Flags & mfNonBrowsable) != 0; }
};

// The parameter lists and the member table are spelled inside namespace idl, where the rows'
// type names (BSTR, long, TxPenStyle) mean the tags above.
namespace idl {
// Parameter lists, each closed by an unnamed entry so that an empty list is an array too.
#define PV_P(Type, Name) TParamInfo{#Name, TypeId<Type>::value},
// Makes one kParams_<Name> array per row, so each row's Name has to be an identifier not used by
// any other row. The sentinel follows the PV_P entries, each of which ends in a comma, and it
// keeps an empty parameter list from becoming a zero-length array, which C++ does not allow.
#define PV_X(Dispid, Name, Kind, Flags, Type, Conv, Target, Member, Help, Params) \
  inline constexpr TParamInfo kParams_##Name[] = {Params TParamInfo{"", IdlType::Void}};
PV_IPLOTVANE_MEMBERS(PV_X)
#undef PV_X
#undef PV_P

inline constexpr TMemberInfo kIPlotvaneMembers[] = {
#define PV_X(Dispid, Name, Kind, Flags, Type, Conv, Target, Member, Help, Params) \
  {Dispid,                                                                        \
   #Name,                                                                         \
   MemberKind::Kind,                                                              \
   static_cast<std::uint8_t>(Flags),                                              \
   TypeId<Type>::value,                                                           \
   Conv,                                                                          \
   MemberTarget::Target,                                                          \
   #Member,                                                                       \
   Help,                                                                          \
   std::span<const TParamInfo>(kParams_##Name, std::size(kParams_##Name) - 1)},
    PV_IPLOTVANE_MEMBERS(PV_X)
#undef PV_X
};
}  // namespace idl
using idl::kIPlotvaneMembers;

// The function-table entries: methods once, properties as get and (unless read-only) put.
inline constexpr std::size_t FunctionTableSize() {
  // Adds one entry for a method or a read-only property and two for any other property, the same
  // rule IPlotvaneFunctionTable uses when it builds the entries.
  std::size_t n = 0;
  // With 176 members and 307 entries, the two asserts below together fix the number of writable
  // properties at 307 - 176 = 131.
  for (const TMemberInfo& m : kIPlotvaneMembers) n += (m.IsMethod() || m.ReadOnly()) ? 1 : 2;
  return n;
}
// Adding or removing a row means updating this count and the function-table count below, plus 131
// when the new row is a writable property.
static_assert(std::size(kIPlotvaneMembers) == 176, "176 members of IPlotvane");
// Any change to a row's kind or to its mfReadOnly flag changes this count.
static_assert(FunctionTableSize() == 307, "307 function-table entries of IPlotvane");

// Unlike TMemberInfo, Params comes before Help here, so aggregate initialisers must follow this
// field order.
struct TEventInfo {
  DispId Id;
  std::string_view Name;
  std::span<const TParamInfo> Params;
  std::string_view Help;
};

namespace typelib_detail {
// The OnMouseMove parameters: pixel and graph coordinates along with the pixel colour, the graph
// coordinates as floats.
inline constexpr TParamInfo kMoveParams[] = {
    {"ShiftState", IdlType::Long}, {"PixelX", IdlType::Long},  {"PixelY", IdlType::Long},
    {"GraphX", IdlType::Float},    {"GraphY", IdlType::Float}, {"PixelColour", IdlType::OleColor}};
// The same as kMoveParams with Button in front, for the press and release events.
inline constexpr TParamInfo kButtonParams[] = {
    {"Button", IdlType::Long},         {"ShiftState", IdlType::Long}, {"PixelX", IdlType::Long},
    {"PixelY", IdlType::Long},         {"GraphX", IdlType::Float},    {"GraphY", IdlType::Float},
    {"PixelColour", IdlType::OleColor}};
}  // namespace typelib_detail

// Event dispids live on the events interface. The uniqueness check covers only kIPlotvaneMembers,
// so 1 to 5 here may repeat member dispids.
enum TEventDispId : DispId {
  evOnMouseMove = 1,
  evOnMouseUp = 2,
  evOnMouseDown = 3,
  evOnClick = 4,
  evOnDblClick = 5,
};

// OnClick and OnDblClick pass {} and so take no parameters.
inline constexpr TEventInfo kIPlotvaneEvents[] = {
    {evOnMouseMove, "OnMouseMove", typelib_detail::kMoveParams,
     "Event triggered when the mouse is moved."},
    {evOnMouseUp, "OnMouseUp", typelib_detail::kButtonParams,
     "Event triggered when a mouse button is released."},
    {evOnMouseDown, "OnMouseDown", typelib_detail::kButtonParams,
     "Event triggered when a mouse button is pressed."},
    {evOnClick, "OnClick", {}, "Event triggered when a mouse button is clicked."},
    {evOnDblClick, "OnDblClick", {}, "Event triggered when a mouse button is double clicked."},
};

// ---------------------------------------------------------------------------------------------
// Runtime tables and lookups. Names compare ignoring ASCII case, as automation name lookup does.

std::span<const TMemberInfo> IPlotvaneMembers();
// Both accessors return spans over the constexpr arrays of this header, which live for the whole
// program.
std::span<const TEventInfo> IPlotvaneEvents();
std::span<const TEnumInfo> TypeLibEnums();

// One slot of the dispatch function table. Member points into kIPlotvaneMembers, and a property
// appears twice in a row: get, then put.
struct TFunctionEntry {
  const TMemberInfo* Member;
  // Method for a method row; PropertyGet, and when the property is writable also PropertyPut, for
  // a property row.
  InvokeKind Kind;  // Method, PropertyGet or PropertyPut
};
// The 307 entries after IDispatch's seven, in order.
std::span<const TFunctionEntry> IPlotvaneFunctionTable();

// The position of a member in IPlotvaneMembers().
std::optional<std::size_t> FindMemberIndex(std::string_view name);
// Ids 0 to 255 resolve through the direct array, where -1 marks an unused id, so 85 returns
// Height's index and an unused id such as 0 gives nullopt. Other ids, such as -514 for Enabled,
// are found by a linear search over the short list.
std::optional<std::size_t> FindMemberIndexByDispId(DispId id);
// Runs a case-insensitive name lookup followed by a read of the row's Id; a name that matches no
// member gives nullopt.
inline std::optional<DispId> FindMemberDispId(std::string_view name) {
  if (auto i = FindMemberIndex(name)) return kIPlotvaneMembers[*i].Id;
  return std::nullopt;
}
// Returns a pointer into the static member table, or nullptr for an unknown dispid; the pointer
// needs no release.
const TMemberInfo* FindMemberByDispId(DispId id);

// Any enumeration value of the type library by name ("dgtPie", "vgitPNG", "gsDot"); `owner`
// receives its enumeration when given.
std::optional<std::int32_t> FindEnumValue(std::string_view name, const TEnumInfo** owner = nullptr);

}  // namespace pv
