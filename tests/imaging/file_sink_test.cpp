// Saving never damages what sits at the target path: NUL in names, links, devices (a FIFO
// read by a thread here), permission bits, read-only targets, long names, and the temporary
// file, which appears only while bytes are written and never outlives a failure.
// Everything happens in a private temporary directory.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <thread>

#include "imaging/ByteSink.h"
#include "imaging/ImageErrors.h"
#include "imaging/ImagingTestSupport.h"

namespace pv {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

const Bytes kOld{'o', 'l', 'd'};
const Bytes kNew(100000, 'n');  // more than the sink buffers, so the temporary file is made

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

unsigned ModeOf(const std::string& path) {
  struct stat st{};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

void SaveNew(const std::string& path) {
  SaveToFile(path, [](ByteSink& sink) { sink.Write(kNew); });
}

// The error of a save, or a failure of the test when there is none.
EImageError SaveError(const std::string& path) {
  try {
    SaveNew(path);
  } catch (const EImageError& e) {
    return e;
  }
  ADD_FAILURE() << "no error saving " << path;
  return EImageError(TImageError::CannotCreate, "");
}

class FileSinkTest : public ::testing::Test {
 protected:
  test::TempDir dir;
};

TEST_F(FileSinkTest, ANameWithNulIsRefusedBeforeAnythingIsOpened) {
  test::WriteFile(dir.File("tgt"), kOld);
  const std::string name = dir.File("tgt") + std::string(1, '\0') + ".png";
  bool encoded = false;
  try {
    SaveToFile(name, [&](ByteSink&) { encoded = true; });
    FAIL() << "no error";
  } catch (const EImageError& e) {
    EXPECT_EQ(e.Code(), TImageError::CannotCreate);
    EXPECT_EQ(std::string(e.what()),
              "Cannot create file \"" + dir.File("tgt") + "\\0.png\": the name contains a NUL character.");
  }
  EXPECT_FALSE(encoded);
  EXPECT_EQ(test::ReadFile(dir.File("tgt")), kOld);
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"tgt"});
}

TEST_F(FileSinkTest, LinksAreFollowedAndStayLinks) {
  fs::create_directory(dir.File("sub"));
  test::WriteFile(dir.File("sub/real.png"), kOld);
  struct Case {
    const char* link;
    const char* pointsTo;  // as written into the link
    const char* file;      // the file that must receive the image
  } cases[] = {
      {"relative.png", "sub/real.png", "sub/real.png"},
      {"sub/up.png", "../sub/real.png", "sub/real.png"},
      {"chain.png", "relative.png", "sub/real.png"},           // a link to a link
      {"dangling.png", "sub/new.png", "sub/new.png"},          // the file is created
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    ASSERT_EQ(symlink(c.pointsTo, dir.File(c.link).c_str()), 0);
    test::WriteFile(dir.File("sub/real.png"), kOld);
    SaveNew(dir.File(c.link));
    EXPECT_TRUE(fs::is_symlink(dir.File(c.link)));
    EXPECT_EQ(fs::read_symlink(dir.File(c.link)), c.pointsTo);
    EXPECT_EQ(test::ReadFile(dir.File(c.file)), kNew);
  }
  // An absolute link, and a cycle, which gives the system's reason.
  ASSERT_EQ(symlink(dir.File("sub/real.png").c_str(), dir.File("absolute.png").c_str()), 0);
  test::WriteFile(dir.File("sub/real.png"), kOld);
  SaveNew(dir.File("absolute.png"));
  EXPECT_EQ(test::ReadFile(dir.File("sub/real.png")), kNew);
  ASSERT_EQ(symlink("loop.png", dir.File("loop.png").c_str()), 0);
  EXPECT_NE(std::string(SaveError(dir.File("loop.png")).what()).find(std::strerror(ELOOP)),
            std::string::npos);
  EXPECT_EQ(Names(dir.File("sub")), (std::vector<std::string>{"new.png", "real.png", "up.png"}));
}

// A device stands in as a FIFO: written in place, read by a thread, never replaced. Through a
// link as well, as "/dev/stdout" is one.
TEST_F(FileSinkTest, AFifoIsWrittenInPlace) {
  const std::string fifo = dir.File("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(symlink("pipe", dir.File("stdout").c_str()), 0);
  for (const std::string& target : {fifo, dir.File("stdout")}) {
    SCOPED_TRACE(target);
    Bytes received;
    std::thread reader([&] { received = test::ReadFile(fifo); });
    SaveNew(target);
    reader.join();
    EXPECT_EQ(received, kNew);
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_symlink(dir.File("stdout")));
  }
  EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"pipe", "stdout"}));
}

