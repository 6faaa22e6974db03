// Byte sinks: memory, callback, and files that appear only once complete.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <stdexcept>

#include "imaging/ByteSink.h"
#include "imaging/ImageErrors.h"
#include "imaging/ImagingTestSupport.h"
#include "imaging/pvPNGImage.h"

namespace pv {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Walks a directory_iterator from begin to end and returns the count, so a test can prove that
// nothing but the expected entries, such as a temporary file, is left beside the target.
std::size_t EntriesIn(const std::string& dir) {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir),
                                                std::filesystem::directory_iterator()));
}

TEST(ByteSink, MemoryAndCallbackSinksSeeTheSameBytes) {
  const TBitmap b = test::TestPicture(TPixelFormat::pf8bit, 30, 20);
  MemorySink memory;
  WritePng(b, TAlpha{}, memory);
  Bytes collected;
  // The callback gets the context pointer back as given, so the lambda casts it to the vector and
  // appends each chunk in the order written; having no captures, it converts to a plain function
  // pointer.
  CallbackSink callback(
      [](void* context, const std::uint8_t* data, std::size_t size) {
        static_cast<Bytes*>(context)->insert(static_cast<Bytes*>(context)->end(), data, data + size);
      },
      &collected);
  WritePng(b, TAlpha{}, callback);
  // Both sinks took the same WritePng call, so any difference means one of them dropped, reordered
  // or repeated a chunk.
  EXPECT_EQ(collected, memory.Bytes());
}

TEST(ByteSink, SaveToFileReplacesTheTargetOnlyWhenTheWriterFinishes) {
  test::TempDir dir;
  const std::string target = dir.File("chart.png");
  // These three bytes are the old contents that a failed save must leave in place.
  test::WriteFile(target, {1, 2, 3});

  // The writer puts 1000 bytes into the sink before it throws, so the check below shows that bytes
  // already written never reach the target, and the runtime_error comes out of SaveToFile as it
  // was thrown.
  EXPECT_THROW(SaveToFile(target,
                          [](ByteSink& sink) {
                            sink.Write(Bytes(1000, 7));
                            throw std::runtime_error("encoder failed");
                          }),
               std::runtime_error);
  EXPECT_EQ(test::ReadFile(target), (Bytes{1, 2, 3}));
  // One entry means only the target: no temporary file survives the failure.
  EXPECT_EQ(EntriesIn(dir.Path()), 1u) << "the temporary file is gone";

  const TBitmap b = test::TestPicture(TPixelFormat::pf4bit, 9, 9);
  // A writer that returns normally replaces the old three bytes with the whole PNG.
  SaveToFile(target, [&](ByteSink& sink) { WritePng(b, TAlpha{}, sink); });
  MemorySink memory;
  WritePng(b, TAlpha{}, memory);
  EXPECT_EQ(test::ReadFile(target), memory.Bytes());
  EXPECT_EQ(EntriesIn(dir.Path()), 1u);
}

TEST(ByteSink, FileErrorsNameTheFile) {
  test::TempDir dir;
  // The parent folder does not exist, so the file cannot be created.
  const std::string missing = dir.File("no such folder/chart.png");
  try {
    SaveToFile(missing, [](ByteSink& sink) { sink.PutByte(1); });
    ADD_FAILURE() << "no exception";
  } catch (const EImageError& e) {
    EXPECT_EQ(e.Code(), TImageError::CannotCreate);
    // The message quotes the path, then adds the system's text for the error and a full stop.
    EXPECT_EQ(std::string(e.what()),
              "Cannot create file \"" + missing + "\": No such file or directory.");
  }

  // A folder in the target's place is refused before anything is written.
  const std::string folder = dir.File("taken");
  std::filesystem::create_directories(folder + "/inside");
  bool wrote = false;
  try {
    // The flag shows whether the writer ran at all, so the refusal must come before any byte is
    // written.
    SaveToFile(folder, [&](ByteSink& sink) { wrote = true; sink.PutByte(1); });
    ADD_FAILURE() << "no exception";
  } catch (const EImageError& e) {
    EXPECT_EQ(e.Code(), TImageError::CannotCreate);
    EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + folder + "\": Is a directory.");
  }
  EXPECT_FALSE(wrote);
  EXPECT_TRUE(std::filesystem::is_directory(folder + "/inside"));
  EXPECT_EQ(EntriesIn(dir.Path()), 1u) << "only the folder remains";
}

TEST(ByteSink, WriteErrorsLeaveNoFileBehind) {
  // A file size limit makes the system refuse the write (EFBIG) instead of signalling.
  rlimit saved{};
  // The current limit is kept so that it can be put back once the check is done.
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // With SIGXFSZ ignored, passing the limit makes the write fail with an error instead of ending
  // the test process.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  // Ten writes of 50000 bytes make 500000 bytes, far past the 10000-byte soft limit, so a write
  // fails partway through.
  limited.rlim_cur = 10000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  test::TempDir dir;
  const std::string target = dir.File("big.bin");
  try {
    SaveToFile(target, [](ByteSink& sink) {
      for (int i = 0; i < 10; ++i) sink.Write(Bytes(50000, 1));
    });
    ADD_FAILURE() << "no exception";
  } catch (const EImageError& e) {
    EXPECT_EQ(e.Code(), TImageError::CannotWrite);
    EXPECT_EQ(std::string(e.what()), "Cannot write file \"" + target + "\": File too large.");
  }
  // The limit and the signal handler are put back so that later tests run as before.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  // Zero entries: the target never existed, and the partly written temporary file is removed too.
  EXPECT_EQ(EntriesIn(dir.Path()), 0u);
}

}  // namespace
}  // namespace pv
