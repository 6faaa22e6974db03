// The chart engine's settings, described once. Each row is
//   X(Property, Field, Type, Default)
// and every repeated structure comes from these rows: the engine's fields and their defaults, its
// getters and setters, the control's forwarding and the automation members that publish them.
// Types are the engine's own: Word (16 bits, unsigned), Integer, Double, Single, Boolean, String,
// TColor and the enumerations.
#pragma once

// General, pie and label settings.
#define PV_SETTINGS_GENERAL(X)                                   \
  X(Width, FWidth, Word, 400)                                    \
  X(Height, FHeight, Word, 300)                                  \
  X(BGColor, FBGColour, TColor, 0xFFFFFF)                        \
  X(GraphPen, FGraphPen, TColor, 0x000000)                       \
  X(Decimals, FDecimals, Integer, 0)                             \
  X(Prefix, FPrefix, String, "")                                 \
  X(Suffix, FSuffix, String, "")                                 \
  X(ShowSeparator, FShowSeparator, Boolean, false)               \
  X(Transparent, FTransparent, Boolean, false)                   \
  X(TransColor, FTransColour, TColor, 0xFFFFFF)                  \
  X(CenterX, FCentreX, Word, 175)                                \
  X(CenterY, FCentreY, Word, 150)                                \
  X(PieDia, FPieDia, Word, 200)                                  \
  X(Offset, FOffset, Word, 10)                                   \
  X(StartAngle, FStartAngle, Single, 0)                          \
  X(ShowLabel, FShowLabel, Boolean, true)                        \
  X(ShowPercent, FShowPercent, Boolean, false)                   \
  X(ShowNumbers, FShowNumbers, Boolean, true)                    \
  X(LabelBGColor, FLabelBGColour, TColor, 0xFFFFFF)              \
  X(LabelTransparent, FLabelTransparent, Boolean, false)         \
  X(LabelVertical, FLabelVertical, Boolean, false)               \
  X(PlotAreaColor, FPlotAreaColor, TColor, 0xFFFFFF)             \
  X(ShowPlotBorder, FShowPlotBorder, Boolean, false)

// Legend settings.
#define PV_SETTINGS_LEGEND(X)                                    \
  X(ShowLegend, FShowLegend, Boolean, true)                      \
  X(LegendX, FLegendX, Word, 320)                                \
  X(LegendY, FLegendY, Word, 10)                                 \
  X(Square, FSquare, Word, 8)                                    \
  X(Padding, FPadding, Word, 5)                                  \
  X(ShowLegendBox, FShowLegendBox, Boolean, true)                \
  X(LegendBGColor, FLegendBGColour, TColor, 0xFFFFFF)            \
  X(LegendVertical, FLegendVertical, Boolean, true)              \
  X(LegendAlign, FLegendAlign, TTextAlign, dgtaTopLeft)          \
  X(LegendInvert, FLegendInvert, Boolean, false)                 \
  X(LegendHideEmptyNames, FLegendHideEmptyNames, Boolean, false) \
  X(CustomLegend, FCustomLegend, Boolean, false)

// Title, caption and text settings.
#define PV_SETTINGS_TEXT(X)                                              \
  X(Title, FTitle, String, "")                                           \
  X(TitleX, FTitleX, Word, 0)                                            \
  X(TitleY, FTitleY, Word, 0)                                            \
  X(TitleBGColor, FTitleBGColour, TColor, 0xFFFFFF)                      \
  X(TitleTransparent, FTitleTransparent, Boolean, false)                 \
  X(TitleTextAlign, FTitleTextAlign, TTextAlign, dgtaTopLeft)            \
  X(XAxisText, FXAxisText, String, "")                                   \
  X(YAxisText, FYAxisText, String, "")                                   \
  X(AxisTextBGColor, FAxisTextBGColour, TColor, 0xFFFFFF)                \
  X(AxisTextTransparent, FAxisTextTransparent, Boolean, false)           \
  X(TextBGColor, FTextBGColor, TColor, 0xFFFFFF)                         \
  X(TextTransparent, FTextTransparent, Boolean, true)                    \
  X(LineGraphTextBGColor, FLineGraphTextBGColor, TColor, 0xFFFFFF)       \
  X(LineGraphTextTransparent, FLineGraphTextTransparent, Boolean, true)  \
  X(LineGraphTextAlign, FLineGraphTextAlign, TTextAlign, dgtaTopLeft)    \
  X(LineGraphTextXOffset, FLineGraphTextXOffset, Integer, 0)             \
  X(LineGraphTextYOffset, FLineGraphTextYOffset, Integer, 0)             \
  X(LineGraphTextLeader, FLineGraphTextLeader, Boolean, false)           \
  X(LineGraphTextBorder, FLineGraphTextBorder, Boolean, false)           \
  X(LineGraphLeaderColor, FLineGraphLeaderColor, TColor, 0x000000)       \
  X(LineGraphBorderColor, FLineGraphBorderColor, TColor, 0x000000)

