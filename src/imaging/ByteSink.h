// Where the image writers put their bytes. Every encoder writes to a ByteSink; memory, a
// callback and a file are thin sinks over that one call.
//
//   pv::MemorySink memory;                      // bytes for a variant array
//   pv::WritePng(bitmap, alpha, memory);
//   const std::vector<std::uint8_t>& png = memory.Bytes();
//
//   pv::SaveToFile("chart.png", [&](pv::ByteSink& sink) { pv::WritePng(bitmap, alpha, sink); });
//
// SaveToFile writes a temporary file beside the target and renames it into place only when the
// encoder finished, so a failed export never leaves half an image or destroys the old one.
// Failures raise EImageError (CannotCreate, CannotWrite, CannotReplace).
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace pv {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void Write(const std::uint8_t* data, std::size_t size) = 0;

  void Write(std::span<const std::uint8_t> bytes) { Write(bytes.data(), bytes.size()); }
  void PutByte(std::uint8_t b) { Write(&b, 1); }
};

class MemorySink final : public ByteSink {
 public:
  void Write(const std::uint8_t* data, std::size_t size) override {
    bytes_.insert(bytes_.end(), data, data + size);
  }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
  std::vector<std::uint8_t> TakeBytes() { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
};

// stb style: a plain function and its context get every piece. The callback may throw to stop
// the encoder; the exception reaches the caller unchanged.
class CallbackSink final : public ByteSink {
 public:
  using Callback = void (*)(void* context, const std::uint8_t* data, std::size_t size);
  CallbackSink(Callback callback, void* context) : callback_(callback), context_(context) {}
  void Write(const std::uint8_t* data, std::size_t size) override {
    if (size != 0) callback_(context_, data, size);
  }

 private:
  Callback callback_;
  void* context_;
};

// Writes to "<path>.<unique>.tmp" and moves it to `path` on Commit. Destroying an uncommitted
// sink deletes the temporary file and leaves `path` as it was. Paths are UTF-8.
class FileSink final : public ByteSink {
 public:
  explicit FileSink(const std::string& path);
  ~FileSink() override;
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;

  void Write(const std::uint8_t* data, std::size_t size) override;
  void Commit();

 private:
  void Discard() noexcept;

  std::string path_;
  std::string temp_path_;
  std::ofstream file_;
  bool open_ = false;
};

void SaveToFile(const std::string& path, const std::function<void(ByteSink&)>& write);

// Multi-byte fields of the file headers: big-endian for PNG, little-endian for BMP, GIF, PCX.
inline void PutBE32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.insert(out.end(), {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                         static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
}
inline void PutLE16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.insert(out.end(), {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)});
}
inline void PutLE32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.insert(out.end(), {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                         static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)});
}

}  // namespace pv
