// Sections: the line parser; printed results; running lines and scripts.
#include "plotvane/ScriptHost.h"

#include <unistd.h>

#include <array>
#include <bit>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <istream>
#include <limits>
#include <ostream>
#include <system_error>

#include "automation/PlotvaneImpl1.h"
#include "automation/PlotvaneTypeLib.h"
#include "platform/NumberText.h"
#include "platform/SameBytes.h"

namespace pv::script {

// ---------------------------------------------------------------------------------------------
// The line parser: one pass from left to right over the line.

namespace {

// Character classes of the line format, one table look-up each.
enum : std::uint8_t { kBlank = 1, kDigit = 2, kNameStart = 4, kNameChar = 8 };
constexpr std::array<std::uint8_t, 256> kCharClass = [] {
  std::array<std::uint8_t, 256> c{};
  c[' '] = c['\t'] = kBlank;
  for (unsigned d = '0'; d <= '9'; ++d) c[d] = kDigit | kNameChar;
  for (unsigned a = 'A'; a <= 'Z'; ++a) c[a] = c[a + 32] = kNameStart | kNameChar;
  c['_'] = kNameStart | kNameChar;
  return c;
}();

bool Is(char c, std::uint8_t cls) { return (kCharClass[static_cast<unsigned char>(c)] & cls) != 0; }
bool IsBlank(char c) { return Is(c, kBlank); }
bool IsDigit(char c) { return Is(c, kDigit); }
bool IsNameStart(char c) { return Is(c, kNameStart); }
bool IsNameChar(char c) { return Is(c, kNameChar); }

// The value of a hexadecimal digit, -1 for any other byte: a look-up rather than three ranges.
constexpr std::array<std::int8_t, 256> kHexValue = [] {
  std::array<std::int8_t, 256> v{};
  for (std::int8_t& x : v) x = -1;
  for (int d = 0; d < 10; ++d) v[static_cast<std::size_t>('0' + d)] = static_cast<std::int8_t>(d);
  for (int d = 0; d < 6; ++d) {
    v[static_cast<std::size_t>('a' + d)] = v[static_cast<std::size_t>('A' + d)] =
        static_cast<std::int8_t>(10 + d);
  }
  return v;
}();

int HexDigit(char c) { return kHexValue[static_cast<unsigned char>(c)]; }

constexpr std::uint64_t kIntPow10[] = {1,      10,      100,      1000,      10000,
                                       100000, 1000000, 10000000, 100000000};

// Eight digit values, one a byte with the first (most significant) in the lowest byte, as one
// number: pairs, then fours, then all eight, each step a multiplication.
std::uint32_t EightDigitsValue(std::uint64_t digits) {
  digits = (digits * 10) + (digits >> 8);
  digits = (((digits & 0x000000FF000000FFu) * (100 + (1000000ull << 32))) +
            (((digits >> 16) & 0x000000FF000000FFu) * (1 + (10000ull << 32)))) >>
           32;
  return static_cast<std::uint32_t>(digits);
}

// Decimal digits read so far: their value while there are at most 19 of them, and their count.
struct TDigits {
  std::uint64_t value = 0;
  std::ptrdiff_t count = 0;
};

// Takes the decimal digits from p on into `digits` (as value x 10^n + the new digits' value
// while the count stays within 19, counting any further digits only); returns where the digits
// end. Eight bytes are looked at at a time where the line has them: the digits' count comes
// from bit tests instead of a loop whose end the processor cannot foresee.
inline const char* TakeDigits(const char* p, const char* end, TDigits& digits) {
  std::uint64_t m = digits.value;
  std::ptrdiff_t taken = digits.count;
  if constexpr (std::endian::native == std::endian::little) {
    while (end - p >= 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, p, 8);
      const std::uint64_t values = word - 0x3030303030303030u;
      // A byte below '0' sets its top bit in `values`, one above '9' in word + 0x46; the lowest
      // such byte is the first that is not a digit (borrows and carries only run upward).
      const std::uint64_t other = (values | (word + 0x4646464646464646u)) & 0x8080808080808080u;
      const int n = other == 0 ? 8 : std::countr_zero(other) / 8;
      if (n == 0) break;
      if (taken + n <= 19) {
        const std::uint64_t kept = n == 8 ? values : values << (8 * (8 - n));
        m = m * kIntPow10[n] + EightDigitsValue(kept);
      }
      taken += n;
      p += n;
      if (n < 8) {
        end = p;  // nothing more to take
        break;
      }
    }
  }
  for (; p < end && IsDigit(*p); ++p) {
    if (++taken <= 19) m = m * 10 + static_cast<std::uint64_t>(*p - '0');
  }
  digits.value = m;
  digits.count = taken;
  return p;
}

// A whole number keeps the 32-bit integer kind when it fits, as a script's literals do.
inline void SetWholeNumber(TVariant& value, std::int64_t n) {
  if (n >= std::numeric_limits<std::int32_t>::min() &&
      n <= std::numeric_limits<std::int32_t>::max()) {
    value.Set(static_cast<std::int32_t>(n));
  } else {
    value.Set(static_cast<double>(n));
  }
}

// Powers of ten that are exact doubles.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// m x 10^scale for the usual data values (m of up to 15 digits, so below 2^53; |scale| <= 22, so
// 10^|scale| exact): one correctly rounded multiplication or division of exact numbers, the same
// double the general conversion gives. False leaves the text to the general conversion, as it
// does where the arithmetic keeps intermediate results wider than a double (x87), which would
// round twice.
bool ScaledDecimal(std::uint64_t m, int digits, std::int64_t scale, double& out) {
#if !defined(FLT_EVAL_METHOD) || FLT_EVAL_METHOD != 0
  (void)m;
  (void)digits;
  (void)scale;
  (void)out;
  return false;
#else
  if (m == 0) {
    out = 0;
    return true;
  }
  if (digits > 15 || scale < -22 || scale > 22) return false;
  const double dm = static_cast<double>(m);
  out = scale < 0 ? dm / kPow10[-scale] : dm * kPow10[scale];
  return true;
#endif
}

// The line is walked with a pointer; the hot loops copy it into a local, where the compiler can
// keep it in a register (a member written between byte reads has to be stored and reloaded).
class TLineParser {
 public:
  TLineParser(std::string_view line, TScriptError& error)
      : begin_(line.data()), p_(line.data()), end_(line.data() + line.size()), error_(error) {}

