// Sections: IDL type names; checks of the member table against the settings; the name index;
// lookups.
#include "automation/PlotvaneTypeLib.h"

#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "control/pvGraphControl.h"
#include "engine/drawgraph.h"

namespace pv {

// ---------------------------------------------------------------------------------------------
// IDL type names.

namespace {
struct TIdlTypeRow {
  std::string_view name;
  VarType variant;
};
constexpr TIdlTypeRow kIdlTypes[] = {
    {"void", VarType::Empty},
    {"long", VarType::I4},
    {"short", VarType::I2},
    {"float", VarType::R4},
    {"double", VarType::R8},
    {"VARIANT_BOOL", VarType::Bool},
    {"BSTR", VarType::String},
    {"OLE_COLOR", VarType::Color},
    {"IFontDisp*", VarType::Object},
    {"IPictureDisp*", VarType::Object},
    {"VARIANT", VarType::Empty},
    {"TxGraphType", VarType::I4},
    {"TxPenStyle", VarType::I4},
    {"TxPointStyle", VarType::I4},
    {"TxHelpType", VarType::I4},
    {"TxImageType", VarType::I4},
    {"TxTextAlign", VarType::I4},
    {"TxDateTimeFormat", VarType::I4},
    {"TxStackedTextAlign", VarType::I4},
};
static_assert(std::size(kIdlTypes) == static_cast<std::size_t>(IdlType::TxStackedTextAlign) + 1);
}  // namespace

std::string_view IdlTypeName(IdlType type) {
  return kIdlTypes[static_cast<std::size_t>(type)].name;
}
VarType IdlVarType(IdlType type) {
  return kIdlTypes[static_cast<std::size_t>(type)].variant;
}

// ---------------------------------------------------------------------------------------------
// The member table against the engine's settings rows: every setting the control forwards is
// published, under the control's name for it, and the 16-bit rule is on exactly the 16-bit
// settings (plus the control's own JpegQuality).

namespace {

// By index rather than pointer: the sanitizers' null checks are not constant expressions.
constexpr std::size_t kNoMember = std::size(kIPlotvaneMembers);
constexpr std::size_t FindMemberConst(std::string_view name) {
  for (std::size_t i = 0; i < kNoMember; ++i) {
    if (kIPlotvaneMembers[i].Name == name) return i;
  }
  return kNoMember;
}

// The engine rows the control publishes under another name.
constexpr std::string_view PublishedName(std::string_view setting) {
  if (setting == "ShowStackedValues") return "ShowStackedValue";
  if (setting == "LineGraphTextXOffset") return "LineGraphTextX";
  if (setting == "LineGraphTextYOffset") return "LineGraphTextY";
  if (setting == "LineGraphFont") return "LineGraphTextFont";
  return setting;
}

constexpr bool EverySettingPublished() {
  for (const SettingInfo& s : kSettingInfo) {
    const std::size_t i = FindMemberConst(PublishedName(s.name));
    if (i == kNoMember || kIPlotvaneMembers[i].IsMethod() || kIPlotvaneMembers[i].ReadOnly()) {
      return false;
    }
  }
  return true;
}

constexpr bool EveryReadbackPublished() {
  for (const SettingInfo& s : kReadbackInfo) {
    const std::size_t i = FindMemberConst(s.name);
    if (i == kNoMember) return false;
    const TMemberInfo& m = kIPlotvaneMembers[i];
    if (!m.ReadOnly() || !m.Hidden() || !m.NonBrowsable()) return false;
  }
  return true;
}

constexpr bool EveryFontPublished() {
  std::size_t fonts = 0;
  for (const TMemberInfo& m : kIPlotvaneMembers) fonts += m.Conversion == cvFont ? 1 : 0;
  if (fonts != std::size(kFontNames)) return false;
  for (std::string_view f : kFontNames) {
    const std::size_t i = FindMemberConst(PublishedName(f));
    if (i == kNoMember || kIPlotvaneMembers[i].Conversion != cvFont) return false;
  }
  return true;
}

constexpr bool WordRuleOnWordSettings() {
  for (const TMemberInfo& m : kIPlotvaneMembers) {
    bool word = m.Name == "JpegQuality";
    for (const SettingInfo& s : kSettingInfo) {
      // The control keeps Width and Height as window sizes of its own.
      if (PublishedName(s.name) == m.Name && s.type == SettingType::stWord && m.Name != "Width" &&
          m.Name != "Height") {
        word = true;
      }
    }
    if (word != (m.Conversion == cvWord)) return false;
  }
  return true;
}

constexpr bool DispIdsDistinct() {
  for (std::size_t i = 0; i < std::size(kIPlotvaneMembers); ++i) {
    for (std::size_t j = i + 1; j < std::size(kIPlotvaneMembers); ++j) {
      if (kIPlotvaneMembers[i].Id == kIPlotvaneMembers[j].Id) return false;
      if (kIPlotvaneMembers[i].Name == kIPlotvaneMembers[j].Name) return false;
    }
  }
  return true;
}

static_assert(EverySettingPublished(), "an engine setting is missing from IPlotvane");
static_assert(EveryReadbackPublished(), "a read-back value is missing or not read-only and hidden");
static_assert(EveryFontPublished(), "the seven fonts are IPlotvane's font properties");
static_assert(WordRuleOnWordSettings(), "cvWord belongs on exactly the 16-bit settings");
static_assert(DispIdsDistinct(), "dispids and names are unique");

// The enumerations carry the engine's and control's own values, apart from the pen styles.
constexpr bool SameValues(std::span<const TEnumValue> values, std::initializer_list<int> engine) {
  std::size_t i = 0;
  for (int v : engine) {
    if (i >= values.size() || values[i].Value != v) return false;
    ++i;
  }
  return i == values.size();
}
static_assert(SameValues(kTypeLibEnums[0].Values,
                         {dgtPie, dgtVBar, dgtHBar, dgtLine, dgtVStackedBar, dgtHStackedBar}));
static_assert(SameValues(kTypeLibEnums[2].Values,
                         {dgpsNone, dgpsDot, dgpsCircle, dgpsDCross, dgpsVCross}));
static_assert(SameValues(kTypeLibEnums[3].Values, {htKeyword, htContext}));
static_assert(SameValues(kTypeLibEnums[4].Values, {itBMP, itGIF, itJPG, itPNG, itPCX}));
static_assert(SameValues(kTypeLibEnums[5].Values,
                         {dgtaTopLeft, dgtaTopCentre, dgtaTopRight, dgtaBaselineLeft,
                          dgtaBaselineCentre, dgtaBaselineRight, dgtaBottomLeft, dgtaBottomCentre,
                          dgtaBottomRight}));
static_assert(SameValues(kTypeLibEnums[6].Values, {dtDateTime, dtDate, dtTime}));
static_assert(SameValues(kTypeLibEnums[7].Values,
                         {dgstCentreH, dgstCentreV, dgstLeftH, dgstLeftV, dgstRightH, dgstRightV}));

// ---------------------------------------------------------------------------------------------
// The name index: open addressing over a power-of-two table at most a quarter full, hashed on
// the names with their case folded, so a lookup is one hash and usually one comparison.

bool SameFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const int diff = a[i] ^ b[i];
    if (diff == 0) continue;
    // Only the case bit of a letter may differ.
    const int lower = a[i] | 0x20;
    if (diff != 0x20 || lower < 'a' || lower > 'z') return false;
  }
  return true;
}

