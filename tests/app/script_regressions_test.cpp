// Scripts that once made a run crash, hang or swell. Each must end in a chart or a clear error.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "automation/PlotvaneImpl1.h"
#include "plotvane/ScriptHost.h"

namespace pv::script {
namespace {

struct TRegression {
  std::string_view name;
  std::string_view script;
  std::string_view errors;  // what the run reports; "" when every line succeeds
};

constexpr std::string_view kPie = "GraphType = dgtPie\nAddData \"a\", 1.25, &HFF\nAddData \"b\", 2, 0\n";

// Found by scripts/fuzz-script.
const TRegression kRegressions[] = {
    // The number pattern had one place per Decimals: gigabytes of pattern and label text.
    {"decimals_two_billion", "Decimals = 2147483647\nDrawGraph\n? BinData(vgitPNG)\n", ""},
    {"decimals_minus_two_billion", "Decimals = -2147483648\nShowPercent = True\nDrawGraph\n", ""},
    // A bar of -1e30 puts its total, and so the lowest text row, at the end of the int range;
    // the x axis caption goes 3 pixels below that.
    {"caption_below_a_bottomless_bar",
     "GraphType = dgtVBar\nAddData \"\", -1e30, 0\nShowBarTotal = True\nXAxisText = \"h\"\n"
     "DrawGraph\n",
     ""},
};

TEST(ScriptRegressions, EndInAChartOrAClearError) {
  for (const TRegression& r : kRegressions) {
    TPlotvane draw;
    std::ostringstream out, err;
    TScriptHost host(draw, out, err, {.KeepGoing = true, .Filter = {}, .Sandbox = {}});
    host.RunText(std::string(kPie) + std::string(r.script), r.name);
    EXPECT_EQ(err.str(), r.errors) << r.name;
    // Whatever the script left, a drawing and the exports either work or fail with a message.
    TVariant result;
    TErrorInfo error;
    if (draw.Invoke(11, InvokeKind::Method, {}, result, &error) != kS_OK) {
      EXPECT_FALSE(error.Description.empty()) << r.name;
      continue;
    }
    for (const std::int32_t type : {0, 1, 2, 3, 4}) {
      const TVariant args[] = {type};
      ASSERT_EQ(draw.Invoke(89, InvokeKind::PropertyGet, args, result, &error), kS_OK)
          << r.name << " " << error.Description;
      EXPECT_GT(result.Bytes().Size(), 0u) << r.name;
    }
  }
}

}  // namespace
}  // namespace pv::script
