// Bitmap handles: numbered copies of bitmaps that a caller owns and frees.
//
//   pv::TBitmapHandle h = pv::NewBitmapHandle(chart);   // a copy; never 0
//   std::shared_ptr<const pv::TBitmap> b = pv::LookupBitmapHandle(h);
//   pv::DeleteBitmapHandle(h);                          // true once, false after
//
// They live in the platform's handle table (platform/Handles.h), filed as bitmaps.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/Handles.h"
#include "surface/Bitmap.h"

namespace pv {

using TBitmapHandle = THandle;

namespace detail {
inline constexpr char kBitmapHandleKind = 0;
}  // namespace detail

inline TBitmapHandle NewBitmapHandle(const TBitmap& bitmap) {
  // Copied before the table's lock is taken: a large bitmap should not hold up other threads.
  return NewHandle(std::make_shared<const TBitmap>(bitmap), &detail::kBitmapHandleKind);
}
inline bool DeleteBitmapHandle(TBitmapHandle handle) { return DeleteHandle(handle); }
inline std::shared_ptr<const TBitmap> LookupBitmapHandle(TBitmapHandle handle) {
  return std::static_pointer_cast<const TBitmap>(LookupHandle(handle, &detail::kBitmapHandleKind));
}
inline std::size_t BitmapHandleCount() { return HandleCount(); }

}  // namespace pv
