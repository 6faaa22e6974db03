// libFuzzer target for the cursor file parser. Built and run by scripts/fuzz-cursor, not by the
// normal build. Besides "no crash, no sanitizer report", an accepted file must describe images
// the rest of the system can use without further checks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/Cursor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto cursor = pv::ParseCursorFile({data, size});
  if (!cursor) return 0;
  if (cursor->Images.empty()) std::abort();
  for (const pv::TCursorImage& image : cursor->Images) {
    if (image.Width < 1 || image.Width > pv::kMaxCursorSide || image.Height < 1 ||
        image.Height > pv::kMaxCursorSide)
      std::abort();
    if (image.HotSpotX < 0 || image.HotSpotX >= image.Width || image.HotSpotY < 0 ||
        image.HotSpotY >= image.Height)
      std::abort();
    const bool bitmap = image.Pixels.size() == static_cast<std::size_t>(image.Width) *
                                                   static_cast<std::size_t>(image.Height);
    if (bitmap == !image.Png.empty()) std::abort();  // exactly one of the two forms
  }
  return 0;
}
