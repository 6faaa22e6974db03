// Sandboxed runs: file names resolve inside the sandbox directory or the call is refused, and
// the clipboard is out of reach.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/sandbox_scratch.h"
#include "automation/PlotvaneImpl1.h"
#include "plotvane/ScriptHost.h"

namespace pv::script {
namespace {

namespace fs = std::filesystem;

// A scratch tree:
//   box/            the sandbox
//   box/sub/
//   box/inlink   -> sub                 (relative, stays inside)
//   box/abslink  -> <absolute box/sub>  (absolute, stays inside)
//   box/out      -> ../outside          (a directory outside)
//   box/absout   -> <absolute outside>  (absolute, a directory outside)
//   box/dangling -> ../outside/new.png  (a file outside that does not exist yet)
//   box/loop     -> loop
//   outside/
class SandboxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = SandboxScratch();
    box_ = root_ / "box";
    outside_ = root_ / "outside";
    fs::create_directories(box_ / "sub");
    fs::create_directories(outside_);
    fs::create_directory_symlink("sub", box_ / "inlink");
    fs::create_directory_symlink(box_ / "sub", box_ / "abslink");
    fs::create_directory_symlink("../outside", box_ / "out");
    fs::create_directory_symlink(outside_, box_ / "absout");
    fs::create_symlink("../outside/new.png", box_ / "dangling");
    fs::create_symlink("loop", box_ / "loop");
    // The run's current directory is elsewhere: names must not resolve against it.
    previous_ = fs::current_path();
    fs::current_path(outside_);
  }
  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(root_);
  }

  struct TRun {
    bool ok;
    std::string err;
  };
  TRun Run(const std::string& lines) {
    std::ostringstream out, err;
    TScriptHost host(draw_, out, err,
                     {.KeepGoing = false, .Filter = {}, .Sandbox = TSandbox(box_.string())});
    const bool ok = host.RunText(lines, "s.pv");
    return {ok, err.str()};
  }

  TPlotvane draw_;
  fs::path root_, box_, outside_, previous_;
};

constexpr std::string_view kChart = "GraphType = dgtPie\nAddData \"a\", 1, &HFF\nDrawGraph\n";

TEST_F(SandboxTest, NamesInsideTheSandboxAreWrittenThere) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"pie.png", "pie.png"},
      {"sub/pie.png", "sub/pie.png"},
      {"./sub/./dot.png", "sub/dot.png"},
      {"sub/../back.png", "back.png"},
      {"sub//double.png", "sub/double.png"},
      {"inlink/linked.png", "sub/linked.png"},
      {"abslink/absolute.png", "sub/absolute.png"},
  };
  for (const auto& [name, where] : cases) {
    const TRun r = Run(std::string(kChart) + "SaveToFile \"" + std::string(name) + "\"\n");
    EXPECT_TRUE(r.ok) << name << ": " << r.err;
    EXPECT_TRUE(fs::is_regular_file(box_ / where)) << name;
  }
  // A number is a name too, converted as the call converts it.
  EXPECT_TRUE(Run(std::string(kChart) + "SaveToFile 12\n").ok);
  EXPECT_TRUE(fs::is_regular_file(box_ / "12"));
  EXPECT_TRUE(fs::is_empty(outside_));
}

