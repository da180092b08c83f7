// The viewer's slide show plays its slide changes through the renderer when a
// GL context is current: a made deck of two slides, the second with a wipe
// of 400 ms, started, moved on and ticked on the stubbed clock.
#include <GLES2/gl2.h>

#include <vector>

#include "common/context/KrHeap.h"
#include "graphics/shape/KrFillFormat.h"
#include "graphics/shape/KrShape.h"
#include "kwp/model/document/KwpAnimation.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/view/KwpSlideShow.h"
#include "tests/kwp/KwpModelFixture.h"
#include "tests/slideshow/SlideShowFixture.h"
#include "viewer/state/KrEngineCommand.h"
#include "viewer/slides/KrSlideShowDriving.h"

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

// The host callback of the command that starts the show hears about every
// redraw of the renderer: the engine call {17, 12, event 50} answered with
// message 8 (the callback reaches the renderer pointer-sized and back).
namespace {
std::vector<KrHostMessage> g_showMessages;
int32_t RecordShowMessage(void* message, intptr_t, void*) {
  g_showMessages.push_back(*static_cast<KrHostMessage*>(message));
  return 1;
}
}  // namespace

TEST_F(ShowDrivingTest, ARedrawOfTheRendererIsPostedToTheHostThatStartedTheShow) {
  g_showMessages.clear();
  auto start = command(1034, 1, 0);
  reinterpret_cast<KrEngineCommand*>(start.data())->pfnCallback = &RecordShowMessage;
  ASSERT_EQ(KrRunSlideShow(reinterpret_cast<KrEngineCommand*>(start.data())), 1);
  auto next = command(1038, kKwpShowNext, 0);
  ASSERT_EQ(KrPlaySlideShow(reinterpret_cast<KrEngineCommand*>(next.data())), 1);
  ASSERT_TRUE(doc()->m_view.slideShow->isPlaying());
  StubClock::at(kBase, 200);
  EXPECT_TRUE(KrSlideShowTick());
  g_showMessages.clear();
  // Stopping the running transition draws its final picture: one redraw.
  auto stop = command(1038, kKwpShowStopEffect, 0);
  KrPlaySlideShow(reinterpret_cast<KrEngineCommand*>(stop.data()));
  ASSERT_EQ(g_showMessages.size(), 1u);
  EXPECT_EQ(g_showMessages[0].nEvent, 50);
  EXPECT_EQ(g_showMessages[0].nCode, 8);
  EXPECT_EQ(g_showMessages[0].nValue, 0);
  EXPECT_NE(g_showMessages[0].pPayload, nullptr);

  // After the show no redraw reaches the old host callback.
  auto end = command(1034, 0, 0);
  ASSERT_EQ(KrRunSlideShow(reinterpret_cast<KrEngineCommand*>(end.data())), 1);
  g_showMessages.clear();
  auto again = command(1034, 1, 0);
  ASSERT_EQ(KrRunSlideShow(reinterpret_cast<KrEngineCommand*>(again.data())), 1);
  auto next2 = command(1038, kKwpShowNext, 0);
  ASSERT_EQ(KrPlaySlideShow(reinterpret_cast<KrEngineCommand*>(next2.data())), 1);
  auto stop2 = command(1038, kKwpShowStopEffect, 0);
  KrPlaySlideShow(reinterpret_cast<KrEngineCommand*>(stop2.data()));
  EXPECT_TRUE(g_showMessages.empty());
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

namespace {

KwpFrame* addBox(KwpDoc* doc, KwpPage* page, const KrRect& r) {
  KwpFrame* f = doc->createFrame(kKwpFrameTextBox);
  f->setContent(f->createContent(kKwpFrameTextBox));
  f->m_rect = r;
  f->setPage(page, 0);
  doc->m_floatFrames.insertByOrder(f, kKwpOrderAppend);
  return f;
}

KwpAnimEffect* effect(int32_t frameId, int32_t start, int32_t category, int32_t preset,
                      int32_t duration, int32_t delay) {
  auto* e = new KwpAnimEffect();
  e->frameId = frameId;
  e->startType = start;
  e->category = category;
  e->preset = preset;
  e->timingA = duration;
  e->timingB = delay;
  return e;
}

}  // namespace

// The second slide: an entrance that starts with the slide (after its
// transition), followed by an emphasis of another object after it, and an
// on-click exit as the next step.
TEST_F(ShowDrivingTest, ObjectStepsPlayAfterTheTransition) {
  KwpPage* second = doc()->getPageAt(2);
  KwpFrame* a = addBox(doc(), second, KrRect(100, 100, 2000, 1000));
  KwpFrame* b = addBox(doc(), second, KrRect(3000, 2000, 5000, 3000));
  KwpAnimTree* tree = second->ensureAnimTree();
  ASSERT_NE(tree, nullptr);
  tree->add(effect(a->m_nId, kKwpAnimWithPrevious, kKwpAnimEntrance, 10, 500, 0));
  tree->add(effect(b->m_nId, kKwpAnimAfterPrevious, kKwpAnimEmphasis, 64, 0, 100));
  tree->add(effect(a->m_nId, kKwpAnimOnClick, kKwpAnimExit, 10, 300, 0));

  GlesSlideShow* renderer = doc()->m_view.slideShow;
  auto start = command(1034, 1, 0);
  ASSERT_EQ(KrRunSlideShow(reinterpret_cast<KrEngineCommand*>(start.data())), 1);
  auto next = command(1038, kKwpShowNext, 0);
  ASSERT_EQ(KrPlaySlideShow(reinterpret_cast<KrEngineCommand*>(next.data())), 1);
  const KwpSlideShowState* state = KwpSlideShow::state(doc());
  ASSERT_EQ(state->slide, 2);
  EXPECT_EQ(state->buildStep, -1);

  // The wipe ends and hands over: the first step starts by itself.
  StubClock::at(kBase, 400);
  EXPECT_TRUE(KrSlideShowTick());
  EXPECT_EQ(state->buildStep, 0);
  ASSERT_TRUE(renderer->isPlaying()) << "the object step plays";
  const std::vector<SlideAnimationItem>& records = *renderer->animEntries();
  ASSERT_EQ(records.size(), 2u);
  struct Row {
    const KwpFrame* frame;
    int32_t type, presetType, trigger, duration, delay;
  };
  const Row rows[] = {
      {a, 10, kKwpAnimEntrance, kKwpAnimWithPrevious, 500, 0},
      // No duration of its own: the default of a later record; its delay
      // counts from the end of the sub-group before.
      {b, 64, kKwpAnimEmphasis, kKwpAnimAfterPrevious, 800, 600},
  };
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(records[i].Frame, rows[i].frame) << i;
    EXPECT_EQ(records[i].TargetId, rows[i].frame->m_nId) << i;
    EXPECT_EQ(records[i].Type, rows[i].type) << i;
    EXPECT_EQ(records[i].PresetType, rows[i].presetType) << i;
    EXPECT_EQ(records[i].Trigger, rows[i].trigger) << i;
    EXPECT_EQ(records[i].Duration, rows[i].duration) << i;
    EXPECT_EQ(records[i].Delay, rows[i].delay) << i;
  }
  // Both objects show during the step, each with its picture over a
  // transparent plane; the background is the slide's own.
  PictureSet* still = renderer->staticSet();
  ASSERT_EQ(still->objects.size(), 2u);
  for (KrDib* picture : still->pictures) {
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(picture->maskBits(), nullptr);
    // An empty text box paints nothing: its picture is clear, not a white
    // box over the slide.
    int32_t pw = 0, ph = 0;
    picture->size(&pw, &ph);
    ASSERT_GT(pw * ph, 0);
    int32_t covered = 0;
    for (int32_t i = 0; i < pw * ph; ++i) covered += picture->maskBits()[i] != 0 ? 1 : 0;
    EXPECT_EQ(covered, 0);
  }
  int32_t w = 0, h = 0, sw = 0, sh = 0;
  renderer->bgPicture()->size(&w, &h);
  renderer->slideBitmap()->size(&sw, &sh);
  EXPECT_EQ(w, sw);
  EXPECT_EQ(h, sh);

  // The step runs on the clock from its start (the tick at 400 ms).
  StubClock::at(kBase, 400 + 1000);
  EXPECT_TRUE(KrSlideShowTick());
  EXPECT_TRUE(renderer->isPlaying()) << "the emphasis runs to 1,400 ms";
  EXPECT_EQ(state->effectRunning, 1);
  StubClock::at(kBase, 400 + 1400);
  EXPECT_TRUE(KrSlideShowTick());
  EXPECT_FALSE(renderer->isPlaying()) << "the step is over";
  EXPECT_EQ(state->effectRunning, 0);
  EXPECT_EQ(state->slide, 2) << "the exit waits for its click";

  // The click plays the exit.
  ASSERT_EQ(KrPlaySlideShow(reinterpret_cast<KrEngineCommand*>(next.data())), 1);
  EXPECT_EQ(state->buildStep, 1);
  ASSERT_TRUE(renderer->isPlaying());
  ASSERT_EQ(renderer->animEntries()->size(), 1u);
  EXPECT_EQ((*renderer->animEntries())[0].PresetType, kKwpAnimExit);
  StubClock::at(kBase, 2000 + 300);
  EXPECT_TRUE(KrSlideShowTick());
  StubClock::at(kBase, 2000 + 300);
  EXPECT_TRUE(KrSlideShowTick());
  EXPECT_FALSE(renderer->isPlaying());
}

