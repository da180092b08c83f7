// How the page text puts lines into blocks (the nearest block below within
// 20 units of overlap and one line of its size, the next line instead when
// the nearest is far and off-centre), how characters of vertical text
// continue a column, what a point finds in reflow mode, and the clipping
// of one rectangle by another.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/viewer/PdfTextPage.h"
#include "pdf/viewer/PdfTextReflow.h"
#include "tests/common/KrTestHeap.h"

namespace {

using PdfTextJoinTest = KrTestHeap;

// A line of `text` with its left at x and its top at y, letters 20 wide.
struct Line {
  const char* text;
  float x, y;
};

void AddLine(PdfTextPage* page, const Line& l, float size, uintptr_t font = 1) {
  std::vector<PdfTextGlyph> g;
  float x = l.x;
  for (const char* c = l.text; *c != 0; ++c) {
    PdfTextGlyph t;
    t.left = x, t.right = x + 20;
    t.top = l.y, t.bottom = l.y + size * 4 / 3;
    t.baseline = l.y + size, t.fontSize = size;
    t.unicode = uint8_t(*c);
    t.mode = 0;
    g.push_back(t);
    x += 20;
  }
  ASSERT_TRUE(page->addString(g.data(), int32_t(g.size()), font));
}

// The blocks as their lines' texts: "a b|c|" for a block of lines a and b
// and one of line c.
std::string Blocks(const PdfTextPage& page) {
  std::string out;
  for (int32_t b = 0; b < page.blockCount(); ++b) {
    const PdfTextBlock& block = page.blockAt(b);
    for (int32_t li = block.firstLine; li < block.endLine; ++li) {
      if (li > block.firstLine) out += ' ';
      const PdfTextLine& l = page.lineAt(li);
      for (int32_t c = l.firstChar; c < l.endChar; ++c) {
        if (!page.charAt(c).synthetic) out += char(page.charAt(c).code);
      }
    }
    out += '|';
  }
  return out;
}

TEST_F(PdfTextJoinTest, ALineJoinsTheNearestBlockAboveItWithinItsReach) {
  // Size 40: lines of 53.3 units; size 60: 80 units.
  const float h40 = 40.0f * 4 / 3, h60 = 60.0f * 4 / 3;
  struct Case {
    const char* what;
    float size;
    std::vector<Line> lines;
    const char* blocks;
  } const cases[] = {
      {"columns drawn line by line across, right to left", 40,
       {{"bbbb", 1000, 0}, {"aaaa", 0, 0}, {"dddd", 1000, h40 + 6}, {"cccc", 0, h40 + 6}},
       "bbbb dddd|aaaa cccc|"},
      {"a close line below", 40, {{"aaaa", 0, 0}, {"bbbb", 0, h40 + 10}}, "aaaa bbbb|"},
      {"overlapping by 18", 60, {{"aaaa", 0, 0}, {"bbbb", 0, h60 - 18}}, "aaaa bbbb|"},
      {"overlapping by 25", 60, {{"aaaa", 0, 0}, {"bbbb", 0, h60 - 25}}, "aaaa|bbbb|"},
      {"further than a line of its size", 40, {{"aaaa", 0, 0}, {"bbbb", 0, h40 + 45}}, "aaaa|bbbb|"},
      {"no overlap across", 40, {{"aaaa", 0, 0}, {"bbbb", 200, h40 + 5}}, "aaaa|bbbb|"},
      {"the nearer of two, within 29 units, though drawn last", 40,
       {{"aaaaaaaaaaaaaaaaaaaa", 0, 0}, {"bbbbbbbbbbbbbbbbbbbb", 0, h40 + 35}, {"cccccccccccccccccccc", 300, h40 + 20}},
       "aaaaaaaaaaaaaaaaaaaa cccccccccccccccccccc|bbbbbbbbbbbbbbbbbbbb|"},
      {"the next line, centred, over a nearer one off-centre beyond 29", 40,
       {{"aaaaaaaaaaaaaaaaaaaa", 0, 0}, {"bbbbbbbbbbbbbbbbbbbb", 0, h40 + 38}, {"cccccccccccccccccccc", 300, h40 + 32}},
       "aaaaaaaaaaaaaaaaaaaa bbbbbbbbbbbbbbbbbbbb|cccccccccccccccccccc|"},
      {"a drop cap takes nothing in", 40, {{"W", 0, 0}, {"ords", 0, 159.5f}}, "W|ords|"},
      {"a capital of the line's size is no drop cap", 40, {{"A", 0, 0}, {"line", 0, h40 + 5}}, "A line|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PdfTextPage page(1, 3000, 3000);
    for (size_t i = 0; i < c.lines.size(); ++i) {
      // The drop cap is three times the size of the line below it.
      const float size = c.lines[i].text[0] == 'W' ? c.size * 3 : c.size;
      AddLine(&page, c.lines[i], size, i + 1);
    }
    page.finish();
    EXPECT_EQ(Blocks(page), c.blocks);
    // Every character still names its line, every line its block.
    for (int32_t b = 0; b < page.blockCount(); ++b) {
      for (int32_t li = page.blockAt(b).firstLine; li < page.blockAt(b).endLine; ++li) {
        EXPECT_EQ(page.lineAt(li).block, b);
        for (int32_t ch = page.lineAt(li).firstChar; ch < page.lineAt(li).endChar; ++ch) {
          EXPECT_EQ(page.charAt(ch).line, li);
        }
      }
    }
  }
}

TEST_F(PdfTextJoinTest, AStoppedJoinLeavesTheRemainingLinesABlockEach) {
  // 30 pairs of close lines, the pairs far apart: the 20th block asks,
  // is told to stop, and the 19 pairs before it are the only ones joined.
  PdfTextPage page(1, 3000, 30000);
  for (int32_t i = 0; i < 30; ++i) {
    AddLine(&page, {"aa", 0, float(i * 300)}, 40);
    AddLine(&page, {"bb", 0, float(i * 300 + 60)}, 40);
  }
  int32_t asked = 0;
  page.finish([](void* d) { return ++*static_cast<int32_t*>(d) >= 1; }, &asked);
  EXPECT_GE(asked, 1);
  EXPECT_EQ(page.blockCount(), 19 + 22);
}

TEST_F(PdfTextJoinTest, VerticalTextContinuesItsColumnFromItsEndInItsFont) {
  // A column 40 wide at x 100 whose first character ends at y 40; the
  // second character's place and font.
  struct Case {
    const char* what;
    float left, top;
    uintptr_t font;
    int32_t lines;
  } const cases[] = {
      {"right below", 100, 40, 1, 1},
      {"4 units back up", 100, 36, 1, 1},
      {"6 units back up", 100, 34, 1, 2},
      {"3 units right of the column", 143, 40, 1, 1},
      {"6 units right of it", 146, 40, 1, 2},
      {"another font", 100, 40, 2, 2},
      {"the next column to the left, at the top", 50, 0, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PdfTextPage page(1, 3000, 3000);
    PdfTextGlyph a;
    a.left = 100, a.right = 140, a.top = 0, a.bottom = 40, a.baseline = 40, a.fontSize = 40;
    a.unicode = 0x4E00, a.mode = 14;
    PdfTextGlyph b = a;
    b.left = c.left, b.right = c.left + 40, b.top = c.top, b.bottom = c.top + 40;
    b.unicode = 0x4E01;
    ASSERT_TRUE(page.addString(&a, 1, 1));
    ASSERT_TRUE(page.addString(&b, 1, c.font));
    EXPECT_EQ(page.lineCount(), c.lines);
  }
}

TEST_F(PdfTextJoinTest, APointFindsItsBlockOnThePageOrInItsReflow) {
  PdfTextPage t(1, 2000, 2000);
  AddLine(&t, {"alpha", 100, 160}, 40);
  t.finish();
  PdfTextReflow r;
  r.reflowPage(t, 100, 800, 5, 100, 0);
  const PdfReflowLine& line = r.lineAt(0);
  const float rx = float(line.left + 2), ry = float(line.top + 10);
  // Where the reflow put the text, and where the page has it.
  EXPECT_EQ(t.findBlockAt(rx, ry, &r), 0);
  EXPECT_EQ(t.findBlockAt(rx, ry), -1);
  EXPECT_EQ(t.findBlockAt(110, 170), 0);
  EXPECT_EQ(t.findBlockAt(110, 170, &r), r.findBlockAt(110, 170));
}

TEST_F(PdfTextJoinTest, ARectangleIsClippedByAnotherInPlace) {
  struct Case {
    float a[4], b[4], out[4];
  } const cases[] = {
      {{0, 0, 100, 100}, {50, 20, 100, 30}, {50, 20, 50, 30}},
      {{10, 10, 20, 20}, {0, 0, 100, 100}, {10, 10, 20, 20}},
      {{0, 0, 10, 10}, {50, 50, 10, 10}, {50, 50, 0, 0}},  // apart: no width, no height
      {{0, 0, 100, 10}, {20, 30, 10, 10}, {20, 30, 10, 0}},
  };
  for (const Case& c : cases) {
    float a[4] = {c.a[0], c.a[1], c.a[2], c.a[3]};
    PdfIntersectRect(a, c.b);
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(a[k], c.out[k]) << k;
  }
}

}  // namespace
