// SaveToFile on Windows: the file rules through Win32 calls, with UTF-8 names.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "imaging/ByteSink.h"
#include "imaging/ImageErrors.h"
#include "imaging/ImagingTestSupport.h"
#include "platform/WideText.h"

namespace pv {
namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

// Each test gets its own temporary directory in dir_, and the helpers below address files in it by
// UTF-8 name, convert to wide text only at the Win32 calls, and count what the directory holds
// after a save.
class FileSinkOnWindows : public ::testing::Test {
 protected:
  // Names as a host passes them: UTF-8.
  std::string Name(const std::string& leaf) const { return dir_.File(leaf); }
  // Walks a directory_iterator to its end, so a result of 1 means the target alone is there and no
  // temporary file was left beside it.
  std::size_t Entries() const {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(dir_.Path()), fs::directory_iterator()));
  }
  // Returns INVALID_FILE_ATTRIBUTES when nothing exists at the name, which the tests compare
  // against to check that a file was made.
  static DWORD Attributes(const std::string& name) {
    return GetFileAttributesW(Utf8ToWide(name).c_str());
  }
  static void Save(const std::string& name, const Bytes& bytes) {
    SaveToFile(name, [&](ByteSink& sink) { sink.Write(bytes); });
  }
  static Bytes Read(const std::string& name) {
    // The bytes are rebuilt as a std::u8string so that fs::path takes them as UTF-8; a plain
    // std::string would be read in the narrow code page and miss non-ASCII names.
    std::ifstream file(fs::path(std::u8string(name.begin(), name.end())), std::ios::binary);
    // A file that cannot be opened gives an empty vector, so the comparisons below fail rather
    // than throw.
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }
  // The error a save raises, as code and message.
  static std::pair<TImageError, std::string> Failure(const std::string& name) {
    // Saves three bytes and returns the code and text of the EImageError raised.
    try {
      Save(name, {1, 2, 3});
    } catch (const EImageError& e) {
      return {e.Code(), e.what()};
    }
    // Reached only when the save succeeded; the returned pair matches no expected code or message,
    // so the caller's checks fail.
    return {TImageError::Compression, "no error"};
  }

  test::TempDir dir_;
};

// The file holds {1, 2, 3} before the failing encoder runs. Writing 200000 bytes goes past the
// buffer, so the temporary file exists when the runtime_error is thrown. That error must reach the
// caller unchanged, and the old bytes must remain.
TEST_F(FileSinkOnWindows, TheTargetIsReplacedOnlyWhenTheWriterFinishes) {
  const std::string target = Name("chart.png");
  Save(target, {1, 2, 3});
  EXPECT_THROW(SaveToFile(target,
                          [](ByteSink& sink) {
                            sink.Write(Bytes(200000, 7));  // past the buffer: the file exists
                            throw std::runtime_error("encoder failed");
                          }),
               std::runtime_error);
  EXPECT_EQ(Read(target), (Bytes{1, 2, 3}));
  EXPECT_EQ(Entries(), 1u) << "the temporary file is gone";
  // A later successful save must still replace the target, so the failed attempt leaves nothing in
  // its way.
  Save(target, Bytes(100000, 9));
  EXPECT_EQ(Read(target), Bytes(100000, 9));
  EXPECT_EQ(Entries(), 1u);
}

// The target does not exist beforehand, so the listing taken inside the encoder shows only the
// temporary file. Its name must start with ".pv" and keep to 15 characters, however long the
// target's name is.
TEST_F(FileSinkOnWindows, TheTemporaryFileIsShortExclusiveAndBesideTheTarget) {
  const std::string target = Name("a-rather-long-name-for-a-chart-file.png");
  std::vector<std::string> seen;
  SaveToFile(target, [&](ByteSink& sink) {
    sink.Write(Bytes(100000, 1));
    for (const auto& entry : fs::directory_iterator(dir_.Path())) {
      seen.push_back(entry.path().filename().string());
    }
  });
  ASSERT_EQ(seen.size(), 1u);
  // rfind with position 0 is a starts-with test: it can only match at the front.
  EXPECT_EQ(seen[0].rfind(".pv", 0), 0u) << seen[0];
  EXPECT_LE(seen[0].size(), 15u) << seen[0];
  EXPECT_EQ(Entries(), 1u);
}

