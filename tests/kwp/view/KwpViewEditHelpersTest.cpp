// The view's small editing predicates over the selected objects.
#include <gtest/gtest.h>

#include "graphics/shape/KrShape.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/model/caret/KwpViewEnv.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/frames/KwpObjNode.h"
#include "kwp/model/text/KwpLineState.h"
#include "tests/kwp/layout/KwpFrameFixture.h"

namespace {

using KwpViewEditHelpersTest = KwpFrameTest;

// A selection is locked when a selected object, or a member of a selected
// group, carries one of the lock flags.
TEST_F(KwpViewEditHelpersTest, LockedSelectionLooksIntoGroups) {
  struct Case {
    const char* what;
    bool group;
    uint8_t lock;  // on the object itself, or on the group's second member
    int32_t expected;
  } cases[] = {
      {"plain object", false, 0x00, 0},
      {"locked object", false, 0x10, 1},
      {"group", true, 0x00, 0},
      {"group with a locked member", true, 0x20, 1},
  };
  for (const Case& c : cases) {
    doc()->m_selFrames.clear(false);
    KwpFrame* f = floating(c.group ? kKwpFrameGroup : 4, KrRect(1000, 1000, 5000, 3000));
    if (c.group) {
      member(f, 4, KrRect(1000, 1000, 3000, 3000));
      KwpFrame* second = member(f, 4, KrRect(3000, 1000, 5000, 3000));
      second->m_nAnchorLock = c.lock;
    } else {
      f->m_nAnchorLock = c.lock;
    }
    doc()->m_selFrames.append(f);
    EXPECT_EQ(doc()->m_view.hasLockedSelection(), c.expected) << c.what;
  }
  doc()->m_selFrames.clear(false);
}

// A quarter turn of a wide picture in line with the text makes its line
// rise as high as the picture is wide: the text around the anchor is laid
// out again.
TEST_F(KwpViewEditHelpersTest, TurningAnInlineObjectLaysItsLineOutAgain) {
  KwpFrame* pic = floating(kKwpFramePicture, KrRect(0, 0, 4000, 600), true);
  pic->setShapeFormat(KrShape::create(1, pic->m_rect));
  KwpLine* line = anchoringParagraph(body(), pic, 5);
  layoutAll(body());
  ASSERT_FALSE(KwpLineState::unplaced(line));
  const int32_t before = line->m_nExtentA;  // the picture stands on the line
  ASSERT_LT(before, 3000);
  ASSERT_TRUE(pic->isRotatable());
  doc()->m_selFrames.append(pic);
  doc()->m_view.commitRotation(&doc()->m_selFrames, 90, false);
  EXPECT_EQ(NormalizeAngle360(pic), 90);
  EXPECT_GT(line->m_nExtentA, 3000) << "was " << before;
  doc()->m_selFrames.clear(false);
}

// The selection's screen rectangles go to the editing environment: the
// focus frame as it is, the whole selection grown by a pixel on every side.
TEST_F(KwpViewEditHelpersTest, SelectionRectanglesArePublished) {
  KwpView* v = &doc()->m_view;
  v->setResolution(1440, 1440);  // a pixel a twip
  v->zoom = 10000;
  v->layoutFlags = 0;
  v->originX = v->originY = 0;
  KwpFrame* a = floating(4, KrRect(1000, 1000, 2000, 1500));
  KwpFrame* b = floating(4, KrRect(3000, 500, 3500, 4000));
  doc()->m_selFrames.append(a);
  doc()->m_selFrames.append(b);
  KwpViewEnv& env = KwpViewEnv::current();
  env.focusRect = env.selectionRect = KrRect(0, 0, 0, 0);
  v->publishObjectRects(&doc()->m_selFrames, doc()->m_selFrames.lastNode());
  EXPECT_EQ(env.focusRect, KrRect(3000, 500, 3500, 4000));
  EXPECT_EQ(env.selectionRect, KrRect(999, 499, 3501, 4001));
  // Without a ring only the focus moves.
  env.selectionRect = KrRect(0, 0, 0, 0);
  v->publishObjectRects(nullptr, doc()->m_selFrames.firstNode());
  EXPECT_EQ(env.focusRect, KrRect(1000, 1000, 2000, 1500));
  EXPECT_EQ(env.selectionRect, KrRect(0, 0, 0, 0));
  doc()->m_selFrames.clear(false);
}

}  // namespace
