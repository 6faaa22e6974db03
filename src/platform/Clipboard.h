// The system clipboard, for images.
//
//   pv::TClipboardImage image{pngBytes, bmpBytes};
//   pv::CopyImageToClipboard(image);     // raises EClipboardError when there is no clipboard
//
// On Linux the clipboard is the X11 CLIPBOARD selection. X has no clipboard store: whoever
// owns the selection must answer every paste. So, as clipboard tools do, a background process
// takes the selection over and serves it (TARGETS, image/png, image/bmp) until another client
// takes ownership; this call returns as soon as that process owns the selection. It needs a
// display: DISPLAY set and a server that accepts the connection.
//
// On Windows the bitmap goes on the system clipboard as a device-independent bitmap, from which
// Windows also offers the bitmap and palette formats.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Exception.h"

namespace pv {

class EClipboardError : public Exception {
 public:
  using Exception::Exception;
};

struct TClipboardImage {
  std::vector<std::uint8_t> Png;  // a complete PNG stream
  std::vector<std::uint8_t> Bmp;  // a complete BMP file, 14-byte file header included
};

void CopyImageToClipboard(const TClipboardImage& image);

}  // namespace pv
