#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KrRefPng.h"
#include "common/text/KrString.h"
#include "font/KrDrawMarkedText.h"
#include "font/KrFontContext.h"
#include "tests/font/FontTestFixture.h"

namespace {

KrString Text(const std::u16string& s) {
  return KrString(reinterpret_cast<const KrChar*>(s.data()), uint32_t(s.size()));
}

// A mark list of (first, last) pairs.
KrArray Marks(std::initializer_list<std::pair<int32_t, int32_t>> pairs) {
  KrArray a;
  std::vector<int32_t> flat;
  for (const auto& p : pairs) flat.push_back(p.first), flat.push_back(p.second);
  a.duplicate(reinterpret_cast<const uint8_t*>(flat.data()), uint32_t(flat.size() * 4));
  return a;
}

// The anchors the label reports, and a marking mode other than 1.
struct Hooks {
  static uint32_t mode0() { return 0; }
  static void anchor(bool first, const KrRect& r) { (first ? g_first : g_last) = r; }
  static KrRect g_first, g_last;
};
KrRect Hooks::g_first, Hooks::g_last;

struct Cell {
  int32_t l, t, r, b;
};

class KrDrawMarkedTextTest : public FontEngineFixture {
 protected:
  void SetUp() override {
    FontEngineFixture::SetUp();
    m_font = std::make_unique<KrFontContext>();
    const char16_t face[] = u"Arial";
    m_font->setFaceName(reinterpret_cast<const uint16_t*>(face), 5);
    m_font->setSize(14, 1000);
    m_font->setColor(0x000000);
  }
  void TearDown() override {
    KrInstallMarkedTextHooks(nullptr);
    m_font.reset();
    FontEngineFixture::TearDown();
  }
  KrPainter& painter(int32_t w, int32_t h) {
    KrPainter& p = target(w, h);
    p.selectFont(m_font.get());
    return p;
  }
  // Draws and answers every character's rectangle.
  std::vector<Cell> layout(KrPainter& p, const KrRect& r, uint32_t flags, const std::u16string& s,
                           const KrArray* a = nullptr, const KrArray* b = nullptr) {
    KrMarkedTextRects out;
    out.rects.resize(uint32_t(s.size() * 16));
    const KrString text = Text(s);
    KrDrawMarkedText(&p, r, flags, &text, 16, a, b, &out);
    std::vector<Cell> cells(s.size());
    if (!s.empty()) std::memcpy(cells.data(), out.rects.data(), s.size() * 16);
    m_union = KrRect(out.unionLeft, out.unionTop, out.unionRight, out.unionBottom);
    return cells;
  }
  std::unique_ptr<KrFontContext> m_font;
  KrRect m_union;
};

}  // namespace

TEST_F(KrDrawMarkedTextTest, SingleLinePlacement) {
  KrPainter& p = painter(300, 100);
  const std::u16string s = u"Label";
  const std::vector<Cell> left = layout(p, KrRect(10, 20, 290, 80), 0, s);
  const int32_t total = left.back().r - left.front().l;
  ASSERT_GT(total, 20);
  EXPECT_EQ(left[0].l, 10);
  EXPECT_EQ(left[0].t, 20);
  EXPECT_EQ(left[0].b, 36);
  for (size_t i = 1; i < s.size(); ++i) EXPECT_EQ(left[i].l, left[i - 1].r);
  EXPECT_EQ(m_union, KrRect(10, 20, 10 + total, 36));
  struct Case {
    uint32_t flags;
    int32_t x, y;
  } cases[] = {
      {kMarkedTextRight, 290 - total, 20},
      {kMarkedTextCentre, 10 + 140 - total / 2, 20},
      {kMarkedTextRight | kMarkedTextCentre, 290 - total, 20},
      {kMarkedTextBottom, 10, 80},
      {kMarkedTextMiddle | kMarkedTextBottom, 10, 20 + 30 - 8},
      // Text that fits keeps one line even when wrapping is asked.
      {kMarkedTextWrap | kMarkedTextBottom, 10, 80},
  };
  for (const Case& c : cases) {
    const std::vector<Cell> cells = layout(p, KrRect(10, 20, 290, 80), c.flags, s);
    EXPECT_EQ(cells[0].l, c.x) << c.flags;
    EXPECT_EQ(cells[0].t, c.y) << c.flags;
  }
}

