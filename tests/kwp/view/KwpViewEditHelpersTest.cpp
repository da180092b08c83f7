// The view's small editing predicates over the selected objects.
#include <gtest/gtest.h>

#include "kwp/model/caret/KwpView.h"
#include "kwp/model/frames/KwpFrameList.h"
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

}  // namespace
