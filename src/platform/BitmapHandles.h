// Bitmap handles: numbered copies of bitmaps that a caller owns and frees, the way a host gets
// a bitmap it can keep after the control has moved on.
//
//   pv::TBitmapHandle h = pv::NewBitmapHandle(chart);   // a copy; never 0
//   std::shared_ptr<const pv::TBitmap> b = pv::LookupBitmapHandle(h);
//   pv::DeleteBitmapHandle(h);                          // true once, false after
//
// The table is process-wide and safe to use from several threads. A looked-up bitmap stays
// valid for as long as the caller holds it, even if the handle is deleted meanwhile.
#pragma once

#include <cstdint>
#include <memory>

namespace pv {

class TBitmap;

// Handles are 32 bits wide, as hosts pass them around as plain integers.
using TBitmapHandle = std::uint32_t;

TBitmapHandle NewBitmapHandle(const TBitmap& bitmap);
// False when the handle is not (or no longer) in the table.
bool DeleteBitmapHandle(TBitmapHandle handle);
// nullptr when the handle is not in the table.
std::shared_ptr<const TBitmap> LookupBitmapHandle(TBitmapHandle handle);
// How many handles are live; for tests and leak checks.
std::size_t BitmapHandleCount();

}  // namespace pv
