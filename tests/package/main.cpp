// Draws a pie to the PNG file named on the command line through an installed Plotvane.
#include <plotvane/Plotvane.h>

#include <fstream>
#include <iostream>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  plotvane::Draw draw;
  draw.Put("GraphType", plotvane::dgtPie);
  draw.Call("AddData", {"North", 120.0, plotvane::Color{0x0000FF}});
  draw.Call("AddData", {"South", 80.0, plotvane::Color{0x00FF00}});
  draw.GetObject("TitleFont")->Put("Size", 14);
  draw.Call("DrawGraph");
  const plotvane::Bytes png = draw.Get("BinData", {plotvane::vgitPNG}).AsBytes();
  std::ofstream(argv[1], std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  // The error type carries the system's message and code.
  try {
    plotvane::Draw().Call("DrawGraph");
  } catch (const plotvane::Error& e) {
    std::cout << e.HResult() << ' ' << e.what() << '\n';
  }
  return 0;
}
