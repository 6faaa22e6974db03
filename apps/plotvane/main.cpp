// plotvane: the command-line script host. See plotvane/ScriptHost.h and the README.
#include <unistd.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include <iostream>
#include <ostream>
#include <string_view>
#include <vector>

#include "plotvane/ScriptHost.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  std::vector<std::string_view> args(argv + 1, argv + argc);
#ifdef _WIN32
  // A script on standard input is read as bytes, as a script file is; the results go out as
  // text, with the system's line ends.
  _setmode(STDIN_FILENO, _O_BINARY);
#endif
  // Standard input and output go through the descriptors themselves, so that a failed read or
  // write is reported with the system's reason.
  pv::script::TFileSource in(STDIN_FILENO);
  pv::script::TFileOutputBuffer outBuffer(STDOUT_FILENO);
  std::ostream out(&outBuffer);
  return pv::script::RunCommandLine(args, in, out, std::cerr);
}
