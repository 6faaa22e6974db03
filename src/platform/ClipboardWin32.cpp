// The Windows clipboard: the image goes on as a packed device-independent bitmap (CF_DIB).
#include "platform/Clipboard.h"

#include <cstring>
#include <string>

#include <windows.h>

namespace pv {

void CopyImageToClipboard(const TClipboardImage& image) {
  constexpr std::size_t kFileHeaderBytes = 14;
  if (image.Bmp.size() <= kFileHeaderBytes) throw EClipboardError("Cannot copy an empty image.");
  // The clipboard takes the packed bitmap: the BMP without its file header.
  const std::size_t size = image.Bmp.size() - kFileHeaderBytes;
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!memory) throw EClipboardError("Not enough memory for the clipboard.");
  std::memcpy(GlobalLock(memory), image.Bmp.data() + kFileHeaderBytes, size);
  GlobalUnlock(memory);
  if (!OpenClipboard(nullptr)) {
    GlobalFree(memory);
    throw EClipboardError("Cannot open clipboard.");
  }
  EmptyClipboard();
  const bool stored = SetClipboardData(CF_DIB, memory) != nullptr;
  CloseClipboard();
  if (!stored) {
    GlobalFree(memory);
    throw EClipboardError("Cannot put the image on the clipboard.");
  }
}

}  // namespace pv

