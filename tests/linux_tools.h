// Running the Linux side's programs from a test: the decoders we did not write (Pillow,
// ImageMagick, xclip) check our output wherever the test runs.
//
//   const std::string cmd = "/usr/bin/python3 " + pv::testing::ToolPath(script) + " >" +
//                           pv::testing::ToolPath(out);
//   EXPECT_EQ(pv::testing::RunShell(cmd), 0);
//
// On Linux a command goes to /bin/sh as it is. The Windows test programs run under Wine, which
// starts Unix programs for `start /unix`: the command goes into a shell script of its own whose
// last line writes the exit status to a file, because `start` does not pass it back. Paths a
// Linux program reads or writes are given as ToolPath(path), the Unix name Wine gives the file.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#endif

namespace pv::testing {

#ifdef _WIN32

// The Unix name of a file, through Wine's own kernel32 export; "" outside Wine.
inline std::string ToolPath(const std::filesystem::path& path) {
  using UnixName = char*(__cdecl*)(const wchar_t*);
  static const auto unix_name = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (unix_name == nullptr) return {};
  char* name = unix_name(std::filesystem::absolute(path).wstring().c_str());
  if (name == nullptr) return {};
  std::string out(name);
  HeapFree(GetProcessHeap(), 0, name);
  return out;
}

inline int RunShell(const std::string& command) {
  static int counter = 0;
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() /
      ("pv-shell-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter));
  std::filesystem::create_directories(dir);
  const std::filesystem::path script = dir / "run.sh", status = dir / "status";
  {
    std::ofstream out(script, std::ios::binary);
    out << "PATH=/usr/local/bin:/usr/bin:/bin; export PATH\n"
        << "(\n" << command << "\n)\necho $? >'" << ToolPath(status) << "'\n";
  }
  const std::string start = "start /wait /unix /bin/sh \"" + ToolPath(script) + "\"";
  int result = -1;
  if (!ToolPath(script).empty() && std::system(start.c_str()) == 0) {
    std::ifstream in(status);
    if (!(in >> result)) result = -1;
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return result;
}

#else

inline std::string ToolPath(const std::filesystem::path& path) { return path.string(); }

inline int RunShell(const std::string& command) {
  const int status = std::system(command.c_str());
  return status == 0 ? 0 : (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

#endif

}  // namespace pv::testing
