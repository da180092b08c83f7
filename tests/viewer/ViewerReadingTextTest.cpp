// The word separators of the record pages' reading text.
#include <gtest/gtest.h>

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