  // The arguments are parsed into the statement's argument slots in place, so that a line like
  // the one before reuses them (and a text argument its storage); the slots not used are dropped.
  bool Parse(TStatement& st) {
    used_ = 0;
    const bool ok = ParseStatement(st);
    st.args.resize(used_);
    return ok;
  }

 private:
  bool ParseStatement(TStatement& st) {
    st.kind = TStatement::Kind::Empty;
    st.pathLength = 0;
    SkipBlanks();
    if (AtEnd() || Peek() == '#') return true;  // blank line or comment
    const bool print = Peek() == '?';
    if (print) {
      ++p_;
      SkipBlanks();
    }
    if (!print && AtKeyword("Call")) return ParseCallStatement(st);
    if (!ParsePath(st)) return false;
    const bool blankAfterName = p_ < end_ && IsBlank(*p_);
    SkipBlanks();
    if (print) {
      st.kind = TStatement::Kind::Print;
      if (Peek() == '(' && !ParseParenthesised(st.args)) return false;
      return ExpectEnd();
    }
    if (Peek() == '=') {
      ++p_;
      st.kind = TStatement::Kind::Put;
      if (!ParseValue(NextArg(st.args))) return false;
      return ExpectEnd();
    }
    st.kind = TStatement::Kind::Call;
    if (Peek() == '(') {
      if (!ParseParenthesised(st.args)) return false;
      return ExpectEnd();
    }
    if (AtEnd()) return true;
    if (!blankAfterName) return Fail("Expected end of statement");
    if (!ParseList(st.args)) return false;
    return ExpectEnd();
  }

