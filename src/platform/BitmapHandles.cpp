#include "platform/BitmapHandles.h"

#include <mutex>
#include <unordered_map>

#include "surface/Bitmap.h"

namespace pv {
namespace {

struct HandleTable {
  std::mutex lock;
  std::unordered_map<TBitmapHandle, std::shared_ptr<const TBitmap>> bitmaps;
  TBitmapHandle next = 1;
};

HandleTable& Table() {
  static HandleTable table;
  return table;
}

}  // namespace

TBitmapHandle NewBitmapHandle(const TBitmap& bitmap) {
  // Copy outside the lock: a large bitmap should not hold up other threads.
  auto copy = std::make_shared<const TBitmap>(bitmap);
  HandleTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  // Numbers wrap after four billion handles; skip 0 and any number still in use.
  while (table.next == 0 || table.bitmaps.contains(table.next)) ++table.next;
  const TBitmapHandle handle = table.next++;
  table.bitmaps.emplace(handle, std::move(copy));
  return handle;
}

bool DeleteBitmapHandle(TBitmapHandle handle) {
  std::shared_ptr<const TBitmap> doomed;  // freed after the lock is released
  HandleTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  auto it = table.bitmaps.find(handle);
  if (it == table.bitmaps.end()) return false;
  doomed = std::move(it->second);
  table.bitmaps.erase(it);
  return true;
}

std::shared_ptr<const TBitmap> LookupBitmapHandle(TBitmapHandle handle) {
  HandleTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  auto it = table.bitmaps.find(handle);
  return it == table.bitmaps.end() ? nullptr : it->second;
}

std::size_t BitmapHandleCount() {
  HandleTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  return table.bitmaps.size();
}

}  // namespace pv
