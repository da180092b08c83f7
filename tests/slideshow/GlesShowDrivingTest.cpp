// The viewer's slide show plays its slide changes through the renderer when a
// GL context is current: a made deck of two slides, the second with a wipe
// of 400 ms, started, moved on and ticked on the stubbed clock.
#include <GLES2/gl2.h>

#include <vector>

#include "kwp/KwpDoc.h"
#include "kwp/KwpPage.h"
#include "kwp/view/KwpSlideShow.h"
#include "tests/kwp/KwpModelFixture.h"
#include "tests/slideshow/SlideShowFixture.h"
#include "viewer/KrEngineCommand.h"
#include "viewer/KrSlideShowDriving.h"

using namespace slideshow_test;

namespace {

constexpr uint32_t kBase = 9000000u;

// A command record of the show's kinds with its first payload words.
std::vector<uint8_t> command(uint16_t code, int32_t first, int32_t second) {
  std::vector<uint8_t> bytes(sizeof(KrEngineCommand) + 48, 0);
  auto* c = reinterpret_cast<KrEngineCommand*>(bytes.data());
  c->nCode = code;
  c->nLength = static_cast<uint16_t>(bytes.size());
  uint8_t* p = KrPayload(bytes.data());
  for (int i = 0; i < 4; ++i) {
    p[i] = static_cast<uint8_t>(static_cast<uint32_t>(first) >> (8 * i));
    p[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(second) >> (8 * i));
  }
  return bytes;
}

class ShowDrivingTest : public KwpModelTest {
 protected:
  void SetUp() override {
    // The view of the document made below takes its renderer from the maker.
    SlideShowInstall();
    KwpModelTest::SetUp();
    if (!gl.open(kW, kH)) GTEST_SKIP() << "no surfaceless OpenGL ES: " << gl.error();
    KrEngineContext* ctx = KrGetContext();
    ctx->m_pKwpDocument = doc();
    ctx->m_nCurScreenWidth = kW;
    ctx->m_nCurScreenHeight = kH;
    doc()->clear(true);
    doc()->newDocument(kKwpDocPptx, 7);
    // Slides of a few hundred pixels: six pictures of a slide stay well within
    // the test heap.
    doc()->m_viewport.zoom = 1000;
    ASSERT_EQ(doc()->insertSlidePage(2), 1);
    KwpPage* second = doc()->getPageAt(2);
    second->m_nTransition = 8;
    second->m_nTransitionDuration = 400;
  }
  void TearDown() override {
    if (KwpSlideShow::running(doc())) {
      auto end = command(1034, 0, 0);
      KrRunSlideShow(reinterpret_cast<KrEngineCommand*>(end.data()));
    }
    gl.close();
    GlesSlideShow::setFactory(nullptr);
    KwpModelTest::TearDown();
  }

  StubClock clock{kBase};
  KrGlesSurfaceless gl;
};

}  // namespace

TEST_F(ShowDrivingTest, ASlideChangePlaysItsTransitionTickByTick) {
  GlesSlideShow* renderer = doc()->m_view.slideShow;
  ASSERT_NE(renderer, nullptr);
  ASSERT_TRUE(renderer->canPlay());
  auto start = command(1034, 1, 0);
  ASSERT_EQ(KrRunSlideShow(reinterpret_cast<KrEngineCommand*>(start.data())), 1);
  ASSERT_NE(renderer->slideBitmap(), nullptr) << "the first slide went to the renderer";
  EXPECT_FALSE(renderer->isPlaying()) << "the first slide has no transition";

  auto next = command(1038, kKwpShowNext, 0);
  ASSERT_EQ(KrPlaySlideShow(reinterpret_cast<KrEngineCommand*>(next.data())), 1);
  EXPECT_TRUE(renderer->isPlaying());
  EXPECT_TRUE(renderer->isEffect());
  const KwpSlideShowState* state = KwpSlideShow::state(doc());
  EXPECT_EQ(state->slide, 2);
  EXPECT_EQ(state->effectRunning, 1);

  StubClock::at(kBase, 200);
  EXPECT_TRUE(KrSlideShowTick());
  EXPECT_TRUE(renderer->isPlaying()) << "half-way";
  EXPECT_EQ(state->effectRunning, 1);
  StubClock::at(kBase, 400);
  EXPECT_TRUE(KrSlideShowTick());
  EXPECT_FALSE(renderer->isPlaying()) << "the station ends on its clock";
  EXPECT_EQ(state->effectRunning, 0);

  auto end = command(1034, 0, 0);
  ASSERT_EQ(KrRunSlideShow(reinterpret_cast<KrEngineCommand*>(end.data())), 1);
  EXPECT_EQ(renderer->slideBitmap(), nullptr) << "the end of the show lets the pictures go";
  EXPECT_FALSE(renderer->isEffect());
}

