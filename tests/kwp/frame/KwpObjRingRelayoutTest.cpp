// A change of stacking order that puts a picture behind the text, or takes
// it out from behind again, lays the text of the picture's page out anew:
// the lines beside it flow around it only while it stands in front.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kwp/model/caret/KwpView.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/undo/KwpUndoManager.h"
#include "tests/kwp/layout/KwpLayoutFixture.h"

namespace {

class KwpObjRingRelayoutTest : public KwpLayoutTest {
 protected:
  void SetUp() override {
    KwpLayoutTest::SetUp();
    doc()->m_nViewKind = 1;  // a word document puts objects behind the text
    // Body text area 1440..10466 (90 letters of 100 twips); a picture over
    // the first lines on the right, wrapped around, leaves 1440..6000.
    m_picture = new KwpFrame();
    m_picture->m_nType = kKwpFrameRect;
    m_picture->setId(doc()->issueFrameId(), 0);
    m_picture->m_rect = KrRect(6000, 1701, 11000, 2500);
    m_picture->m_nFlags0 = static_cast<uint8_t>((m_picture->m_nFlags0 & ~0x30) | (1 << 4));
    doc()->m_floatFrames.insertByOrder(m_picture, kKwpOrderAppend);
    m_picture->setPage(page(), 0);
    anchoringParagraph(body(), m_picture, 400);
    layoutAll(body());
    m_ring = new KwpObjRing();  // on the engine heap
  }
  void TearDown() override {
    delete m_ring;
    KwpLayoutTest::TearDown();
  }

  // The right end of the widest line beside the picture (page twips).
  int32_t widestBeside() {
    int32_t widest = -1;
    KwpLinkedText* list = body()->linkedText();
    for (KwpLine* l = list->first(); l != nullptr; l = list->nextInList(l)) {
      const uint32_t n = l->m_cellX.count();
      if (n == 0 || l->m_nTop + body()->m_rect.top >= 2500) continue;
      widest = std::max(widest, l->m_cellX.at(n - 1) + body()->m_rect.left);
    }
    return widest;
  }

  KwpFrame* m_picture = nullptr;
  KwpObjRing* m_ring = nullptr;
};

TEST_F(KwpObjRingRelayoutTest, TextFlowsAroundAPictureOnlyWhileItStandsInFront) {
  SCOPED_TRACE(dumpText(dump(body())));
  ASSERT_GT(widestBeside(), 0);
  ASSERT_LE(widestBeside(), 6000) << "wrapped around the picture";
  KwpView* view = &doc()->m_view;
  struct Step {
    const char* name;
    bool (*run)(KwpObjRing*, KwpDoc*, KwpView*);
    bool behind;  // the picture behind the text afterwards
  };
  const Step steps[] = {
      {"sent to the back", [](KwpObjRing* r, KwpDoc* d, KwpView*) { return r->sendToBack(d); }, true},
      {"undone", [](KwpObjRing*, KwpDoc* d, KwpView* v) { return d->m_undo.undo(d, v) == 1; }, false},
      {"redone", [](KwpObjRing*, KwpDoc* d, KwpView* v) { return d->m_undo.redo(d, v) == 1; }, true},
      {"undone again", [](KwpObjRing*, KwpDoc* d, KwpView* v) { return d->m_undo.undo(d, v) == 1; },
       false},
      {"a step backward", [](KwpObjRing* r, KwpDoc* d, KwpView*) { return r->sendBackward(d); }, true},
  };
  m_ring->append(m_picture);
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    ASSERT_TRUE(s.run(m_ring, doc(), view));
    EXPECT_EQ((m_picture->m_nFlags0 & 0x02) != 0, s.behind);
    SCOPED_TRACE(dumpText(dump(body())));
    if (s.behind) {
      EXPECT_GT(widestBeside(), 6000) << "the lines run over the picture";
    } else {
      EXPECT_LE(widestBeside(), 6000) << "the lines make room again";
    }
  }
}

}  // namespace
