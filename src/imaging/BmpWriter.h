// BMP writer: the Windows device-independent bitmap layout.
//
//   pv::MemorySink out;
//   pv::WriteBmp(chart, out);            // "BM" file header + DIB
//   pv::WritePictureData(chart, out);    // the DIB alone, for database picture fields
//
// The DIB is a 40-byte information header (height positive: rows bottom up; no compression;
// no resolution), a colour table of 16 or 256 blue-green-red-0 entries for palette bitmaps
// (none for 24-bit), and the rows, bottom row first, each padded to a multiple of 4 bytes.
// Rows go to the sink one at a time as the bitmap stores them: BMP shares its 4-bit nibble order and 24-bit
// blue-green-red order. An image without pixels raises EImageError (EmptyImage): common readers
// refuse a BMP of width or height 0.
#pragma once

#include "imaging/ByteSink.h"
#include "surface/Bitmap.h"

namespace pv {

void WriteBmp(const TBitmap& bitmap, ByteSink& sink);
void WritePictureData(const TBitmap& bitmap, ByteSink& sink);

// The exact lengths of the two outputs, known before a byte is written, so that a byte array
// is sized once. Raise what the writers raise for an image without pixels.
std::size_t BmpFileSize(const TBitmap& bitmap);
std::size_t PictureDataSize(const TBitmap& bitmap);

}  // namespace pv
