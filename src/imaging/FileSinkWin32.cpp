// FileSink on Windows: the same rules as on POSIX systems through Win32 calls. Names are UTF-8
// and reach the system as UTF-16. A link (a symbolic link or a junction on the way) is followed
// by asking the system for the final name of the file it opens; a device or a pipe is written in
// place; a regular file is replaced by ReplaceFileW from an exclusive temporary file beside it
// (created with CREATE_NEW), keeping the old file's attributes.
#include <windows.h>

#include <string>

#include "imaging/ByteSink.h"
#include "imaging/ImageErrors.h"
#include "platform/SystemErrorText.h"
#include "platform/WideText.h"

namespace pv {

namespace {

constexpr int kTempAttempts = 100;  // names taken by others before giving up
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

[[noreturn]] void Raise(TImageError code, const std::string& path, DWORD error) {
  RaiseImageError(code, path, SystemErrorText(error));
}

HANDLE AsHandle(long long value) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(value)); }
long long FromHandle(HANDLE handle) { return static_cast<long long>(reinterpret_cast<intptr_t>(handle)); }

std::wstring Wide(const std::string& utf8) { return Utf8ToWide(utf8); }

// The folder part of a name, either separator; "." for a bare name.
std::wstring DirectoryOf(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos) {
    // "C:name" is relative to the drive's current folder.
    return path.size() >= 2 && path[1] == L':' ? path.substr(0, 2) : L".";
  }
  if (slash == 0 || (slash == 2 && path[1] == L':')) return path.substr(0, slash + 1);
  return path.substr(0, slash);
}

// The name of the file an open handle reaches, links followed; empty when the system cannot
// tell.
std::wstring FinalName(HANDLE file) {
  std::wstring name(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DWORD n = GetFinalPathNameByHandleW(file, name.data(), static_cast<DWORD>(name.size()),
                                              FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) return {};
    if (n < name.size()) {
      name.resize(n);
      return name;
    }
    name.resize(n + 1);
  }
  return {};
}

bool WriteAll(HANDLE file, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const DWORD piece = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(file, data, piece, &written, nullptr) || written == 0) return false;
    data += written;
    size -= written;
  }
  return true;
}

}  // namespace

void FileSink::Examine() {
  const std::wstring wide = Wide(path_);
  // What the system finds at the name, links and all; opening for no access changes nothing.
  HANDLE found = CreateFileW(wide.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (found == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // A new file. (A name in a folder that does not exist fails when the file is made.)
    if (error != ERROR_FILE_NOT_FOUND) Raise(TImageError::CannotCreate, path_, error);
    return;
  }
  const DWORD type = GetFileType(found);
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = type == FILE_TYPE_DISK && GetFileInformationByHandle(found, &info);
  std::wstring final_name = known ? FinalName(found) : std::wstring();
  CloseHandle(found);
  if (known && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    RaiseImageError(TImageError::CannotCreate, path_, "Is a directory");  // as POSIX says it
  }
  if (type != FILE_TYPE_DISK) {
    // A device (NUL, CON, a serial port) or a pipe: written in place.
    HANDLE device = CreateFileW(wide.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (device == INVALID_HANDLE_VALUE) Raise(TImageError::CannotCreate, path_, GetLastError());
    handle_ = FromHandle(device);
    inPlace_ = true;
    return;
  }
  if (!final_name.empty()) target_ = WideToUtf8(final_name);
  // Ask the system whether the caller may write the file (the read-only attribute and access
  // lists both count) without changing it; the old file is kept if not. The read-only attribute
  // is checked by itself too: Wine run by root lets root open such a file for writing.
  if (known && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
    Raise(TImageError::CannotCreate, path_, ERROR_ACCESS_DENIED);
  }
  HANDLE probe = CreateFileW(Wide(target_).c_str(), GENERIC_WRITE, kShareAll, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe == INVALID_HANDLE_VALUE) Raise(TImageError::CannotCreate, path_, GetLastError());
  CloseHandle(probe);
  existed_ = true;
  mode_ = known ? info.dwFileAttributes : FILE_ATTRIBUTE_NORMAL;
}

// The temporary file appears with the first byte, so that an encoder failing early leaves
// nothing behind.
void FileSink::Open() {
  std::wstring directory = DirectoryOf(Wide(target_));
  if (!directory.empty() && directory.back() != L'\\' && directory.back() != L'/' &&
      directory.back() != L':') {
    directory += L'\\';
  }
  DWORD error = ERROR_FILE_EXISTS;
  for (int attempt = 0; attempt < kTempAttempts && error == ERROR_FILE_EXISTS; ++attempt) {
    std::wstring name = directory + Wide(TempFileName());
    HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      handle_ = FromHandle(file);
      temp_ = WideToUtf8(name);
      return;
    }
    error = GetLastError();
  }
  done_ = true;
  Raise(TImageError::CannotCreate, path_, error);
}

void FileSink::WriteOut(const std::uint8_t* data, std::size_t size) {
  if (handle_ < 0) Open();
  if (!WriteAll(AsHandle(handle_), data, size)) {
    const DWORD error = GetLastError();
    Discard();
    Raise(TImageError::CannotWrite, path_, error);
  }
}

void FileSink::Finish() {
  HANDLE file = AsHandle(handle_);
  handle_ = -1;
  if (!inPlace_ && !FlushFileBuffers(file)) {
    const DWORD error = GetLastError();
    CloseHandle(file);
    DeleteFileW(Wide(temp_).c_str());
    done_ = true;
    Raise(TImageError::CannotWrite, path_, error);
  }
  CloseHandle(file);
  done_ = true;
  if (inPlace_) return;

  const std::wstring temp = Wide(temp_), target = Wide(target_);
  // ReplaceFileW keeps what belongs to the old file (attributes, creation time, access lists);
  // a name not taken, or a system without it, gets a plain replacing move.
  bool moved = existed_ && ReplaceFileW(target.c_str(), temp.c_str(), nullptr,
                                        REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr);
  if (!moved && !MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    const DWORD error = GetLastError();
    DeleteFileW(temp.c_str());
    Raise(TImageError::CannotReplace, path_, error);
  }
  if (existed_) {
    // The old file's attributes, whichever way it was replaced (it could be written, so it
    // was not read-only).
    const DWORD kept = mode_ & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    SetFileAttributesW(target.c_str(), kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL);
  }
}

void FileSink::Discard() noexcept {
  if (done_) return;
  done_ = true;
  if (handle_ >= 0) CloseHandle(AsHandle(handle_));
  handle_ = -1;
  if (!temp_.empty()) DeleteFileW(Wide(temp_).c_str());
}

}  // namespace pv
