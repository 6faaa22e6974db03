// The plotvane command line: options, the member listing, and the scripts run in order against
// one Draw object.
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "automation/PlotvaneImpl1.h"
#include "automation/PlotvaneTypeLib.h"
#include "plotvane/ScriptHost.h"

namespace pv::script {

namespace {

constexpr std::string_view kUsage =
    "Usage: plotvane [--keep-going] [SCRIPT ...]\n"
    "       plotvane --members | --version | --help\n"
    "\n"
    "Runs the scripts in order against one Plotvane.Draw object, one call a line; standard\n"
    "input when no script is given or the script is '-'.\n"
    "\n"
    "  --keep-going  run on after a failed line (the exit code is still 1)\n"
    "  --members     list every member: dispid, name, kind, type and help string\n"
    "  --version     print the Version text\n"
    "  --help        print this help\n"
    "\n"
    "Exit codes: 0 success, 1 a failed line, 2 a usage error or an unreadable script.\n";

// "(Name BSTR, Value double)" for a parameter list.
std::string ParamList(const TMemberInfo& m) {
  std::string text = "(";
  for (const TParamInfo& p : m.Params) {
    if (text.size() > 1) text += ", ";
    text.append(p.Name).append(" ").append(IdlTypeName(p.Type));
  }
  return text + ")";
}

std::string KindText(const TMemberInfo& m) {
  std::string text = m.IsMethod() ? "method" : "property";
  if (m.ReadOnly()) text += " read-only";
  if (m.Hidden()) text += " hidden";
  if (m.NonBrowsable()) text += " not-browsable";
  return text;
}

std::string TypeText(const TMemberInfo& m) {
  if (!m.IsMethod() && m.Params.empty()) return std::string(IdlTypeName(m.Type));
  std::string text = ParamList(m);
  if (m.Type != IdlType::Void) text.append(" -> ").append(IdlTypeName(m.Type));
  return text;
}

int UsageError(std::ostream& err, std::string_view message) {
  err << "plotvane: " << message << "\nTry 'plotvane --help'.\n";
  return 2;
}

}  // namespace

void ListMembers(std::ostream& out) {
  for (const TMemberInfo& m : IPlotvaneMembers()) {
    out << m.Id << '\t' << m.Name << '\t' << KindText(m) << '\t' << TypeText(m) << '\t' << m.Help
        << '\n';
  }
}

int RunCommandLine(std::span<const std::string_view> args, std::istream& in, std::ostream& out,
                   std::ostream& err) {
  bool keepGoing = false;
  std::string_view action;  // --members, --version or --help
  std::vector<std::string_view> scripts;
  bool optionsEnd = false;
  for (const std::string_view arg : args) {
    if (optionsEnd || arg == "-" || !arg.starts_with("-")) {
      scripts.push_back(arg);
    } else if (arg == "--") {
      optionsEnd = true;
    } else if (arg == "--keep-going") {
      keepGoing = true;
    } else if (arg == "--help" || arg == "-h") {
      out << kUsage;
      return 0;
    } else if (arg == "--members" || arg == "--version") {
      if (!action.empty() && action != arg) {
        return UsageError(err, "--members and --version go alone");
      }
      action = arg;
    } else {
      return UsageError(err, "unknown option '" + std::string(arg) + "'");
    }
  }
  if (!action.empty()) {
    if (!scripts.empty() || keepGoing) {
      return UsageError(err, std::string(action) + " takes no scripts");
    }
    if (action == "--members") {
      ListMembers(out);
    } else {
      out << TPlotvane::kVersion << '\n';
    }
    return 0;
  }
  if (scripts.empty()) scripts.push_back("-");

  TPlotvane draw;
  TScriptHost host(draw, out, err, {.KeepGoing = keepGoing, .Filter = {}});
  bool failed = false;
  for (const std::string_view script : scripts) {
    bool ok = true;
    if (script == "-") {
      ok = host.RunStream(in, script);
    } else {
      std::ifstream file{std::string(script), std::ios::binary};
      if (!file) {
        out.flush();
        err << "plotvane: cannot open script '" << script << "'\n";
        return 2;
      }
      ok = host.RunStream(file, script);
    }
    if (!ok) {
      failed = true;
      if (!keepGoing) break;
    }
  }
  out.flush();
  return failed ? 1 : 0;
}

}  // namespace pv::script
