// TAlpha: how an image is transparent. The PNG writer reads it to decide on a tRNS chunk.
//
//   pv::TAlpha alpha;                                  // ttNone
//   alpha.FTransparencyType = pv::TTransparencyType::ttSingleRGB;
//   alpha.FRed = 255; alpha.FGreen = 255; alpha.FBlue = 255;
//   alpha.Reset();                                     // back to ttNone, every field 0
#pragma once

#include <cstdint>

#include "surface/Types.h"

namespace pv {

enum class TTransparencyType {
  ttGIF,         // one transparent palette index
  ttPalette,     // a table of palette alphas
  ttSingleGrey,  // one transparent grey level
  ttSingleRGB,   // one transparent colour
  ttAlpha,       // a full alpha channel
  ttNone,
};

struct TAlpha {
  TTransparencyType FTransparencyType = TTransparencyType::ttNone;
  bool FHasSingleTransparency = false;
  TColor FSingleTransColour = 0;
  std::uint16_t FGrey = 0;
  std::uint16_t FRed = 0;
  std::uint16_t FGreen = 0;
  std::uint16_t FBlue = 0;
  std::uint8_t FTransparentIndex = 0;

  void Reset();
};

}  // namespace pv