  char Peek() const { return p_ < end_ ? *p_ : '\0'; }
  char PeekAt(std::size_t ahead) const {
    return static_cast<std::size_t>(end_ - p_) > ahead ? p_[ahead] : '\0';
  }
  void SkipBlanks() {
    const char* p = p_;
    while (p < end_ && IsBlank(*p)) ++p;
    p_ = p;
  }
  // The end of the statement: the end of the line or a comment.
  bool AtEnd() const { return p_ >= end_ || *p_ == '\''; }

  TVariant& NextArg(std::vector<TVariant>& args) {
    if (used_ < args.size()) return args[used_++];
    ++used_;
    return args.emplace_back();
  }

  bool Fail(std::string_view what) {
    error_.Code = kSyntaxError;
    error_.Message = std::string(what) + " at column " + std::to_string(p_ - begin_ + 1) + ".";
    return false;
  }

  bool ExpectEnd() {
    SkipBlanks();
    return AtEnd() || Fail("Expected end of statement");
  }

  // A keyword: the word, in any letter case, followed by a blank.
  bool AtKeyword(std::string_view keyword) const {
    return static_cast<std::size_t>(end_ - p_) > keyword.size() &&
           IsBlank(p_[keyword.size()]) &&
           SameAscii(std::string_view(p_, keyword.size()), keyword);
  }

  // "Call" path ["(" [value {"," value}] ")"]: a call whose result is dropped, as in VBScript,
  // where the arguments of a Call go in parentheses.
  bool ParseCallStatement(TStatement& st) {
    p_ += 4;
    SkipBlanks();
    if (!ParsePath(st)) return false;
    SkipBlanks();
    st.kind = TStatement::Kind::Call;
    if (Peek() == '(' && !ParseParenthesised(st.args)) return false;
    return ExpectEnd();
  }

  bool ParseName(std::string_view& name) {
    if (!IsNameStart(Peek())) return Fail("Expected a member name");
    const char* const start = p_;
    const char* p = p_ + 1;
    while (p < end_ && IsNameChar(*p)) ++p;
    p_ = p;
    name = std::string_view(start, static_cast<std::size_t>(p - start));
    return true;
  }

  bool ParsePath(TStatement& st) {
    for (;;) {
      if (st.pathLength == TStatement::kMaxPath) return Fail("Too many dotted names");
      if (!ParseName(st.path[st.pathLength])) return false;
      ++st.pathLength;
      if (Peek() != '.') return true;
      ++p_;
    }
  }

  // "(" [value {"," value}] ")"
  bool ParseParenthesised(std::vector<TVariant>& args) {
    ++p_;
    SkipBlanks();
    if (Peek() != ')' && !ParseList(args)) return false;
    SkipBlanks();
    if (Peek() != ')') return Fail("Expected ')'");
    ++p_;
    return true;
  }

  // value {"," value}
  bool ParseList(std::vector<TVariant>& args) {
    for (;;) {
      if (!ParseValue(NextArg(args))) return false;
      SkipBlanks();
      if (Peek() != ',') return true;
      ++p_;
    }
  }

  bool ParseValue(TVariant& value) {
    SkipBlanks();
    const char c = Peek();
    if (c == '"') return ParseString(value);
    if (IsNameStart(c)) return ParseWord(value);
    bool negative = false;
    if (c == '-' || c == '+') {
      negative = c == '-';
      ++p_;
    }
    const char first = Peek();
    if (first == '&' || (first == '0' && (PeekAt(1) == 'x' || PeekAt(1) == 'X'))) {
      return ParseHex(value, negative);
    }
    if (IsDigit(first) || (first == '.' && IsDigit(PeekAt(1)))) {
      return ParseDecimal(value, negative);
    }
    return Fail("Expected a value");
  }

  // "text" with "" for a quote.
  bool ParseString(TVariant& value) {
    const char* const open = p_++;
    const auto findQuote = [this] {
      return static_cast<const char*>(std::memchr(p_, '"', static_cast<std::size_t>(end_ - p_)));
    };
    const char* quote = findQuote();
    if (quote == nullptr) {
      p_ = open;
      return Fail("Unterminated string constant");
    }
    if (quote + 1 >= end_ || quote[1] != '"') {  // no doubled quote: the text as it is
      value.SetString(std::string_view(p_, static_cast<std::size_t>(quote - p_)));
      p_ = quote + 1;
      return true;
    }
    std::string text;
    for (;;) {
      text.append(p_, quote);
      p_ = quote + 1;
      if (Peek() != '"') break;
      text.push_back('"');
      ++p_;
      quote = findQuote();
      if (quote == nullptr) {
        p_ = open;
        return Fail("Unterminated string constant");
      }
    }
    value.Set(std::move(text));
    return true;
  }