// /dev/stdout when the output is a pipe: a link to /proc/self/fd/N, whose text ("pipe:[...]")
// names no file. The kernel's own way through the link is taken.
TEST_F(FileSinkTest, ALinkOnlyTheSystemCanFollowIsWrittenThrough) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const std::string fdPath = "/proc/self/fd/" + std::to_string(ends[1]);
  if (access(fdPath.c_str(), F_OK) != 0) {
    close(ends[0]);
    close(ends[1]);
    GTEST_SKIP() << "no /proc file descriptor links";
  }
  ASSERT_EQ(symlink(fdPath.c_str(), dir.File("stdout").c_str()), 0);
  Bytes received;
  std::thread reader([&] {
    std::uint8_t chunk[4096];
    ssize_t n = 0;
    while ((n = read(ends[0], chunk, sizeof chunk)) > 0) received.insert(received.end(), chunk, chunk + n);
  });
  SaveNew(dir.File("stdout"));
  close(ends[1]);
  reader.join();
  close(ends[0]);
  EXPECT_EQ(received, kNew);
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"stdout"});
}

TEST_F(FileSinkTest, PermissionBitsCarryOver) {
  for (const unsigned mode : {0600u, 0640u, 0755u, 0604u}) {
    SCOPED_TRACE(mode);
    const std::string target = dir.File("chart.png");
    test::WriteFile(target, kOld);
    ASSERT_EQ(chmod(target.c_str(), mode), 0);
    SaveNew(target);
    EXPECT_EQ(ModeOf(target), mode);
    EXPECT_EQ(test::ReadFile(target), kNew);
  }
  // A new name gets what a created file gets: 0666 less the file mode mask.
  const mode_t mask = umask(027);
  SaveNew(dir.File("fresh.png"));
  umask(mask);
  EXPECT_EQ(ModeOf(dir.File("fresh.png")), 0640u);
}

// Read-only targets. The system decides who may write: a privileged caller (root) may, and
// then the save goes ahead and keeps the bits; anyone else gets the system's reason and the old
// file. access() tells which case this run is.
TEST_F(FileSinkTest, ReadOnlyTargetsFailWithTheSystemsReasonOrKeepTheirBits) {
  const std::string file = dir.File("locked.png");
  test::WriteFile(file, kOld);
  ASSERT_EQ(chmod(file.c_str(), 0444), 0);
  if (access(file.c_str(), W_OK) == 0) {
    SaveNew(file);
    EXPECT_EQ(test::ReadFile(file), kNew);
    EXPECT_EQ(ModeOf(file), 0444u);
  } else {
    const EImageError e = SaveError(file);
    EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + file + "\": Permission denied.");
    EXPECT_EQ(test::ReadFile(file), kOld);
  }

  const std::string folder = dir.File("locked");
  fs::create_directory(folder);
  const std::string inside = folder + "/chart.png";
  test::WriteFile(inside, kOld);
  ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
  if (access(folder.c_str(), W_OK) == 0) {
    SaveNew(inside);
    EXPECT_EQ(test::ReadFile(inside), kNew);
  } else {
    const EImageError e = SaveError(inside);
    EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + inside + "\": Permission denied.");
    EXPECT_EQ(test::ReadFile(inside), kOld);
  }
  EXPECT_EQ(Names(folder), std::vector<std::string>{"chart.png"});
  chmod(folder.c_str(), 0755);
}

// The same two cases for an unprivileged caller, when this run is privileged: a child process
// takes the identity of "nobody" and reports the message of its save, or "saved".
std::string SaveAsNobody(const std::string& path) {
  int ends[2];
  if (pipe(ends) != 0) return "no pipe";
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    std::string result = "saved";
    if (setgid(65534) != 0 || setuid(65534) != 0) {
      result = "cannot drop privileges";
    } else {
      try {
        SaveNew(path);
      } catch (const std::exception& e) {
        result = e.what();
      }
    }
    (void)!write(ends[1], result.data(), result.size());
    _exit(0);
  }
  close(ends[1]);
  std::string result;
  char chunk[256];
  ssize_t n = 0;
  while ((n = read(ends[0], chunk, sizeof chunk)) > 0) result.append(chunk, static_cast<std::size_t>(n));
  close(ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return result;
}

