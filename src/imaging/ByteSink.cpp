#include "imaging/ByteSink.h"

#include "imaging/ImageErrors.h"

namespace pv {

// FileSink's members that talk to the operating system are in FileSinkPosix.cpp.

void SaveToFile(const std::string& path, const std::function<void(ByteSink&)>& write) {
  FileSink sink(path);
  write(sink);
  sink.Commit();
}

}  // namespace pv
