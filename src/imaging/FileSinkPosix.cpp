// FileSink on POSIX systems: links followed, devices written in place, regular files replaced
// by rename(2) from an exclusive temporary file in the same directory.
#ifndef _WIN32

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>

#include "imaging/ByteSink.h"
#include "imaging/ImageErrors.h"

namespace pv {

namespace {

constexpr int kMaxLinks = 40;        // as the kernel allows when it resolves a path
constexpr int kTempAttempts = 100;   // names taken by others before giving up

std::string Reason(int error) { return std::error_code(error, std::generic_category()).message(); }

[[noreturn]] void Raise(TImageError code, const std::string& path, int error) {
  RaiseImageError(code, path, Reason(error));
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The file a path finally names: symbolic links are followed, each relative one from the
// directory that holds it. A dangling link names the file it points to, which is created.
// Returns 0 or the errno of the failure (ELOOP for a cycle).
int FollowLinks(std::string& path) {
  for (int i = 0; i < kMaxLinks; ++i) {
    struct stat st{};
    if (lstat(path.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
    if (!S_ISLNK(st.st_mode)) return 0;
    std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t n = readlink(path.c_str(), link.data(), link.size());
    if (n < 0) return errno;
    link.resize(static_cast<std::size_t>(n));
    path = (!link.empty() && link[0] == '/') ? link : DirectoryOf(path) + "/" + link;
  }
  return ELOOP;
}

// The permission bits a newly created file gets: 0666 less the process's file mode mask.
// Linux reports the mask in /proc; elsewhere it is read by setting it and putting it back.
mode_t NewFileMode() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0) {
      return static_cast<mode_t>(0666 & ~std::stoul(line.substr(6), nullptr, 8));
    }
  }
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

void FileSink::Examine() {
  // What the kernel finds at the path, links and all.
  struct stat st{};
  if (stat(path_.c_str(), &st) != 0) {
    if (errno != ENOENT) Raise(TImageError::CannotCreate, path_, errno);
    // A new file, perhaps at the end of a dangling link.
    if (const int error = FollowLinks(target_)) Raise(TImageError::CannotCreate, path_, error);
    return;
  }
  if (S_ISDIR(st.st_mode)) Raise(TImageError::CannotCreate, path_, EISDIR);
  bool writeInPlace = !S_ISREG(st.st_mode);  // a device, a FIFO or a socket
  if (!writeInPlace) {
    // The rename needs the file's own name. Links whose text does not lead to it (such as
    // /dev/stdout -> /proc/self/fd/1 on a file already deleted) leave it to the kernel: the
    // file is then written in place, as a shell redirection would.
    struct stat resolved{};
    writeInPlace = FollowLinks(target_) != 0 || stat(target_.c_str(), &resolved) != 0 ||
                   resolved.st_dev != st.st_dev || resolved.st_ino != st.st_ino;
  }
  if (writeInPlace) {
    const int truncate = S_ISREG(st.st_mode) ? O_TRUNC : 0;
    const int fd = ::open(path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | truncate);
    if (fd < 0) Raise(TImageError::CannotCreate, path_, errno);
    handle_ = fd;
    inPlace_ = true;
    target_ = path_;
    return;
  }
  // Ask the system whether the caller may write the file (read-only bits, ownership, access
  // lists all count) without changing it; the old file is kept if not.
  const int probe = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (probe < 0) Raise(TImageError::CannotCreate, path_, errno);
  ::close(probe);
  existed_ = true;
  mode_ = st.st_mode & 07777;
  owner_ = st.st_uid;
  group_ = st.st_gid;
}

// The temporary file appears with the first byte, so that a signal during the encoder's own
// work leaves nothing behind.
void FileSink::Open() {
  const std::string directory = DirectoryOf(target_);
  for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
    std::string name = directory + "/" + TempFileName();
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd >= 0) {
      handle_ = fd;
      temp_ = std::move(name);
      return;
    }
    if (errno != EEXIST) break;
  }
  const int error = errno;
  done_ = true;
  Raise(TImageError::CannotCreate, path_, error);
}

void FileSink::WriteOut(const std::uint8_t* data, std::size_t size) {
  if (handle_ < 0) Open();
  if (!WriteAll(static_cast<int>(handle_), data, size)) {
    const int error = errno;
    Discard();
    Raise(TImageError::CannotWrite, path_, error);
  }
}

void FileSink::Finish() {
  const int fd = static_cast<int>(handle_);
  if (!inPlace_) {
    // Only a privileged caller can hand the file to its old owner; others keep their own.
    if (existed_) (void)!fchown(fd, owner_, group_);
    const mode_t mode = existed_ ? static_cast<mode_t>(mode_) : NewFileMode();
    if (fchmod(fd, mode) != 0) {
      const int error = errno;
      Discard();
      Raise(TImageError::CannotWrite, path_, error);
    }
  }
  handle_ = -1;
  if (::close(fd) != 0 && errno != EINTR) {
    const int error = errno;
    if (!inPlace_) ::unlink(temp_.c_str());
    done_ = true;
    Raise(TImageError::CannotWrite, path_, error);
  }
  done_ = true;
  if (inPlace_) return;
  if (std::rename(temp_.c_str(), target_.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp_.c_str());
    Raise(TImageError::CannotReplace, path_, error);
  }
}

void FileSink::Discard() noexcept {
  if (done_) return;
  done_ = true;
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
  handle_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
}

}  // namespace pv

#endif  // _WIN32
