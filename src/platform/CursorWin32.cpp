// Loading a cursor for the screen cursor table on Windows: the system's image loader reads the
// file (load from file, cursor type, the file's own size), and its handle is what a window
// shows. Our parser's reading of the same file comes along for what is drawn off-screen.
#include <windows.h>

#include <exception>
#include <memory>

#include "platform/Cursor.h"
#include "platform/WideText.h"

namespace pv {

bool LoadScreenCursor(int index, const std::string& path) noexcept {
  try {
    if (path.find('\0') != std::string::npos) return false;
    HANDLE loaded = LoadImageW(nullptr, Utf8ToWide(path).c_str(), IMAGE_CURSOR, 0, 0,
                               LR_LOADFROMFILE);
    if (loaded == nullptr) return false;
    std::shared_ptr<void> system(loaded,
                                 [](void* cursor) { DestroyCursor(static_cast<HCURSOR>(cursor)); });
    TCursorData data;
    if (std::optional<TCursorData> parsed = LoadCursorFile(path)) data = std::move(*parsed);
    data.SystemCursor = std::move(system);
    SetScreenCursor(index, std::make_shared<const TCursorData>(std::move(data)));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace pv
