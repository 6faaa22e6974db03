/*
 * Writes a bitmap as a binary PPM file one row at a time, reading each pixel's colour through
 * GetPixel; a file that cannot be opened or written raises Exception.
 */
#include "surface/DebugDump.h"

#include <cstdint>
#include <fstream>
#include <vector>

#include "platform/Exception.h"

namespace pv {

void WritePPM(const TBitmap& bitmap, const std::string& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw Exception("Cannot create the file " + path + ".");
  out << "P6\n" << bitmap.Width() << ' ' << bitmap.Height() << "\n255\n";
  // One reused buffer of three bytes per pixel, filled per row and written in one call.
  std::vector<char> row(static_cast<std::size_t>(bitmap.Width()) * 3);
  for (int y = 0; y < bitmap.Height(); ++y) {
    char* p = row.data();
    for (int x = 0; x < bitmap.Width(); ++x) {
      const TColor c = bitmap.GetPixel(x, y);
      *p++ = static_cast<char>(RedOf(c));
      *p++ = static_cast<char>(GreenOf(c));
      *p++ = static_cast<char>(BlueOf(c));
    }
    out.write(row.data(), static_cast<std::streamsize>(row.size()));
  }
  // Flushing first lets a failed buffered write show in the stream state checked next.
  out.flush();
  if (!out) throw Exception("Cannot write the file " + path + ".");
}

}  // namespace pv
