// The plotvane command line: options, the member listing, and the scripts run in order against
// one Draw object.
#include <fcntl.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>

#include "platform/WideText.h"
#endif

#include <cerrno>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "automation/PlotvaneImpl1.h"
#include "automation/PlotvaneTypeLib.h"
#include "plotvane/ScriptHost.h"

namespace pv::script {

namespace {

// The text that --help prints; its exit codes match what RunCommandLine and Finish return below.
constexpr std::string_view kUsage =
    "Usage: plotvane [--keep-going] [--sandbox DIR] [SCRIPT ...]\n"
    "       plotvane --members | --version | --help\n"
    "\n"
    "Runs the scripts in order against one Plotvane.Draw object, one call a line; standard\n"
    "input when no script is given or the script is '-'. Scripts are UTF-8, or UTF-16 with a\n"
    "byte order mark.\n"
    "\n"
    "  --keep-going   run on after a failed line (the exit code is still 1)\n"
    "  --sandbox DIR  for scripts you did not write: every file name a script gives\n"
    "                 (SaveToFile, AddCursor) is taken relative to DIR and must stay inside\n"
    "                 it (no absolute names, no '..' above DIR, no symbolic link out of it);\n"
    "                 CopyToClipboard is refused\n"
    "  --members      list every member: dispid, name, kind, type and help string\n"
    "  --version      print the Version text\n"
    "  --help         print this help\n"
    "\n"
    "Exit codes: 0 success, 1 a failed line or a failed write to standard output,\n"
    "2 a usage error or a script that cannot be read.\n";

// "(Name BSTR, Value double)" for a parameter list.
std::string ParamList(const TMemberInfo& m) {
  std::string text = "(";
  for (const TParamInfo& p : m.Params) {
    // A size above 1 means a parameter is already in the text, so the separator goes only between
    // parameters: two parameters give "(Name BSTR, Value double)".
    if (text.size() > 1) text += ", ";
    text.append(p.Name).append(" ").append(IdlTypeName(p.Type));
  }
  return text + ")";
}

std::string KindText(const TMemberInfo& m) {
  // The flags are appended in a fixed order, so a hidden read-only property reads "property
  // read-only hidden".
  std::string text = m.IsMethod() ? "method" : "property";
  if (m.ReadOnly()) text += " read-only";
  if (m.Hidden()) text += " hidden";
  if (m.NonBrowsable()) text += " not-browsable";
  return text;
}

std::string TypeText(const TMemberInfo& m) {
  // A property without parameters shows only its type; a property with parameters, like a method,
  // shows the list.
  if (!m.IsMethod() && m.Params.empty()) return std::string(IdlTypeName(m.Type));
  std::string text = ParamList(m);
  // A Void result is left out, so a method without result shows only its parameter list.
  if (m.Type != IdlType::Void) text.append(" -> ").append(IdlTypeName(m.Type));
  return text;
}

// Every usage error exits with 2 and writes nothing to the output.
int UsageError(std::ostream& err, std::string_view message) {
  err << "plotvane: " << message << "\nTry 'plotvane --help'.\n";
  return 2;
}

}  // namespace

void ListMembers(std::ostream& out) {
  for (const TMemberInfo& m : IPlotvaneMembers()) {
    // One tab-separated line per member, in the order IPlotvaneMembers gives them.
    out << m.Id << '\t' << m.Name << '\t' << KindText(m) << '\t' << TypeText(m) << '\t' << m.Help
        << '\n';
  }
}

namespace {

// A failed write to the output ends the run with exit code 1 and the reason, as cat does.
int Finish(std::ostream& out, std::ostream& err, int code) {
  out.flush();
  if (out) return code;
  // The errno of a failed write is known only when the output goes through a TFileOutputBuffer;
  // any other stream reports EIO.
  const auto* file = dynamic_cast<const TFileOutputBuffer*>(out.rdbuf());
  const int error = file != nullptr && file->Error() != 0 ? file->Error() : EIO;
  err << "plotvane: write error: " << std::strerror(error) << '\n';
  return 1;
}

int CannotRead(std::ostream& out, std::ostream& err, std::string_view script,
               std::string_view reason) {
  // Flushing first keeps what the earlier scripts printed ahead of the message.
  out.flush();
  err << "plotvane: cannot read script '" << script << "': " << reason << '\n';
  // A failed write to the output takes precedence and turns exit code 2 into 1.
  return Finish(out, err, 2);
}

// Runs one script file; the status of the run, with the reason when it is unreadable.
TRunStatus RunFile(TScriptHost& host, std::string_view script, std::string& reason) {
#ifdef _WIN32
  // As bytes, without newline or end-of-file translation, by the script's UTF-8 name.
  const int fd = ::_wopen(Utf8ToWide(script).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
#else
  // O_CLOEXEC keeps the descriptor from leaking into child processes.
  const int fd = ::open(std::string(script).c_str(), O_RDONLY | O_CLOEXEC);
#endif
  if (fd < 0) {
    reason = std::strerror(errno);
    return TRunStatus::Unreadable;
  }
  TFileSource source(fd);
  // The descriptor is closed whatever status the run returns.
  const TRunStatus status = host.Run(source, script, reason);
  ::close(fd);
  return status;
}

}  // namespace

int RunCommandLine(std::span<const std::string_view> args, TByteSource& in, std::ostream& out,
                   std::ostream& err) {
  bool keepGoing = false;
  std::optional<std::string_view> sandbox;
  std::string_view action;  // --members, --version or --help
  std::vector<std::string_view> scripts;
  bool optionsEnd = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // A lone "-" means standard input, and after "--" every argument is a script, even "--help".
    if (optionsEnd || arg == "-" || !arg.starts_with("-")) {
      scripts.push_back(arg);
    } else if (arg == "--") {
      optionsEnd = true;
    } else if (arg == "--keep-going") {
      keepGoing = true;
    } else if (arg == "--sandbox" || arg.starts_with("--sandbox=")) {
      if (sandbox) return UsageError(err, "--sandbox goes once");
      if (arg != "--sandbox") {
        // 10 is the length of "--sandbox=", so "--sandbox=out" gives "out".
        sandbox = arg.substr(10);
      } else if (i + 1 < args.size()) {
        sandbox = args[++i];
      } else {
        return UsageError(err, "--sandbox needs a directory");
      }
      // This check covers both forms: "--sandbox=" and an empty argument after "--sandbox".
      if (sandbox->empty()) return UsageError(err, "--sandbox needs a directory");
    } else if (arg == "--help" || arg == "-h") {
      // Help answers at once; only the arguments before it have been checked.
      out << kUsage;
      return Finish(out, err, 0);
    } else if (arg == "--members" || arg == "--version") {
      // Repeating the same action is accepted; mixing the two is not.
      if (!action.empty() && action != arg) {
        return UsageError(err, "--members and --version go alone");
      }
      action = arg;
    } else {
      return UsageError(err, "unknown option '" + std::string(arg) + "'");
    }
  }
  if (!action.empty()) {
    // An action must stand alone, so "--members --keep-going" is a usage error.
    if (!scripts.empty() || keepGoing || sandbox) {
      return UsageError(err, std::string(action) + " takes no scripts or options");
    }
    if (action == "--members") {
      ListMembers(out);
    } else {
      out << TPlotvane::kVersion << '\n';
    }
    return Finish(out, err, 0);
  }
  // With no script given, standard input is read.
  if (scripts.empty()) scripts.push_back("-");