TEST_F(SandboxTest, NamesLeadingOutAreRefused) {
  const std::string absolute = (outside_ / "abs.png").string();
  const std::pair<std::string, std::string> cases[] = {
      {"SaveToFile \"" + absolute + "\"", "'" + absolute + "' is an absolute path"},
      {"SaveToFile \"/dev/stdout\"", "'/dev/stdout' is an absolute path"},
      {"SaveToFile \"../outside/up.png\"", "'../outside/up.png' goes above the sandbox directory"},
      {"SaveToFile \"sub/../../up.png\"", "'sub/../../up.png' goes above the sandbox directory"},
      {"SaveToFile \"..\"", "'..' goes above the sandbox directory"},
      {"SaveToFile \"out/linked.png\"",
       "'out/linked.png' leads outside the sandbox directory through a symbolic link"},
      {"SaveToFile \"out/../up.png\"",
       "'out/../up.png' leads outside the sandbox directory through a symbolic link"},
      {"SaveToFile \"absout/x.png\"",
       "'absout/x.png' leads outside the sandbox directory through a symbolic link"},
      {"SaveToFile \"dangling\"",
       "'dangling' leads outside the sandbox directory through a symbolic link"},
      {"SaveToFile \"inlink/../out/x.png\"",
       "'inlink/../out/x.png' leads outside the sandbox directory through a symbolic link"},
      {"SaveToFile \"loop/x.png\"", "'loop/x.png' has too many levels of symbolic links"},
      {"AddCursor 1, \"../outside/c.cur\"", "'../outside/c.cur' goes above the sandbox directory"},
      {"AddCursor(1, \"/dev/zero\")", "'/dev/zero' is an absolute path"},
      {"? SaveToFile(\"out/x.png\")",
       "'out/x.png' leads outside the sandbox directory through a symbolic link"},
      {"CopyToClipboard", "the clipboard is outside it"},
      {"Call CopyToClipboard()", "the clipboard is outside it"},
  };
  for (const auto& [line, why] : cases) {
    const TRun r = Run(std::string(kChart) + line + "\n");
    EXPECT_FALSE(r.ok) << line;
    EXPECT_EQ(r.err, "s.pv:4: error 0x80070005: Refused by the sandbox: " + why + ".\n") << line;
  }
  EXPECT_TRUE(fs::is_empty(outside_));
  EXPECT_FALSE(fs::exists(root_ / "up.png"));
}

TEST_F(SandboxTest, OtherFailuresAreTheCallsOwn) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      // Inside, but the directory does not exist: the write reports the system's reason.
      {"SaveToFile \"missing/x.png\"", "s.pv:4: error 0x8000FFFF: "},
      {"SaveToFile", "s.pv:4: error 0x8002000E: Invalid number of parameters.\n"},
      {"SaveToFile \"a\", \"b\"", "s.pv:4: error 0x8002000E: Invalid number of parameters.\n"},
  };
  for (const auto& [line, error] : cases) {
    const TRun r = Run(std::string(kChart) + std::string(line) + "\n");
    EXPECT_FALSE(r.ok) << line;
    EXPECT_TRUE(r.err.starts_with(error)) << line << ": " << r.err;
  }
  // A cursor file that is missing inside the sandbox is ignored, as without a sandbox.
  EXPECT_TRUE(Run("AddCursor 1, \"sub/none.cur\"\n").ok);
  // Members that take no file name are untouched.
  EXPECT_TRUE(Run("Title = \"../x\"\nAddData \"/etc/passwd\", 1, 0\n").ok);
}

TEST_F(SandboxTest, ResolvedPathsHoldNoLinks) {
  const TSandbox box(box_.string());
  ASSERT_EQ(box.Error(), "");
  EXPECT_EQ(box.Root(), fs::canonical(box_).string());
  std::string path, why;
  ASSERT_TRUE(box.Resolve("inlink/new/../x.png", path, why)) << why;
  EXPECT_EQ(path, fs::canonical(box_).string() + "/sub/x.png");
  ASSERT_TRUE(box.Resolve("", path, why)) << why;
  EXPECT_EQ(path, box.Root());
  EXPECT_FALSE(box.Resolve(std::string("a\0.png", 6), path, why));
  EXPECT_EQ(why, "the file name holds a NUL character");

  // The sandbox may itself be reached through a link.
  fs::create_directory_symlink(box_, root_ / "boxlink");
  const TSandbox linked((root_ / "boxlink").string());
  ASSERT_TRUE(linked.Resolve("sub/x.png", path, why)) << why;
  EXPECT_EQ(path, fs::canonical(box_).string() + "/sub/x.png");
  EXPECT_FALSE(linked.Resolve("../box/x.png", path, why));

  EXPECT_EQ(TSandbox((root_ / "missing").string()).Error(), "No such file or directory");
  std::ofstream(root_ / "file") << "x";
  const TSandbox notDirectory((root_ / "file").string());
  EXPECT_EQ(notDirectory.Error(), "Not a directory");
  EXPECT_FALSE(notDirectory.Resolve("x.png", path, why));
}

}  // namespace
}  // namespace pv::script
