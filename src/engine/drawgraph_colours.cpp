// Colour texts and the automatic colour table.
#include "engine/drawgraph_colours.h"

namespace pv {

namespace {

// Gives the value of one hexadecimal digit in either case, or -1 for any other character;
// SetColour treats -1 as an unreadable text.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// A lone "#" or "$" is kept because the prefix is dropped only when something follows it. For
// example, "#O0ff00" becomes "00ff00", and letter case is left as it is.
std::string NormaliseColourText(std::string_view text) {
  if (text.size() > 1 && (text.front() == '#' || text.front() == '$')) text.remove_prefix(1);
  std::string out(text);
  for (char& c : out) {
    if (c == 'o' || c == 'O') c = '0';
  }
  return out;
}

TColor SetColour(std::string_view text, TColor OldColour) {
  // NormaliseColourText without building a string: only the first six characters count.
  if (text.size() > 1 && (text.front() == '#' || text.front() == '$')) text.remove_prefix(1);
  if (text.size() > 6) text = text.substr(0, 6);
  // Pairs read as far as the text goes, then parsed as the hexadecimal number "00" BB GG RR, so
  // a short text shifts the digits it has: "FF" is 0xFF, red; "12345" is 0x53412.
  std::uint32_t value = 0;
  // The blue pair is read first, then green, then red, so "FF0000" yields the digits 0,0,0,0,F,F,
  // which is 0x0000FF, the value that GetColour turns back into "FF0000".
  for (std::size_t from : {std::size_t{4}, std::size_t{2}, std::size_t{0}}) {
    for (std::size_t i = from; i < from + 2 && i < text.size(); ++i) {
      // Reads o/O as zero, as NormaliseColourText does.
      const char c = text[i] == 'o' || text[i] == 'O' ? '0' : text[i];
      const int d = HexDigit(c);
      // One bad character anywhere in the first six rejects the whole text, even after other
      // digits were read. An empty text reads no digits and gives 0.
      if (d < 0) return OldColour;
      value = (value << 4) | static_cast<std::uint32_t>(d);
    }
  }
  return static_cast<TColor>(value);
}

// Only the bytes a–z change, so the bytes of a multi-byte UTF-8 character pass through untouched.
std::string UpperCaseText(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// In effect adds 48 modulo 211 but never produces 210. For example, 0 → 48 → 96, and 210 → 47. The
// index must start in 0..210 for the result to stay in range.
void NextRandomColour(std::int32_t& index) {
  index = ((index + 49) % kRandomColourCount) - 1;
  // Only 162 reaches this line, since (162+49)%211−1 is −1; the second step then moves it on to
  // 47.
  if (index < 0) index = ((index + 49) % kRandomColourCount) - 1;
}

// AddData copies these texts into ColourList as they are. Automatic colours are therefore stored
// in lower case, while every other colour path stores GetColour's upper case.
const std::array<std::string_view, kRandomColourCount> RandomColourTable = {
    "990033", "ff3366", "cc0033", "ff0033", "ff9999", "cc3366", "ffccff", "cc6699", "993366",
    "660033", "cc3399", "ff99cc", "ff66cc", "ff99ff", "ff6699", "cc0066", "ff0066", "ff3399",
    "ff0099", "ff33cc", "ff00cc", "ff66ff", "ff33ff", "ff00ff", "cc0099", "990066", "cc66cc",
    "cc33cc", "cc99ff", "cc66ff", "cc33ff", "993399", "cc00cc", "cc00ff", "9900cc", "990099",
    "cc99cc", "996699", "663366", "660099", "9933cc", "660066", "9900ff", "9933ff", "9966cc",
    "330033", "663399", "6633cc", "6600cc", "9966ff", "330066", "6600ff", "6633ff", "ccccff",
    "9999ff", "9999cc", "6666cc", "6666ff", "666699", "333366", "333399", "330099", "3300cc",
    "3300ff", "3333ff", "3333cc", "0066ff", "0033ff", "3366ff", "3366cc", "000066", "000033",
    "0000ff", "000099", "0033cc", "0000cc", "336699", "0066cc", "99ccff", "6699ff", "003366",
    "6699cc", "006699", "3399cc", "0099cc", "66ccff", "3399ff", "003399", "0099ff", "33ccff",
    "00ccff", "99ffff", "66ffff", "33ffff", "00ffff", "00cccc", "009999", "669999", "99cccc",
    "ccffff", "33cccc", "66cccc", "339999", "336666", "006666", "003333", "00ffcc", "33ffcc",
    "33cc99", "00cc99", "66ffcc", "99ffcc", "00ff99", "339966", "006633", "336633", "669966",
    "66cc66", "99ff99", "66ff66", "339933", "99cc99", "66ff99", "33ff99", "33cc66", "00cc66",
    "66cc99", "009966", "009933", "33ff66", "00ff66", "ccffcc", "ccff99", "99ff66", "99ff33",
    "00ff33", "33ff33", "00cc33", "33cc33", "66ff33", "00ff00", "66cc33", "006600", "003300",
    "009900", "33ff00", "66ff00", "99ff00", "66cc00", "00cc00", "33cc00", "339900", "99cc66",
    "669933", "99cc33", "336600", "669900", "99cc00", "ccff66", "ccff33", "ccff00", "999900",
    "cccc00", "cccc33", "333300", "666600", "999933", "cccc66", "666633", "999966", "cccc99",
    "ffffcc", "ffff99", "ffff66", "ffff33", "ffff00", "ffcc00", "ffcc66", "ffcc33", "cc9933",
    "996600", "cc9900", "ff9900", "cc6600", "993300", "cc6633", "663300", "ff9966", "ff6633",
    "ff9933", "ff6600", "cc3300", "996633", "330000", "663333", "996666", "cc9999", "993333",
    "cc6666", "ffcccc", "ff3333", "cc3333", "ff6666", "660000", "990000", "cc0000", "ff0000",
    "ff3300", "cc9966", "ffcc99", "cccccc",
};

}  // namespace pv
