// libFuzzer target for the plotvane script host and the automation layer beneath it. Built and
// run by scripts/fuzz-script, not by the normal build.
//
// An input is one of two things:
//   - a script (any input not starting with a zero byte), run with --keep-going semantics;
//   - after a zero byte, a program of direct member calls with extreme values: 0, -1, 65535,
//     2^31-1, NaN, the infinities, a 1 MB string, invalid UTF-8, wrong argument counts and kinds.
// Either way the run ends with DrawGraph and every export (BinData 0 to 4 and 7, PictureData,
// Picture). Every call must succeed or fail with a message: never crash, hang or grow without
// bound, and leave no bitmap handle behind (the script host frees what BMPHandle returns; the
// direct calls free it themselves).
//
// The filter refuses what would reach outside the process (SaveToFile, CopyToClipboard,
// AddCursor) and control sizes above 2048 pixels a side, which only make each run slow.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <span>
#include <streambuf>
#include <string>
#include <vector>

#include "automation/PlotvaneImpl1.h"
#include "automation/PlotvaneTypeLib.h"
#include "plotvane/ScriptHost.h"

namespace {

using pv::DispId;
using pv::InvokeKind;
using pv::TVariant;

constexpr DispId kCopyToClipboard = 12;
constexpr DispId kSaveToFile = 13;
constexpr DispId kHeight = 85;
constexpr DispId kWidth = 90;
constexpr DispId kAddCursor = 152;
constexpr int kMaxSide = 2048;

class TNullBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

bool Sandbox(const pv::IAutoObject& object, DispId id, InvokeKind kind,
             std::span<const TVariant> args) {
  if (dynamic_cast<const pv::TPlotvane*>(&object) == nullptr) return true;  // fonts, pictures
  if (id == kCopyToClipboard || id == kSaveToFile || id == kAddCursor) {
    return false;
  }
  if ((id == kWidth || id == kHeight) && kind == InvokeKind::PropertyPut && !args.empty()) {
    try {
      // The control draws at the low 16 bits of its size.
      const auto side = static_cast<std::uint32_t>(pv::VariantToI4(args.back())) & 0xFFFFu;
      return side <= kMaxSide;
    } catch (...) {
      return true;  // the call itself fails on the conversion
    }
  }
  return true;
}

// A failed call must say what went wrong.
void Check(pv::HResult hr, const pv::TErrorInfo& error) {
  if (hr != pv::kS_OK && (hr >= 0 || error.Description.empty())) std::abort();
}

void Call(pv::TPlotvane& draw, DispId id, InvokeKind kind, std::span<const TVariant> args) {
  if (!Sandbox(draw, id, kind, args)) return;
  TVariant result;
  pv::TErrorInfo error;
  Check(draw.Invoke(id, kind, args, result, &error), error);
  const pv::TMemberInfo* member = pv::FindMemberByDispId(id);
  if (const auto* handle = result.If<std::int32_t>();
      handle != nullptr && member != nullptr && member->Conversion == pv::cvHandle) {
    pv::DeleteBitmapHandle(static_cast<pv::TBitmapHandle>(*handle));
  }
}

// DrawGraph and every export, whatever state the run left behind.
void DrawAndExport(pv::TPlotvane& draw) {
  Call(draw, 11, InvokeKind::Method, {});  // DrawGraph
  for (const std::int32_t type : {0, 1, 2, 3, 4, 7}) {
    const TVariant args[] = {type};
    TVariant result;
    pv::TErrorInfo error;
    const pv::HResult hr = draw.Invoke(89, InvokeKind::PropertyGet, args, result, &error);
    Check(hr, error);
    if (hr == pv::kS_OK && result.Bytes().Size() == 0) std::abort();  // an export is never empty
  }
  Call(draw, 129, InvokeKind::PropertyGet, {});  // PictureData
  Call(draw, 127, InvokeKind::PropertyGet, {});  // Picture
}

// ---------------------------------------------------------------------------------------------
// Direct calls.

class TReader {
 public:
  TReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return pos_ >= size_; }
  std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  std::span<const std::uint8_t> Bytes(std::size_t n) {
    n = std::min(n, size_ - std::min(pos_, size_));
    const std::span<const std::uint8_t> out(data_ + pos_, n);
    pos_ += n;
    return out;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

const std::string& MegabyteString() {
  static const std::string text(std::size_t{1} << 20, 'W');
  return text;
}

TVariant Value(TReader& in, pv::TPlotvane& draw) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  switch (in.Byte() % 26) {
    case 0: return std::int32_t{0};
    case 1: return std::int32_t{-1};
    case 2: return std::int32_t{65535};
    case 3: return std::numeric_limits<std::int32_t>::max();
    case 4: return std::numeric_limits<std::int32_t>::min();
    case 5: return kNaN;
    case 6: return kInf;
    case 7: return -kInf;
    case 8: return std::numeric_limits<double>::max();
    case 9: return -0.0;
    case 10: return true;
    case 11: return false;
    case 12: return std::string();
    case 13: return MegabyteString();
    case 14: {  // raw bytes: invalid UTF-8, NULs, control characters
      const auto bytes = in.Bytes(in.Byte());
      return std::string(bytes.begin(), bytes.end());
    }
    case 15: return std::string("\xC3\x28\xF0\x28\x8C\xBC\xED\xA0\x80\xFF", 10);
    case 16: return std::int16_t{-1};
    case 17: return std::numeric_limits<float>::quiet_NaN();
    case 18: return pv::TOleColor{static_cast<std::int32_t>(0x80000005u)};
    case 19: return pv::TByteArray{std::make_shared<const std::vector<std::uint8_t>>(3), 1};
    case 20: return draw.LabelFont();
    case 21: return TVariant();
    case 22: return std::int32_t{in.Byte()};
    case 23: return static_cast<double>(static_cast<std::int8_t>(in.Byte())) / 4.0;
    case 24: return std::string("12");
    default: {
      std::uint64_t bits = 0;
      for (const std::uint8_t b : in.Bytes(8)) bits = (bits << 8) | b;
      double d = 0;
      static_assert(sizeof d == sizeof bits);
      __builtin_memcpy(&d, &bits, sizeof d);
      return d;
    }
  }
}

void RunCalls(TReader in, pv::TPlotvane& draw) {
  const auto members = pv::IPlotvaneMembers();
  std::vector<TVariant> args;
  for (int calls = 0; calls < 64 && !in.Empty(); ++calls) {
    const pv::TMemberInfo& m = members[in.Byte() % members.size()];
    const std::uint8_t shape = in.Byte();
    const auto kind = static_cast<InvokeKind>(shape % 3);
    std::size_t count = m.Params.size() + (kind == InvokeKind::PropertyPut ? 1 : 0);
    if ((shape & 0x80) != 0) count = (shape >> 3) % 9;  // a wrong count now and then
    args.clear();
    for (std::size_t i = 0; i < count; ++i) args.push_back(Value(in, draw));
    Call(draw, m.Id, kind, args);
    // Font objects: a property of one of the seven roles.
    if ((shape & 0x40) != 0) {
      static constexpr std::string_view kFontMembers[] = {"Name", "Size", "Bold", "Italic",
                                                          "Underline", "Strikethrough"};
      const auto font = draw.TitleFont();
      DispId id = 0;
      if (font->GetIDOfName(kFontMembers[in.Byte() % 6], id) != pv::kS_OK) std::abort();
      const TVariant value = Value(in, draw);
      TVariant result;
      pv::TErrorInfo error;
      Check(font->Invoke(id, InvokeKind::PropertyPut, {&value, 1}, result, &error), error);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::size_t handles = pv::BitmapHandleCount();
  {
    pv::TPlotvane draw;
    if (size > 0 && data[0] == 0) {
      RunCalls(TReader(data + 1, size - 1), draw);
    } else {
      TNullBuffer null;
      std::ostream out(&null);
      pv::script::TScriptHost host(draw, out, out,
                                   {.KeepGoing = true, .Filter = Sandbox, .Sandbox = {}});
      host.RunText({reinterpret_cast<const char*>(data), size}, "fuzz");
    }
    DrawAndExport(draw);
  }
  if (pv::BitmapHandleCount() != handles) std::abort();  // a handle was left behind
  return 0;
}
