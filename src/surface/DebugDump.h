// Debug dumps of a bitmap, for looking at a render while working on it:
//
//   pv::WritePPM(canvas.Bitmap(), "/tmp/pie.ppm");   // open with any image viewer
//
// Palette bitmaps are written through their colours. Raises pv::Exception when the file cannot
// be written.
#pragma once

#include <string>

#include "surface/Bitmap.h"

namespace pv {

// Writes the bitmap as a binary PPM (P6) file: the header, then red, green, blue per pixel,
// top row first.
void WritePPM(const TBitmap& bitmap, const std::string& path);

}  // namespace pv
