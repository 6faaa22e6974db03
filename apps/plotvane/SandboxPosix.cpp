// The sandbox on POSIX systems: the directory and every link on a name's way resolved with
// realpath, lstat and readlink.
#include "plotvane/Sandbox.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

namespace pv::script {

namespace {

// As the kernel counts them before it gives up with ELOOP.
constexpr int kMaxLinks = 40;

// Puts the '/'-separated parts of `path` in front of `parts`, in order.
void PushFrontParts(std::string_view path, std::deque<std::string>& parts) {
  std::vector<std::string> split;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    split.emplace_back(path.substr(0, slash));
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  parts.insert(parts.begin(), split.begin(), split.end());
}

}  // namespace

TSandbox::TSandbox(std::string_view directory) {
  const std::string dir(directory);
  const std::unique_ptr<char, decltype(&std::free)> real(::realpath(dir.c_str(), nullptr),
                                                         &std::free);
  struct stat st {};
  if (real == nullptr || ::stat(real.get(), &st) != 0) {
    error_ = std::strerror(errno);
    return;
  }
  if (!S_ISDIR(st.st_mode)) {
    error_ = std::strerror(ENOTDIR);
    return;
  }
  root_ = real.get();
}

bool TSandbox::Inside(std::string_view path) const {
  if (root_ == "/") return true;
  return path == root_ || (path.starts_with(root_) && path[root_.size()] == '/');
}

bool TSandbox::IsAbsolute(std::string_view name) { return name.starts_with('/'); }

bool TSandbox::Walk(std::string_view name, std::string& path, std::string& why) const {
  std::deque<std::string> rest;
  PushFrontParts(name, rest);
  // `at` never holds a link: each one is replaced by its target as the walk meets it, so a
  // ".." always climbs the real directory tree.
  std::string at = root_;
  int links = 0;
  while (!rest.empty()) {
    const std::string part = std::move(rest.front());
    rest.pop_front();
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (at == root_) {
        why = links == 0 ? " goes above the sandbox directory"
                         : " leads outside the sandbox directory through a symbolic link";
        return false;
      }
      at.resize(at.rfind('/'));
      if (at.empty()) at = "/";
      continue;
    }
    std::string next = at == "/" ? "/" + part : at + "/" + part;
    struct stat st {};
    if (::lstat(next.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      // A missing part, the ones after it, and parts the walk may not look into are taken as
      // they are: the write itself then fails with the system's reason.
      at = std::move(next);
      continue;
    }
    if (++links > kMaxLinks) {
      why = " has too many levels of symbolic links";
      return false;
    }
    std::string target(static_cast<std::size_t>(st.st_size) + 256, '\0');
    const ssize_t n = ::readlink(next.c_str(), target.data(), target.size());
    if (n < 0 || static_cast<std::size_t>(n) >= target.size()) {
      why = ": " + std::string(std::strerror(n < 0 ? errno : ENAMETOOLONG));
      return false;
    }
    target.resize(static_cast<std::size_t>(n));
    if (target.starts_with('/')) at = "/";
    PushFrontParts(target, rest);
  }
  if (!Inside(at)) {  // an absolute link took the walk out
    why = " leads outside the sandbox directory through a symbolic link";
    return false;
  }
  path = std::move(at);
  return true;
}

}  // namespace pv::script
