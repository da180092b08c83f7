// The symbol-font face tests: whole names, ASCII case folded.
#include <gtest/gtest.h>

#include "font/KrSymbolFonts.h"

namespace {

TEST(KrSymbolFontsTest, FaceNames) {
  // Each row goes to both functions, so a face that one accepts must be refused by the other. The
  // near misses matter most: a trailing space, or one letter too many or too few, is no match.
  struct Case {
    const char16_t* face;
    bool wingdings;
    bool symbol;
  } cases[] = {
      {u"Wingdings", true, false},
      {u"wingdings 2", true, false},
      {u"WINGDINGS 3", true, false},
      {u"Webdings", true, false},
      {u"Wingdings 4", false, false},
      {u"Wingding", false, false},
      {u"Wingdings ", false, false},
      {u"Symbol", false, true},
      {u"symbol", false, true},
      {u"Symbols", false, false},
      {u"", false, false},
      {u"Sym\u00F6bol", false, false},
  };
  for (const Case& c : cases) {
    const uint16_t* face = reinterpret_cast<const uint16_t*>(c.face);
    EXPECT_EQ(KrIsWingdingsFont(face), c.wingdings);
    EXPECT_EQ(KrIsSymbolFont(face), c.symbol);
  }
  // Null needs its own calls, since the empty string in the table is still a valid pointer.
  EXPECT_FALSE(KrIsWingdingsFont(nullptr));
  EXPECT_FALSE(KrIsSymbolFont(nullptr));
}

}  // namespace