  // True, False, or an enumeration value name of the type library.
  bool ParseWord(TVariant& value) {
    const char* const start = p_;
    std::string_view word;
    ParseName(word);
    if (SameAscii(word, "True")) {
      value.Set(true);
    } else if (SameAscii(word, "False")) {
      value.Set(false);
    } else if (const auto v = FindEnumValue(word)) {
      value.Set(*v);
    } else {
      p_ = start;
      error_.Code = kDispE_UnknownName;
      error_.Message = "Unknown name '" + std::string(word) + "'.";
      return false;
    }
    return true;
  }

  // &HFF, &HFF& or 0xFF: a 32-bit pattern, so &HFFFFFFFF is -1.
  bool ParseHex(TVariant& value, bool negative) {
    const char* const start = p_;
    const bool basic = Peek() == '&';
    if (basic && !(PeekAt(1) == 'H' || PeekAt(1) == 'h')) return Fail("Expected a value");
    const char* p = p_ + 2;
    const char* const digitsStart = p;
    std::uint64_t bits = 0;
    for (int d; p < end_ && (d = HexDigit(*p)) >= 0; ++p) {
      bits = bits * 16 + static_cast<std::uint64_t>(d);
      if (bits > 0xFFFFFFFFu) {
        p_ = start;
        return Fail("Hexadecimal number out of range");
      }
    }
    p_ = p;
    if (p == digitsStart) return Fail("Expected hexadecimal digits");
    if (basic && Peek() == '&') ++p_;
    if (IsNameChar(Peek())) return Fail("Expected end of number");
    const std::int64_t pattern = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
    SetWholeNumber(value, negative ? -pattern : pattern);
    return true;
  }

  // -12, 1.5, .5, 1e3: whole numbers without point or exponent are integers when they fit. The
  // usual values are taken straight from their digits; longer ones go to the general conversion.
  bool ParseDecimal(TVariant& value, bool negative) {
    const char* const first = p_;
    const char* const end = end_;
    const char* p = first;
    // The significant digits go into m: the integer part without its leading zeros, then the
    // fraction (without its leading zeros too while nothing came before them).
    TDigits taken;
    while (p < end && *p == '0') ++p;
    p = TakeDigits(p, end, taken);
    const char* fracStart = p;
    const char* fracEnd = p;
    bool whole = true;
    if (p < end && *p == '.') {
      whole = false;
      fracStart = ++p;
      if (taken.count == 0) {
        while (p < end && *p == '0') ++p;
      }
      p = TakeDigits(p, end, taken);
      fracEnd = p;
    }
    std::int64_t exponent = 0;
    if (p < end && (*p == 'e' || *p == 'E')) {
      whole = false;
      ++p;
      bool minus = false;
      if (p < end && (*p == '+' || *p == '-')) minus = *p++ == '-';
      if (!(p < end && IsDigit(*p))) {
        p_ = p;
        return Fail("Expected an exponent");
      }
      for (; p < end && IsDigit(*p); ++p) {
        if (exponent < 100000) exponent = exponent * 10 + (*p - '0');
      }
      if (minus) exponent = -exponent;
    }
    p_ = p;
    if (IsNameChar(Peek()) || Peek() == '.') return Fail("Expected end of number");
    const char* const last = p;
    const std::uint64_t m = taken.value;
    const std::ptrdiff_t digits = taken.count;

    if (whole && digits <= 18) {  // below 10^18: exact in 64 bits
      const auto n = static_cast<std::int64_t>(m);
      SetWholeNumber(value, negative ? -n : n);
      return true;
    }
    double d = 0;
    // m x 10^scale is the value: each fraction digit, leading zeros included, is a place.
    if (!whole && digits <= 15 &&
        ScaledDecimal(m, static_cast<int>(digits), exponent - (fracEnd - fracStart), d)) {
      value.Set(negative ? -d : d);
      return true;
    }
    if (whole) {
      std::int64_t n = 0;
      const auto [stop, ec] = std::from_chars(first, last, n);
      if (ec == std::errc() && stop == last) {
        SetWholeNumber(value, negative ? -n : n);
        return true;
      }
    }
    const auto [stop, ec] = DoubleFromChars(first, last, d);
    if (ec != std::errc() || stop != last) {
      p_ = first;
      return Fail("Number out of range");
    }
    value.Set(negative ? -d : d);
    return true;
  }

