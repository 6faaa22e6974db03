// JPEG writer over libjpeg: baseline colour JPEG at a chosen quality, the library's defaults
// otherwise.
//
//   pv::JpegOptions options;
//   options.quality = 90;                 // 0..100; below 1 counts as 1
//   pv::MemorySink out;
//   pv::WriteJpeg(chart, options, out);
//
// Every pixel format is handed to the library as 24-bit red-green-blue rows. Library errors
// and sink errors stop the compression, release the library's memory and reach the caller as
// exceptions (library errors as EImageError Compression). JPEG needs at least one pixel and
// sides of at most 65500: other sizes raise EImageError (EmptyImage, TooLarge).
#pragma once

#include "imaging/ByteSink.h"
#include "surface/Bitmap.h"

namespace pv {

struct JpegOptions {
  int quality = 75;
};

void WriteJpeg(const TBitmap& bitmap, const JpegOptions& options, ByteSink& sink);

}  // namespace pv
