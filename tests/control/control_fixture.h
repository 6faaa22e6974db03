// Shared pieces of the control tests: a control whose kept chart and engine tests can reach, a
// headless window to drive it, and a chart to export.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "control/pvGraphControl.h"
#include "platform/HeadlessWindowHost.h"
#include "surface/Canvas.h"

namespace pv::testing {

class TestControl : public TpvGraphControl {
 public:
  using TpvGraphControl::TpvGraphControl;
  using TpvGraphControl::Engine;
  using TpvGraphControl::KeptBitmap;
};

// A control on a headless window the test holds on to.
struct Window {
  HeadlessWindowHost* host;
  std::unique_ptr<TestControl> control;

  Window() {
    auto owned = std::make_unique<HeadlessWindowHost>();
    host = owned.get();
    control = std::make_unique<TestControl>(std::move(owned));
  }
};

// An asymmetric picture (a red block top left, a blue column on the right, one green pixel), so
// that flips and red/blue swaps show in whatever reads it back.
inline TBitmap TestPicture(int width, int height, TPixelFormat format) {
  TBitmap b;
  b.SetPixelFormat(format);
  if (format != TPixelFormat::pf24bit) {
    b.SetPalette({clWhite, ColorFromRGB(255, 0, 0), ColorFromRGB(0, 0, 255), ColorFromRGB(0, 128, 0), clBlack});
  }
  b.SetSize(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      TColor c = clWhite;
      if (x < width / 4 && y < height / 3) c = ColorFromRGB(255, 0, 0);
      if (x >= width - 3) c = ColorFromRGB(0, 0, 255);
      b.SetPixel(x, y, c);
    }
  }
  b.SetPixel(width / 2, height - 1, ColorFromRGB(0, 128, 0));
  return b;
}

// Gives the control a kept chart: a real bar chart of the control's default type.
inline void GiveChart(TestControl& control) {
  control.AddData("North", 120, ColorFromRGB(255, 0, 0));
  control.AddData("South", 80, ColorFromRGB(0, 0, 255));
  control.DrawGraph();
}

inline std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A fresh, empty directory for one test, removed afterwards.
class TempDir {
 public:
  TempDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = std::filesystem::temp_directory_path() /
            ("pv_control_" + std::string(info->test_suite_name()) + "_" + info->name());
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  std::size_t Entries() const {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(path_),
                                                  std::filesystem::directory_iterator()));
  }

 private:
  std::filesystem::path path_;
};

// Checks an exception's type and message together.
#define PV_EXPECT_THROW_MSG(statement, type, message) \
  do {                                                \
    try {                                             \
      statement;                                      \
      ADD_FAILURE() << "no " #type " raised";         \
    } catch (const type& e) {                         \
      EXPECT_EQ(std::string(e.what()), message);      \
    }                                                 \
  } while (0)

}  // namespace pv::testing
