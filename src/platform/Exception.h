// The root of every error this system raises. Each error carries the message a host will see;
// the automation layer turns any of them into a failed call with that message.
#pragma once

#include <stdexcept>
#include <string>

namespace pv {

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

// A drawing that cannot be made, such as a chart type without data.
class EInvalidGraphic : public Exception {
 public:
  using Exception::Exception;
};

// A text that should hold a number or a date and does not.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// A bitmap whose pixels would not fit in memory.
class EOutOfResources : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace pv
