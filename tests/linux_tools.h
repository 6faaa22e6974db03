// Running the Linux side's programs from a test: the decoders we did not write (Pillow,
// ImageMagick, xclip) check our output wherever the test runs.
//
//   const std::string cmd = "/usr/bin/python3 " + pv::testing::ToolPath(script) + " >" +
//                           pv::testing::ToolPath(out);
//   EXPECT_EQ(pv::testing::RunShell(cmd), 0);
//
// On Linux a command goes to /bin/sh as it is. The Windows test programs run under Wine, which
// starts Unix programs for `start /unix`: the command goes into a shell script of its own whose
// last lines write the exit status to a file, because `start` neither waits for a Unix program
// nor passes its status back. Paths a Linux program reads or writes are given as ToolPath(path),
// the Unix name Wine gives the file.
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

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
    // The status goes to its file in one rename, so it is never read half written.
    std::ofstream out(script, std::ios::binary);
    out << "PATH=/usr/local/bin:/usr/bin:/bin; export PATH\n"
        << "(\n" << command << "\n)\necho $? >'" << ToolPath(dir / "status.part") << "'\n"
        << "mv '" << ToolPath(dir / "status.part") << "' '" << ToolPath(status) << "'\n";
  }
  int result = -1;
  // The name goes without quotes, which would reach the shell as part of it (the prefix is in
  // the build folder, whose path has no blanks).
  const std::string start = "start /unix /bin/sh " + ToolPath(script);
  if (!ToolPath(script).empty() && std::system(start.c_str()) == 0) {
    // `start` returns once the program runs, not when it ends: wait for the status file.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    std::error_code ignored;
    while (!std::filesystem::exists(status, ignored) &&
           std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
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
