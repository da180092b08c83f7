// The measuring pass of one line, read off the typesetting context's arrays:
// shaping that absorbs cells, the vertical-frame rules for punctuation after
// kana, horizontal-in-vertical pairs and rotated characters without an
// advance, and the HWP rule that drops the spacing of trailing characters.
// The cell measurer gives Latin characters half the size and CJK the size.
#include <memory>
#include <string>
#include <vector>

#include "kwp/base/KwpFontRecord.h"
#include "kwp/base/KwpFontTable.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/layout/KwpLayoutFixture.h"
#include "kwp/layout/KwpTypesetter.h"
#include "kwp/model/document/KwpLayoutDocState.h"

namespace {

class KwpMeasurePassTest : public KwpLayoutTest {
 protected:
  KwpFrame* box(uint8_t vertical) {
    KwpFrame* f = newFrame(kKwpFrameTextBox, KrRect(0, 0, 20000, 200000));
    f->m_nVertical = vertical;
    f->m_nDirection2 = vertical != 0 ? 1 : 0;
    return f;
  }
  // Measures the text (a paragraph mark after it with `mark`) in a new frame,
  // horizontal or vertical; the cells take the property record `prop`.
  KwpTypesetter& measure(uint8_t vertical, const std::u16string& text, uint16_t prop = 0,
                         bool mark = false) {
    KwpFrame* f = box(vertical);
    KwpLine* line = paragraph(f, text, prop, 0, mark);
    m_ts.emplace_back(new KwpTypesetter());
    KwpTypesetter& ts = *m_ts.back();
    EXPECT_TRUE(ts.bind(doc(), page(), f, line));
    ts.availWidth = 100000;
    EXPECT_TRUE(ts.measureLine(0));
    return ts;
  }
  static std::vector<int32_t> advances(const KwpTypesetter& ts) {
    std::vector<int32_t> v;
    for (int32_t i = 0; i < ts.countCells(); ++i) v.push_back(ts.adv(i));
    return v;
  }
  static std::vector<int32_t> heights(KwpTypesetter& ts) {
    std::vector<int32_t> v;
    for (int32_t i = 0; i < ts.countCells(); ++i) v.push_back(*ts.heights.elementAt(i));
    return v;
  }
  static uint16_t shaped(KwpTypesetter& ts, int32_t i) { return *ts.shapedCodes.elementAt(i); }
  uint16_t props(void (*edit)(KwpCharProps*)) {
    KwpCharProps p;
    p.size = p.altSize = 200;
    edit(&p);
    return static_cast<uint16_t>(doc()->m_charProps.findOrAdd(p));
  }
  void TearDown() override {
    m_ts.clear();
    KwpLayoutTest::TearDown();
  }
  std::vector<std::unique_ptr<KwpTypesetter>> m_ts;
};

// alef, lam, lam, heh standing alone is the one ligature cell U+FDF2 on the
// alef: the three letters it stands for draw nothing and take no room.
TEST_F(KwpMeasurePassTest, AllahLigatureAbsorbsTheThreeLettersAfterTheAlef) {
  KwpTypesetter& ts = measure(0, u"\u0627\u0644\u0644\u0647");
  EXPECT_EQ(shaped(ts, 0), 0xFDF2);
  for (int32_t i = 1; i < 4; ++i) {
    EXPECT_EQ(shaped(ts, i), 0) << i;
    EXPECT_EQ(ts.adv(i), 0) << i;
  }
  EXPECT_EQ(ts.runningWidth, ts.adv(0));
  // Followed by another letter of the word the letters keep their forms.
  KwpTypesetter& longer = measure(0, u"\u0627\u0644\u0644\u0647\u0628");
  EXPECT_NE(shaped(longer, 0), 0xFDF2);
  EXPECT_NE(shaped(longer, 1), 0);
}

// In a vertical frame a comma or full stop after kana is measured as the
// ideographic comma or full stop (a full cell in the stand-in, not half).
TEST_F(KwpMeasurePassTest, VerticalPunctuationAfterKanaTakesTheIdeographicForm) {
  struct Case {
    const char16_t* text;
    int32_t advance;
  };
  const Case cases[] = {
      {u"\u3042,", 200},  // after hiragana: U+3001
      {u"\u30A2.", 200},  // after katakana: U+3002
      {u"a,", 100},       // after a Latin letter: the comma itself
  };
  for (const Case& c : cases)
    EXPECT_EQ(measure(1, c.text).adv(1), c.advance) << std::hex << static_cast<int>(c.text[0]);
  EXPECT_EQ(measure(0, u"\u3042,").adv(1), 100) << "horizontal frames keep the comma";
}

// Vertical frames: two Latin letters or digits marked horizontal-in-vertical
// share one cell (the second widens the first, the first gives up its
// advance); a rotated character with the zero-advance bit takes no advance.
TEST_F(KwpMeasurePassTest, VerticalPairsShareACellAndZeroAdvanceCharactersTakeNone) {
  KwpTypesetter& pair = measure(1, u"12", props([](KwpCharProps* p) { p->attrB = 0x40; }));
  EXPECT_EQ(advances(pair), (std::vector<int32_t>{0, 200}));
  EXPECT_EQ(heights(pair), (std::vector<int32_t>{200, 100}));
  EXPECT_EQ(pair.runningWidth, 200);

  KwpTypesetter& plain = measure(1, u"12");
  EXPECT_EQ(advances(plain), (std::vector<int32_t>{100, 100})) << "unmarked digits keep their cells";

  KwpTypesetter& zero = measure(1, u"\u0410b", props([](KwpCharProps* p) { p->attrA = 0x04; }));
  EXPECT_EQ(zero.adv(0), 0);
  EXPECT_EQ(heights(zero)[0], 200);
}

// HWP layout: a positive character spacing is dropped for a character that
// only spaces follow up to the paragraph mark, not for one at the end of a
// line that continues (no mark behind it).
TEST_F(KwpMeasurePassTest, HwpTrailingSpacingDropsOnlyBeforeAMark) {
  KwpLayoutDocState::setHwpLayout(doc(), true);
  const uint16_t spaced = props([](KwpCharProps* p) {
    p->spacing = 50;
    p->extFlags = 0x20;  // absolute
  });
  KwpTypesetter& ended = measure(0, u"ab  ", spaced, true);
  EXPECT_EQ(ended.spc(0), 50);
  EXPECT_EQ(ended.spc(1), 0) << "only spaces up to the mark";
  EXPECT_EQ(measure(0, u"ab  ", spaced).spc(1), 50) << "no mark ends the line";
}

// One character's width from its property record (the cell measurer: half
// the size for Latin, the size for CJK): fixed widths, the shrink of
// sub/superscript, the size floor, and the two kinds of space.
TEST_F(KwpMeasurePassTest, CharacterWidths) {
  KwpFontRecord seoul;
  seoul.clear();
  const uint16_t seoulName[] = {0xC11C, 0xC6B8, 0xB3C4, 0xC2DC, 0};
  seoul.setFaceName(seoulName);
  const int32_t seoulIndex = doc()->m_fonts.findOrAdd(seoul);
  ASSERT_GE(seoulIndex, 0);
  struct Case {
    const char* what;
    uint16_t ea, latin, style, scale;
    int32_t eaFont;
    char16_t prev, code, next;
    int32_t want;
  };
  const Case cases[] = {
      {"form feed", 200, 200, 0, 100, 0, 0, 12, 0, 100000},
      {"tab", 200, 200, 0, 100, 0, 0, 9, 0, 0},
      {"line feed", 200, 200, 0, 100, 0, 0, 10, 0, 0},
      {"superscript A at 130", 200, 200, 0x0001, 100, 0, 0, 'A', 0, 65},
      {"size floor 20", 10, 10, 0, 100, 0, 0, 'A', 0, 10},
      {"space between Hangul: half the East Asian size", 400, 200, 0, 100, 0, 0xAC00, ' ', 0xAC00, 200},
      {"space between Latin letters: the Latin space", 400, 200, 0, 100, 0, 'a', ' ', 'b', 100},
      {"Seoul face narrows the space to 81 percent", 400, 200, 0, 100, seoulIndex, 0xAC00, ' ', 0xAC00, 162},
      {"and scales a scaled one by 162 percent", 400, 200, 0, 200, seoulIndex, 0xAC00, ' ', 0xAC00, 324},
  };
  for (const Case& c : cases) {
    KwpCharProps p;
    p.size = c.ea;
    p.altSize = c.latin;
    p.style = c.style;
    p.widthScale = c.scale;
    p.eastAsianFont = static_cast<uint16_t>(c.eaFont);
    KwpItemList cells(3);
    const char16_t codes[3] = {c.prev, c.code, c.next};
    for (int32_t i = 0; i < 3; ++i) {
      cells.cellAt(i)->code = codes[i];
      cells.cellAt(i)->propIndex = 0;
    }
    EXPECT_EQ(KwpTypesetter::measureChar(doc(), &p, c.code, &cells, 1, 0), c.want) << c.what;
  }
}

}  // namespace