// Plot area and axis settings. Y... settings and MaxY always describe the value axis.
#define PV_SETTINGS_AXES(X)                                          \
  X(OriginX, FOriginX, Word, 50)                                     \
  X(OriginY, FOriginY, Word, 250)                                    \
  X(MaxX, FMaxX, Word, 250)                                          \
  X(MaxY, FMaxY, Word, 200)                                          \
  X(XAxisNegative, FXAxisNegative, Word, 0)                          \
  X(YAxisNegative, FYAxisNegative, Word, 0)                          \
  X(YTop, FYTop, Double, 0)                                          \
  X(YGrad, FYGrad, Double, 0)                                        \
  X(XTop, FXTop, Double, 0)                                          \
  X(XGrad, FXGrad, Double, 0)                                        \
  X(XOffset, FXOffset, Double, 0)                                    \
  X(YOffset, FYOffset, Double, 0)                                    \
  X(XMarkSize, FXMarkSize, Word, 4)                                  \
  X(YMarkSize, FYMarkSize, Word, 4)                                  \
  X(ShowGrid, FShowGrid, Boolean, false)                             \
  X(GridStyle, FGridStyle, TPenStyle, TPenStyle::psDot)              \
  X(GridColor, FGridColour, TColor, 0x000000)                        \
  X(HideVGrid, FHideVGrid, Boolean, false)                           \
  X(HideHGrid, FHideHGrid, Boolean, false)                           \
  X(XValuesVertical, FXValuesVertical, Boolean, true)                \
  X(UseXAxisLabels, FUseXAxisLabels, Boolean, false)                 \
  X(UseYAxisLabels, FUseYAxisLabels, Boolean, false)                 \
  X(UseXAxisDates, FUseXAxisDates, Boolean, false)                   \
  X(UseYAxisDates, FUseYAxisDates, Boolean, false)                   \
  X(DateTimeFormat, FDateTimeFormat, TDateTimeFormat, dtDateTime)    \
  X(DateFormatString, FDateFormat, String, "")                       \
  X(TimeFormatString, FTimeFormat, String, "")                       \
  X(PrefixX, FPrefixX, String, "")                                   \
  X(SuffixX, FSuffixX, String, "")                                   \
  X(PrefixY, FPrefixY, String, "")                                   \
  X(SuffixY, FSuffixY, String, "")                                   \
  X(ShowSeparatorX, FShowSeparatorX, Boolean, false)                 \
  X(ShowSeparatorY, FShowSeparatorY, Boolean, false)

// Bar, line and stacked settings.
#define PV_SETTINGS_SERIES(X)                                              \
  X(BarWidth, FBarWidth, Integer, 0)                                       \
  X(BarGap, FBarGap, Integer, 0)                                           \
  X(ShowBarTotal, FShowBarTotal, Boolean, false)                           \
  X(ShowTotalIfZero, FShowTotalIfZero, Boolean, true)                      \
  X(BarTotalVertical, FBarTotalVertical, Boolean, false)                   \
  X(ShowTrendLine, FShowTrendLine, Boolean, false)                         \
  X(TrendLineColor, FTrendLineColour, TColor, 0x000000)                    \
  X(TrendLineWidth, FTrendLineWidth, Integer, 1)                           \
  X(TrendLineName, FTrendLineName, String, "")                             \
  X(ShowLinesWithBars, FShowLinesWithBars, Boolean, false)                 \
  X(LineWidth, FLineWidth, Word, 1)                                        \
  X(PointStyle, FPointStyle, TPointStyle, dgpsNone)                        \
  X(PointSize, FPointSize, Word, 2)                                        \
  X(ShowLine, FShowLine, Boolean, true)                                    \
  X(ShowStackedValues, FShowStackedValues, Boolean, false)                 \
  X(StackedTextBGColor, FStackedTextBGColor, TColor, 0xFFFFFF)             \
  X(StackedTextTransparent, FStackedTextTransparent, Boolean, true)        \
  X(StackedTextAlign, FStackedTextAlign, TStackedTextAlign, dgstCentreH)

// Every plain read/write setting. RNDColor is not among them: it has a setter of its own.
#define PV_SETTINGS(X)    \
  PV_SETTINGS_GENERAL(X)  \
  PV_SETTINGS_LEGEND(X)   \
  PV_SETTINGS_TEXT(X)     \
  PV_SETTINGS_AXES(X)     \
  PV_SETTINGS_SERIES(X)

// Read-back values written by the drawing passes: X(Property, Field, Type).
#define PV_READBACKS(X)                     \
  X(XPixelsPerUnit, FXPixelsPerUnit, Double) \
  X(YPixelsPerUnit, FYPixelsPerUnit, Double) \
  X(FirstBarPos, FFirstBarPos, Integer)      \
  X(LastBarPos, FLastBarPos, Integer)        \
  X(ReadXGrad, FReadXGrad, Double)           \
  X(ReadXTop, FReadXTop, Double)             \
  X(ReadYGrad, FReadYGrad, Double)           \
  X(ReadYTop, FReadYTop, Double)             \
  X(ReadBarGap, FReadBarGap, Integer)        \
  X(ReadBarWidth, FReadBarWidth, Integer)

// The seven fonts: X(Property, Field, Bold). Each starts as "Arial", 8 points, black.
#define PV_FONTS(X)                           \
  X(LabelFont, FLabelFont, false)             \
  X(LegendFont, FLegendFont, false)           \
  X(TitleFont, FTitleFont, true)              \
  X(AxisTextFont, FAxisTextFont, false)       \
  X(TextFont, FTextFont, false)               \
  X(LineGraphFont, FLineGraphFont, false)     \
  X(StackedTextFont, FStackedTextFont, false)