TEST_F(KrDrawMarkedTextTest, WrappingAtCharactersSpacesAndThaiClusters) {
  KrPainter& p = painter(300, 200);
  const std::u16string s = u"abcdefgh";
  const std::vector<Cell> one = layout(p, KrRect(0, 0, 300, 200), 0, s);
  // A width that ends exactly after "abc" keeps c on the first line.
  const int32_t three = one[2].r - one[0].l;
  std::vector<Cell> cells = layout(p, KrRect(0, 0, three, 200), kMarkedTextWrap, s);
  EXPECT_EQ(cells[2].t, 0);
  EXPECT_EQ(cells[3].t, 16 + 5);  // the next line, 16 + 16 / 3 down
  EXPECT_EQ(cells[3].l, 0);
  // One unit narrower: c begins the second line.
  cells = layout(p, KrRect(0, 0, three - 1, 200), kMarkedTextWrap, s);
  EXPECT_EQ(cells[1].t, 0);
  EXPECT_EQ(cells[2].t, 21);
  // A first character wider than the box leaves an empty first line.
  cells = layout(p, KrRect(0, 0, 2, 200), kMarkedTextWrap, s);
  EXPECT_EQ(cells[0].t, 21);
  // Breaks at spaces: the word moves to the next line whole.
  const std::u16string words = u"ab cdefg";
  const std::vector<Cell> w1 = layout(p, KrRect(0, 0, 300, 200), 0, words);
  const int32_t upToE = w1[5].r - w1[0].l;
  cells = layout(p, KrRect(0, 0, upToE, 200), kMarkedTextWrap | kMarkedTextWordBreak, words);
  EXPECT_EQ(cells[2].t, 0);   // the space ends the first line
  EXPECT_EQ(cells[3].t, 21);  // "cdefg" on the second
  EXPECT_EQ(cells[3].l, 0);
  // Thai consonants may break between them, but a space further back wins.
  const std::u16string thai = u"xx \u0E02\u0E02\u0E02\u0E02\u0E02";
  const std::vector<Cell> t1 = layout(p, KrRect(0, 0, 300, 200), 0, thai);
  const int32_t upToFourth = t1[6].r - t1[0].l;
  cells = layout(p, KrRect(0, 0, upToFourth, 200), kMarkedTextWrap | kMarkedTextWordBreak, thai);
  EXPECT_EQ(cells[2].t, 0);
  EXPECT_EQ(cells[3].t, 21);
  const std::u16string thaiOnly = u"\u0E02\u0E02\u0E02\u0E02\u0E02\u0E02";
  const std::vector<Cell> t2 = layout(p, KrRect(0, 0, 300, 200), 0, thaiOnly);
  const int32_t four = t2[3].r - t2[0].l;
  cells = layout(p, KrRect(0, 0, four, 200), kMarkedTextWrap | kMarkedTextWordBreak, thaiOnly);
  EXPECT_EQ(cells[3].t, 0) << "the consonants break at the overflow";
  EXPECT_EQ(cells[4].t, 21);
}

TEST_F(KrDrawMarkedTextTest, MarksAndTheirColours) {
  KrPainter& p = painter(200, 40);
  static KrMarkedTextHooks hooks{nullptr, Hooks::anchor};
  KrInstallMarkedTextHooks(&hooks);
  const KrArray first = Marks({{1, 2}}), second = Marks({{2, 4}});
  const KrString text = Text(u"abcdef");
  p.m_nConstAlpha = 200;
  KrMarkedTextRects out;
  out.rects.resize(6 * 16);
  KrDrawMarkedText(&p, KrRect(0, 0, 200, 40), 0, &text, 16, &first, &second, &out);
  EXPECT_EQ(p.m_nConstAlpha, 200);  // put back
  EXPECT_EQ(ViewerMarkKindAt(2, &first, &second), 1);  // both lists: the first wins
  EXPECT_EQ(ViewerMarkKindAt(3, &first, &second), 2);
  EXPECT_EQ(ViewerMarkKindAt(5, &first, &second), 0);
  EXPECT_EQ(ViewerMarkKindAt(1, nullptr, nullptr), 0);
  Cell c[6];
  std::memcpy(c, out.rects.data(), sizeof c);
  EXPECT_EQ(Hooks::g_first.left, c[3].l);  // the first kind-2 character of the line
  EXPECT_EQ(Hooks::g_last.left, c[4].l);
  // Marked cells are tinted where no glyph ink is: below the baseline at
  // the cell's bottom row.
  const auto px = [&](int32_t x, int32_t y) {
    return reinterpret_cast<const uint16_t*>(m_dib->bits())[y * 200 + x];
  };
  const auto red = [&](int32_t x, int32_t y) { return (px(x, y) >> 11) << 3; };
  EXPECT_LT(red((c[3].l + c[3].r) / 2, 15), 200);   // 0x969600 at half strength
  EXPECT_LT(red((c[1].l + c[1].r) / 2, 15), 240);   // 0xBEBEBE at half strength
  EXPECT_GE(red((c[5].l + c[5].r) / 2, 15), 240);

  // With another marking mode the first list's characters get no cell.
  hooks.searchMarkingMode = Hooks::mode0;
  clear();
  KrDrawMarkedText(&p, KrRect(0, 0, 200, 40), 0, &text, 16, &first, &second, &out);
  EXPECT_GE(red((c[1].l + c[1].r) / 2, 15), 240);
  EXPECT_LT(red((c[3].l + c[3].r) / 2, 15), 200);

  // White text: its own cell colours, and the constant alpha is 255 after.
  m_font->setColor(0xFFFFFF);
  p.m_nConstAlpha = 90;
  KrDrawMarkedText(&p, KrRect(0, 0, 200, 40), 0, &text, 16, &first, &second, &out);
  EXPECT_EQ(p.m_nConstAlpha, 255);
}

