// Reading a CanvasLog in engine tests. Calls read as short texts, so a layout is checked as a
// list of expected calls:
//
//   pv::CanvasLog log;
//   engine.SetCanvasLog(&log);
//   ...draw...
//   EXPECT_EQ(Calls(log, {CanvasOp::kRectangle}),
//             (std::vector<std::string>{"Rectangle 320 10 366 63", "Rectangle 325 16 333 24"}));
//
// TextOut reads "TextOut 338 14 North"; the other attributes of a call (pen, brush, font colour,
// escapement, alignment) are on the CanvasOp itself: Ops(log, kind).
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "surface/Canvas.h"

namespace pv::testing_support {

inline std::string CallText(const CanvasOp& op) {
  static constexpr const char* kNames[] = {"Rectangle", "Ellipse", "Pie",     "Polygon",
                                           "MoveTo",    "LineTo",  "TextOut", "DrawText"};
  std::string s = kNames[op.kind];
  for (int v : op.args) {
    s += ' ';
    s += std::to_string(v);
  }
  if (op.kind == CanvasOp::kTextOut || op.kind == CanvasOp::kDrawText) s += " " + op.text;
  return s;
}

// The calls of the given kinds (all calls when none are given), in order.
inline std::vector<std::string> Calls(const CanvasLog& log,
                                      std::initializer_list<CanvasOp::Kind> kinds = {}) {
  std::vector<std::string> out;
  for (const CanvasOp& op : log) {
    bool wanted = kinds.size() == 0;
    for (CanvasOp::Kind k : kinds) wanted = wanted || op.kind == k;
    if (wanted) out.push_back(CallText(op));
  }
  return out;
}

inline std::vector<CanvasOp> Ops(const CanvasLog& log, CanvasOp::Kind kind) {
  std::vector<CanvasOp> out;
  for (const CanvasOp& op : log) {
    if (op.kind == kind) out.push_back(op);
  }
  return out;
}

}  // namespace pv::testing_support
