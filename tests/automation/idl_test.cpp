// The IDL the Windows build hands to widl, read back: every function-table entry in order with
// its dispid, kind, flags and parameters, the eight enumerations, the events and the class.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "automation/PlotvaneIdl.h"
#include "automation/PlotvaneTypeLib.h"

namespace pv {
namespace {

// The IDL text is generated once and kept in a function-local static, so every test searches the
// same string.
const std::string& Idl() {
  static const std::string idl = TypeLibIdl();
  return idl;
}

// The text between `open` and the next "};" after it.
std::string Block(const std::string& open) {
  // If `open` is absent, the failure is recorded and an empty block is returned, so later searches
  // in it find nothing. If no "};" follows, substr takes the rest of the text.
  const std::size_t start = Idl().find(open);
  EXPECT_NE(start, std::string::npos) << open;
  if (start == std::string::npos) return {};
  return Idl().substr(start, Idl().find("};", start) - start);
}

// One declaration split into three parts: the text between its brackets, its name, and its raw
// parameter list.
struct TDeclaration {
  std::string attributes;
  std::string name;
  std::string params;
};

// "[attributes]\n    HRESULT Name(params);" in order.
std::vector<TDeclaration> Declarations(const std::string& block, const std::string& result) {
  // The attributes must not contain ']' and the parameters must not contain ')'. The result type
  // is spliced in, so the same pattern reads both the HRESULT methods and the void events.
  const std::regex decl("\\[([^\\]]*)\\]\\s*" + result + " (\\w+)\\(([^)]*)\\);");
  std::vector<TDeclaration> out;
  for (auto it = std::sregex_iterator(block.begin(), block.end(), decl);
       it != std::sregex_iterator(); ++it) {
    out.push_back({(*it)[1], (*it)[2], (*it)[3]});
  }
  return out;
}

bool Has(const std::string& attributes, const std::string& attribute) {
  // Padding both sides with ", " and "," matches whole attributes only. For example, "propget,
  // id(29)" becomes ", propget, id(29)," which contains ", propget," but not ", put,".
  return (", " + attributes + ",").find(", " + attribute + ",") != std::string::npos;
}

TEST(TypeLibIdl, LibraryHeader) {
  // The library header must appear verbatim, including the stdole2 import on the line after the
  // opening brace.
  EXPECT_NE(Idl().find("[uuid(3f9a2c71-5e0b-4d8a-9c64-1b7e2a90d5c3), version(2.0), lcid(0x409), "
                       "helpstring(\"Plotvane Library\")]\nlibrary Plotvane\n{\n  "
                       "importlib(\"stdole2.tlb\");"),
            std::string::npos);
}

TEST(TypeLibIdl, InterfaceHasEveryEntryInFunctionTableOrder) {
  const std::string block = Block("interface IPlotvane : IDispatch");
  EXPECT_NE(Idl().find("[uuid(a8e1f4d2-7b35-4c09-8e6a-52d0c3b7f911), version(2.0), "
                       "helpstring(\"Dispatch interface for Plotvane Control\"), dual, "
                       "oleautomation]\n  interface IPlotvane : IDispatch"),
            std::string::npos);
  const std::vector<TDeclaration> decls = Declarations(block, "HRESULT");
  const auto table = IPlotvaneFunctionTable();
  // The parse must find exactly 307 declarations, and the function table must be the same length,
  // so that the two can be compared entry by entry.
  ASSERT_EQ(decls.size(), 307u);
  ASSERT_EQ(table.size(), decls.size());
  for (std::size_t i = 0; i < decls.size(); ++i) {
    const TMemberInfo& m = *table[i].Member;
    const TDeclaration& d = decls[i];
    SCOPED_TRACE(std::string(m.Name));
    EXPECT_EQ(d.name, m.Name);
    EXPECT_EQ(Has(d.attributes, "propget"), table[i].Kind == InvokeKind::PropertyGet);
    EXPECT_EQ(Has(d.attributes, "propput"), table[i].Kind == InvokeKind::PropertyPut);
    EXPECT_EQ(Has(d.attributes, "hidden"), m.Hidden());
    EXPECT_EQ(Has(d.attributes, "nonbrowsable"), m.NonBrowsable());
    const std::smatch id = [&] {
      std::smatch match;
      // The id may be written in hex or decimal. Base 0 in stoll below reads either form.
      std::regex_search(d.attributes, match, std::regex("id\\((0x[0-9a-f]+|\\d+)\\)"));
      return match;
    }();
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(static_cast<DispId>(std::stoll(id[1], nullptr, 0)), m.Id);
    // A helpstring appears exactly when the member has help text.
    EXPECT_EQ(m.Help.empty(), d.attributes.find("helpstring") == std::string::npos);
    // Parameters: the row's, then the put value or the result.
    std::size_t params = m.Params.size();
    if (table[i].Kind == InvokeKind::PropertyPut || m.Type != IdlType::Void) ++params;
    if (params == 0) {
      EXPECT_EQ(d.params, "void");
    } else {
      // Counting '[' works because each parameter carries exactly one bracketed direction list.
      EXPECT_EQ(static_cast<std::size_t>(std::count(d.params.begin(), d.params.end(), '[')),
                params)
          << d.params;
    }
  }
}

TEST(TypeLibIdl, DeclarationsAsHostsSeeThem) {
  // The samples cover a method, a retval, a font object, an enumerated parameter, high hex ids,
  // and hidden and nonbrowsable members. Each must appear verbatim.
  const std::string expected[] = {
      "[id(1), helpstring(\"Adds data values for pie and bar charts.\")]\n    HRESULT "
      "AddData([in] BSTR Name, [in] double Value, [in] OLE_COLOR Colour);",
      "[id(7), helpstring(\"Read the data value given by the index.\")]\n    HRESULT "
      "ReadValue([in] long Index, [out, retval] float* Value);",
      "[propget, id(29), helpstring(\"The font properties of the label text.\")]\n    HRESULT "
      "LabelFont([out, retval] IFontDisp** Value);",
      "[propput, id(52), helpstring(\"The line type used for the grid on bar charts and line "
      "graphs.\")]\n    HRESULT GridStyle([in] TxPenStyle Value);",
      "[propget, id(89), helpstring(\"Returns an image of the graph in a binary format.\")]\n    "
      "HRESULT BinData([in] TxImageType ImageType, [out, retval] VARIANT* Value);",
      "[id(0xfffffdd8)]\n    HRESULT AboutBox(void);",
      "[propput, id(0xfffffdfe), hidden]\n    HRESULT Enabled([in] VARIANT_BOOL Value);",
      "[propget, id(156), hidden, nonbrowsable]\n    HRESULT FirstBarPos([out, retval] long* "
      "Value);",
      "[propget, id(127)]\n    HRESULT Picture([out, retval] IPictureDisp** Value);",
  };
  for (const std::string& e : expected) EXPECT_NE(Idl().find(e), std::string::npos) << e;
  // Read-only properties have no put.
  for (const char* name : {"BinData", "Version", "Picture", "PictureData", "AlignDisabled"}) {
    // A read-only property must have neither a VARIANT put declaration nor a propput carrying its
    // dispid.
    EXPECT_EQ(Idl().find(std::string("HRESULT ") + name + "([in] VARIANT"), std::string::npos);
    EXPECT_EQ(Idl().find(std::string("propput, id(") +
                         std::to_string(*FindMemberDispId(name)) + ")"),
              std::string::npos)
        << name;
  }
}

TEST(TypeLibIdl, EightEnumerationsWithGuidsAndValues) {
  // Each enumeration's header must carry its guid, version and optional helpstring, and its block
  // must contain every value written as "Name = number".
  for (const TEnumInfo& e : TypeLibEnums()) {
    const std::string block = Block("enum " + std::string(e.Name) + " {");
    std::string head = "typedef [uuid(" + std::string(e.Guid) + "), version(2.0)";
    if (!e.Help.empty()) head += ", helpstring(\"" + std::string(e.Help) + "\")";
    EXPECT_NE(Idl().find(head + "]\n  enum " + std::string(e.Name) + " {"), std::string::npos)
        << e.Name;
    for (const TEnumValue& v : e.Values) {
      EXPECT_NE(block.find(std::string(v.Name) + " = " + std::to_string(v.Value)),
                std::string::npos)
          << v.Name;
    }
  }
  EXPECT_EQ(TypeLibEnums().size(), 8u);
}

TEST(TypeLibIdl, EventsAndClass) {
  // The five events must appear in this order with ids 1 to 5. Only the first one's full parameter
  // list is checked.
  const std::vector<TDeclaration> events = Declarations(Block("dispinterface IPlotvaneEvents\n"), "void");
  ASSERT_EQ(events.size(), 5u);
  const char* names[] = {"OnMouseMove", "OnMouseUp", "OnMouseDown", "OnClick", "OnDblClick"};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(events[i].name, names[i]);
    EXPECT_TRUE(Has(events[i].attributes, "id(" + std::to_string(i + 1) + ")"));
  }
  EXPECT_EQ(events[0].params,
            "[in] long ShiftState, [in] long PixelX, [in] long PixelY, [in] float GraphX, [in] "
            "float GraphY, [in] OLE_COLOR PixelColour");
  // The class must list the interface as its default and the event dispinterface as its default
  // source.
  EXPECT_NE(Idl().find("[uuid(e04d6a93-2f8c-4b71-a5d9-3c6e1f72b08a), version(2.0), "
                       "helpstring(\"Plotvane Control\"), control]\n  coclass Draw\n  {\n    "
                       "[default] interface IPlotvane;\n    [default, source] dispinterface "
                       "IPlotvaneEvents;\n  };"),
            std::string::npos);
}

}  // namespace
}  // namespace pv
