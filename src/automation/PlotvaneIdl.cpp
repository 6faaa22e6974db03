// Sections: attribute lists; enumerations; IPlotvane; events; the library.
#include "automation/PlotvaneIdl.h"

#include <cstdio>
#include <span>
#include <string_view>
#include <vector>

#include "automation/PlotvaneTypeLib.h"

namespace pv {

namespace {

// ---------------------------------------------------------------------------------------------
// Attribute lists: "[a, b, c]" from the attributes that apply.

class TAttributes {
 public:
  TAttributes& Add(std::string text) {
    items_.push_back(std::move(text));
    return *this;
  }
  TAttributes& Help(std::string_view help) {
    if (!help.empty()) Add("helpstring(\"" + std::string(help) + "\")");
    return *this;
  }
  std::string Text() const {
    std::string out = "[";
    for (std::size_t i = 0; i < items_.size(); ++i) {
      if (i > 0) out += ", ";
      out += items_[i];
    }
    return out + "]";
  }

 private:
  std::vector<std::string> items_;
};

std::string Version() {
  return "version(" + std::to_string(kTypeLib.MajorVersion) + "." +
         std::to_string(kTypeLib.MinorVersion) + ")";
}

std::string Uuid(std::string_view guid) {
  return "uuid(" + std::string(guid) + ")";
}

// A dispid as the IDL writes it; the standard negative ones as their 32-bit pattern.
std::string Id(DispId id) {
  if (id >= 0) return "id(" + std::to_string(id) + ")";
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08x", static_cast<unsigned>(id));
  return "id(" + std::string(hex) + ")";
}

std::string Params(std::span<const TParamInfo> params) {
  std::string out;
  for (const TParamInfo& p : params) {
    if (!out.empty()) out += ", ";
    out += "[in] " + std::string(IdlTypeName(p.Type)) + " " + std::string(p.Name);
  }
  return out;
}

std::string Join(std::string a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return a + ", " + b;
}

// ---------------------------------------------------------------------------------------------
// Enumerations.

void WriteEnum(std::string& out, const TEnumInfo& e) {
  out += "  typedef " + TAttributes().Add(Uuid(e.Guid)).Add(Version()).Help(e.Help).Text() +
         "\n  enum " + std::string(e.Name) + " {\n";
  for (std::size_t i = 0; i < e.Values.size(); ++i) {
    out += "    " + std::string(e.Values[i].Name) + " = " + std::to_string(e.Values[i].Value) +
           (i + 1 < e.Values.size() ? ",\n" : "\n");
  }
  out += "  } " + std::string(e.Name) + ";\n\n";
}

// ---------------------------------------------------------------------------------------------
// IPlotvane: one declaration per function-table entry.

void WriteEntry(std::string& out, const TFunctionEntry& entry) {
  const TMemberInfo& m = *entry.Member;
  TAttributes attributes;
  if (entry.Kind == InvokeKind::PropertyGet) attributes.Add("propget");
  if (entry.Kind == InvokeKind::PropertyPut) attributes.Add("propput");
  attributes.Add(Id(m.Id));
  if (m.Hidden()) attributes.Add("hidden");
  if (m.NonBrowsable()) attributes.Add("nonbrowsable");
  attributes.Help(m.Help);

  std::string params = Params(m.Params);
  const std::string type(IdlTypeName(m.Type));
  if (entry.Kind == InvokeKind::PropertyPut) {
    params = Join(params, "[in] " + type + " Value");
  } else if (m.Type != IdlType::Void) {
    params = Join(params, "[out, retval] " + type + "* Value");
  }
  out += "    " + attributes.Text() + "\n    HRESULT " + std::string(m.Name) + "(" +
         (params.empty() ? "void" : params) + ");\n";
}

void WriteInterface(std::string& out) {
  out += "  " +
         TAttributes()
             .Add(Uuid(kTypeLib.InterfaceId))
             .Add(Version())
             .Help(kTypeLib.InterfaceHelp)
             .Add("dual")
             .Add("oleautomation")
             .Text() +
         "\n  interface " + std::string(kTypeLib.InterfaceName) + " : IDispatch\n  {\n";
  for (const TFunctionEntry& entry : IPlotvaneFunctionTable()) WriteEntry(out, entry);
  out += "  };\n\n";
}

// ---------------------------------------------------------------------------------------------
// Events.

void WriteEvents(std::string& out) {
  out += "  " +
         TAttributes().Add(Uuid(kTypeLib.EventsId)).Help(kTypeLib.EventsHelp).Text() +
         "\n  dispinterface " + std::string(kTypeLib.EventsName) +
         "\n  {\n  properties:\n  methods:\n";
  for (const TEventInfo& e : IPlotvaneEvents()) {
    out += "    " + TAttributes().Add(Id(e.Id)).Help(e.Help).Text() + "\n    void " +
           std::string(e.Name) + "(" + Params(e.Params) + ");\n";
  }
  out += "  };\n\n";
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The library.

std::string TypeLibIdl() {
  std::string out =
      "// Written by plotvane_idl from the automation member table (automation/PlotvaneTypeLib.h).\n"
      "// Do not edit: change the table.\n\n"
      "import \"oaidl.idl\";\nimport \"ocidl.idl\";\n\n";
  char lcid[16];
  std::snprintf(lcid, sizeof lcid, "lcid(0x%x)", static_cast<unsigned>(kTypeLib.Locale));
  out += TAttributes().Add(Uuid(kTypeLib.LibId)).Add(Version()).Add(lcid).Help(kTypeLib.LibHelp).Text() +
         "\nlibrary " + std::string(kTypeLib.LibName) + "\n{\n  importlib(\"stdole2.tlb\");\n\n";
  out += "  interface " + std::string(kTypeLib.InterfaceName) + ";\n  dispinterface " +
         std::string(kTypeLib.EventsName) + ";\n\n";
  for (const TEnumInfo& e : TypeLibEnums()) WriteEnum(out, e);
  WriteInterface(out);
  WriteEvents(out);
  out += "  " +
         TAttributes()
             .Add(Uuid(kTypeLib.ClassId))
             .Add(Version())
             .Help(kTypeLib.ClassHelp)
             .Add("control")
             .Text() +
         "\n  coclass " + std::string(kTypeLib.ClassName) + "\n  {\n    [default] interface " +
         std::string(kTypeLib.InterfaceName) + ";\n    [default, source] dispinterface " +
         std::string(kTypeLib.EventsName) + ";\n  };\n};\n";
  return out;
}

}  // namespace pv
