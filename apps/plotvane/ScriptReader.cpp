// Sections: byte sources; UTF checks; the line reader.
#include "plotvane/ScriptReader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <istream>

namespace pv::script {

// ---------------------------------------------------------------------------------------------
// Byte sources.

std::ptrdiff_t TTextSource::Read(char* buffer, std::size_t size, std::string&) {
  // Copies as much of the remaining text as fits and drops it from the front, so repeated calls
  // walk through the text and return 0 once it is used up; an empty text returns 0 on the first
  // call.
  const std::size_t n = std::min(size, text_.size());
  std::memcpy(buffer, text_.data(), n);
  text_.remove_prefix(n);
  return static_cast<std::ptrdiff_t>(n);
}

std::optional<std::string_view> TTextSource::Lend() {
  // Hands over everything that is left and empties text_, so a later Read returns 0 and no byte is
  // given out twice.
  const std::string_view all = text_;
  text_ = {};
  return all;
}

std::ptrdiff_t TStreamSource::Read(char* buffer, std::size_t size, std::string& reason) {
  in_.read(buffer, static_cast<std::streamsize>(size));
  const std::streamsize n = in_.gcount();
  // A short read at the end sets eof and fail, which is not an error here; only bad() counts, and
  // a partial count from gcount() is still returned. A stream has no errno, so EIO's system text
  // is the reason given.
  if (in_.bad()) {
    reason = std::strerror(EIO);
    return -1;
  }
  return static_cast<std::ptrdiff_t>(n);
}

std::ptrdiff_t TFileSource::Read(char* buffer, std::size_t size, std::string& reason) {
  for (;;) {
#ifdef _WIN32
    // The C library's read counts in unsigned int there.
    const ssize_t n = ::read(fd_, buffer, static_cast<unsigned>(size < (1u << 30) ? size : (1u << 30)));
#else
    const ssize_t n = ::read(fd_, buffer, size);
#endif
    if (n >= 0) return n;
    // A read interrupted by a signal before it got any bytes is retried, not reported; a return of
    // 0 (end of file) passes through above as the end.
    if (errno == EINTR) continue;
    reason = std::strerror(errno);
    return -1;
  }
}

// ---------------------------------------------------------------------------------------------
// UTF checks.

namespace {

// The size of each read into chunk_, and the most bytes NextUtf8 checks ahead in one block.
constexpr std::size_t kChunk = 64 * 1024;
constexpr std::string_view kSaveAs =
    "; save the script as UTF-8, or as UTF-16 with a byte order mark";

// The offset of the first byte that is NUL or does not start a well-formed UTF-8 sequence
// (overlong forms, surrogates and values above U+10FFFF are not), or npos.
std::size_t FirstBadByte(std::string_view s) {
  constexpr std::uint64_t kLow = 0x0101010101010101u;
  constexpr std::uint64_t kHigh = 0x8080808080808080u;
  std::size_t i = 0;
  while (i < s.size()) {
    // Scripts are nearly all ASCII: eight bytes at a time while no byte has its top bit set and
    // none is zero.
    while (s.size() - i >= 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, s.data() + i, 8);
      // The expression is nonzero when a byte has its top bit set or a byte is zero. The loop then
      // stops at that word and the byte-by-byte code below finds which byte it is.
      if (((word | ((word - kLow) & ~word)) & kHigh) != 0) break;
      i += 8;
    }
    if (i >= s.size()) break;
    const auto lead = static_cast<unsigned char>(s[i]);
    if (lead == 0) return i;
    if (lead < 0x80) {
      ++i;
      continue;
    }
    std::size_t more = 0;
    std::uint32_t cp = 0;
    // C0 and C1 could only start overlong two-byte forms, F5 to FF would exceed U+10FFFF, and 80
    // to BF are continuation bytes, so every one of these is rejected as a lead.
    if (lead >= 0xC2 && lead <= 0xDF) {
      more = 1;
      cp = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      more = 2;
      cp = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      more = 3;
      cp = lead & 0x07u;
    } else {
      return i;
    }
    // A sequence needs more + 1 bytes; fewer left means it is cut off at the end of s. A block cut
    // through a character is reported here, which stops checked_ short of it.
    if (s.size() - i <= more) return i;
    for (std::size_t k = 1; k <= more; ++k) {
      const auto b = static_cast<unsigned char>(s[i + k]);
      if ((b & 0xC0u) != 0x80u) return i;
      cp = (cp << 6) | (b & 0x3Fu);
    }
    // Catches what the lead byte cannot: E0 80 80 decodes to 0, an overlong form; ED A0 80 decodes
    // to 0xD800, a surrogate; F4 90 80 80 decodes to 0x110000, past the range.
    if ((more == 2 && cp < 0x800) || (more == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      return i;
    }
    i += more + 1;
  }
  return std::string_view::npos;
}

// Encodes a code point in one to four bytes; for example U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string Hex2(unsigned char byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // For example 0xC3 gives "0xC3".
  return {'0', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The line reader.

bool TScriptReader::Fail(std::string reason) {
  // Setting end_ and error_ makes every later Fill and Next return false at once. Returning false
  // lets callers return the result directly.
  error_ = std::move(reason);
  buffer_.clear();
  bytes_ = {};
  pos_ = 0;
  checked_ = 0;
  end_ = true;
  return false;
}

bool TScriptReader::FailEncoding(std::string what) {
  return Fail("unreadable encoding: " + what + std::string(kSaveAs));
}

bool TScriptReader::Fill() {
  if (end_) return false;
  // Lend is tried only once. A lending source supplies all of its bytes, so end_ is set and no
  // Read follows; an empty lent text counts as the end.
  if (!askedToLend_) {  // the first time: a source in memory lends all its bytes
    askedToLend_ = true;
    if (const std::optional<std::string_view> all = source_.Lend()) {
      end_ = true;
      bytes_ = *all;
      return !all->empty();
    }
  }
  if (pos_ > 0) {  // drop the lines already returned before the buffer grows
    // Moves the unreturned bytes to the front. checked_ shifts with them, so it still marks the
    // same byte; e.g. pos_ 100 and checked_ 300 become 0 and 200. bytes_ is reset because the
    // string's size changed.
    buffer_.erase(0, pos_);
    bytes_ = buffer_;
    checked_ = checked_ > pos_ ? checked_ - pos_ : 0;
    pos_ = 0;
  }
  // Allocated lazily, so a source that lends its bytes never needs it.
  if (chunk_.empty()) chunk_.resize(kChunk);
  std::string reason;
  const std::ptrdiff_t n = source_.Read(chunk_.data(), chunk_.size(), reason);
  // A read error fails with the source's reason, so it never passes for the end of the script.
  if (n < 0) return Fail(reason);
  if (n == 0) {
    end_ = true;
    return false;
  }
  buffer_.append(chunk_.data(), static_cast<std::size_t>(n));
  bytes_ = buffer_;
  return true;
}

bool TScriptReader::DetectEncoding() {
  // UTF-32 LE starts with the UTF-16 LE mark FF FE, so it is tested first; otherwise a UTF-32 LE
  // script would be read as UTF-16 LE.
  static constexpr std::string_view kUtf32LE("\xFF\xFE\0\0", 4), kUtf32BE("\0\0\xFE\xFF", 4);
  // Reads until the mark is known, and no further: on a terminal a short first line runs as
  // soon as it is typed.
  const auto mayBeMark = [this] {
    const std::string_view head(bytes_);
    // An empty head is a prefix of every mark, so at least one Fill always happens. After just FF
    // FE it could still be UTF-32 LE, so more is read; after "ab" reading stops.
    if (head.size() >= 4) return false;
    for (const std::string_view mark :
         {kUtf32LE, kUtf32BE, std::string_view("\xEF\xBB\xBF"), std::string_view("\xFE\xFF")}) {
      if (mark.starts_with(head)) return true;
    }
    return false;
  };
  while (mayBeMark() && Fill()) {
  }
  // A read error while looking for the mark.
  if (!error_.empty()) return false;
  const std::string_view head(bytes_);
  if (head.starts_with(kUtf32LE) || head.starts_with(kUtf32BE)) {
    return FailEncoding("UTF-32 is not supported");
  }
  if (head.starts_with("\xEF\xBB\xBF")) {
    encoding_ = Encoding::Utf8;
    // Skips the mark; with no mark, UTF-8 starts at byte 0.
    pos_ = 3;
  } else if (head.starts_with("\xFF\xFE")) {
    encoding_ = Encoding::Utf16LE;
    pos_ = 2;
  } else if (head.starts_with("\xFE\xFF")) {
    encoding_ = Encoding::Utf16BE;
    pos_ = 2;
  } else {
    encoding_ = Encoding::Utf8;
  }
  return true;
}

bool TScriptReader::Next(std::string_view& line) {
  line = {};
  // Once reading has failed, every call returns false with an empty line.
  if (!error_.empty()) return false;
  if (encoding_ == Encoding::Unknown && !DetectEncoding()) return false;
  return encoding_ == Encoding::Utf8 ? NextUtf8(line) : NextUtf16(line);
}

bool TScriptReader::Next(std::string& line) {
  std::string_view view;
  const bool more = Next(view);
  line.assign(view);
  return more;
}

bool TScriptReader::NextUtf8(std::string_view& line) {
  std::size_t scanned = 0;  // bytes after pos_ known to hold no line end
  std::size_t end = 0;
  for (;;) {
    // Searching from pos_ + scanned avoids searching bytes again after each Fill.
    end = bytes_.find('\n', pos_ + scanned);
    if (end != std::string_view::npos) break;
    scanned = bytes_.size() - pos_;
    // Stops reading once the line already exceeds the limit, so a line with no end takes at most
    // about one chunk more than kMaxLineBytes.
    if (scanned > kMaxLineBytes) break;
    if (!Fill()) {
      if (!error_.empty()) return false;
      // At the end of the source, the last line without a "\n" runs to the end of the bytes.
      end = bytes_.size();
      break;
    }
  }
  const std::size_t number = lines_ + 1;
  if (end - pos_ > kMaxLineBytes) {
    return Fail("line " + std::to_string(number) + " is longer than " +
                std::to_string(kMaxLineBytes) + " bytes");
  }
  // A script ending in "\n" yields no extra empty line: after "a\n", pos_ equals the size and this
  // returns false.
  if (end == pos_ && end == bytes_.size()) return false;  // the end of the script
  std::string_view text = bytes_.substr(pos_, end - pos_);
  // The min keeps pos_ at the size when the last line had no "\n".
  pos_ = std::min(end + 1, bytes_.size());
  if (text.ends_with('\r')) text.remove_suffix(1);

  // The bytes are checked a block ahead of the lines, which costs less than line by line; a line
  // at or beyond a bad byte found that way is checked on its own, for the column to report.
  const std::size_t lineEnd = static_cast<std::size_t>(text.data() - bytes_.data()) + text.size();
  // Checks a block from the line start, covering at least the line and otherwise up to kChunk
  // bytes. Following lines that fall wholly before checked_ then need no check. E.g. a 10-byte
  // line in a 200 KiB buffer advances checked_ by 64 KiB when all is well.
  if (lineEnd > checked_) {
    const std::size_t from = static_cast<std::size_t>(text.data() - bytes_.data());
    const std::string_view block =
        bytes_.substr(from, std::max(lineEnd - from, std::min(kChunk, bytes_.size() - from)));
    const std::size_t bad = FirstBadByte(block);
    checked_ = from + (bad == std::string_view::npos ? block.size() : bad);
  }
  if (lineEnd <= checked_) {
    // Checked with the block.
  } else if (const std::size_t bad = FirstBadByte(text); bad != std::string_view::npos) {
    // A NUL is reported apart from other bad bytes because UTF-16 or UTF-32 text without a mark
    // puts zero bytes between ASCII characters. Columns count bytes from 1.
    if (text[bad] == '\0') {
      return FailEncoding("line " + std::to_string(number) + " holds a NUL byte at column " +
                          std::to_string(bad + 1) +
                          ", as UTF-16 or UTF-32 without a byte order mark does");
    }
    return FailEncoding("line " + std::to_string(number) + " is not UTF-8 (byte " +
                        Hex2(static_cast<unsigned char>(text[bad])) + " at column " +
                        std::to_string(bad + 1) + ")");
  }
  line = text;
  ++lines_;
  return true;
}

bool TScriptReader::NextUtf16(std::string_view& line) {
  const bool little = encoding_ == Encoding::Utf16LE;
  // Joins two bytes into one unit by the detected byte order.
  const auto unitAt = [&](std::size_t at) -> std::uint32_t {
    const auto a = static_cast<unsigned char>(bytes_[at]);
    const auto b = static_cast<unsigned char>(bytes_[at + 1]);
    return little ? (a | (b << 8)) : ((a << 8) | b);
  };
  std::size_t scanned = 0;  // bytes after pos_ known to hold no line end, always even
  std::size_t end = 0;
  for (;;) {
    end = std::string_view::npos;
    // Units are matched whole. In little-endian, the bytes 00 0A form 0x0A00, not a line end,
    // though one byte is 0x0A. pos_ stays even relative to the units because it starts at 2,
    // advances by whole units, and is reset to 0 by Fill.
    for (std::size_t at = pos_ + scanned; at + 1 < bytes_.size(); at += 2) {
      if (unitAt(at) == '\n') {
        end = at;
        break;
      }
    }
    if (end != std::string_view::npos) break;
    // Rounded down to even, so an odd trailing byte is searched again once its partner arrives.
    scanned = (bytes_.size() - pos_) & ~std::size_t{1};
    // The limit in bytes is twice kMaxLineBytes, that is kMaxLineBytes UTF-16 units.
    if (scanned > 2 * kMaxLineBytes) break;
    if (!Fill()) {
      if (!error_.empty()) return false;
      end = bytes_.size();
      break;
    }
  }
  const std::size_t number = lines_ + 1;
  if (end - pos_ > 2 * kMaxLineBytes) {
    return Fail("line " + std::to_string(number) + " is longer than " +
                std::to_string(kMaxLineBytes) + " characters");
  }
  if (end == pos_ && end == bytes_.size()) return false;  // the end of the script
  // An odd count can only occur when the source ended after half a unit.
  if ((end - pos_) % 2 != 0) {
    return FailEncoding("the UTF-16 text ends in the middle of a character");
  }
  const std::size_t first = pos_;
  // Skips the two-byte line end.
  pos_ = std::min(end + 2, bytes_.size());
  std::size_t last = end;
  if (last > first && unitAt(last - 2) == '\r') last -= 2;

  line_.clear();
  line_.reserve(last - first);
  for (std::size_t at = first; at < last; at += 2) {
    std::uint32_t cp = unitAt(at);
    // Columns count UTF-16 units from 1, so a character after a surrogate pair is two columns
    // further on.
    const auto column = [&] { return std::to_string((at - first) / 2 + 1); };
    if (cp == 0) {
      return FailEncoding("line " + std::to_string(number) + " holds a NUL character at column " +
                          column());
    }
    // A high surrogate followed by a low one inside the line becomes one code point; e.g. D83D
    // DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (cp >= 0xD800 && cp <= 0xDBFF && at + 2 < last) {
      const std::uint32_t low = unitAt(at + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        at += 2;
      }
    }
    // Reached by a lone low surrogate, or by a high one with no low one after it.
    if (cp >= 0xD800 && cp <= 0xDFFF) {
      return FailEncoding("line " + std::to_string(number) +
                          " is not UTF-16 (an unpaired surrogate at column " + column() + ")");
    }
    AppendUtf8(line_, cp);
  }
  // The view points into line_, so it stays valid only until the next call.
  line = line_;
  ++lines_;
  return true;
}

}  // namespace pv::script