  const char* begin_;
  const char* p_;
  const char* end_;
  std::size_t used_ = 0;  // argument slots filled
  TScriptError& error_;
};

}  // namespace

bool ParseLine(std::string_view line, TStatement& statement, TScriptError& error) {
  return TLineParser(line, error).Parse(statement);
}

// ---------------------------------------------------------------------------------------------
// Printed results.

namespace {

// "<part part ...>": objects and byte arrays print as a short description in angle brackets.
std::string Angled(std::initializer_list<std::string_view> parts) {
  std::string text(1, '<');
  for (const std::string_view part : parts) text.append(part);
  text.push_back('>');
  return text;
}

}  // namespace

std::string FormatResult(const TVariant& value) {
  return value.Visit([](const auto& v) -> std::string {
    using T = std::decay_t<decltype(v)>;
    if constexpr (std::is_same_v<T, std::monostate>) {
      return {};
    } else if constexpr (std::is_same_v<T, bool>) {
      return v ? "True" : "False";
    } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
      return NumberToText(v);
    } else if constexpr (std::is_same_v<T, std::string>) {
      return v;
    } else if constexpr (std::is_same_v<T, TOleColor>) {
      return std::to_string(v.Value);
    } else if constexpr (std::is_same_v<T, TByteArray>) {
      return Angled({std::to_string(v.Size()), " bytes"});
    } else if constexpr (std::is_same_v<T, std::shared_ptr<IAutoObject>>) {
      if (const auto* font = dynamic_cast<const TFontObject*>(v.get())) {
        return Angled({"font ", font->Font().Name, " ", NumberToText(font->Size())});
      }
      if (const auto* picture = dynamic_cast<const TPictureObject*>(v.get())) {
        return Angled({"picture ", std::to_string(picture->PixelWidth()), "x",
                       std::to_string(picture->PixelHeight())});
      }
      if (v == nullptr) return "<Nothing>";
      return Angled({v->TypeName()});
    } else {
      return std::to_string(v);
    }
  });
}

// ---------------------------------------------------------------------------------------------
// Running lines and scripts.

namespace {

// The usual text of an automation code, for a failure that came without one.
std::string_view DefaultMessage(HResult code) {
  switch (code) {
    case kDispE_MemberNotFound:
      return "Member not found.";
    case kDispE_TypeMismatch:
      return "Type mismatch.";
    case kDispE_UnknownName:
      return "Unknown name.";
    case kDispE_Overflow:
      return "Overflow.";
    case kDispE_BadParamCount:
      return "Invalid number of parameters.";
    default:
      return "Unspecified error.";
  }
}

void Failed(HResult code, const TErrorInfo& info, TScriptError& error) {
  error.Code = code;
  error.Message = info.Description.empty() ? std::string(DefaultMessage(code)) : info.Description;
  if (info.ArgumentError >= 0) {
    error.Message = "Argument " + std::to_string(info.ArgumentError + 1) + ": " + error.Message;
  }
}

}  // namespace

TScriptHost::TScriptHost(IAutoObject& draw, std::ostream& out, std::ostream& err,
                         TScriptOptions options)
    : draw_(draw), out_(out), err_(err), options_(std::move(options)) {}

bool TScriptHost::RunLine(std::string_view line, TScriptError& error) {
  if (!ParseLine(line, statement_, error)) return false;
  if (statement_.kind == TStatement::Kind::Empty) return true;
  return Execute(statement_, error);
}

