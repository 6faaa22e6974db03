// The Linux glyph source opens fonts for each thread apart: a thread's fonts are its own, draw
// exactly what another thread's draw, leave the table when the thread ends, and are not pushed
// out by the fonts of other threads.
#include <gtest/gtest.h>

#include <barrier>
#include <memory>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/GlyphSource.h"

namespace pv {
namespace {

std::shared_ptr<const GlyphFont> Open(int height, bool bold = false) {
  return GlyphSource::Default().Open({.name = "DejaVu Sans", .height = height, .bold = bold});
}

bool SameGlyph(const GlyphImage& a, const GlyphImage& b) {
  return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height &&
         std::equal(a.spans.begin(), a.spans.end(), b.spans.begin(), b.spans.end(),
                    [](const GlyphSpan& p, const GlyphSpan& q) {
                      return p.row == q.row && p.x0 == q.x0 && p.x1 == q.x1;
                    });
}

TEST(ThreadFonts, EachThreadHasItsOwnFontsAndTheyDrawAlike) {
  const auto mine = Open(-15, true);
  EXPECT_EQ(Open(-15, true).get(), mine.get()) << "a thread's fonts are cached";
  std::shared_ptr<const GlyphFont> theirs;
  std::thread([&] { theirs = Open(-15, true); }).join();
  ASSERT_NE(theirs, nullptr);
  EXPECT_NE(theirs.get(), mine.get());
  EXPECT_EQ(theirs->FamilyName(), mine->FamilyName());
  EXPECT_EQ(theirs->Metrics().height, mine->Metrics().height);
  EXPECT_EQ(theirs->Metrics().ascent, mine->Metrics().ascent);
  for (const char32_t cp : std::u32string_view(U"Ag\u20AC\u00E9?")) {
    EXPECT_EQ(theirs->Advance(cp), mine->Advance(cp));
    for (const int angle : {0, 900, 450}) {
      EXPECT_TRUE(SameGlyph(*theirs->Glyph(cp, angle), *mine->Glyph(cp, angle)))
          << "U+" << std::hex << static_cast<int>(cp) << " at " << std::dec << angle;
    }
  }
}

TEST(ThreadFonts, AThreadsFontsLeaveTheTableWithItAndHeldOnesStayUsable) {
  std::weak_ptr<const GlyphFont> dropped;
  std::shared_ptr<const GlyphFont> kept;
  std::thread([&] {
    dropped = Open(-21);
    kept = Open(-22);
    kept->Glyph(U'K', 0);
  }).join();
  EXPECT_TRUE(dropped.expired()) << "the ended thread's unused font is still kept";
  ASSERT_NE(kept, nullptr);
  EXPECT_FALSE(kept->Glyph(U'K', 0)->spans.empty());
  EXPECT_GT(kept->Advance(U'K'), 0);
}

// Fonts no one holds stay cached for their thread (a chart's canvas lets go of its fonts
// between charts) however many threads have fonts of their own at the time.
TEST(ThreadFonts, ManyLiveThreadsDoNotPushOutAThreadsUnusedFonts) {
  std::weak_ptr<const GlyphFont> first = Open(-31);
  ASSERT_FALSE(first.expired());
  constexpr int kThreads = 80;
  std::barrier all(kThreads + 1);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&all, i] {
      const auto font = Open(-40 - i);
      font->Glyph(U'x', 0);
      all.arrive_and_wait();  // every thread's font is open at once
      all.arrive_and_wait();
    });
  }
  all.arrive_and_wait();
  const auto again = Open(-31);
  EXPECT_EQ(again.get(), first.lock().get()) << "another thread's font pushed this one out";
  all.arrive_and_wait();
  for (auto& t : threads) t.join();
}

}  // namespace
}  // namespace pv