// Up to eight bytes from `at`, with every byte's case bit set: letters fold, and the odd
// punctuation that folds with them only shares a hash, never a match.
std::uint64_t FoldedWord(const char* at, std::size_t n) {
  std::uint64_t word = 0;
  if (n > 0) std::memcpy(&word, at, n < 8 ? n : 8);
  return word | 0x2020202020202020u;
}

// The length and the first and last eight bytes: enough to tell the members apart, and the same
// cost for a long name as for a short one.
std::uint32_t FoldedHash(std::string_view s) {
  const std::size_t n = s.size();
  std::uint64_t h = FoldedWord(s.data(), n) * 0x9E3779B97F4A7C15u;
  if (n > 8) h ^= FoldedWord(s.data() + n - 8, 8) * 0xC2B2AE3D27D4EB4Fu;
  h ^= n * 0x165667B19E3779F9u;
  h ^= h >> 29;
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

class TNameIndex {
 public:
  explicit TNameIndex(const std::vector<std::string_view>& names) : names_(names) {
    std::size_t size = 16;
    while (size < names.size() * 4) size *= 2;
    slots_.assign(size, 0);
    mask_ = static_cast<std::uint32_t>(size - 1);
    for (std::size_t i = 0; i < names.size(); ++i) {
      std::uint32_t slot = FoldedHash(names[i]) & mask_;
      while (slots_[slot] != 0) slot = (slot + 1) & mask_;
      slots_[slot] = static_cast<std::uint16_t>(i + 1);
    }
  }

  std::optional<std::size_t> Find(std::string_view name) const {
    std::uint32_t slot = FoldedHash(name) & mask_;
    while (const std::uint16_t entry = slots_[slot]) {
      if (SameFolded(names_[entry - 1u], name)) return entry - 1u;
      slot = (slot + 1) & mask_;
    }
    return std::nullopt;
  }

 private:
  std::vector<std::string_view> names_;
  std::vector<std::uint16_t> slots_;
  std::uint32_t mask_ = 0;
};

const TNameIndex& MemberIndex() {
  static const TNameIndex index([] {
    std::vector<std::string_view> names;
    for (const TMemberInfo& m : kIPlotvaneMembers) names.push_back(m.Name);
    return names;
  }());
  return index;
}

struct TEnumIndex {
  std::vector<const TEnumValue*> values;
  std::vector<const TEnumInfo*> owners;
  TNameIndex index;
};

const TEnumIndex& EnumIndex() {
  static const TEnumIndex index = [] {
    std::vector<const TEnumValue*> values;
    std::vector<const TEnumInfo*> owners;
    std::vector<std::string_view> names;
    for (const TEnumInfo& e : kTypeLibEnums) {
      for (const TEnumValue& v : e.Values) {
        values.push_back(&v);
        owners.push_back(&e);
        names.push_back(v.Name);
      }
    }
    return TEnumIndex{values, owners, TNameIndex(names)};
  }();
  return index;
}

// Dispids run from 1 to 203 apart from two standard negative ones; a direct table serves them,
// built when the program is compiled (a late-bound host looks a dispid up on every call).
constexpr DispId kDirectDispIds = 256;
constexpr std::size_t kOtherDispIds = 8;

struct TDispIdIndex {
  std::array<std::int16_t, kDirectDispIds> direct{};
  std::array<std::pair<DispId, std::int16_t>, kOtherDispIds> others{};
  std::size_t otherCount = 0;
};

constexpr TDispIdIndex kDispIdIndex = [] {
  TDispIdIndex idx;
  for (std::int16_t& i : idx.direct) i = -1;
  for (std::size_t i = 0; i < std::size(kIPlotvaneMembers); ++i) {
    const DispId id = kIPlotvaneMembers[i].Id;
    if (id >= 0 && id < kDirectDispIds) {
      idx.direct[static_cast<std::size_t>(id)] = static_cast<std::int16_t>(i);
    } else {
      // More dispids outside the direct range than kOtherDispIds stop the build here.
      idx.others.at(idx.otherCount++) = {id, static_cast<std::int16_t>(i)};
    }
  }
  return idx;
}();

}  // namespace

