// GIF writer: one frame, a global colour table of at most 256 colours, LZW.
//
//   pv::GifOptions options;
//   options.transparent = true;
//   options.transColor = pv::clWhite;
//   pv::MemorySink out;
//   pv::WriteGif(chart, options, out);
//
// Palette bitmaps keep their colours, minus the entries no pixel uses (indices are remapped,
// entries of equal colour merged). 24-bit bitmaps with at most 256 colours keep them exactly, in
// the order they first appear; larger ones are reduced by median cut without dithering. With
// `transparent` set the file is GIF89a and carries a graphic control extension; its transparent
// flag is set, with that colour's index, only when `transColor` is in the final colour table by
// exact red, green and blue (a 24-bit image that is reduced keeps that colour exactly). Without
// it the file is GIF87a.
//
// GIF has 16-bit sides: a wider or taller image raises EImageError (TooLarge); an image without
// pixels, which readers refuse, raises EImageError (EmptyImage).
#pragma once

#include "imaging/ByteSink.h"
#include "surface/Bitmap.h"

namespace pv {

struct GifOptions {
  bool transparent = false;
  TColor transColor = clBlack;
};

void WriteGif(const TBitmap& bitmap, const GifOptions& options, ByteSink& sink);

}  // namespace pv
