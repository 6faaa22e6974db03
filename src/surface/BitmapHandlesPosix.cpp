// Bitmap handles without a windowing system: copies filed in the platform's handle table.
#include "surface/BitmapHandles.h"

namespace pv {
namespace {
constexpr char kBitmapHandleKind = 0;
}  // namespace

TBitmapHandle NewBitmapHandle(const TBitmap& bitmap) {
  // Copied before the table's lock is taken: a large bitmap should not hold up other threads.
  return NewHandle(std::make_shared<const TBitmap>(bitmap), &kBitmapHandleKind);
}

bool DeleteBitmapHandle(TBitmapHandle handle) { return DeleteHandle(handle); }

std::shared_ptr<const TBitmap> LookupBitmapHandle(TBitmapHandle handle) {
  return std::static_pointer_cast<const TBitmap>(LookupHandle(handle, &kBitmapHandleKind));
}

std::size_t BitmapHandleCount() { return HandleCount(); }

}  // namespace pv
