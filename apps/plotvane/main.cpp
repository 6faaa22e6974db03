// plotvane: the command-line script host. See plotvane/ScriptHost.h and the README.
#include <iostream>
#include <string_view>
#include <vector>

#include "plotvane/ScriptHost.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  std::vector<std::string_view> args(argv + 1, argv + argc);
  return pv::script::RunCommandLine(args, std::cin, std::cout, std::cerr);
}
