// The PNG writer's own checksums against zlib's: the CRC-32 of its chunks and the Adler-32 that
// ends its zlib stream (sixteen bytes a step where SSE2 is there, the bytes left over one at a
// time). Built on every system, the 32-bit Windows one among them.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "imaging/pvPNGImage.h"

namespace pv {
namespace {

struct Inputs {
  std::vector<std::uint8_t> noise;
  std::vector<std::uint8_t> full;  // every byte 255: the sums' worst case
  Inputs() : noise(70000), full(70000, 0xFF) {
    std::mt19937 random(5);
    for (auto& b : noise) b = static_cast<std::uint8_t>(random());
  }
};

// Lengths around the sixteen- and thirty-two-byte steps and the blocks between reductions.
const std::size_t kSizes[] = {0,    1,    15,   16,   17,           31,    32,   33,
                              63,   5551, 5552, 5553, 5552 * 2 + 7, 65536, 70000};

// Every way the processor can take, whole and in pieces of any length.
TEST(PngChecksums, Adler32IsZlibsWholeAndInPieces) {
  using Way = std::uint32_t (*)(std::uint32_t, const std::uint8_t*, std::size_t);
  std::vector<std::pair<const char*, Way>> ways = {{"chosen", &detail::Adler32},
                                                   {"sse2", &detail::Adler32Sse2}};
#if defined(PV_ADLER32_AVX2)
  if (detail::HaveAvx2()) ways.emplace_back("avx2", &detail::Adler32Avx2);
#endif
  const Inputs in;
  std::mt19937 random(9);
  for (const auto& [name, adler] : ways) {
    for (const std::vector<std::uint8_t>* bytes : {&in.noise, &in.full}) {
      for (std::size_t size : kSizes) {
        SCOPED_TRACE(testing::Message() << name << ", " << size << " bytes, "
                                        << (bytes == &in.full ? "all 255" : "noise"));
        const auto zlib = static_cast<std::uint32_t>(
            adler32(adler32(0, nullptr, 0), bytes->data(), static_cast<uInt>(size)));
        EXPECT_EQ(adler(1, bytes->data(), size), zlib);
        std::uint32_t pieces = 1;
        for (std::size_t at = 0; at < size;) {
          const std::size_t take = std::min<std::size_t>(size - at, random() % 9000);
          pieces = adler(pieces, bytes->data() + at, take);
          at += take;
        }
        EXPECT_EQ(pieces, zlib);
      }
    }
  }
}

// zlib's crc32 answers 0 for no buffer; continuing over nothing must keep the CRC (the IEND
// chunk has no data).
TEST(PngChecksums, Crc32IsZlibsAndNothingKeepsIt) {
  const Inputs in;
  for (std::size_t size : kSizes) {
    SCOPED_TRACE(testing::Message() << size << " bytes");
    const auto zlib = static_cast<std::uint32_t>(
        crc32(crc32(0, nullptr, 0), in.noise.data(), static_cast<uInt>(size)));
    EXPECT_EQ(detail::Crc32(0, in.noise.data(), size), zlib);
  }
  const std::uint8_t iend[] = {'I', 'E', 'N', 'D'};
  const std::uint32_t type = detail::Crc32(0, iend, 4);
  EXPECT_EQ(detail::Crc32(type, nullptr, 0), type);
  EXPECT_EQ(type, 0xAE426082u);  // the CRC every PNG file ends with
}

}  // namespace
}  // namespace pv
