// The JPEG writer gives the same bytes on every platform. Linux encodes with Debian's
// libjpeg62-turbo; Windows with libjpeg-turbo 1.4.80 compiled from its source release, since
// Wine's own JPEG encoder ignores the quality. The table pins the files the Linux build writes:
// the same digests on Windows mean the same files, quality included.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "imaging/ImagingTestSupport.h"
#include "imaging/JpegWriter.h"
#include "sha256.h"

namespace pv {
namespace {

struct PinnedJpeg {
  TPixelFormat format;
  int quality;
  std::size_t size;
  const char* sha256;
};

// Odd sides, so that the last blocks are partial; a palette picture goes through the same
// red-green-blue rows as a 24-bit one.
constexpr int kWidth = 97, kHeight = 61;

constexpr PinnedJpeg kPinned[] = {
    {TPixelFormat::pf24bit, 20, 1359,
     "3bdccbaef2b3a7adc8595fa852229d75b2fa046e8ced53f0295b4f63207b4692"},
    {TPixelFormat::pf24bit, 75, 2637,
     "c78030d9f0f8b4361abfd6369c33c46c8391e9c38096bdda262e5f49981198a5"},
    {TPixelFormat::pf24bit, 95, 5222,
     "79423e50be99c168898697f31971e86d96e1c56eda97280b92e067ed97023ac6"},
    {TPixelFormat::pf8bit, 20, 1224,
     "78ff4cfda974473147f4610f0fa70e13010fbfcc2569b7a850420bffc2a7f343"},
    {TPixelFormat::pf8bit, 75, 2757,
     "d12f8fb983cd4bb192d9c5d1719fe8071c5be9aed5147bab88cdc3b338d4a22a"},
    {TPixelFormat::pf8bit, 95, 5729,
     "7e8387f8e8ce58d9bd46d646fce83df9b69485cc6784280326abcc5a1a7272c6"},
};

TEST(JpegBytes, EqualTheLinuxBuildsAtEachQuality) {
  for (const PinnedJpeg& pin : kPinned) {
    const TBitmap picture = test::TestPicture(pin.format, kWidth, kHeight);
    const std::vector<std::uint8_t> bytes =
        test::Encode([&](ByteSink& sink) { WriteJpeg(picture, {pin.quality}, sink); });
    const std::string where = std::string(pin.format == TPixelFormat::pf8bit ? "8" : "24") +
                              "-bit, quality " + std::to_string(pin.quality);
    EXPECT_EQ(bytes.size(), pin.size) << where;
    EXPECT_EQ(testing::Sha256Hex(bytes), pin.sha256) << where;
  }
}

TEST(JpegBytes, DigestIsSha256) {
  const std::string abc = "abc";
  EXPECT_EQ(testing::Sha256Hex({reinterpret_cast<const std::uint8_t*>(abc.data()), abc.size()}),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(testing::Sha256Hex({}),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

}  // namespace
}  // namespace pv
