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
// encoder finished, so a failed export never leaves half an image or destroys the old one
// (FileSink below has the rules for links, devices and permissions).
// Failures raise EImageError (CannotCreate, CannotWrite, CannotReplace).
#pragma once

#include <cstddef>
#include <cstdint>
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
  // Sizes the buffer once when the caller knows how many bytes will come, so that the result
  // is never copied into a larger one on the way.
  void Reserve(std::size_t size) { bytes_.reserve(size); }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
  std::vector<std::uint8_t> TakeBytes() { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Keeps only the number of bytes: how long an encoding will be, without keeping it.
class CountingSink final : public ByteSink {
 public:
  void Write(const std::uint8_t*, std::size_t size) override { count_ += size; }
  std::size_t Count() const { return count_; }

 private:
  std::size_t count_ = 0;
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

// Saves to a file so that nothing already at the path is damaged. Paths are UTF-8.
//
// - A name containing a NUL character is refused before anything is opened.
// - A symbolic link is followed: the file it leads to is replaced and the link stays a link.
// - A target that exists and is not a regular file (a character device, a FIFO) is written in
//   place, without a rename: saving to "/dev/stdout" streams the image. So is a file reached
//   through a link that only the system can follow (/proc/self/fd/1 on a deleted file). A
//   directory is refused.
// - A regular file, or a name not yet taken, is written through a temporary file beside the
//   target, created only when the first byte arrives (exclusively, readable by the owner
//   alone, under a short name of its own) and renamed over the target on Commit. The new file
//   keeps the old one's permission bits; a new name gets the usual ones. A target that the
//   caller could not open for writing (a read-only file) is refused up front with the system's
//   reason and stays as it was; a directory where no file can be created is refused the same
//   way when the temporary file cannot be made.
// - Destroying an uncommitted sink, or any failure, removes the temporary file.
//
// Failures raise EImageError: CannotCreate, CannotWrite, CannotReplace.
//
// FileSink.cpp holds what every system shares (the name check, the buffer, the order of
// Commit); the operating system's part lives in FileSinkPosix.cpp and FileSinkWin32.cpp, the
// Windows one keeping the same rules (MoveFileExW or ReplaceFileW for the rename, attributes
// kept) behind the same members.
class FileSink final : public ByteSink {
 public:
  explicit FileSink(const std::string& path);
  ~FileSink() override;
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;

  void Write(const std::uint8_t* data, std::size_t size) override;
  void Commit();

 private:
  // The operating system's part.
  void Examine();  // what is at the name: a new file, a file to replace, or a device
  void Open();     // the temporary file, made when the first byte is written
  void WriteOut(const std::uint8_t* data, std::size_t size);  // opens first if need be
  void Finish();   // closes the file and moves it into place
  void Discard() noexcept;

  void Flush();
  static std::string TempFileName();  // the temporary file's name, without its folder

  std::string path_;    // as the caller named it, for messages
  std::string target_;  // the file that is replaced or written, links followed
  std::string temp_;    // the temporary file while it exists
  long long handle_ = -1;
  bool inPlace_ = false;     // a device or FIFO: written directly
  bool existed_ = false;     // a regular file was there: its permission bits carry over
  unsigned mode_ = 0;        // those bits, and its owner where the caller may keep it
  unsigned owner_ = 0;
  unsigned group_ = 0;
  bool done_ = false;        // committed or discarded
  std::vector<std::uint8_t> buffer_;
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
