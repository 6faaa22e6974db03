// The errors the image writers raise, with their message texts kept in one table.
//
//   try { pv::WritePng(bitmap, alpha, sink); }
//   catch (const pv::EImageError& e) { e.Code(); e.what(); }
//
// Every encoder refuses what its format cannot hold (an image without pixels, a side longer than
// a 16-bit field) before it writes a byte; sinks raise the file errors.
#pragma once

#include <string>

#include "platform/Exception.h"

namespace pv {

enum class TImageError {
  EmptyImage,     // the format cannot hold an image without pixels
  TooLarge,       // a side does not fit the format's size fields
  CannotCreate,   // the output file cannot be opened
  CannotWrite,    // writing the output failed
  CannotReplace,  // the finished file cannot be moved into place
  Compression,    // the compression library gave up
};

class EImageError : public Exception {
 public:
  EImageError(TImageError code, const std::string& message) : Exception(message), code_(code) {}
  TImageError Code() const { return code_; }

 private:
  TImageError code_;
};

// Raises EImageError with the message of `code`, "%1" and "%2" replaced by the two arguments.
[[noreturn]] void RaiseImageError(TImageError code, const std::string& arg1,
                                  const std::string& arg2 = {});

// "400 x 300": how messages name an image size.
std::string SizeText(int width, int height);

}  // namespace pv
