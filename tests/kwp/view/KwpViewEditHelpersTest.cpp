// The view's small editing predicates over the selected objects.
#include <gtest/gtest.h>

#include "graphics/shape/KrShape.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/model/frames/KwpFrameList.h"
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

}  // namespace