bool TScriptHost::Execute(const TStatement& st, TScriptError& error) {
  IAutoObject* object = &draw_;
  std::shared_ptr<IAutoObject> held;  // keeps an object along a dotted name alive
  const TMemberInfo* member = nullptr;  // the row of the member called, if the Draw object's
  const auto refuse = [&] {
    error.Code = kAccessDenied;
    error.Message = "Refused by this host.";
    return false;
  };
  for (std::size_t i = 0; i < st.pathLength; ++i) {
    const std::string_view name = st.path[i];
    DispId id = 0;
    if (!LookUp(*object, name, id)) {
      error.Code = kDispE_UnknownName;
      error.Message = "Unknown name '" + std::string(name) + "'.";
      return false;
    }
    TErrorInfo info;
    if (i + 1 < st.pathLength) {
      if (options_.Filter && !options_.Filter(*object, id, InvokeKind::PropertyGet, {})) {
        return refuse();
      }
      const HResult hr = object->Invoke(id, InvokeKind::PropertyGet, {}, result_, &info);
      if (hr != kS_OK) {
        Failed(hr, info, error);
        return false;
      }
      const auto* next = result_.If<std::shared_ptr<IAutoObject>>();
      if (next == nullptr || *next == nullptr) {
        error.Code = kDispE_TypeMismatch;
        error.Message = "Object required: '" + std::string(name) + "'.";
        return false;
      }
      held = *next;
      object = held.get();
      continue;
    }
    const InvokeKind kind = st.kind == TStatement::Kind::Put     ? InvokeKind::PropertyPut
                            : st.kind == TStatement::Kind::Print ? InvokeKind::PropertyGet
                                                                 : InvokeKind::Method;
    if (object == &draw_) {
      if (id != member_id_) {  // the same call line after line finds its row once
        member_id_ = id;
        member_row_ = FindMemberByDispId(id);
      }
      member = member_row_;
    }
    std::span<const TVariant> args = st.args;
    if (options_.Sandbox && member != nullptr && !SandboxCall(id, args, error)) return false;
    if (options_.Filter && !options_.Filter(*object, id, kind, args)) return refuse();
    const HResult hr = object->Invoke(id, kind, args, result_, &info);
    if (hr != kS_OK) {
      Failed(hr, info, error);
      return false;
    }
  }
  if (st.kind == TStatement::Kind::Print) {
    out_ << FormatResult(result_) << '\n';
  }
  // A new bitmap handle is the caller's to free, and the caller is this host: a script has no
  // way to free it.
  if (member != nullptr && member->Conversion == cvHandle) {
    if (const auto* handle = result_.If<std::int32_t>()) {
      DeleteBitmapHandle(static_cast<TBitmapHandle>(*handle));
    }
  }
  if (!result_.IsEmpty()) result_ = TVariant();  // let go of byte arrays and objects now
  return true;
}

bool TScriptHost::LookUp(IAutoObject& object, std::string_view name, DispId& id) {
  // Names of the Draw object are remembered as written: a script repeats the same few names
  // on line after line. Objects reached along a dotted name are asked every time.
  if (&object != &draw_) return object.GetIDOfName(name, id) == kS_OK;
  // Long runs of one call (AddPoint line after line) are answered by the last name alone.
  if (SameBytes(name, last_name_)) {
    id = last_id_;
    return true;
  }
  if (const auto it = ids_.find(name); it != ids_.end()) {
    id = it->second;
  } else {
    if (object.GetIDOfName(name, id) != kS_OK) return false;
    // Bounded: a script could spell one name in many letter cases.
    if (ids_.size() < kMaxCachedNames) ids_.emplace(std::string(name), id);
  }
  last_name_.assign(name);
  last_id_ = id;
  return true;
}