// Emphasis records that show their object's changed look get it painted:
// a change of fill colour shows the object filled in the effect's colour
// (and leaves the object's own fill as it was); a change the records do
// not describe (a font change) shows the object as it stands.
TEST_F(ShowDrivingTest, EmphasisRecordsGetTheirObjectsChangedLook) {
  KwpPage* second = doc()->getPageAt(2);
  KwpFrame* a = addBox(doc(), second, KrRect(100, 100, 2000, 1000));
  KwpFrame* b = addBox(doc(), second, KrRect(3000, 2000, 5000, 3000));
  for (KwpFrame* f : {a, b}) {
    KrShape* shape = KrShape::create(1, f->m_rect);
    ASSERT_NE(shape, nullptr);
    shape->m_fill.reset(kFillSolid);
    shape->m_fill.setColor(0xFF0000);  // blue
    f->setShapeFormat(shape);
  }
  KwpAnimTree* tree = second->ensureAnimTree();
  ASSERT_NE(tree, nullptr);
  KwpAnimEffect* fill = effect(a->m_nId, kKwpAnimWithPrevious, kKwpAnimEmphasis, 69, 500, 0);
  fill->colour = 0x0000FF;  // red
  tree->add(fill);
  tree->add(effect(b->m_nId, kKwpAnimWithPrevious, kKwpAnimEmphasis, 64, 500, 0));
  tree->add(effect(b->m_nId, kKwpAnimWithPrevious, kKwpAnimEmphasis, 70, 500, 0));

  GlesSlideShow* renderer = doc()->m_view.slideShow;
  auto start = command(1034, 1, 0);
  ASSERT_EQ(KrRunSlideShow(reinterpret_cast<KrEngineCommand*>(start.data())), 1);
  auto next = command(1038, kKwpShowNext, 0);
  ASSERT_EQ(KrPlaySlideShow(reinterpret_cast<KrEngineCommand*>(next.data())), 1);
  StubClock::at(kBase, 400);
  EXPECT_TRUE(KrSlideShowTick());
  ASSERT_TRUE(renderer->isPlaying());
  ASSERT_EQ(renderer->animEntries()->size(), 3u);
  // The middle pixel of a picture (of 16 bits), as 0x00RRGGBB of its five
  // or six top bits, and whether it is opaque.
  auto middle = [](KrDib* p, bool* opaque) {
    int32_t w = 0, h = 0;
    p->size(&w, &h);
    *opaque = false;
    if (w <= 0 || h <= 0 || p->bitCount() != 16 || p->bits() == nullptr) return 0u;
    *opaque = p->maskBits() == nullptr || p->maskBits()[(h / 2) * w + w / 2] != 0;
    const uint8_t* at = p->bits() + (h / 2) * p->bytesPerLine(32) + (w / 2) * 2;
    const uint32_t v = static_cast<uint32_t>(at[0] | at[1] << 8);
    return ((v >> 11) & 31) << 19 | ((v >> 5) & 63) << 10 | (v & 31) << 3;
  };
  bool opaque = false;
  KrDib* recoloured = renderer->altPicture(0);
  ASSERT_NE(recoloured, nullptr);
  EXPECT_EQ(middle(recoloured, &opaque), 0xF80000u) << "red";
  EXPECT_TRUE(opaque);
  EXPECT_EQ(middle(renderer->animSet()->pictures[0], &opaque), 0x0000F8u) << "the object stays blue";
  EXPECT_EQ(static_cast<KrShape*>(a->getShapeFormat())->m_fill.m_crColor & 0xFFFFFF, 0xFF0000u);
  KrDib* sameLook = renderer->altPicture(1);
  ASSERT_NE(sameLook, nullptr);
  EXPECT_EQ(middle(sameLook, &opaque), 0x0000F8u);
  EXPECT_TRUE(opaque);
  // A growing emphasis draws the object itself: no changed look.
  int32_t w = 0, h = 0;
  renderer->altPicture(2)->size(&w, &h);
  EXPECT_EQ(w * h, 0);
}