TEST_F(KrDrawMarkedTextTest, NothingForEmptyTextsAndBoxesWithoutWidthWrapALineACharacter) {
  KrPainter& p = painter(60, 80);
  p.m_nConstAlpha = 77;
  const KrString empty;
  const KrString text = Text(u"abc");
  KrMarkedTextRects out;
  out.unionLeft = 5;
  KrDrawMarkedText(&p, KrRect(0, 0, 60, 30), 0, &empty, 16, nullptr, nullptr, &out);
  KrDrawMarkedText(nullptr, KrRect(0, 0, 60, 30), 0, &text, 16, nullptr, nullptr, &out);
  EXPECT_EQ(out.unionLeft, 5);
  EXPECT_EQ(p.m_nConstAlpha, 77);
  EXPECT_EQ(inked(), 0);
  // A box without width (or turned inside out) still draws: wrapped, every
  // character overflows and stands on a line of its own after an empty
  // first line; unwrapped, the label is placed by the single-line rules.
  struct Case {
    KrRect box;
    uint32_t flags;
    int32_t firstTop, secondTop;  // tops of the first two characters
  } cases[] = {
      {KrRect(10, 0, 10, 30), kMarkedTextWrap, 21, 42},
      {KrRect(10, 0, 0, 30), kMarkedTextWrap, 21, 42},
      {KrRect(10, 0, 10, 30), 0, 0, 0},
  };
  for (const Case& c : cases) {
    clear();
    const std::vector<Cell> cells = layout(p, c.box, c.flags, u"abc");
    EXPECT_GT(inked(), 0) << c.flags;
    EXPECT_EQ(cells[0].l, 10) << c.flags;
    EXPECT_EQ(cells[0].t, c.firstTop) << c.flags;
    EXPECT_EQ(cells[1].t, c.secondTop) << c.flags;
  }
  EXPECT_EQ(p.m_nConstAlpha, 77);  // put back after every call
  // Hostile boxes and heights end.
  KrDrawMarkedText(&p, KrRect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX),
                   kMarkedTextWrap | kMarkedTextMiddle | kMarkedTextCentre, &text, -32768, nullptr,
                   nullptr, nullptr);
  KrDrawMarkedText(&p, KrRect(0, 0, 1, 30), kMarkedTextWrap | kMarkedTextBottom, &text, 32767,
                   nullptr, nullptr, nullptr);
  KrDrawMarkedText(&p, KrRect(0, 0, INT32_MIN, 30), kMarkedTextWrap | kMarkedTextBottom, &text,
                   32767, nullptr, nullptr, nullptr);
}

TEST_F(KrDrawMarkedTextTest, AWrappedBoxWithSearchHitsMatchesItsReference) {
  KrPainter& p = painter(160, 90);
  const KrArray hits = Marks({{4, 9}, {25, 30}}), current = Marks({{15, 20}});
  const KrString text = Text(u"Find marked words in a small wrapped box");
  KrDrawMarkedText(&p, KrRect(6, 4, 154, 86), kMarkedTextWrap | kMarkedTextWordBreak | kMarkedTextCentre,
                   &text, 16, &current, &hits, nullptr);
  KrExpectMatchesRef(*m_dib, std::string(KR_FONT_REF_DIR) + "/marked_text_box.png");
}
