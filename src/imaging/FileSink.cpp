// FileSink's steps that are the same on every system: the name check, the buffer in front of
// the file, and the order of Commit. What talks to the operating system (looking at the target,
// the temporary file, writing, closing and the move into place) is in FileSinkPosix.cpp and
// FileSinkWin32.cpp.
#include <atomic>
#include <chrono>
#include <random>
#include <string>

#include "imaging/ByteSink.h"
#include "imaging/ImageErrors.h"

namespace pv {

namespace {

constexpr std::size_t kBufferBytes = 64 * 1024;

}  // namespace

FileSink::FileSink(const std::string& path) : path_(path), target_(path) {
  if (path.find('\0') != std::string::npos) {
    // The message is C text: the NUL is shown as \0 rather than cutting the name short.
    std::string shown;
    for (const char c : path) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
    RaiseImageError(TImageError::CannotCreate, shown, "the name contains a NUL character");
  }
  Examine();
  buffer_.reserve(kBufferBytes);
}

FileSink::~FileSink() { Discard(); }

void FileSink::Flush() {
  if (buffer_.empty()) return;
  WriteOut(buffer_.data(), buffer_.size());
  buffer_.clear();
}

void FileSink::Write(const std::uint8_t* data, std::size_t size) {
  if (done_) RaiseImageError(TImageError::CannotWrite, path_, "the file is closed");
  if (size == 0) return;
  if (buffer_.size() + size > kBufferBytes) Flush();
  if (size >= kBufferBytes) {
    WriteOut(data, size);
    return;
  }
  buffer_.insert(buffer_.end(), data, data + size);
}

void FileSink::Commit() {
  if (done_) RaiseImageError(TImageError::CannotWrite, path_, "the file is closed");
  Flush();
  if (handle_ < 0) Open();  // an empty image is still a file
  Finish();
}

// ".pv" and eight letters or digits: short, so a valid target name never makes an invalid
// temporary one, and hidden from ordinary POSIX listings while it exists.
std::string FileSink::TempFileName() {
  static std::atomic<unsigned> counter{0};
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::random_device device;
  std::mt19937_64 random(device() ^ static_cast<unsigned long long>(
                                        std::chrono::steady_clock::now().time_since_epoch().count()) ^
                         (static_cast<unsigned long long>(counter.fetch_add(1)) << 40));
  std::string name = ".pv";
  for (int i = 0; i < 8; ++i) name += kDigits[random() % 36];
  return name + ".tmp";
}

}  // namespace pv
