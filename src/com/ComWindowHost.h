// The window host of a Draw object: a Win32 child window once a container sites the control
// (the window members keep their values on the object until then), painting the kept chart on
// the system's face colour, and the About box as a modal Win32 dialog of its own.
#pragma once

#include "platform/Win32WindowHost.h"

namespace pv::com {

class TComWindowHost final : public Win32WindowHost {
 public:
  // The client area as the window shows it: the face colour, the control's painting on top.
  void PaintWindow(void* dc, int x, int y, int width, int height) override;

  // `text` is the product line, a line break and the line the dialog shows once activated.
  void AboutBox(std::string_view caption, std::string_view text) override;
};

}  // namespace pv::com
