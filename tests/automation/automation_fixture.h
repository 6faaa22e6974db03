// Shared pieces of the automation tests: a Draw object on a headless window, and calls by
// member name the way a late-bound host makes them.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

#include "automation/PlotvaneImpl1.h"
#include "platform/HeadlessWindowHost.h"

namespace pv::testing {

struct DrawObject {
  HeadlessWindowHost* window;
  TPlotvane draw;

  DrawObject() : DrawObject(std::make_unique<HeadlessWindowHost>()) {}

  // A call by name; the test fails when the name is unknown.
  HResult Try(std::string_view name, InvokeKind kind, std::vector<TVariant> args,
              TVariant* result = nullptr, TErrorInfo* error = nullptr) {
    DispId id = 0;
    EXPECT_EQ(draw.GetIDOfName(name, id), kS_OK) << name;
    TVariant ignored;
    return draw.Invoke(id, kind, args, result ? *result : ignored, error);
  }

  // Calls that must succeed.
  TVariant Get(std::string_view name, std::vector<TVariant> args = {}) {
    TVariant result;
    TErrorInfo error;
    EXPECT_EQ(Try(name, InvokeKind::PropertyGet, std::move(args), &result, &error), kS_OK)
        << name << ": " << error.Description;
    return result;
  }
  void Put(std::string_view name, TVariant value) {
    TErrorInfo error;
    EXPECT_EQ(Try(name, InvokeKind::PropertyPut, {std::move(value)}, nullptr, &error), kS_OK)
        << name << ": " << error.Description;
  }
  TVariant Call(std::string_view name, std::vector<TVariant> args = {}) {
    TVariant result;
    TErrorInfo error;
    EXPECT_EQ(Try(name, InvokeKind::Method, std::move(args), &result, &error), kS_OK)
        << name << ": " << error.Description;
    return result;
  }

  // A pie with three slices, drawn.
  void DrawPie() {
    Put("GraphType", dgtPie);
    Call("AddData", {"North", 120.0, TOleColor{0x0000FF}});
    Call("AddData", {"South", 80.0, TOleColor{0x00FF00}});
    Call("AddData", {"East", 40.0, TOleColor{0xFF0000}});
    Call("DrawGraph");
  }

 private:
  explicit DrawObject(std::unique_ptr<HeadlessWindowHost> host)
      : window(host.get()), draw(std::move(host)) {}
};

}  // namespace pv::testing
