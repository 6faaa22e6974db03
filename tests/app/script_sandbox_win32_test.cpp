// The Windows sandbox: names walked part by part with either separator, ".." kept inside the
// directory, drive and server names refused, and the system's reason when the directory cannot
// serve.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/sandbox_scratch.h"
#include "platform/SystemErrorText.h"
#include "plotvane/Sandbox.h"

namespace pv::script {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh scratch tree holding box/sub, plus a plain file beside box for the case
// where the sandbox directory is not a directory.
class WindowsSandbox : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = SandboxScratch();
    fs::create_directories(root_ / "box" / "sub");
    // A file that exists but is not a directory, so a sandbox pointed at it must fail with the
    // system's reason.
    std::ofstream(root_ / "file") << "not a directory";
  }
  // Removing the whole scratch tree keeps one test's files from showing up in the next.
  void TearDown() override { fs::remove_all(root_); }

  std::string Box() const { return (root_ / "box").string(); }

  fs::path root_;
};

TEST_F(WindowsSandbox, NamesResolveInsideTheDirectory) {
  const TSandbox box(Box());
  ASSERT_EQ(box.Error(), "");
  struct Case {
    const char* name;
    std::string path;  // after the root
  };
  // Each expected path is what follows box.Root(): both separators come out as backslashes, "."
  // and ".." parts are folded, doubled separators collapse, and the empty name is the root itself;
  // for example, "sub\\..\\.\\x.png" ends as "\\x.png".
  const Case cases[] = {
      {"pie.png", "\\pie.png"},
      {"sub/out\\pie.png", "\\sub\\out\\pie.png"},
      {"sub\\..\\.\\x.png", "\\x.png"},
      {"a\\\\b.png", "\\a\\b.png"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path, why;
    ASSERT_TRUE(box.Resolve(c.name, path, why)) << why;
    EXPECT_EQ(path, box.Root() + c.path);
  }
}

TEST_F(WindowsSandbox, NamesThatLeaveTheDirectoryAreRefused) {
  const TSandbox box(Box());
  struct Case {
    std::string name;
    std::string why;
  };
  // Drive-relative names such as "C:x.png", rooted names and server shares all count as absolute,
  // and a ".." that climbs above the root is refused even after first stepping into sub.
  const Case cases[] = {
      {"..\\x.png", "'..\\x.png' goes above the sandbox directory"},
      {"sub/../../x.png", "'sub/../../x.png' goes above the sandbox directory"},
      {"C:x.png", "'C:x.png' is an absolute path"},
      {"C:\\x.png", "'C:\\x.png' is an absolute path"},
      {"\\x.png", "'\\x.png' is an absolute path"},
      {"/x.png", "'/x.png' is an absolute path"},
      {"\\\\server\\share\\x.png", "'\\\\server\\share\\x.png' is an absolute path"},
      {std::string("a\0.png", 6), "the file name holds a NUL character"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // The path starts as "untouched" so the test can check that a refused name leaves it as it
    // was.
    std::string path = "untouched", why;
    EXPECT_FALSE(box.Resolve(c.name, path, why));
    EXPECT_EQ(why, c.why);
    EXPECT_EQ(path, "untouched");
  }
}

TEST_F(WindowsSandbox, ADirectoryThatCannotServeRefusesEveryName) {
  const TSandbox missing((root_ / "missing").string());
  // Only non-empty is checked for the missing directory, while the file's reason must be the
  // system's text for ERROR_DIRECTORY; every name is then refused with Error() wrapped in the
  // reason.
  EXPECT_NE(missing.Error(), "");
  const TSandbox file((root_ / "file").string());
  EXPECT_EQ(file.Error(), SystemErrorText(ERROR_DIRECTORY));
  for (const TSandbox* box : {&missing, &file}) {
    std::string path, why;
    EXPECT_FALSE(box->Resolve("x.png", path, why));
    EXPECT_EQ(why, "its directory cannot be used (" + box->Error() + ")");
  }
}

}  // namespace
}  // namespace pv::script
