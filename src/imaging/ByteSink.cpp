#include "imaging/ByteSink.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "imaging/ImageErrors.h"

namespace pv {

namespace {

std::filesystem::path FsPath(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// The stream classes keep no reason of their own; errno holds the system's when it has one.
std::string LastSystemError() {
  const int e = errno;
  if (e == 0) return "input/output error";
  return std::error_code(e, std::generic_category()).message();
}

// Unique enough beside one target: two exports in one process differ by the counter, two
// processes by the clock and the object's address.
std::string TempName(const std::string& path, const void* owner) {
  static std::atomic<unsigned> counter{0};
  const auto ticks = static_cast<unsigned long long>(
      std::chrono::steady_clock::now().time_since_epoch().count());
  const auto salt = ticks ^ static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(owner));
  return path + "." + std::to_string(salt % 1000000007ULL) + "-" +
         std::to_string(counter.fetch_add(1)) + ".tmp";
}

}  // namespace

FileSink::FileSink(const std::string& path) : path_(path), temp_path_(TempName(path, this)) {
  errno = 0;
  file_.open(FsPath(temp_path_), std::ios::binary | std::ios::trunc);
  if (!file_) RaiseImageError(TImageError::CannotCreate, path_, LastSystemError());
  open_ = true;
}

FileSink::~FileSink() { Discard(); }

void FileSink::Write(const std::uint8_t* data, std::size_t size) {
  if (!open_) RaiseImageError(TImageError::CannotWrite, path_, "the file is closed");
  errno = 0;
  file_.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!file_) {
    const std::string reason = LastSystemError();
    Discard();
    RaiseImageError(TImageError::CannotWrite, path_, reason);
  }
}

void FileSink::Commit() {
  if (!open_) RaiseImageError(TImageError::CannotWrite, path_, "the file is closed");
  errno = 0;
  file_.close();
  if (file_.fail()) {
    const std::string reason = LastSystemError();
    Discard();
    RaiseImageError(TImageError::CannotWrite, path_, reason);
  }
  open_ = false;
  std::error_code ec;
  std::filesystem::rename(FsPath(temp_path_), FsPath(path_), ec);
  if (ec) {
    const std::string reason = ec.message();
    std::filesystem::remove(FsPath(temp_path_), ec);
    RaiseImageError(TImageError::CannotReplace, path_, reason);
  }
}

void FileSink::Discard() noexcept {
  if (!open_) return;
  open_ = false;
  file_.close();
  std::error_code ec;
  std::filesystem::remove(FsPath(temp_path_), ec);
}

void SaveToFile(const std::string& path, const std::function<void(ByteSink&)>& write) {
  FileSink sink(path);
  write(sink);
  sink.Commit();
}

}  // namespace pv
