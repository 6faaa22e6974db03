// Sections: the line parser; printed results; running lines and scripts.
#include "plotvane/ScriptHost.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <istream>
#include <limits>
#include <ostream>
#include <system_error>

#include "automation/PlotvaneImpl1.h"
#include "automation/PlotvaneTypeLib.h"
#include "platform/NumberText.h"

namespace pv::script {

// ---------------------------------------------------------------------------------------------
// The line parser: one pass from left to right over the line.

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || IsDigit(c); }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A whole number keeps the 32-bit integer kind when it fits, as a script's literals do.
TVariant WholeNumber(std::int64_t value) {
  if (value >= std::numeric_limits<std::int32_t>::min() &&
      value <= std::numeric_limits<std::int32_t>::max()) {
    return TVariant(static_cast<std::int32_t>(value));
  }
  return TVariant(static_cast<double>(value));
}

class TLineParser {
 public:
  TLineParser(std::string_view line, TScriptError& error) : s_(line), error_(error) {}

  bool Parse(TStatement& st) {
    st.kind = TStatement::Kind::Empty;
    st.pathLength = 0;
    st.args.clear();
    SkipBlanks();
    if (AtEnd() || Peek() == '#') return true;  // blank line or comment
    const bool print = Peek() == '?';
    if (print) {
      ++pos_;
      SkipBlanks();
    }
    if (!print && AtKeyword("Call")) return ParseCallStatement(st);
    if (!ParsePath(st)) return false;
    const bool blankAfterName = pos_ < s_.size() && IsBlank(s_[pos_]);
    SkipBlanks();
    if (print) {
      st.kind = TStatement::Kind::Print;
      if (Peek() == '(' && !ParseParenthesised(st.args)) return false;
      return ExpectEnd();
    }
    if (Peek() == '=') {
      ++pos_;
      st.kind = TStatement::Kind::Put;
      st.args.emplace_back();
      if (!ParseValue(st.args.back())) return false;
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

 private:
  char Peek() const { return pos_ < s_.size() ? s_[pos_] : '\0'; }
  void SkipBlanks() {
    while (pos_ < s_.size() && IsBlank(s_[pos_])) ++pos_;
  }
  // The end of the statement: the end of the line or a comment.
  bool AtEnd() const { return pos_ >= s_.size() || s_[pos_] == '\''; }

  bool Fail(std::string_view what) {
    error_.Code = kSyntaxError;
    error_.Message = std::string(what) + " at column " + std::to_string(pos_ + 1) + ".";
    return false;
  }

  bool ExpectEnd() {
    SkipBlanks();
    return AtEnd() || Fail("Expected end of statement");
  }

  // A keyword: the word, in any letter case, followed by a blank.
  bool AtKeyword(std::string_view keyword) const {
    const std::size_t end = pos_ + keyword.size();
    return end < s_.size() && IsBlank(s_[end]) &&
           SameAscii(s_.substr(pos_, keyword.size()), keyword);
  }

  // "Call" path ["(" [value {"," value}] ")"]: a call whose result is dropped, as in VBScript,
  // where the arguments of a Call go in parentheses.
  bool ParseCallStatement(TStatement& st) {
    pos_ += 4;
    SkipBlanks();
    if (!ParsePath(st)) return false;
    SkipBlanks();
    st.kind = TStatement::Kind::Call;
    if (Peek() == '(' && !ParseParenthesised(st.args)) return false;
    return ExpectEnd();
  }

  bool ParseName(std::string_view& name) {
    if (!IsNameStart(Peek())) return Fail("Expected a member name");
    const std::size_t start = pos_;
    while (pos_ < s_.size() && IsNameChar(s_[pos_])) ++pos_;
    name = s_.substr(start, pos_ - start);
    return true;
  }

  bool ParsePath(TStatement& st) {
    for (;;) {
      if (st.pathLength == TStatement::kMaxPath) return Fail("Too many dotted names");
      if (!ParseName(st.path[st.pathLength])) return false;
      ++st.pathLength;
      if (Peek() != '.') return true;
      ++pos_;
    }
  }

  // "(" [value {"," value}] ")"
  bool ParseParenthesised(std::vector<TVariant>& args) {
    ++pos_;
    SkipBlanks();
    if (Peek() != ')' && !ParseList(args)) return false;
    SkipBlanks();
    if (Peek() != ')') return Fail("Expected ')'");
    ++pos_;
    return true;
  }

  // value {"," value}
  bool ParseList(std::vector<TVariant>& args) {
    for (;;) {
      args.emplace_back();
      if (!ParseValue(args.back())) return false;
      SkipBlanks();
      if (Peek() != ',') return true;
      ++pos_;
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
      ++pos_;
    }
    if (Peek() == '&' || (Peek() == '0' && pos_ + 1 < s_.size() &&
                          (s_[pos_ + 1] == 'x' || s_[pos_ + 1] == 'X'))) {
      return ParseHex(value, negative);
    }
    if (IsDigit(Peek()) || (Peek() == '.' && pos_ + 1 < s_.size() && IsDigit(s_[pos_ + 1]))) {
      return ParseDecimal(value, negative);
    }
    return Fail("Expected a value");
  }

  // "text" with "" for a quote.
  bool ParseString(TVariant& value) {
    const std::size_t open = pos_++;
    std::string text;
    for (;;) {
      const std::size_t quote = s_.find('"', pos_);
      if (quote == std::string_view::npos) {
        pos_ = open;
        return Fail("Unterminated string constant");
      }
      text.append(s_.substr(pos_, quote - pos_));
      pos_ = quote + 1;
      if (Peek() != '"') break;
      text.push_back('"');
      ++pos_;
    }
    value = TVariant(std::move(text));
    return true;
  }

  // True, False, or an enumeration value name of the type library.
  bool ParseWord(TVariant& value) {
    const std::size_t start = pos_;
    std::string_view word;
    ParseName(word);
    if (SameAscii(word, "True")) {
      value = TVariant(true);
    } else if (SameAscii(word, "False")) {
      value = TVariant(false);
    } else if (const auto v = FindEnumValue(word)) {
      value = TVariant(*v);
    } else {
      pos_ = start;
      error_.Code = kDispE_UnknownName;
      error_.Message = "Unknown name '" + std::string(word) + "'.";
      return false;
    }
    return true;
  }

  // &HFF, &HFF& or 0xFF: a 32-bit pattern, so &HFFFFFFFF is -1.
  bool ParseHex(TVariant& value, bool negative) {
    const std::size_t start = pos_;
    const bool basic = Peek() == '&';
    if (basic && !(pos_ + 1 < s_.size() && (s_[pos_ + 1] == 'H' || s_[pos_ + 1] == 'h'))) {
      return Fail("Expected a value");
    }
    pos_ += 2;
    std::uint64_t bits = 0;
    std::size_t digits = 0;
    for (int d; (d = HexDigit(Peek())) >= 0; ++pos_, ++digits) {
      bits = bits * 16 + static_cast<std::uint64_t>(d);
      if (bits > 0xFFFFFFFFu) {
        pos_ = start;
        return Fail("Hexadecimal number out of range");
      }
    }
    if (digits == 0) return Fail("Expected hexadecimal digits");
    if (basic && Peek() == '&') ++pos_;
    if (IsNameChar(Peek())) return Fail("Expected end of number");
    const std::int64_t pattern = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
    value = WholeNumber(negative ? -pattern : pattern);
    return true;
  }

  // -12, 1.5, .5, 1e3: whole numbers without point or exponent are integers when they fit.
  bool ParseDecimal(TVariant& value, bool negative) {
    const std::size_t start = pos_;
    bool whole = true;
    while (IsDigit(Peek())) ++pos_;
    if (Peek() == '.') {
      whole = false;
      ++pos_;
      while (IsDigit(Peek())) ++pos_;
    }
    if (Peek() == 'e' || Peek() == 'E') {
      whole = false;
      ++pos_;
      if (Peek() == '+' || Peek() == '-') ++pos_;
      if (!IsDigit(Peek())) return Fail("Expected an exponent");
      while (IsDigit(Peek())) ++pos_;
    }
    if (IsNameChar(Peek()) || Peek() == '.') return Fail("Expected end of number");
    const char* first = s_.data() + start;
    const char* last = s_.data() + pos_;
    if (!whole) {
      double d = 0;
      if (ShortDecimal(first, last, d)) {
        value = TVariant(negative ? -d : d);
        return true;
      }
    }
    if (whole) {
      std::int64_t n = 0;
      const auto [end, ec] = std::from_chars(first, last, n);
      if (ec == std::errc() && end == last) {
        value = WholeNumber(negative ? -n : n);
        return true;
      }
    }
    double d = 0;
    const auto [end, ec] = DoubleFromChars(first, last, d);
    if (ec != std::errc() || end != last) {
      pos_ = start;
      return Fail("Number out of range");
    }
    value = TVariant(negative ? -d : d);
    return true;
  }

  // The usual data values (up to 15 significant digits, a fraction and exponent within 22
  // places) straight into a double: the digits make an integer m below 2^53 and 10^k is exact
  // for |k| <= 22, so m x 10^k and m / 10^k are each one correctly rounded operation, the same
  // double the general conversion gives. False leaves the text to the general conversion.
  static bool ShortDecimal(const char* p, const char* last, double& out) {
    static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    std::uint64_t m = 0;
    int digits = 0;  // significant digits taken into m
    int scale = 0;   // power of ten of m's last digit
    bool point = false;
    for (; p < last && (IsDigit(*p) || *p == '.'); ++p) {
      if (*p == '.') {
        point = true;
        continue;
      }
      if (m == 0 && *p == '0') {
        if (point) --scale;  // leading zeros of a fraction only move the point
        continue;
      }
      if (++digits > 15) return false;
      m = m * 10 + static_cast<std::uint64_t>(*p - '0');
      if (point) --scale;
    }
    if (p < last) {  // the exponent
      ++p;
      bool minus = false;
      if (*p == '+' || *p == '-') minus = *p++ == '-';
      int e = 0;
      for (; p < last; ++p) {
        if (e > 1000) return false;
        e = e * 10 + (*p - '0');
      }
      scale += minus ? -e : e;
    }
    if (m == 0) {
      out = 0;
      return true;
    }
    if (scale < -22 || scale > 22) return false;
    const double dm = static_cast<double>(m);
    out = scale < 0 ? dm / kPow10[-scale] : dm * kPow10[scale];
    return true;
  }

  std::string_view s_;
  std::size_t pos_ = 0;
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
    if (object == &draw_) member = FindMemberByDispId(id);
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
  result_ = TVariant();  // let go of byte arrays and objects now
  return true;
}

bool TScriptHost::LookUp(IAutoObject& object, std::string_view name, DispId& id) {
  // Names of the Draw object are remembered as written: a script repeats the same few names
  // on line after line. Objects reached along a dotted name are asked every time.
  if (&object != &draw_) return object.GetIDOfName(name, id) == kS_OK;
  // Long runs of one call (AddPoint line after line) are answered by the last name alone.
  if (name == last_name_) {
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
  for (std::string line; reader.Next(line);) {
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