TEST_F(FileSinkTest, ReadOnlyTargetsRefuseAnUnprivilegedCaller) {
  if (geteuid() != 0) GTEST_SKIP() << "the test above ran these cases unprivileged";
  ASSERT_EQ(chmod(dir.Path().c_str(), 0777), 0);
  const std::string file = dir.File("locked.png");
  test::WriteFile(file, kOld);
  ASSERT_EQ(chmod(file.c_str(), 0444), 0);
  EXPECT_EQ(SaveAsNobody(file), "Cannot create file \"" + file + "\": Permission denied.");
  EXPECT_EQ(test::ReadFile(file), kOld);

  const std::string folder = dir.File("locked");
  fs::create_directory(folder);
  const std::string inside = folder + "/chart.png";
  test::WriteFile(inside, kOld);
  ASSERT_EQ(chmod(inside.c_str(), 0666), 0);
  ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
  EXPECT_EQ(SaveAsNobody(inside), "Cannot create file \"" + inside + "\": Permission denied.");
  EXPECT_EQ(test::ReadFile(inside), kOld);
  EXPECT_EQ(Names(folder), std::vector<std::string>{"chart.png"});

  // A file the caller may write keeps its bits; it now belongs to the caller, as only a
  // privileged one can give a file to someone else.
  const std::string shared = dir.File("shared.png");
  test::WriteFile(shared, kOld);
  ASSERT_EQ(chmod(shared.c_str(), 0666), 0);
  EXPECT_EQ(SaveAsNobody(shared), "saved");
  EXPECT_EQ(test::ReadFile(shared), kNew);
  EXPECT_EQ(ModeOf(shared), 0666u);
  struct stat st{};
  ASSERT_EQ(stat(shared.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  chmod(folder.c_str(), 0755);
}

TEST_F(FileSinkTest, LongNamesUpToTheSystemLimitWork) {
  const long limit = pathconf(dir.Path().c_str(), _PC_NAME_MAX);
  ASSERT_GE(limit, 255);
  for (const std::size_t length : {244u, 250u, 255u}) {
    SCOPED_TRACE(length);
    const std::string name = std::string(length - 4, 'x') + ".png";
    test::WriteFile(dir.File(name), kOld);
    SaveNew(dir.File(name));
    EXPECT_EQ(test::ReadFile(dir.File(name)), kNew);
    fs::remove(dir.File(name));
  }
  const std::string tooLong = dir.File(std::string(static_cast<std::size_t>(limit) + 1, 'y'));
  EXPECT_EQ(std::string(SaveError(tooLong).what()),
            "Cannot create file \"" + tooLong + "\": File name too long.");
  EXPECT_TRUE(Names(dir.Path()).empty());
}

// While the bytes go out, the temporary file is the only other entry: a short hidden name,
// readable by the owner alone, a regular file of its own (not a link), created with the first
// byte and never before.
TEST_F(FileSinkTest, TheTemporaryFileExistsOnlyWhileBytesAreWritten) {
  const std::string target = dir.File(std::string(240, 't') + ".png");
  test::WriteFile(target, kOld);
  std::vector<std::string> before, during;
  unsigned tempMode = 0;
  bool regular = false;
  SaveToFile(target, [&](ByteSink& sink) {
    before = Names(dir.Path());
    sink.Write(kNew);
    during = Names(dir.Path());
    for (const std::string& name : during) {
      if (dir.File(name) == target) continue;
      struct stat st{};
      ASSERT_EQ(lstat(dir.File(name).c_str(), &st), 0);
      tempMode = st.st_mode & 07777;
      regular = S_ISREG(st.st_mode);
      EXPECT_LE(name.size(), 16u) << name;
      EXPECT_EQ(name[0], '.') << name;
    }
  });
  EXPECT_EQ(before.size(), 1u) << "nothing is created before the first byte";
  ASSERT_EQ(during.size(), 2u);
  EXPECT_TRUE(regular);
  EXPECT_EQ(tempMode, 0600u);
  EXPECT_EQ(Names(dir.Path()).size(), 1u);
  EXPECT_EQ(test::ReadFile(target), kNew);
}

TEST_F(FileSinkTest, EveryFailureRemovesTheTemporaryFile) {
  const std::string target = dir.File("chart.png");
  test::WriteFile(target, kOld);
  struct Case {
    const char* name;
    std::function<void(ByteSink&)> write;
  } cases[] = {
      {"encoder fails after writing",
       [](ByteSink& s) {
         s.Write(kNew);
         throw std::runtime_error("encoder failed");
       }},
      {"encoder fails with bytes still buffered",
       [](ByteSink& s) {
         s.Write(kNew);
         s.PutByte(1);
         throw EImageError(TImageError::Compression, "zlib gave up");
       }},
      {"encoder fails before writing", [](ByteSink&) { throw std::runtime_error("no bytes"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_ANY_THROW(SaveToFile(target, c.write));
    EXPECT_EQ(test::ReadFile(target), kOld);
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"chart.png"});
  }
}

TEST_F(FileSinkTest, AnEmptyEncodingStillMakesTheFile) {
  test::WriteFile(dir.File("empty.bin"), kOld);
  SaveToFile(dir.File("empty.bin"), [](ByteSink&) {});
  EXPECT_TRUE(test::ReadFile(dir.File("empty.bin")).empty());
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"empty.bin"});
}

}  // namespace
}  // namespace pv
