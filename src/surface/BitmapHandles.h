// Bitmap handles: numbered copies of bitmaps that a caller owns and frees.
//
//   pv::TBitmapHandle h = pv::NewBitmapHandle(chart);   // a copy; never 0
//   std::shared_ptr<const pv::TBitmap> b = pv::LookupBitmapHandle(h);
//   pv::DeleteBitmapHandle(h);                          // true once, false after
//
// On Windows a handle is a real HBITMAP, a device-independent bitmap section of the same depth
// and palette, that any Win32 call takes (GetObject, SelectObject, DeleteObject); its value fits
// in 32 bits as GDI handles do. Elsewhere the handles live in the platform's handle table
// (platform/Handles.h), filed as bitmaps, and a looked-up bitmap stays valid for as long as the
// caller holds it, even after the handle is deleted.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/Handles.h"
#include "surface/Bitmap.h"

namespace pv {

using TBitmapHandle = THandle;

// A new handle holding a copy of the bitmap; never 0. Raises EOutOfResources when the platform
// cannot make one.
TBitmapHandle NewBitmapHandle(const TBitmap& bitmap);
// False when the handle is not (or no longer) a bitmap handle.
bool DeleteBitmapHandle(TBitmapHandle handle);
// A copy of the handle's bitmap as it is now; nullptr when the handle names no bitmap.
std::shared_ptr<const TBitmap> LookupBitmapHandle(TBitmapHandle handle);
// How many bitmap handles made here are live; for tests and leak checks.
std::size_t BitmapHandleCount();

}  // namespace pv
