#include "imaging/ByteSink.h"

#include "imaging/ImageErrors.h"

namespace pv {

// FileSink is in FileSink.cpp, its operating system's part in FileSinkPosix.cpp and
// FileSinkWin32.cpp.

void SaveToFile(const std::string& path, const std::function<void(ByteSink&)>& write) {
  FileSink sink(path);
  write(sink);
  sink.Commit();
}

}  // namespace pv
