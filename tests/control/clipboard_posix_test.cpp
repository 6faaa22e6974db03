// CopyToClipboard on Linux: the X11 CLIPBOARD selection, read back with xclip from a private
// Xvfb server.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "control/control_fixture.h"

extern char** environ;

namespace pv::testing {
namespace {

bool OnPath(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Sets or clears an environment variable for one scope.
class EnvironmentVariable {
 public:
  EnvironmentVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~EnvironmentVariable() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// An Xvfb server on a display number it picks itself.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char xvfb[] = "Xvfb", displayfd[] = "-displayfd", three[] = "3", nolisten[] = "-nolisten",
         tcp[] = "tcp";
    char* argv[] = {xvfb, displayfd, three, nolisten, tcp, nullptr};
    const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
      pid_ = 0;
      close(fds[0]);
      return;
    }
    // Xvfb writes the display number once it accepts connections.
    std::string number;
    char ch = 0;
    while (read(fds[0], &ch, 1) == 1 && ch != '\n') number += ch;
    close(fds[0]);
    if (!number.empty()) name_ = ":" + number;
  }
  ~VirtualDisplay() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = 0;
  std::string name_;
};

// What xclip reads from the clipboard for a target, or nullopt when it fails.
std::optional<std::vector<std::uint8_t>> Paste(const std::string& target) {
  const std::string command = "timeout 20 xclip -selection clipboard -o -t " + target;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  char buffer[65536];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
  if (pclose(pipe) != 0) return std::nullopt;
  return bytes;
}

TEST(Clipboard, WithoutADisplayTheErrorSaysSo) {
  EnvironmentVariable display("DISPLAY", nullptr);
  TestControl c;
  GiveChart(c);
  try {
    c.CopyToClipboard();
    FAIL() << "no error";
  } catch (const EOutputError& e) {
    EXPECT_NE(std::string(e.what()).find("DISPLAY"), std::string::npos) << e.what();
  }
}

TEST(Clipboard, AnUnreachableDisplayIsAnError) {
  EnvironmentVariable display("DISPLAY", ":4711");
  TestControl c;
  GiveChart(c);
  EXPECT_THROW(c.CopyToClipboard(), EOutputError);
}

TEST(Clipboard, OffersPngAndBmpToOtherClients) {
  if (!OnPath("Xvfb") || !OnPath("xclip")) GTEST_SKIP() << "Xvfb or xclip is not installed";
  VirtualDisplay server;
  ASSERT_FALSE(server.name().empty()) << "Xvfb did not start";
  EnvironmentVariable display("DISPLAY", server.name().c_str());

  TestControl c;
  // 24 bits, so that the BMP is too large for one transfer and goes out in pieces.
  c.KeptBitmap() = TestPicture(400, 300, TPixelFormat::pf24bit);
  c.CopyToClipboard();

  const auto targets = Paste("TARGETS");
  ASSERT_TRUE(targets);
  const std::string listed(targets->begin(), targets->end());
  EXPECT_NE(listed.find("image/png"), std::string::npos) << listed;
  EXPECT_NE(listed.find("image/bmp"), std::string::npos) << listed;
  EXPECT_EQ(Paste("image/png"), c.BinOut(itPNG));
  const std::vector<std::uint8_t> bmp = c.BinOut(itBMP);
  ASSERT_GT(bmp.size(), 256u * 1024);
  EXPECT_EQ(Paste("image/bmp"), bmp);

  // A second copy takes the selection over; the first owner steps aside.
  c.KeptBitmap() = TestPicture(30, 20, TPixelFormat::pf4bit);
  c.CopyToClipboard();
  EXPECT_EQ(Paste("image/png"), c.BinOut(itPNG));
}

}  // namespace
}  // namespace pv::testing