// A slide whose first step waits for a click keeps it after the transition.
TEST_F(ShowDrivingTest, AnOnClickStepWaitsForItsClick) {
  KwpPage* second = doc()->getPageAt(2);
  KwpFrame* a = addBox(doc(), second, KrRect(100, 100, 2000, 1000));
  second->ensureAnimTree()->add(effect(a->m_nId, kKwpAnimOnClick, kKwpAnimEntrance, 10, 300, 0));
  GlesSlideShow* renderer = doc()->m_view.slideShow;
  auto start = command(1034, 1, 0);
  ASSERT_EQ(KrRunSlideShow(reinterpret_cast<KrEngineCommand*>(start.data())), 1);
  auto next = command(1038, kKwpShowNext, 0);
  ASSERT_EQ(KrPlaySlideShow(reinterpret_cast<KrEngineCommand*>(next.data())), 1);
  StubClock::at(kBase, 400);
  EXPECT_TRUE(KrSlideShowTick());
  EXPECT_FALSE(renderer->isPlaying());
  EXPECT_EQ(KwpSlideShow::state(doc())->buildStep, -1);
  ASSERT_EQ(KrPlaySlideShow(reinterpret_cast<KrEngineCommand*>(next.data())), 1);
  EXPECT_TRUE(renderer->isPlaying()) << "the click starts the step";
  EXPECT_EQ(renderer->animEntries()->size(), 1u);
}

