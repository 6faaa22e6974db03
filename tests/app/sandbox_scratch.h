// The scratch folder of one sandbox test: in the system's temporary folder, named after the
// process and the test, so that tests run side by side never share one.
//
//   root_ = pv::script::SandboxScratch();   // .../plotvane_sandbox_4711_ResolvedPathsHoldNoLinks
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace pv::script {

inline std::filesystem::path SandboxScratch() {
#ifdef _WIN32
  const unsigned long process = GetCurrentProcessId();
#else
  const long process = ::getpid();
#endif
  return std::filesystem::temp_directory_path() /
         ("plotvane_sandbox_" + std::to_string(process) + "_" +
          ::testing::UnitTest::GetInstance()->current_test_info()->name());
}

}  // namespace pv::script