// ---------------------------------------------------------------------------------------------
// Lookups.

std::span<const TMemberInfo> IPlotvaneMembers() {
  return kIPlotvaneMembers;
}
std::span<const TEventInfo> IPlotvaneEvents() {
  return kIPlotvaneEvents;
}
std::span<const TEnumInfo> TypeLibEnums() {
  return kTypeLibEnums;
}

std::span<const TFunctionEntry> IPlotvaneFunctionTable() {
  static const std::vector<TFunctionEntry> table = [] {
    std::vector<TFunctionEntry> entries;
    for (const TMemberInfo& m : kIPlotvaneMembers) {
      if (m.IsMethod()) {
        entries.push_back({&m, InvokeKind::Method});
        continue;
      }
      entries.push_back({&m, InvokeKind::PropertyGet});
      if (!m.ReadOnly()) entries.push_back({&m, InvokeKind::PropertyPut});
    }
    return entries;
  }();
  return table;
}

std::optional<std::size_t> FindMemberIndex(std::string_view name) {
  return MemberIndex().Find(name);
}

std::optional<std::size_t> FindMemberIndexByDispId(DispId id) {
  const TDispIdIndex& idx = kDispIdIndex;
  if (id >= 0 && id < kDirectDispIds) {
    const std::int16_t i = idx.direct[static_cast<std::size_t>(id)];
    if (i < 0) return std::nullopt;
    return static_cast<std::size_t>(i);
  }
  for (std::size_t k = 0; k < idx.otherCount; ++k) {
    if (idx.others[k].first == id) return static_cast<std::size_t>(idx.others[k].second);
  }
  return std::nullopt;
}

const TMemberInfo* FindMemberByDispId(DispId id) {
  const auto i = FindMemberIndexByDispId(id);
  return i ? &kIPlotvaneMembers[*i] : nullptr;
}

std::optional<std::int32_t> FindEnumValue(std::string_view name, const TEnumInfo** owner) {
  const TEnumIndex& idx = EnumIndex();
  const auto i = idx.index.Find(name);
  if (!i) return std::nullopt;
  if (owner != nullptr) *owner = idx.owners[*i];
  return idx.values[*i]->Value;
}

}  // namespace pv