// The station's bytes by transition family, on 320 x 240 slides (d 1,000
// ms) and on the 1,280 x 720 slide of the dissolve.
TEST(SlideShowPlan, StationBytesByFamily) {
  struct Row {
    int32_t id, w, h;
    bool withBack;
    int64_t bytes;
  };
  // 320 x 240: a 24-bit picture 230,400 bytes; plain without back 691,200.
  const Row rows[] = {
      {5, 1280, 720, false, 2764800 + 5529600 + 85 * 48 * 2},
      {1, 320, 240, true, 230400 + 768000 + 5000000},
      {59, 320, 240, true, 30 * 76800 + 5000000},
      {125, 320, 240, false, 17 * 76800},
      {10, 320, 240, false, 691200 + 16000},
      {14, 320, 240, false, 691200 + 4000},
      {34, 320, 240, false, 691200 + 1440},
      {38, 320, 240, false, 691200 + 203},
      {52, 320, 240, false, 691200 + 70},
      {56, 320, 240, false, 691200 + 480},
      {57, 320, 240, false, 691200 + 640},
      {69, 320, 240, false, 691200 + 8 * 9 * 2},
      {70, 320, 240, false, 691200 + 25 * 28 * 6},
      {78, 320, 240, false, 691200 + 48 * 64 * 2},
      {82, 320, 240, false, 691200 + 6742},
      {84, 320, 240, false, 691200 + 48 * 64 * 2 + 6400},
      {90, 320, 240, false, 691200 + 70},
      {110, 320, 240, false, 17 * 76800 + 668},
      {133, 320, 240, false, 691200 + 4004},
      {146, 320, 240, false, 691200},
      // Tiny slides: cell sizes of 0 add nothing.
      {69, 5, 3, false, 3 * 16 + 6 * 15},
      {0, 0, 240, true, 0},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(GlesSlideShow::stationBytes(r.id, r.w, r.h, 1000, r.withBack), r.bytes) << r.id << " " << r.w;
  }
  // Beyond 32 bits the figure stays exact.
  EXPECT_EQ(GlesSlideShow::stationBytes(59, 100000, 100000, 0, false), int64_t{170000000000});
}