// A call of the Draw object in a sandboxed run: file names resolved inside the sandbox, and
// the clipboard, which lies outside it, refused. `args` comes back pointing at the arguments
// to pass.
bool TScriptHost::SandboxCall(DispId id, std::span<const TVariant>& args, TScriptError& error) {
  const TMemberInfo& member = *FindMemberByDispId(id);
  const auto refuse = [&](const std::string& why) {
    error.Code = kAccessDenied;
    error.Message = "Refused by the sandbox: " + why + ".";
    return false;
  };
  if (SameAscii(member.Name, "CopyToClipboard")) {
    return refuse("the clipboard is outside it");
  }
  bool copied = false;
  for (std::size_t p = 0; p < member.Params.size(); ++p) {
    if (!SameAscii(member.Params[p].Name, "FileName")) continue;
    if (args.size() != member.Params.size()) {
      error.Code = kDispE_BadParamCount;
      error.Message = std::string(DefaultMessage(kDispE_BadParamCount));
      return false;
    }
    std::string name;
    try {
      name = VariantToString(args[p]);
    } catch (...) {
      error.Code = kDispE_TypeMismatch;
      error.Message = "Argument " + std::to_string(p + 1) + ": Type mismatch.";
      return false;
    }
    std::string path, why;
    if (!options_.Sandbox->Resolve(name, path, why)) return refuse(why);
    if (!copied) {
      sandboxed_.assign(args.begin(), args.end());
      copied = true;
    }
    sandboxed_[p] = TVariant(std::move(path));
  }
  if (copied) args = sandboxed_;
  return true;
}

void TScriptHost::Report(std::string_view scriptName, std::size_t number,
                         const TScriptError& error) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  char code[11] = "0x";
  const auto bits = static_cast<std::uint32_t>(error.Code);
  for (int i = 0; i < 8; ++i) code[2 + i] = kHex[(bits >> (28 - 4 * i)) & 0xFu];
  code[10] = '\0';
  out_.flush();  // keep what was printed before the failure ahead of it on a terminal
  err_ << scriptName << ':' << number << ": error " << code << ": " << error.Message << '\n';
}

TRunStatus TScriptHost::Run(TByteSource& source, std::string_view scriptName,
                            std::string& reason) {
  TScriptReader reader(source);
  bool failed = false;
  std::size_t number = 0;
  for (std::string_view line; reader.Next(line);) {
    ++number;
    TScriptError error;
    const bool ok = RunLine(line, error);
    if (!out_) return TRunStatus::OutputFailed;
    if (ok) continue;
    failed = true;
    Report(scriptName, number, error);
    if (!options_.KeepGoing) return TRunStatus::Failed;
  }
  if (!reader.Error().empty()) {
    reason = reader.Error();
    return TRunStatus::Unreadable;
  }
  return failed ? TRunStatus::Failed : TRunStatus::Ok;
}

bool TScriptHost::RunAndReport(TByteSource& source, std::string_view scriptName) {
  std::string reason;
  const TRunStatus status = Run(source, scriptName, reason);
  if (status == TRunStatus::Unreadable) {
    out_.flush();
    err_ << "cannot read script '" << scriptName << "': " << reason << '\n';
  }
  return status == TRunStatus::Ok;
}

bool TScriptHost::RunText(std::string_view text, std::string_view scriptName) {
  TTextSource source(text);
  return RunAndReport(source, scriptName);
}

bool TScriptHost::RunStream(std::istream& in, std::string_view scriptName) {
  TStreamSource source(in);
  return RunAndReport(source, scriptName);
}

// ---------------------------------------------------------------------------------------------
// Output to a file descriptor.

bool TFileOutputBuffer::Flush() {
  const char* at = pbase();
  while (at < pptr()) {
#ifdef _WIN32
    // The C library's write counts in unsigned int there; the buffer is far smaller.
    const ssize_t n = ::write(fd_, at, static_cast<unsigned>(pptr() - at));
#else
    const ssize_t n = ::write(fd_, at, static_cast<std::size_t>(pptr() - at));
#endif
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (error_ == 0) error_ = n < 0 ? errno : EIO;
      setp(buffer_.data(), buffer_.data() + buffer_.size());
      return false;
    }
    at += n;
  }
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return true;
}

TFileOutputBuffer::int_type TFileOutputBuffer::overflow(int_type c) {
  if (!Flush()) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

int TFileOutputBuffer::sync() { return Flush() ? 0 : -1; }

}  // namespace pv::script
