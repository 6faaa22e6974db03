// The window host of a Draw object that is not sited: the window members keep their values on
// the object itself, and the About box is a modal Win32 dialog of its own.
#pragma once

#include "platform/HeadlessWindowHost.h"

namespace pv::com {

class TComWindowHost final : public HeadlessWindowHost {
 public:
  // `text` is the product line, a line break and the line the dialog shows once activated.
  void AboutBox(std::string_view caption, std::string_view text) override;
};

}  // namespace pv::com
