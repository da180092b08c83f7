// The word separators of the record pages' reading text, the view-mode
// command and the page objects' search-mark reset.
#include <gtest/gtest.h>

#include "common/KrTestHeap.h"
#include "kwp/KrObjectList.h"
#include "kwp/KrRunList.h"
#include "kwp/KrTextRun.h"
#include "viewer/KrDocView.h"
#include "viewer/KrSearchControl.h"
#include "viewer/KrViewEntryNeeds.h"

namespace {

TEST(ReadingText, SeparatorsTable) {
  struct Case {
    uint16_t unit;
    bool separates;
  } cases[] = {
      {' ', true},     {'!', true},     {'/', true},     {'0', false},   {'9', false},  {':', true},
      {'@', true},     {'A', false},    {'[', true},     {'`', true},    {'z', false},  {'{', true},
      {0x00BB, true},  {0x00BC, false}, {0x00E9, false}, {0x0E01, false}, {0x1FFF, false},
      {0x2003, false}, {0x200B, false}, {0x200C, true},  {0x2014, true}, {0x2190, true}, {0x25A0, true},
      {0x2600, true},  {0x266B, true},  {0x266C, false}, {0xAC00, false}, {0x5B00, true}, {0x0900, true},
      {0x0D0A, true},  {0x000D, true},  {0x000A, false}, {0x0009, false},
  };
  for (const Case& c : cases) EXPECT_EQ(ViewerIsReadingSeparator(c.unit), c.separates) << std::hex << c.unit;
}

}  // namespace

namespace {

// The view-mode command needs a loaded document; the page objects' search
// marks go back to none.
class PageModeEntries : public KrTestHeap {};

TEST_F(PageModeEntries, PageModeWithoutADocumentAndTheMarkReset) {
  for (int32_t mode : {256, 258, 259, 260}) EXPECT_EQ(KrSetPageMode(mode, 0, 0), 0) << mode;
  KrObjectList list;
  auto* line = new KrRunList();
  KrTextRun* run = line->appendRun();
  const uint16_t text[] = {'a', 'b', 'c'};
  ASSERT_TRUE(run->setUnits(text, 3));
  ASSERT_TRUE(run->syncArrays());
  run->setMark(1, kTextMarkHit);
  run->setMark(2, kTextMarkCurrent);
  ASSERT_TRUE(list.append(line));
  KrDocView view;
  KrForEachPageObject(&view, &list);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(run->markAt(i), kTextMarkNone) << i;
  KrForEachPageObject(&view, nullptr);
  list.clearItems();
}

}  // namespace
