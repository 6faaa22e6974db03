// Reading scripts: where their bytes come from, and the reader that turns the bytes into lines
// of UTF-8 text.
//
//   pv::script::TFileSource file(fd);
//   pv::script::TScriptReader reader(file);
//   for (std::string_view line; reader.Next(line);) Run(line);
//   if (!reader.Error().empty()) Report(reader.Error());   // "Is a directory", "unreadable ..."
//
// A script is UTF-8 (a leading byte-order mark is skipped) or UTF-16 with its byte-order mark,
// little- or big-endian. Anything else stops the reading with a reason that names the encoding
// problem, rather than letting the parser trip over the bytes: invalid UTF-8, NUL bytes (UTF-16
// or UTF-32 without a mark), UTF-32 with a mark, broken UTF-16. A read error stops it with the
// operating system's reason; it never passes for the end of the script.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pv::script {

// A line longer than this stops the reading: a script of one endless line must not take all
// memory.
inline constexpr std::size_t kMaxLineBytes = std::size_t{64} << 20;

class TByteSource {
 public:
  virtual ~TByteSource() = default;
  // Reads up to `size` bytes into `buffer`: the count read, 0 at the end, or -1 with the reason
  // in `reason`.
  virtual std::ptrdiff_t Read(char* buffer, std::size_t size, std::string& reason) = 0;
  // A source whose bytes are all in memory lends them instead: all of them at once, for as long
  // as the source lives, after which it has none left to read. Nothing when it cannot.
  virtual std::optional<std::string_view> Lend() { return std::nullopt; }
};

// The bytes of a text in memory.
class TTextSource : public TByteSource {
 public:
  explicit TTextSource(std::string_view text) : text_(text) {}
  std::ptrdiff_t Read(char* buffer, std::size_t size, std::string& reason) override;
  std::optional<std::string_view> Lend() override;

 private:
  std::string_view text_;
};

// A standard stream; a stream gone bad reports "Input/output error". It waits for whole
// chunks, so a terminal or a pipe is better read through TFileSource.
class TStreamSource : public TByteSource {
 public:
  explicit TStreamSource(std::istream& in) : in_(in) {}
  std::ptrdiff_t Read(char* buffer, std::size_t size, std::string& reason) override;

 private:
  std::istream& in_;
};

// A file descriptor, read with read(2); errors carry the system's text for errno.
class TFileSource : public TByteSource {
 public:
  explicit TFileSource(int fd) : fd_(fd) {}
  std::ptrdiff_t Read(char* buffer, std::size_t size, std::string& reason) override;

 private:
  int fd_;
};

class TScriptReader {
 public:
  explicit TScriptReader(TByteSource& source) : source_(source) {}

  // The next line as UTF-8, without its "\n" or "\r\n", valid until the next call. False at
  // the end of the script and when it cannot be read on (then Error() says why).
  bool Next(std::string_view& line);
  // The same as a copy.
  bool Next(std::string& line);
  // Why the script could not be read to its end; empty when it was (or has not failed yet).
  const std::string& Error() const { return error_; }

 private:
  enum class Encoding : unsigned char { Unknown, Utf8, Utf16LE, Utf16BE };

  bool Fill();  // makes more bytes available; false at the end or on an error
  bool DetectEncoding();
  bool NextUtf8(std::string_view& line);
  bool NextUtf16(std::string_view& line);
  bool Fail(std::string reason);
  bool FailEncoding(std::string what);

  TByteSource& source_;
  Encoding encoding_ = Encoding::Unknown;
  std::vector<char> chunk_;  // what one read brings
  std::string buffer_;       // bytes read and not yet returned, from pos_ on
  // The bytes at hand: buffer_'s, or all of a source that lends them (then nothing is copied).
  std::string_view bytes_;
  std::size_t pos_ = 0;
  std::size_t checked_ = 0;  // bytes_ up to here hold no NUL and only well-formed UTF-8
  std::string line_;  // a line converted from UTF-16
  bool askedToLend_ = false;
  bool end_ = false;       // the source reported its end
  std::size_t lines_ = 0;  // lines returned so far
  std::string error_;
};

}  // namespace pv::script
