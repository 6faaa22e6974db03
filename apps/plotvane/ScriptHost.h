// The plotvane script host: runs scripts of one call a line against a Draw object by late
// binding, as a script engine does, and prints what a `?` line asks for.
//
//   pv::TPlotvane draw;
//   pv::script::TScriptHost host(draw, std::cout, std::cerr);
//   host.RunText("GraphType = dgtPie\nAddData \"North\", 120, &HFF\nDrawGraph\n"
//                "? DataCount\nSaveToFile \"pie.png\"\n", "pie.pv");   // prints "1"
//
// A failed line is reported on the error stream as "SCRIPT:LINE: error 0xXXXXXXXX: MESSAGE".
// The line format is documented in the README ("The plotvane script host").
//
// Each line is parsed in one pass without backtracking; every name on it is looked up once.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "automation/PlotvaneVariant.h"

namespace pv::script {

// The code of every syntax error (a script engine's "Syntax error").
inline constexpr HResult kSyntaxError = static_cast<HResult>(0x800A03EAu);
// A call the host refuses to make (see TCallFilter).
inline constexpr HResult kAccessDenied = static_cast<HResult>(0x80070005u);

struct TScriptError {
  HResult Code = kS_OK;
  std::string Message;
};

// Asked before every call the host makes, object gets along a dotted name included; false
// refuses the call, and the line fails with kAccessDenied. A sandboxed run refuses file writes.
using TCallFilter = std::function<bool(const IAutoObject& object, DispId id, InvokeKind kind,
                                       std::span<const TVariant> args)>;

struct TScriptOptions {
  // Run on after a failed line (the run still counts as failed).
  bool KeepGoing = false;
  TCallFilter Filter;
};

// One parsed line. The names and texts point into the line, except string values, which own
// their text (a doubled quote has to be undone).
struct TStatement {
  enum class Kind : unsigned char { Empty, Put, Call, Print };
  static constexpr std::size_t kMaxPath = 4;

  Kind kind = Kind::Empty;
  std::array<std::string_view, kMaxPath> path{};
  std::size_t pathLength = 0;
  std::vector<TVariant> args;  // a put's value is its one argument
};

// Parses one line into `statement`; on a syntax error fills `error` and returns false. Values
// are read here, so an unknown enumeration name fails before anything is called.
bool ParseLine(std::string_view line, TStatement& statement, TScriptError& error);

// A value as a `?` line prints it: True/False, integers in decimal, floats as the shortest
// text that reads back the same, strings as they are, "<N bytes>", "<font NAME SIZE>",
// "<picture WxH>", and nothing for Empty.
std::string FormatResult(const TVariant& value);

class TScriptHost {
 public:
  TScriptHost(IAutoObject& draw, std::ostream& out, std::ostream& err, TScriptOptions options = {});

  // Runs one line; false with `error` filled when it failed.
  bool RunLine(std::string_view line, TScriptError& error);
  // Runs a script line by line, reporting each failure on the error stream. False when a line
  // failed; without KeepGoing the script stops at the first failure.
  bool RunText(std::string_view text, std::string_view scriptName);
  bool RunStream(std::istream& in, std::string_view scriptName);

 private:
  bool Execute(const TStatement& statement, TScriptError& error);
  // GetIDOfName, remembered per name for the Draw object.
  bool LookUp(IAutoObject& object, std::string_view name, DispId& id);
  bool RunNumberedLine(std::string_view line, std::string_view scriptName, std::size_t number,
                       bool& failed);
  void Report(std::string_view scriptName, std::size_t number, const TScriptError& error);

  IAutoObject& draw_;
  std::ostream& out_;
  std::ostream& err_;
  TScriptOptions options_;
  TStatement statement_;  // reused from line to line to keep its argument storage
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const {
      return std::hash<std::string_view>{}(name);
    }
  };
  static constexpr std::size_t kMaxCachedNames = 1024;
  std::unordered_map<std::string, DispId, NameHash, std::equal_to<>> ids_;
  TVariant result_;
};

// The command line: `plotvane [--keep-going] [SCRIPT ...]`, `--members`, `--version`,
// `--help`. Returns the exit code: 0 success, 1 a failed line, 2 a usage error or a script
// that cannot be read.
int RunCommandLine(std::span<const std::string_view> args, std::istream& in, std::ostream& out,
                   std::ostream& err);

// The --members listing: one line a member, tab-separated: dispid, name, kind (with its
// flags), type, help string.
void ListMembers(std::ostream& out);

}  // namespace pv::script
