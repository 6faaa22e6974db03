// Loading a cursor for the screen cursor table without a windowing system: the file is read and
// checked by our own parser, which is the loader here.
#include "platform/Cursor.h"

#include <exception>
#include <memory>

namespace pv {

bool LoadScreenCursor(int index, const std::string& path) noexcept {
  try {
    std::optional<TCursorData> cursor = LoadCursorFile(path);
    if (!cursor) return false;
    SetScreenCursor(index, std::make_shared<const TCursorData>(std::move(*cursor)));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace pv
