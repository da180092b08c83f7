// Slide animations in the model: the effect tree keeps its grouping rules
// through every edit, and a slide's transition and steps answer the show.
#include <gtest/gtest.h>

#include <string>

#include "kwp/model/document/KwpAnimation.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/slides/KwpSlideRandom.h"
#include "tests/kwp/KwpModelFixture.h"

namespace {

KwpAnimEffect* Effect(int32_t id, int32_t start, int32_t category = kKwpAnimEntrance,
                      int32_t preset = 10) {
  auto* e = new KwpAnimEffect();
  e->frameId = id;
  e->startType = start;
  e->category = category;
  e->preset = preset;
  return e;
}

// The tree as text: click groups in brackets, sub-groups split by "|",
// each effect as its frame id and start (c click, w with, a after).
std::string Dump(const KwpAnimTree& t) {
  std::string s;
  for (const auto& c : t.clicks) {
    s += "[";
    for (size_t g = 0; g < c->groups.size(); ++g) {
      if (g > 0) s += "|";
      for (const auto& e : c->groups[g]->effects) {
        s += std::to_string(e->frameId);
        s += e->startType == kKwpAnimOnClick        ? 'c'
             : e->startType == kKwpAnimWithPrevious ? 'w'
             : e->startType == kKwpAnimAfterPrevious ? 'a'
                                                     : '?';
      }
    }
    s += "]";
  }
  return s;
}

// Builds a tree from a list of (id, start) pairs by adding in order.
void Build(KwpAnimTree& t, std::initializer_list<std::pair<int32_t, int32_t>> effects) {
  for (const auto& e : effects) t.add(Effect(e.first, e.second));
}

constexpr int32_t C = kKwpAnimOnClick, W = kKwpAnimWithPrevious, A = kKwpAnimAfterPrevious;

// The effects live on the engine heap.
class KwpAnimTreeTest : public KrTestHeap {};

TEST_F(KwpAnimTreeTest, AddingPlacesEffectsByTheirStart) {
  KwpAnimTree t;
  t.add(Effect(1, W));  // a first effect may start with the previous one
  EXPECT_EQ(Dump(t), "[1w]");
  Build(t, {{2, A}, {3, W}, {4, C}, {5, W}, {6, C}});
  EXPECT_EQ(Dump(t), "[1w|2a3w][4c5w][6c]");
  EXPECT_EQ(t.effectCount(), 6);
  EXPECT_EQ(t.clickCount(), 3);
  EXPECT_EQ(t.groupCount(), 4);
  KwpAnimPlace at;
  ASSERT_NE(t.effectAt(3, &at), nullptr);
  EXPECT_EQ(at.click, 0);
  EXPECT_EQ(at.group, 1);
  EXPECT_EQ(at.index, 1);
  EXPECT_EQ(t.effectAt(0), nullptr);
  EXPECT_EQ(t.effectAt(7), nullptr);
}

TEST_F(KwpAnimTreeTest, ChangingAStartReformsTheGroups) {
  struct Case {
    int32_t n;
    int32_t start;
    const char* expected;
  };
  // Each case starts from [1c][2c3w|4a5w][6c].
  const Case cases[] = {
      {2, A, "[1c|2a3w|4a5w][6c]"},   // a click group joins the one before
      {2, W, "[1c2w3w|4a5w][6c]"},    // its first sub-group joins the last one before
      {4, W, "[1c][2c3w4w5w][6c]"},   // a sub-group joins the one before
      {3, A, "[1c][2c|3a|4a5w][6c]"}, // the sub-group splits
      {4, C, "[1c][2c3w][4c5w][6c]"}, // the click group splits
      {5, C, "[1c][2c3w|4a][5c][6c]"},
      {1, A, "[1a][2c3w|4a5w][6c]"},  // the first effect re-forms nothing
      {2, 9, "[1c][2?3w|4a5w][6c]"},  // an unknown start re-forms nothing
  };
  for (const Case& c : cases) {
    KwpAnimTree t;
    Build(t, {{1, C}, {2, C}, {3, W}, {4, A}, {5, W}, {6, C}});
    ASSERT_TRUE(t.setStartType(c.n, c.start, true));
    EXPECT_EQ(Dump(t), c.expected) << "effect " << c.n << " to " << c.start;
    EXPECT_EQ(t.effectAt(c.n)->state & kKwpAnimStartChanged, kKwpAnimStartChanged);
  }
  KwpAnimTree t;
  EXPECT_FALSE(t.setStartType(1, C, true));
}

TEST_F(KwpAnimTreeTest, DeletingAndMovingKeepTheRules) {
  KwpAnimTree t;
  Build(t, {{1, C}, {2, C}, {3, W}, {4, C}});
  delete t.take(4);  // the only effect of its click group: the group goes
  EXPECT_EQ(Dump(t), "[1c][2c3w]");
  delete t.take(2);  // the followers join the click group before
  EXPECT_EQ(Dump(t), "[1c3w]");
  EXPECT_EQ(t.take(5), nullptr);

  KwpAnimTree m;
  Build(m, {{1, C}, {2, C}, {3, C}});
  ASSERT_TRUE(m.move(3, 1));  // to the front: a click group of its own
  EXPECT_EQ(Dump(m), "[3c][1c][2c]");
  ASSERT_TRUE(m.move(1, 3));
  EXPECT_EQ(Dump(m), "[1c][2c][3c]");
  // Past the list, to itself or from nowhere: refused, nothing written.
  EXPECT_FALSE(m.move(1, 4));
  EXPECT_FALSE(m.move(0, 1));
  EXPECT_FALSE(m.move(2, 2));
  EXPECT_EQ(Dump(m), "[1c][2c][3c]");

  KwpAnimTree w;
  Build(w, {{1, C}, {2, W}, {3, C}});
  ASSERT_TRUE(w.move(3, 2));  // after effect 1, keeping its own click start
  EXPECT_EQ(Dump(w), "[1c][3c2w]");
}

TEST_F(KwpAnimTreeTest, DuplicateMapsTargetsAndDropsUnknownOnes) {
  KwpAnimTree t;
  Build(t, {{1, C}, {2, C}, {3, W}});
  auto map = [](void*, int32_t id) { return id == 2 ? 0 : id + 100; };
  std::unique_ptr<KwpAnimTree> copy(t.duplicate(map, nullptr));
  ASSERT_NE(copy, nullptr);
  // Dropping effect 2 leaves 3 (with previous) to join the click before.
  EXPECT_EQ(Dump(*copy), "[101c103w]");
}

class SlidePageTest : public KwpModelTest {
 protected:
  void SetUp() override {
    KwpModelTest::SetUp();
    doc()->newDocument(kKwpDocPptx, 7);
    page = doc()->getPageAt(1);
    ASSERT_NE(page, nullptr);
  }
  void TearDown() override {
    KwpSetTransitionRandom(nullptr);
    KwpModelTest::TearDown();
  }
  KwpFrame* addFrame() {
    KwpFrame* f = doc()->createFrame(kKwpFrameTextBox);
    f->setContent(f->createContent(kKwpFrameTextBox));
    f->m_rect = KrRect(100, 100, 2000, 1000);
    f->setPage(page, 0);
    doc()->m_floatFrames.insertByOrder(f, kKwpOrderAppend);
    return f;
  }
  KwpPage* page = nullptr;
};

TEST_F(SlidePageTest, RandomTransitionResolvesThroughTheReplaceableSource) {
  page->m_nTransition = 58;
  static int32_t draws[] = {0, 58, 146, 77};
  static int32_t next = 0;
  next = 0;
  KwpSetTransitionRandom([] { return draws[next++ % 4]; });
  EXPECT_EQ(page->getTransitionEffect(true), 77);  // 0, 58 and 146 are drawn again
  EXPECT_EQ(page->getTransitionEffect(false), 58);
  KwpSetTransitionRandom(nullptr);
  for (int i = 0; i < 50; ++i) {
    const int32_t id = page->getTransitionEffect(true);
    EXPECT_TRUE(id >= 1 && id <= 145 && id != 58) << id;
  }
  page->m_nTransitionDuration = 700;
  page->m_bAdvanceAfterTime = 1;
  page->m_nAdvanceTime = 3000;
  KwpPage::TransitionInfo info{};
  doc()->m_bAutoAdvance = 0;
  KwpSetTransitionRandom([] { return int32_t(12); });
  page->getTransitionInfo(&info);
  EXPECT_EQ(info.id, 12);
  EXPECT_EQ(info.duration, 700);
  EXPECT_EQ(info.optionA, 1);
  EXPECT_EQ(info.optionB, 3000);
  EXPECT_EQ(info.optionC, 0);  // automatic advance is off
}

TEST_F(SlidePageTest, StepsAndVisibility) {
  EXPECT_EQ(page->getAnimStepCount(), 0);
  int32_t g = -1;
  EXPECT_EQ(page->stepAnimation(&g, false), 0);
  KwpFrame* a = addFrame();
  KwpFrame* b = addFrame();
  KwpAnimTree* t = page->ensureAnimTree();
  ASSERT_NE(t, nullptr);
  t->add(Effect(a->m_nId, C, kKwpAnimEntrance));
  t->add(Effect(a->m_nId, C, kKwpAnimEmphasis));
  t->add(Effect(b->m_nId, C, kKwpAnimEntrance));  // b enters in group 2
  EXPECT_EQ(page->getAnimStepCount(), 3);
  EXPECT_FALSE(page->isShapeShownAtStep(1, b->m_nId, true));
  EXPECT_TRUE(page->isShapeShownAtStep(3, b->m_nId, true));
  page->m_animMode[0] = 1;
  EXPECT_FALSE(page->isShapeShownAtStep(2, b->m_nId, true));
  EXPECT_TRUE(page->isShapeShownAtStep(3, b->m_nId, true));
  page->m_animMode[0] = 0;
  EXPECT_EQ(page->stepAnimation(&g, true), 1);
  EXPECT_EQ(g, 0);
  g = 2;
  EXPECT_EQ(page->stepAnimation(&g, true), 0);

  // Build steps of the show over click groups.
  int32_t step = -1;
  EXPECT_FALSE(page->shownAtBuildStep(b->m_nId, step));
  EXPECT_FALSE(page->shownAtBuildStep(a->m_nId, step));
  ASSERT_EQ(page->nextAnimationStep(&step, false), 1);
  EXPECT_TRUE(page->shownAtBuildStep(a->m_nId, step));
  EXPECT_FALSE(page->shownAtBuildStep(b->m_nId, step));
  ASSERT_EQ(page->nextAnimationStep(&step, false), 1);
  ASSERT_EQ(page->nextAnimationStep(&step, false), 1);
  EXPECT_TRUE(page->shownAtBuildStep(b->m_nId, step));
  EXPECT_EQ(page->nextAnimationStep(&step, false), 0);
  EXPECT_EQ(step, 2);
  EXPECT_EQ(page->nextAnimationStep(&step, true), 1);
  EXPECT_EQ(step, 1);
}

TEST_F(SlidePageTest, SelectionNarrowsTheStepsOfTheCurrentSlide) {
  KwpFrame* a = addFrame();
  KwpFrame* b = addFrame();
  KwpAnimTree* t = page->ensureAnimTree();
  t->add(Effect(a->m_nId, C));
  t->add(Effect(b->m_nId, C));
  t->add(Effect(b->m_nId, W));
  t->add(Effect(a->m_nId, C));
  doc()->m_view.currentPage = 1;
  doc()->m_selFrames.append(b);
  ASSERT_EQ(page->getAnimStepCount(), 1);  // only b's click group stays
  EXPECT_EQ(page->getAnimSteps()->effectCount(), 2);
  page->freeAnimSteps();
  doc()->m_selFrames.clear(false);
  EXPECT_EQ(page->getAnimStepCount(), 3);

  std::vector<KwpAnimEffect> effects;
  std::vector<KwpFrame*> shapes;
  std::vector<KrPoint> at;
  EXPECT_EQ(page->collectStepShapes(1, nullptr, &effects, &shapes, &at), 0);
  ASSERT_EQ(shapes.size(), 2u);
  EXPECT_EQ(shapes[0], b);
  EXPECT_EQ(at[0].x, 100);
  EXPECT_EQ(page->collectStepShapes(-1, nullptr, &effects, &shapes, &at), 0);
}

TEST_F(SlidePageTest, ADuplicatedSlideAnimatesItsOwnCopies) {
  KwpFrame* a = addFrame();
  page->ensureAnimTree()->add(Effect(a->m_nId, C));
  KwpPage* copy = KwpPage::duplicate(page, nullptr);
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy->m_pAnimTiming, nullptr);
  const int32_t id = copy->m_pAnimTiming->effectAt(1)->frameId;
  EXPECT_NE(id, a->m_nId);
  bool found = false;
  for (KwpFrame* f = doc()->m_floatFrames.first(); f != nullptr; f = doc()->m_floatFrames.next(f)) {
    if (f->m_nId == id) found = f->storedPage() == copy;
  }
  EXPECT_TRUE(found);
  // The copy's frames go with the copy.
  for (KwpFrame* f = doc()->m_floatFrames.first(); f != nullptr;) {
    KwpFrame* next = doc()->m_floatFrames.next(f);
    if (f->storedPage() == copy) doc()->m_floatFrames.remove(f);
    f = next;
  }
  delete copy;
}

}  // namespace
