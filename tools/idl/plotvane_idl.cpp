// plotvane_idl OUTPUT.idl: writes the type library's IDL from the member table. The Windows
// build runs it on the build machine and hands the file to widl.
#include <cstdio>
#include <fstream>

#include "automation/PlotvaneIdl.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: plotvane_idl OUTPUT.idl\n");
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary);
  out << pv::TypeLibIdl();
  out.close();
  if (!out) {
    std::fprintf(stderr, "plotvane_idl: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