TEST_F(ShowDrivingTest, WithoutAContextTheChangeEndsOnTheNextTick) {
  gl.close();
  GlesSlideShow* renderer = doc()->m_view.slideShow;
  ASSERT_FALSE(renderer->canPlay());
  auto start = command(1034, 1, 0);
  ASSERT_EQ(KrRunSlideShow(reinterpret_cast<KrEngineCommand*>(start.data())), 1);
  auto next = command(1038, kKwpShowNext, 0);
  ASSERT_EQ(KrPlaySlideShow(reinterpret_cast<KrEngineCommand*>(next.data())), 1);
  EXPECT_FALSE(renderer->isPlaying());
  EXPECT_EQ(KwpSlideShow::state(doc())->effectRunning, 1);
  EXPECT_TRUE(KrSlideShowTick());
  EXPECT_EQ(KwpSlideShow::state(doc())->effectRunning, 0);
}

TEST_F(ShowDrivingTest, AnAfterTimeMovesTheShowOnByItself) {
  ASSERT_EQ(doc()->insertSlidePage(3), 1);
  doc()->m_bAutoAdvance = 1;
  KwpPage* second = doc()->getPageAt(2);
  second->m_bAdvanceAfterTime = 1;
  second->m_nAdvanceTime = 300;
  GlesSlideShow* renderer = doc()->m_view.slideShow;
  auto start = command(1034, 1, 0);
  ASSERT_EQ(KrRunSlideShow(reinterpret_cast<KrEngineCommand*>(start.data())), 1);
  auto next = command(1038, kKwpShowNext, 0);
  ASSERT_EQ(KrPlaySlideShow(reinterpret_cast<KrEngineCommand*>(next.data())), 1);
  const KwpSlideShowState* state = KwpSlideShow::state(doc());
  ASSERT_EQ(state->slide, 2);
  StubClock::at(kBase, 400);
  EXPECT_TRUE(KrSlideShowTick());  // the wipe ends, the wait begins
  EXPECT_TRUE(renderer->isPlaying());
  StubClock::at(kBase, 699);
  EXPECT_TRUE(KrSlideShowTick());
  EXPECT_EQ(state->slide, 2) << "the wait runs";
  StubClock::at(kBase, 700);
  EXPECT_TRUE(KrSlideShowTick());
  EXPECT_EQ(state->slide, 3) << "the after-time has passed";
}

TEST_F(ShowDrivingTest, ALayeredTransitionGetsBothSlidesAsBackgroundAndObjects) {
  doc()->getPageAt(2)->m_nTransition = 59;
  GlesSlideShow* renderer = doc()->m_view.slideShow;
  auto start = command(1034, 1, 0);
  ASSERT_EQ(KrRunSlideShow(reinterpret_cast<KrEngineCommand*>(start.data())), 1);
  auto next = command(1038, kKwpShowNext, 0);
  ASSERT_EQ(KrPlaySlideShow(reinterpret_cast<KrEngineCommand*>(next.data())), 1);
  ASSERT_TRUE(renderer->isPlaying());
  int32_t w = 0, h = 0, sw = 0, sh = 0;
  renderer->slideBitmap()->size(&sw, &sh);
  for (int32_t slot = 0; slot < 4; ++slot) {
    KrDib* layer = renderer->textureSlot(slot);
    ASSERT_NE(layer, nullptr) << slot;
    layer->size(&w, &h);
    EXPECT_EQ(w, sw) << slot;
    EXPECT_EQ(h, sh) << slot;
    // The objects' layers are masked; the made slides have no objects.
    if (slot >= 2) {
      ASSERT_NE(layer->maskBits(), nullptr) << slot;
      EXPECT_EQ(layer->maskBits()[0], 0) << slot;
    }
  }
  StubClock::at(kBase, 400);
  EXPECT_TRUE(KrSlideShowTick());
  EXPECT_FALSE(renderer->isPlaying());
  EXPECT_EQ(renderer->textureSlot(0), nullptr) << "the layers go with the station";
}
