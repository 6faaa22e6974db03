// The bitmap handle table behind BMPHandle.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

#include "control/control_fixture.h"
#include "surface/BitmapHandles.h"

namespace pv::testing {
namespace {

TEST(BitmapHandles, EachHandleIsItsOwnCopy) {
  TBitmap source = TestPicture(8, 6, TPixelFormat::pf8bit);
  const TBitmapHandle a = NewBitmapHandle(source);
  const TBitmapHandle b = NewBitmapHandle(source);
  EXPECT_NE(a, b);
  EXPECT_NE(a, 0u);
  source.SetPixel(0, 0, clBlack);  // the copies do not follow the source
  EXPECT_EQ(LookupBitmapHandle(a)->GetPixel(0, 0), ColorFromRGB(255, 0, 0));
#ifdef _WIN32
  // GDI may hand a colour table back at its full size for the depth.
  const std::vector<TColor> table = LookupBitmapHandle(a)->Palette();
  ASSERT_GE(table.size(), source.Palette().size());
  EXPECT_TRUE(std::equal(source.Palette().begin(), source.Palette().end(), table.begin()));
#else
  EXPECT_EQ(LookupBitmapHandle(a)->Palette(), source.Palette());
#endif

  const auto held = LookupBitmapHandle(a);
  EXPECT_TRUE(DeleteBitmapHandle(a));
  EXPECT_FALSE(DeleteBitmapHandle(a));
  EXPECT_EQ(LookupBitmapHandle(a), nullptr);
  EXPECT_EQ(held->Width(), 8);  // a bitmap looked up before the delete stays usable
  EXPECT_NE(LookupBitmapHandle(b), nullptr);
  EXPECT_TRUE(DeleteBitmapHandle(b));
  EXPECT_FALSE(DeleteBitmapHandle(0));
}

TEST(BitmapHandles, ThreadsGetDistinctHandles) {
  const TBitmap source = TestPicture(4, 4, TPixelFormat::pf4bit);
  const std::size_t before = BitmapHandleCount();
  constexpr int kThreads = 4, kEach = 500;
  std::vector<std::vector<TBitmapHandle>> made(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        made[t].push_back(NewBitmapHandle(source));
        if (i % 2) DeleteBitmapHandle(made[t][i - 1]);  // delete while others create
      }
    });
  }
  for (auto& thread : threads) thread.join();
  std::set<TBitmapHandle> all;
#ifdef _WIN32
  // GDI hands the number of a deleted bitmap out again: the handles alive together differ.
  for (const auto& list : made) {
    for (std::size_t i = 1; i < list.size(); i += 2) all.insert(list[i]);
  }
  EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads * kEach / 2));
#else
  for (const auto& list : made) all.insert(list.begin(), list.end());
  EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads * kEach));
#endif
  EXPECT_EQ(BitmapHandleCount(), before + kThreads * kEach / 2);
  for (const auto& list : made) {
    for (std::size_t i = 1; i < list.size(); i += 2) EXPECT_TRUE(DeleteBitmapHandle(list[i]));
  }
  EXPECT_EQ(BitmapHandleCount(), before);
}

}  // namespace
}  // namespace pv::testing