  TScriptOptions options{.KeepGoing = keepGoing, .Filter = {}, .Sandbox = {}};
  if (sandbox) {
    // The directory is resolved once, here, so an unusable one ends the run with 2 before any line
    // runs.
    options.Sandbox.emplace(*sandbox);
    if (!options.Sandbox->Error().empty()) {
      return UsageError(err, "cannot use sandbox '" + std::string(*sandbox) +
                                 "': " + options.Sandbox->Error());
    }
  }
  // All scripts share this one object, so what one script sets is still there for the next.
  TPlotvane draw;
  TScriptHost host(draw, out, err, std::move(options));
  bool failed = false;
  for (const std::string_view script : scripts) {
    std::string reason;
    const TRunStatus status =
        script == "-" ? host.Run(in, script, reason) : RunFile(host, script, reason);
    // An unreadable script stops the whole run with 2, even with --keep-going; lines already run
    // stay done.
    if (status == TRunStatus::Unreadable) return CannotRead(out, err, script, reason);
    // Finish sees the failed stream and reports the write error with exit code 1.
    if (status == TRunStatus::OutputFailed) return Finish(out, err, 1);
    if (status == TRunStatus::Failed) {
      failed = true;
      // With --keep-going the next script still runs, and `failed` stays set so the exit code is
      // 1.
      if (!keepGoing) break;
    }
  }
  return Finish(out, err, failed ? 1 : 0);
}

}  // namespace pv::script