TEST_F(ShowDrivingTest, TheEstimateCoversTheStationAndTheFirstStep) {
  GlesSlideShow* renderer = doc()->m_view.slideShow;
  KwpPage* second = doc()->getPageAt(2);
  const int32_t w = doc()->m_viewport.toDevice(second->getWidth(), true);
  const int32_t h = doc()->m_viewport.toDevice(second->getHeight(), false);
  EXPECT_EQ(renderer->estimateMemory(doc(), 0, true), 0);
  EXPECT_EQ(renderer->estimateMemory(doc(), 3, true), 0);
  EXPECT_EQ(renderer->estimateMemory(doc(), 2, false), GlesSlideShow::stationBytes(8, w, h, 400, false))
      << "a slide without steps adds nothing for objects";
  KwpFrame* a = addBox(doc(), second, KrRect(0, 0, 1440, 1440));
  second->ensureAnimTree()->add(effect(a->m_nId, kKwpAnimOnClick, kKwpAnimEntrance, 13, 300, 0));
  const int64_t px = static_cast<int64_t>(doc()->m_viewport.toDevice(1440, true)) *
                     doc()->m_viewport.toDevice(1440, false);
  EXPECT_EQ(renderer->estimateMemory(doc(), 2, false),
            GlesSlideShow::stationBytes(8, w, h, 400, false) + 7 * px + 11 * px + 2000 + 4 +
                3 * static_cast<int64_t>(w) * h);
  EXPECT_EQ(renderer->estimateMemory(doc(), 2, true),
            GlesSlideShow::stationBytes(8, w, h, 400, true) + 7 * px + 2 * static_cast<int64_t>(w) * h +
                11 * px + 2000 + 4 + 3 * static_cast<int64_t>(w) * h);
}

