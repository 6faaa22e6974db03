// The sandbox's refusals that read the same on every system; the walk itself is the operating
// system's part.
#include "plotvane/Sandbox.h"

namespace pv::script {

bool TSandbox::Resolve(std::string_view name, std::string& path, std::string& why) const {
  if (!error_.empty()) {
    why = "its directory cannot be used (" + error_ + ")";
    return false;
  }
  if (name.find('\0') != std::string_view::npos) {
    why = "the file name holds a NUL character";
    return false;
  }
  std::string refusal;
  if (IsAbsolute(name)) {
    refusal = " is an absolute path";
  } else if (Walk(name, path, refusal)) {
    return true;
  }
  why = "'" + std::string(name) + "'" + refusal;
  return false;
}

}  // namespace pv::script