// The wide-API lookup finds the file only if the UTF-8 name was converted, not passed through as
// narrow text.
TEST_F(FileSinkOnWindows, NamesAreUtf8) {
  const std::string target = Name("Diagramm-\xC3\xA4\xC3\xB6\xC3\xBC-\xE5\x9B\xBE.png");  // äöü 图
  Save(target, {4, 5, 6});
  const std::wstring wide = Utf8ToWide(target);
  EXPECT_NE(GetFileAttributesW(wide.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(Read(target), (Bytes{4, 5, 6}));
}

TEST_F(FileSinkOnWindows, RefusalsNameTheFileAndTheReason) {
  // The explicit length keeps the embedded NUL and the ".png" after it; the message shows the NUL
  // as a backslash and a zero.
  const std::string nul = std::string("a\0b.png", 7);
  const auto refused = Failure(nul);
  EXPECT_EQ(refused.first, TImageError::CannotCreate);
  EXPECT_EQ(refused.second, "Cannot create file \"a\\0b.png\": the name contains a NUL character.");

  // Only the message prefix is checked, since the reason after it is the system's text for the
  // missing folder.
  const std::string missing = Name("no such folder\\chart.png");
  const auto no_folder = Failure(missing);
  EXPECT_EQ(no_folder.first, TImageError::CannotCreate);
  EXPECT_EQ(no_folder.second.rfind("Cannot create file \"" + missing + "\": ", 0), 0u)
      << no_folder.second;

  // A non-empty directory at the target is refused. The folder and its contents survive, and no
  // temporary file is left behind.
  const std::string folder = Name("taken");
  fs::create_directories(folder + "\\inside");
  const auto is_folder = Failure(folder);
  EXPECT_EQ(is_folder.first, TImageError::CannotCreate);
  EXPECT_TRUE(fs::is_directory(folder + "\\inside"));
  EXPECT_EQ(Entries(), 1u) << "only the folder remains";
}

// The save is refused, and both the content and the read-only attribute are kept. The attribute is
// reset at the end, before the fixture's directory is torn down.
TEST_F(FileSinkOnWindows, AReadOnlyTargetIsRefusedAndKept) {
  const std::string target = Name("locked.png");
  Save(target, {1});
  ASSERT_TRUE(SetFileAttributesW(Utf8ToWide(target).c_str(), FILE_ATTRIBUTE_READONLY));
  const auto refused = Failure(target);
  EXPECT_EQ(refused.first, TImageError::CannotCreate) << refused.second;
  EXPECT_EQ(Read(target), (Bytes{1}));
  EXPECT_NE(Attributes(target) & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_EQ(Entries(), 1u);
  SetFileAttributesW(Utf8ToWide(target).c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Hidden and archive attributes are set on the old file; after the replacement only the hidden
// flag is checked.
TEST_F(FileSinkOnWindows, AttributesCarryOver) {
  const std::string target = Name("kept.png");
  Save(target, {1});
  ASSERT_TRUE(SetFileAttributesW(Utf8ToWide(target).c_str(),
                                 FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  Save(target, {2, 2});
  EXPECT_EQ(Read(target), (Bytes{2, 2}));
  EXPECT_NE(Attributes(target) & FILE_ATTRIBUTE_HIDDEN, 0u);
  SetFileAttributesW(Utf8ToWide(target).c_str(), FILE_ATTRIBUTE_NORMAL);
}

// "NUL" is a relative name, so a temporary file would appear in the current directory. The entry
// count there must not change across a 100000-byte save.
TEST_F(FileSinkOnWindows, ADeviceIsWrittenInPlace) {
  // The null device takes everything and keeps nothing; no temporary file appears beside it.
  const auto here = [] {
    return std::distance(fs::directory_iterator(fs::current_path()), fs::directory_iterator());
  };
  const auto before = here();
  Save("NUL", Bytes(100000, 3));
  EXPECT_EQ(here(), before);
}

// An encoder that writes nothing still creates the target, with zero bytes.
TEST_F(FileSinkOnWindows, AnEmptyEncodingStillMakesTheFile) {
  const std::string target = Name("empty.bin");
  SaveToFile(target, [](ByteSink&) {});
  EXPECT_NE(Attributes(target), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(Read(target).empty());
}

}  // namespace
}  // namespace pv