TEST_F(ShowDrivingTest, AnEstimateAboveTheFreeHeapLetsCachedSlidePicturesGo) {
  KwpPage* first = doc()->getPageAt(1);
  KwpPage* second = doc()->getPageAt(2);
  first->setCachedImage(KrDibNew());
  second->setCachedImage2(KrDibNew());
  EXPECT_FALSE(doc()->m_view.releaseForSlideShow(doc(), 1000)) << "room enough";
  EXPECT_NE(first->cachedImage(), nullptr);
  EXPECT_TRUE(doc()->m_view.releaseForSlideShow(doc(), KrHeapFreeTotal() + 1));
  EXPECT_EQ(first->cachedImage(), nullptr);
  EXPECT_EQ(second->cachedImage2(), nullptr);
  EXPECT_FALSE(doc()->m_view.releaseForSlideShow(doc(), KrHeapFreeTotal() + 1)) << "nothing left to let go";
}

TEST_F(ShowDrivingTest, TheNextEffectQueryFollowsTheStepsAndTheAfterTime) {
  struct Row {
    const char* name;
    int32_t trigger;      // the second slide's first effect; 0 none
    uint8_t afterTime;    // the second slide moves on after its time
    int32_t clicks;       // steps played on the second slide
    int32_t expected;
  };
  const Row rows[] = {
      {"with previous, before the first step", kKwpAnimWithPrevious, 0, 0, 1},
      {"after previous, before the first step", kKwpAnimAfterPrevious, 0, 0, 1},
      {"on click, before the first step", kKwpAnimOnClick, 0, 0, 0},
      {"with previous, after the first step", kKwpAnimWithPrevious, 0, 1, 0},
      {"no steps", 0, 0, 0, 0},
      {"after-time", 0, 1, 0, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    KwpPage* second = doc()->getPageAt(2);
    delete second->m_pAnimTiming;
    second->m_pAnimTiming = nullptr;
    second->freeAnimSteps();
    second->m_bAdvanceAfterTime = row.afterTime;
    second->m_nAdvanceTime = 5000;
    // The wipe is still running when asked: no step has been handed over.
    second->m_nTransition = 8;
    if (row.trigger != 0) {
      KwpFrame* a = addBox(doc(), second, KrRect(0, 0, 1440, 1440));
      second->ensureAnimTree()->add(effect(a->m_nId, row.trigger, kKwpAnimEntrance, 10, 300, 0));
    }
    EXPECT_EQ(KrIsNextEffect(), 0) << "no show";
    auto start = command(1034, 2, 0);
    ASSERT_EQ(KrRunSlideShow(reinterpret_cast<KrEngineCommand*>(start.data())), 1);
    for (int32_t i = 0; i < row.clicks; ++i) {
      auto next = command(1038, kKwpShowNext, 0);
      ASSERT_EQ(KrPlaySlideShow(reinterpret_cast<KrEngineCommand*>(next.data())), 1);
    }
    EXPECT_EQ(KrIsNextEffect(), row.expected);
    auto end = command(1034, 0, 0);
    ASSERT_EQ(KrRunSlideShow(reinterpret_cast<KrEngineCommand*>(end.data())), 1);
  }
}

// A slide far larger than the screen is painted at the zoom that fits it, so
// that the show has the whole slide on the screen rather than its top left
// corner; the document's own zoom comes back once the picture is painted.
TEST_F(ShowDrivingTest, ASlideLargerThanTheScreenIsFittedToIt) {
  GlesSlideShow* renderer = doc()->m_view.slideShow;
  ASSERT_NE(renderer, nullptr);
  doc()->m_viewport.zoom = 40000;
  auto start = command(1034, 1, 0);
  ASSERT_EQ(KrRunSlideShow(reinterpret_cast<KrEngineCommand*>(start.data())), 1);
  ASSERT_NE(renderer->slideBitmap(), nullptr);
  int32_t sw = 0, sh = 0;
  renderer->slideBitmap()->size(&sw, &sh);
  EXPECT_LE(sw, kW);
  EXPECT_LE(sh, kH);
  EXPECT_TRUE(sw >= kW * 9 / 10 || sh >= kH * 9 / 10) << sw << "x" << sh << " fills the screen one way";
  EXPECT_EQ(doc()->m_viewport.zoom, 40000);
}
