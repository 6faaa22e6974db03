// The sample charts of the whole-chart benchmarks: 400 x 300 through the control, as a host
// fills them. Shared by chart_export_bench (warm, many charts in one process) and chart_driver
// (one chart per process, and charts on several threads).
#pragma once

#include <string>

#include "control/pvGraphControl.h"

namespace pv::bench {

enum class Sample { Bar, Pie, Stacked, Line };

inline const char* SampleName(Sample s) {
  switch (s) {
    case Sample::Bar: return "bar";
    case Sample::Pie: return "pie";
    case Sample::Stacked: return "stacked";
    case Sample::Line: return "line";
  }
  return "?";
}

// Data, title and type for one chart; the control is cleared first.
inline void FillSample(TpvGraphControl& c, Sample s) {
  static const TColor kColours[] = {0x00F48C2C, 0x003CA0D7, 0x008B6E3C, 0x00330099,
                                    0x0033CC66, 0x000099FF, 0x00CC3366, 0x00CCCC00,
                                    0x00808080, 0x00000080, 0x00008000, 0x00800000};
  c.ClearData();
  c.SetWidth(400);
  c.SetHeight(300);
  switch (s) {
    case Sample::Bar:
    case Sample::Pie:
      for (int i = 0; i < 12; ++i) {
        c.AddData("Region " + std::to_string(i + 1), 100.0 + i * 37.5, kColours[i]);
      }
      c.SetGraphType(s == Sample::Bar ? dgtVBar : dgtPie);
      c.SetTitle(s == Sample::Bar ? "Sales by month" : "Sales by region");
      break;
    case Sample::Stacked:
      for (int g = 0; g < 4; ++g) {
        for (int k = 0; k < 3; ++k) {
          c.AddGroupedData("Q" + std::to_string(g + 1), "Source " + std::to_string(k + 1),
                           10.0 + (g * 7 + k * 13) % 30, kColours[k]);
        }
      }
      c.SetGraphType(dgtVStackedBar);
      c.SetTitle("Sources by quarter");
      break;
    case Sample::Line:
      for (int k = 0; k < 3; ++k) {
        const std::string name = "Signal " + std::to_string(k + 1);
        for (int i = 0; i < 1000; ++i) {
          const double y = 50 + 20 * k + ((i * 37 + k * 11) % 41) - 20;
          c.AddPoint(i, y, kColours[k], name);
        }
      }
      c.SetGraphType(dgtLine);
      c.SetTitle("Three signals");
      break;
  }
}

}  // namespace pv::bench
