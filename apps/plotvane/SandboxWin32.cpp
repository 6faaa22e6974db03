// The sandbox on Windows: the directory made absolute by the system (GetFullPathNameW) and its
// final name asked of the file system (GetFinalPathNameByHandleW, links followed); a name is
// walked part by part, either separator, with ".." kept inside the directory. Links inside the
// sandbox are not followed here: Windows programs rarely meet them, and the walk's ".." never
// climbs above the directory whatever they are.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/SystemErrorText.h"
#include "platform/WideText.h"
#include "plotvane/Sandbox.h"

namespace pv::script {

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace

TSandbox::TSandbox(std::string_view directory) {
  const std::wstring wide = Utf8ToWide(directory);
  HANDLE dir = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (dir == INVALID_HANDLE_VALUE) {
    error_ = SystemErrorText(GetLastError());
    return;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  const bool is_dir = GetFileInformationByHandle(dir, &info) &&
                      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  std::wstring name(32768, L'\0');
  const DWORD n = GetFinalPathNameByHandleW(dir, name.data(), static_cast<DWORD>(name.size()),
                                            FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  CloseHandle(dir);
  if (!is_dir) {
    error_ = SystemErrorText(ERROR_DIRECTORY);
    return;
  }
  if (n == 0 || n >= name.size()) {
    // No final name: the full name will do.
    const DWORD m = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(name.size()), name.data(),
                                     nullptr);
    if (m == 0 || m >= name.size()) {
      error_ = SystemErrorText(GetLastError());
      return;
    }
    name.resize(m);
  } else {
    name.resize(n);
  }
  // "\\?\C:\dir" names the same directory as "C:\dir"; the plain form reads better in messages.
  if (name.starts_with(L"\\\\?\\") && name.size() > 6 && name[5] == L':') name.erase(0, 4);
  while (name.size() > 3 && (name.back() == L'\\' || name.back() == L'/')) name.pop_back();
  root_ = WideToUtf8(name);
}

bool TSandbox::Inside(std::string_view path) const {
  return path == root_ ||
         (path.starts_with(root_) && (IsSeparator(root_.back()) || IsSeparator(path[root_.size()])));
}

// "\x", "/x", "C:x" and "\\server\x" all leave the directory's own tree.
bool TSandbox::IsAbsolute(std::string_view name) {
  return (!name.empty() && IsSeparator(name[0])) || name.find(':') != std::string_view::npos;
}

bool TSandbox::Walk(std::string_view name, std::string& path, std::string& why) const {
  std::vector<std::string> parts;
  while (!name.empty()) {
    std::size_t cut = 0;
    while (cut < name.size() && !IsSeparator(name[cut])) ++cut;
    const std::string part(name.substr(0, cut));
    name.remove_prefix(cut < name.size() ? cut + 1 : cut);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (parts.empty()) {
        why = " goes above the sandbox directory";
        return false;
      }
      parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string at = root_;
  for (const std::string& part : parts) {
    if (!IsSeparator(at.back())) at += '\\';
    at += part;
  }
  if (!Inside(at)) {
    why = " leads outside the sandbox directory";
    return false;
  }
  path = std::move(at);
  return true;
}

}  // namespace pv::script
