#include <gtest/gtest.h>

#include <algorithm>

#include "common/context/KrDocumentAccess.h"
#include "common/context/KrHeapHeadroom.h"
#include "common/KrTestHeap.h"

class KrHeapHeadroomTest : public KrTestHeap {};

// The other names answer exactly what the heap's own figures and tests do.
TEST_F(KrHeapHeadroomTest, NamesAnswerTheHeapsOwnFigures) {
  context()->m_nCurScreenWidth = 480;
  context()->m_nCurScreenHeight = 800;
  context()->m_nColorDepth = 16;
  struct Case {
    int32_t limit;
  } cases[] = {{1200000}, {768000 + 1048576 + 48}, {16 << 20}, {64 << 20}};
  for (const Case& c : cases) {
    heap()->limit = c.limit;
    EXPECT_EQ(KrHeapTotalFree(), KrHeapFreeTotal());
    EXPECT_EQ(KrHeapLargestFree(), KrHeapLargestBlock());
    EXPECT_EQ(KrHeapArenaSize(), c.limit);
    int64_t a[3] = {-1, -1, -1}, b[3] = {-1, -1, -1};
    EXPECT_EQ(KrMemoryIsShort(&a[0], &a[1], &a[2]), KrHeapIsLow(&b[0], &b[1], &b[2])) << c.limit;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a[i], b[i]) << c.limit;
    EXPECT_EQ(KrMemoryIsShort(nullptr, nullptr, nullptr), KrMemoryIsShortNow());
    EXPECT_EQ(KrMemoryIsShortFor(false), KrHeapIsLowForScreen(0));
    EXPECT_EQ(KrMemoryIsShortFor(true), KrHeapIsLowForScreen(1));
  }
  // The 480 x 800 screen at 16 bits against a 1,200,000-byte heap: short at
  // once, the outputs untouched.
  heap()->limit = 1200000;
  int64_t total = -1;
  EXPECT_TRUE(KrMemoryIsShort(&total, nullptr, nullptr));
  EXPECT_EQ(total, -1);
  heap()->limit = 64 << 20;
  EXPECT_FALSE(KrMemoryIsShortNow());
  EXPECT_EQ(KrHeapPoolFor(65536), KrPoolOfSize(65536));
  EXPECT_EQ(KrHeapPoolOf(nullptr), nullptr);
}

namespace {

bool g_keeps = false;
int64_t g_held = 0;
bool FakePageImages(KrDocView*, int64_t* bytes) {
  *bytes = g_held;
  return g_keeps;
}
const KrDocumentBitmapHooks kFakeHooks = {nullptr, nullptr, FakePageImages};

}  // namespace

// A document that keeps page images asks for ten screens less what its cache
// already holds; the with-cache variant counts the cache whatever the kind.
TEST_F(KrHeapHeadroomTest, PageImageCacheChangesTheNeed) {
  context()->m_nCurScreenWidth = 480;
  context()->m_nCurScreenHeight = 800;
  context()->m_nColorDepth = 16;
  heap()->limit = 64 << 20;
  int dummy = 0;
  KrDocView* saved = context()->m_pDocument;
  context()->m_pDocument = reinterpret_cast<KrDocView*>(&dummy);
  KrSetDocumentBitmapHooks(&kFakeHooks);
  const int64_t screen = 768000, reserve = 2097152;
  struct Case {
    bool keeps;
    int64_t held;
    int64_t needed;
  } cases[] = {
      {false, 0, screen + reserve},
      {false, 500000, screen + reserve},
      {true, 0, screen * 10 + reserve},
      {true, 500000, screen * 10 - 500000 + reserve},
  };
  for (const Case& c : cases) {
    g_keeps = c.keeps;
    g_held = c.held;
    int64_t total = -1, needed = -1, bytes = -1;
    const bool shortNow = KrMemoryIsShort(&total, &needed, &bytes);
    EXPECT_EQ(needed, c.needed) << c.keeps << " " << c.held;
    EXPECT_EQ(bytes, screen);
    EXPECT_EQ(shortNow, c.needed > total);
  }
  // The with-cache variant: the held bytes count without the kind condition.
  g_keeps = false;
  heap()->limit = 8 << 20;
  const int64_t total = KrHeapTotalFree();
  const int64_t quarter = std::max<int64_t>((8 << 20) / 4, 1048576);
  const int64_t r = std::min<int64_t>(quarter, 2097152);
  g_held = screen * 10 + r - total + 1;  // exactly enough to make it fit
  EXPECT_FALSE(KrMemoryIsShortFor(true));
  g_held = 0;
  EXPECT_EQ(KrMemoryIsShortFor(true), screen * 10 + r > total);
  KrSetDocumentBitmapHooks(nullptr);
  context()->m_pDocument = saved;
}
