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
// The host owns what a line returns: byte arrays and objects are let go when the line is done,
// and so is a bitmap handle (BMPHandle), which a script has no way to free.
//
// Each line is parsed in one pass without backtracking; every name on it is looked up once.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <streambuf>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "automation/PlotvaneVariant.h"
#include "plotvane/Sandbox.h"
#include "plotvane/ScriptReader.h"

namespace pv {
struct TMemberInfo;
}  // namespace pv

namespace pv::script {

// The code of every syntax error (a script engine's "Syntax error").
inline constexpr HResult kSyntaxError = static_cast<HResult>(0x800A03EAu);
// A call the host refuses to make (see TCallFilter).
inline constexpr HResult kAccessDenied = static_cast<HResult>(0x80070005u);

struct TScriptError {
  HResult Code = kS_OK;
  std::string Message;
};

// Asked before every call the host makes, object gets along a dotted name included, with the
// arguments as they will be passed; false refuses the call, and the line fails with
// kAccessDenied.
using TCallFilter = std::function<bool(const IAutoObject& object, DispId id, InvokeKind kind,
                                       std::span<const TVariant> args)>;

struct TScriptOptions {
  // Run on after a failed line (the run still counts as failed).
  bool KeepGoing = false;
  TCallFilter Filter;
  // When set, every file name a call passes (each parameter the member table names FileName:
  // SaveToFile, AddCursor) must resolve inside the sandbox and is handed on resolved, and
  // CopyToClipboard is refused; a refused call fails with kAccessDenied.
  std::optional<TSandbox> Sandbox;
};

// How a run of a script ended.
enum class TRunStatus : unsigned char {
  Ok,            // every line ran
  Failed,        // a line failed (reported on the error stream)
  Unreadable,    // the script could not be read on (the lines before it ran)
  OutputFailed,  // the output stream failed; the run stopped there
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
  // Runs a script line by line, reporting each failed line on the error stream; without
  // KeepGoing the script stops at the first failure. Why an unreadable script could not be
  // read goes to `reason` (the system's text, or what is wrong with its encoding).
  TRunStatus Run(TByteSource& source, std::string_view scriptName, std::string& reason);
  // The same for a text or a stream, reporting an unreadable script on the error stream as
  // "cannot read script 'NAME': REASON"; true when the status is Ok.
  bool RunText(std::string_view text, std::string_view scriptName);
  bool RunStream(std::istream& in, std::string_view scriptName);

 private:
  bool Execute(const TStatement& statement, TScriptError& error);
  // GetIDOfName, remembered per name for the Draw object.
  bool LookUp(IAutoObject& object, std::string_view name, DispId& id);
  bool SandboxCall(DispId id, std::span<const TVariant>& args, TScriptError& error);
  bool RunAndReport(TByteSource& source, std::string_view scriptName);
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
  std::string last_name_;  // the last name found, and its id
  DispId last_id_ = 0;
  DispId member_id_ = 0;  // the last member of the Draw object called, and its row
  const TMemberInfo* member_row_ = nullptr;
  std::vector<TVariant> sandboxed_;  // arguments with file names resolved in the sandbox
  TVariant result_;
};

// The command line: `plotvane [--keep-going] [--sandbox DIR] [SCRIPT ...]`, `--members`,
// `--version`, `--help`. Returns the exit code: 0 success, 1 a failed line or a failed write
// to `out`, 2 a usage error or a script that cannot be read. Standard input is `in`.
int RunCommandLine(std::span<const std::string_view> args, TByteSource& in, std::ostream& out,
                   std::ostream& err);
inline int RunCommandLine(std::span<const std::string_view> args, std::istream& in,
                          std::ostream& out, std::ostream& err) {
  TStreamSource source(in);
  return RunCommandLine(args, source, out, err);
}

// An output buffer over a file descriptor that keeps the system's reason when a write fails,
// so that the command line can say why, as cat does ("No space left on device").
class TFileOutputBuffer : public std::streambuf {
 public:
  explicit TFileOutputBuffer(int fd) : fd_(fd) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
  }
  // The errno of the first failed write; 0 when none failed.
  int Error() const { return error_; }

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  bool Flush();

  int fd_;
  int error_ = 0;
  std::array<char, 1 << 16> buffer_{};
};

// The --members listing: one line a member, tab-separated: dispid, name, kind (with its
// flags), type, help string.
void ListMembers(std::ostream& out);

}  // namespace pv::script
