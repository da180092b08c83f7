// Text-reflow mode: the page text laid out again into the view's width
// (line breaking, joined hyphens, the smallest size, pictures scaled to
// fit, columns side by side), the layout's stops and page extents, and the
// controller and the viewer showing reflowed pages.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "pdf/PdfOperatorTable.h"
#include "pdf/render/PdfPageLayout.h"
#include "pdf/viewer/PdfDocView.h"
#include "pdf/viewer/PdfPageTable.h"
#include "pdf/viewer/PdfPageView.h"
#include "pdf/viewer/PdfTextPage.h"
#include "pdf/viewer/PdfTextReflow.h"
#include "pdf/viewer/PdfViewer.h"
#include "pdf/viewer/PdfViewerGlue.h"
#include "pdf/PdfViewer.h"
#include "tests/common/KrTestHeap.h"
#include "tests/pdf/PdfTestPdf.h"
#include "viewer/screen/commands/KrScreenImages.h"

namespace {

const bool kTablesInstalled = (PdfOperatorTable::install(), true);

// Glyphs of `text` from x on `baseline`, each `advance` wide.
std::vector<PdfTextGlyph> Set(const std::string& text, float x, float baseline, float size = 40,
                              float advance = 20) {
  std::vector<PdfTextGlyph> g;
  for (char c : text) {
    PdfTextGlyph t;
    t.left = x, t.right = x + advance;
    t.top = baseline - size, t.bottom = baseline + size / 3;
    t.baseline = baseline, t.fontSize = size;
    t.unicode = uint8_t(c);
    t.mode = 0;
    g.push_back(t);
    x += advance;
  }
  return g;
}

void Add(PdfTextPage* page, const std::vector<PdfTextGlyph>& g) {
  ASSERT_TRUE(page->addString(g.data(), int32_t(g.size()), 1));
}

// The reflow's text line by line ('|' between lines), hidden characters
// left out.
std::string Lines(const PdfTextPage& t, const PdfTextReflow& r) {
  std::string out;
  for (int32_t i = 0; i < r.lineCount(); ++i) {
    const PdfReflowLine& l = r.lineAt(i);
    if (l.kind != 0) {
      out += "[picture]|";
      continue;
    }
    float prevRight = -1;
    for (int32_t c = l.firstChar; c < l.endChar; ++c) {
      float rect[4];
      if (!r.charRect(c, rect)) continue;
      if (prevRight >= 0 && rect[0] > prevRight + 0.5f) out += ' ';
      out += char(t.charAt(c).code);
      prevRight = rect[2];
    }
    out += '|';
  }
  return out;
}

std::string Utf8(const KrString& s) {
  std::string out;
  for (int32_t i = 0; i < s.length(); ++i) out.push_back(char(s.unicode()[i].ucs));
  return out;
}

using PdfTextReflowTest = KrTestHeap;

TEST_F(PdfTextReflowTest, LinesBreakAnewAtTheViewWidth) {
  // Two page lines of one block; 40-unit type at zoom 100 is 21 pixels,
  // a 20-unit advance 10.5 pixels.
  PdfTextPage t(1, 2000, 2000);
  Add(&t, Set("alpha beta gamma", 100, 200));
  Add(&t, Set("delta epsilon", 100, 250));
  t.finish();
  ASSERT_EQ(t.blockCount(), 1);
  struct Case {
    int32_t width;
    const char* lines;
  } cases[] = {
      {1000, "alpha beta gamma delta epsilon|"},
      {150, "alpha beta|gamma delta|epsilon|"},
      {100, "alpha|beta|gamma|delta|epsilon|"},
      // Narrower than a word: the word is cut at the edge.
      {60, "alph|a|beta|gamm|a|delt|a|epsi|lon|"},
  };
  for (const Case& c : cases) {
    PdfTextReflow r;
    const int32_t extent = r.reflowPage(t, c.width, 800, 5, 100, 0);
    EXPECT_EQ(Lines(t, r), c.lines) << c.width;
    int32_t bottom = 0;
    for (int32_t i = 0; i < r.lineCount(); ++i) {
      const PdfReflowLine& l = r.lineAt(i);
      EXPECT_GE(l.left, 5) << c.width;
      EXPECT_LE(l.right, c.width - 5) << c.width;
      EXPECT_GE(l.top, bottom) << c.width << " line " << i;  // lines go down
      bottom = l.bottom;
    }
    // Lines 1.35 times their size apart, one paragraph gap after the block.
    EXPECT_EQ(extent, 5 + r.lineCount() * (21 * 9 * 15 / 100) + 10) << c.width;
  }
}

TEST_F(PdfTextReflowTest, AWideGapBecomesAWideSpaceAtMost) {
  // "ab" and "cd" on one line with 460 units between them (a column gap).
  PdfTextPage t(1, 2000, 2000);
  std::vector<PdfTextGlyph> g = Set("ab", 100, 200);
  const std::vector<PdfTextGlyph> cd = Set("cd", 600, 200);
  g.insert(g.end(), cd.begin(), cd.end());
  Add(&t, g);
  t.finish();
  PdfTextReflow r;
  r.reflowPage(t, 1000, 800, 5, 100, 0);
  ASSERT_EQ(Lines(t, r), "ab cd|");
  float b[4], c[4];
  ASSERT_TRUE(r.charRect(1, b));
  ASSERT_TRUE(r.charRect(3, c));  // after the gap character
  EXPECT_NEAR(c[0] - b[2], 21 * 0.6, 0.01);
  // Both words are runs of their own (the gap moved the second).
  EXPECT_EQ(r.lineAt(0).endRun - r.lineAt(0).firstRun, 2);
}

TEST_F(PdfTextReflowTest, AHyphenAtALineEndJoinsTheWord) {
  PdfTextPage t(1, 2000, 2000);
  Add(&t, Set("inter-", 100, 200));
  Add(&t, Set("national", 100, 250));
  t.finish();
  PdfTextReflow r;
  r.reflowPage(t, 1000, 800, 5, 100, 0);
  EXPECT_EQ(Lines(t, r), "international|");
  int32_t hyphen = -1;
  for (int32_t c = 0; c < t.charCount(); ++c) {
    if (t.charAt(c).code == '-') hyphen = c;
  }
  ASSERT_GE(hyphen, 0);
  EXPECT_EQ(r.charFlags(hyphen) & PdfTextReflow::kHidden, PdfTextReflow::kHidden);
  float rect[4];
  EXPECT_FALSE(r.charRect(hyphen, rect));
  // A hyphen inside a line, or before a line that does not go on, stays.
  PdfTextPage u(1, 2000, 2000);
  Add(&u, Set("well-known", 100, 200));
  u.finish();
  PdfTextReflow s;
  s.reflowPage(u, 1000, 800, 5, 100, 0);
  EXPECT_EQ(Lines(u, s), "well-known|");
}

TEST_F(PdfTextReflowTest, SizesFollowTheZoomDownToTheSmallest) {
  struct Case {
    float size;
    double zoom;
    int32_t reflowSize;
  } cases[] = {
      {40, 100, 21}, {40, 200, 42}, {41, 75, 16}, {6, 100, 8}, {10, 75, 8},
      {4000, 100, PdfTextReflow::kMaxSize},  // a poster headline fits a screen
  };
  for (const Case& c : cases) {
    PdfTextPage t(1, 2000, 2000);
    Add(&t, Set("ab", 100, 200, c.size, c.size / 2));
    t.finish();
    PdfTextReflow r;
    r.reflowPage(t, 1000, 800, 5, c.zoom, 0);
    ASSERT_EQ(r.lineCount(), 1);
    const PdfReflowRun& run = r.runAt(r.lineAt(0).firstRun);
    EXPECT_NEAR(run.scale * c.size, c.reflowSize, 0.01) << c.size << " at " << c.zoom;
    // The size is the line's height to the next line.
    EXPECT_EQ(r.lineAt(0).bottom - r.lineAt(0).top, c.reflowSize * 9 * 15 / 100);
  }
}

TEST_F(PdfTextReflowTest, PicturesKeepTheirSizeOrShrinkToFit) {
  struct Case {
    float w, h;
    int32_t viewW, viewH;
    int32_t outW, outH;
  } cases[] = {
      // 600 x 300 units are 320 x 160 pixels at zoom 100: wider than a
      // usable width of 300, so 300 x 150.
      {600, 300, 310, 1000, 300, 150},
      {300, 200, 1000, 1000, 160, 106},  // fits: kept
      {300, 800, 1000, 410, 150, 400},  // too tall: the height limits
  };
  for (const Case& c : cases) {
    PdfTextPage t(1, 2000, 2000);
    t.addImage(100, 100, 100 + c.w, 100 + c.h, 7);
    t.finish();
    ASSERT_EQ(t.flowCount(), 1);
    PdfTextReflow r;
    r.reflowPage(t, c.viewW, c.viewH, 5, 100, 0);
    ASSERT_EQ(r.lineCount(), 1);
    const PdfReflowLine& l = r.lineAt(0);
    EXPECT_EQ(l.kind, 1);
    EXPECT_EQ(l.right - l.left, c.outW) << c.w << "x" << c.h;
    EXPECT_EQ(l.bottom - l.top, c.outH) << c.w << "x" << c.h;
    // Centred across the usable width.
    EXPECT_NEAR(l.left - 5, (c.viewW - 10 - c.outW) / 2, 1);
    float f[4];
    ASSERT_TRUE(r.flowRect(0, f));
    EXPECT_EQ(int32_t(f[0]), l.left);
    // Its middle shows the middle of the picture on the page.
    float px = 0, py = 0;
    ASSERT_TRUE(r.pagePointAt(t, (f[0] + f[2]) / 2, (f[1] + f[3]) / 2, &px, &py));
    EXPECT_NEAR(px, 100 + c.w / 2, 4);
    EXPECT_NEAR(py, 100 + c.h / 2, 4);
  }
  // A picture small on the page gets no flow and so no place.
  PdfTextPage small(1, 2000, 2000);
  small.addImage(100, 100, 250, 500, 7);
  small.finish();
  PdfTextReflow r;
  r.reflowPage(small, 1000, 1000, 5, 100, 0);
  EXPECT_EQ(r.lineCount(), 0);
}

TEST_F(PdfTextReflowTest, PagedLayoutStartsAColumnWhereTheHeightEnds) {
  PdfTextPage t(1, 2000, 2000);
  Add(&t, Set("one two three four five six", 100, 200));
  t.finish();
  PdfTextReflow r;
  // Lines of 28 pixels, two to a column of 70 (5 margin each side).
  const int32_t extent = r.reflowPage(t, 100, 70, 5, 100, PdfTextReflow::kPaged);
  ASSERT_EQ(Lines(t, r), "one two|three|four|five six|");
  EXPECT_EQ(r.lineAt(0).left, 5);
  EXPECT_EQ(r.lineAt(1).left, 5);
  EXPECT_EQ(r.lineAt(2).left, 105);
  EXPECT_EQ(r.lineAt(2).top, 5);
  EXPECT_EQ(r.lineAt(3).left, 105);
  EXPECT_EQ(extent, 100 + 100 - 5);
}

TEST_F(PdfTextReflowTest, QueriesAnswerInReflowCoordinates) {
  PdfTextPage t(1, 2000, 2000);
  Add(&t, Set("alpha beta", 100, 200));
  t.finish();
  PdfTextReflow r;
  r.reflowPage(t, 100, 800, 5, 100, 0);
  ASSERT_EQ(Lines(t, r), "alpha|beta|");
  // "beta" is text 6..10: one rectangle on the second reflow line.
  agg::pod_bvector<float> rects;
  r.lineRects(t, 6, 10, &rects);
  ASSERT_EQ(rects.size(), 4u);
  const PdfReflowLine& second = r.lineAt(1);
  EXPECT_NEAR(rects[0], second.left, 0.5);
  EXPECT_GE(rects[1], second.top - 1);
  // The whole text: one rectangle a line.
  rects.remove_all();
  r.lineRects(t, 0, 10, &rects);
  EXPECT_EQ(rects.size(), 8u);
  // The character nearest a point of the second line is in "beta".
  const int32_t at = r.nearestIndex(t, float(second.left + 2), float(second.top + 10));
  EXPECT_EQ(at, 6);
  EXPECT_EQ(r.findBlockAt(float(second.left + 2), float(second.top + 10)), 0);
  EXPECT_EQ(r.findBlockAt(-5, -5), -1);
  // The text under an area of the reflowed page: the area over both lines'
  // first letters picks "a" and "b"; one over the whole second line "beta".
  struct Area {
    float x, y, w, h;
    const char* text;
    unsigned rects;
  } areas[] = {
      {0, 0, 12, 200, "a b", 2},
      {float(second.left), float(second.top), 200, float(second.bottom - second.top), "beta", 1},
      {900, 900, 10, 10, "", 1},  // nothing there: the area itself comes back
  };
  for (const Area& a : areas) {
    agg::pod_bvector<float> got;
    KrString words;
    const float area[4] = {a.x, a.y, a.w, a.h};
    r.getRectsText(t, area, 1, true, &got, &words);
    EXPECT_EQ(Utf8(words), a.text) << a.text;
    EXPECT_EQ(got.size(), 4 * a.rects) << a.text;
  }
  // A reflow point maps back through its run onto the page: the middle of
  // the reflowed "b" is the middle of the page's "b" (x 220..240).
  float b[4], px = 0, py = 0;
  ASSERT_TRUE(r.charRect(t.charIndexOfText(6), b));
  ASSERT_TRUE(r.pagePointAt(t, (b[0] + b[2]) / 2, (b[1] + b[3]) / 2, &px, &py));
  EXPECT_NEAR(px, 230, 0.5);
  EXPECT_NEAR(py, 200 - 40 + (40 + 40 / 3.0) / 2, 0.5);
  // The block's place: both reflow lines.
  float block[4];
  ASSERT_TRUE(r.regionRect(kPdfFlowText, 0, block));
  EXPECT_EQ(block[1], float(r.lineAt(0).top));
  EXPECT_EQ(block[3], float(second.bottom));
  EXPECT_FALSE(r.regionRect(kPdfFlowText, 5, block));
  int32_t first = 0, end = 0;
  r.rangeBetween(t, float(second.left + 2), float(second.top + 10), float(second.left + 2),
                 float(second.top + 10), true, &first, &end);
  EXPECT_EQ(first, 6);
  EXPECT_EQ(end, 10);
}

// A line of text above two pictures, the second the smaller.
struct TextAndPictures {
  PdfTextPage text{1, 2000, 2000};
  PdfTextReflow reflow;
  int32_t pictures[2] = {-1, -1};  // their flows, top first
  float boxes[2][4] = {};          // their reflowed boxes (left, top, right, bottom)
  TextAndPictures() {
    Add(&text, Set("alpha beta", 100, 200));
    text.addImage(100, 400, 700, 700, 7);
    text.addImage(100, 900, 500, 1200, 8);
    text.finish();
    reflow.reflowPage(text, 1000, 2000, 5, 100, 0);
    int32_t n = 0;
    for (int32_t i = 0; i < text.flowCount() && n < 2; ++i) {
      if (text.flowAt(i).kind == kPdfFlowPicture && reflow.flowRect(i, boxes[n])) pictures[n++] = i;
    }
  }
};

TEST_F(PdfTextReflowTest, PointsAndItemsAnswerInReflowCoordinates) {
  TextAndPictures f;
  const PdfTextPage& t = f.text;
  const PdfTextReflow& r = f.reflow;
  ASSERT_EQ(Lines(t, r), "alpha beta|[picture]|[picture]|");
  ASSERT_GE(f.pictures[1], 0);
  const float* big = f.boxes[0];
  const float* small = f.boxes[1];
  ASSERT_LE(big[3], small[1]);  // the pictures follow the text down the column
  float b[4];
  ASSERT_TRUE(r.charRect(t.charIndexOfText(6), b));  // the "b" of "beta"
  const PdfTextChar& pageB = t.charAt(t.charIndexOfText(6));

  // Hit test: on reflowed characters, edges included; where the page had
  // the character, or beside the reflowed line, nothing.
  struct Hit {
    float x, y;
    int32_t hit;
    const char* what;
  } hits[] = {
      {(b[0] + b[2]) / 2, (b[1] + b[3]) / 2, 1, "the middle of the reflowed b"},
      {b[0], b[1], 1, "its top-left corner"},
      {b[2], b[3], 1, "its bottom-right corner"},
      {(pageB.left + pageB.right) / 2, (pageB.top + pageB.bottom) / 2, 0, "the b's place on the page"},
      {float(r.lineAt(0).right) + 5, (b[1] + b[3]) / 2, 0, "past the reflowed line"},
      {(big[0] + big[2]) / 2, (big[1] + big[3]) / 2, 0, "a picture"},
  };
  for (const Hit& h : hits) EXPECT_EQ(r.hitTest(h.x, h.y), h.hit) << h.what;

  // Item rectangles are the reflowed boxes as x, y, width, height.
  float item[4];
  ASSERT_TRUE(r.getItemRect(t, 3, 6, item));
  EXPECT_FLOAT_EQ(item[0], b[0]);
  EXPECT_FLOAT_EQ(item[1], b[1]);
  EXPECT_FLOAT_EQ(item[2], b[2] - b[0]);
  EXPECT_FLOAT_EQ(item[3], b[3] - b[1]);
  ASSERT_TRUE(r.getItemRect(t, 2, f.pictures[1], item));
  EXPECT_FLOAT_EQ(item[1], small[1]);
  EXPECT_FLOAT_EQ(item[3], small[3] - small[1]);
  EXPECT_FALSE(r.getItemRect(t, 3, -1, item));
  EXPECT_FALSE(r.getItemRect(t, 3, t.textLength(), item));
  EXPECT_FALSE(r.getItemRect(t, 2, t.flowCount(), item));
  EXPECT_FALSE(r.getItemRect(t, 1, 0, item));
  for (int32_t i = 0; i < t.flowCount(); ++i) {
    if (t.flowAt(i).kind != kPdfFlowPicture) EXPECT_FALSE(r.getItemRect(t, 2, i, item)) << i;
  }

  // Reading position: down the reflowed column, not across the page.
  struct Position {
    float y;
    int32_t index, kind;
    const float* box;  // expected box top (pictures), or null
    const char* what;
  } positions[] = {
      {0, 0, 3, nullptr, "above everything: the first character"},
      {b[3] + 1, f.pictures[0], 2, big, "below the text: the first picture"},
      {(big[1] + big[3]) / 2, f.pictures[0], 2, big, "inside the first picture"},
      {big[3] + 1, f.pictures[1], 2, small, "past the first picture: the second"},
      {small[3] + 1, -1, 0, nullptr, "below everything: nothing"},
  };
  for (const Position& p : positions) {
    int32_t kind = 0;
    float rect[4] = {};
    EXPECT_EQ(r.findPosition(t, 500, p.y, &kind, rect), p.index) << p.what;
    if (p.index < 0) continue;
    EXPECT_EQ(kind, p.kind) << p.what;
    if (p.box != nullptr) {
      EXPECT_FLOAT_EQ(rect[1], p.box[1]) << p.what;
      EXPECT_FLOAT_EQ(rect[3], p.box[3] - p.box[1]) << p.what;
    } else {
      EXPECT_FLOAT_EQ(rect[1], b[1]) << p.what;  // the first line's top
    }
  }

  // The largest picture, clipped to an area of the reflowed page.
  struct Largest {
    float clip[4];
    const float* box;
    const char* what;
  } largest[] = {
      {{0, 0, 1000, 5000}, big, "both whole: the bigger"},
      {{0, small[1], 1000, 5000}, small, "only the smaller in the area"},
      {{0, big[3] - 2, 1000, small[1] - big[3] + 10}, small, "more of the smaller in the area"},
      {{5000, 5000, 10, 10}, big, "neither: the first"},
  };
  for (const Largest& l : largest) {
    float out[4];
    ASSERT_TRUE(r.getLargestPicture(t, l.clip, out)) << l.what;
    EXPECT_FLOAT_EQ(out[1], l.box[1]) << l.what;
    EXPECT_FLOAT_EQ(out[3], l.box[3] - l.box[1]) << l.what;
  }
  PdfTextPage none(1, 2000, 2000);
  Add(&none, Set("text", 100, 200));
  none.finish();
  PdfTextReflow nr;
  nr.reflowPage(none, 1000, 2000, 5, 100, 0);
  float out[4];
  EXPECT_FALSE(nr.getLargestPicture(none, nullptr, out));
}

TEST_F(PdfTextReflowTest, BlockJoiningAsksToStopEveryTwentyBlocks) {
  // Twenty lines far apart (a block each), then ten set close (one block).
  auto build = [](PdfTextPage* t) {
    for (int i = 0; i < 20; ++i) Add(t, Set("far", 100, 200 + 200 * float(i)));
    for (int i = 0; i < 10; ++i) Add(t, Set("near", 100, 4200 + 50 * float(i)));
  };
  struct Case {
    bool stop;
    int32_t blocks;
  } cases[] = {{false, 21}, {true, 30}};
  for (const Case& c : cases) {
    PdfTextPage t(1, 2000, 5000);
    build(&t);
    struct Ask {
      bool stop;
      int32_t calls = 0;
    } ask{c.stop};
    t.finish(
        [](void* data) {
          auto* a = static_cast<Ask*>(data);
          ++a->calls;
          return a->stop;
        },
        &ask);
    EXPECT_EQ(t.blockCount(), c.blocks) << c.stop;
    // At the twentieth block, then between the stages of the analysis; never
    // after a stop.
    if (c.stop) {
      EXPECT_EQ(ask.calls, 1);
    } else {
      EXPECT_GE(ask.calls, 3);
    }
    // The text is whole either way.
    EXPECT_EQ(t.charCount(), 20 * 3 + 10 * 4);
  }
}

TEST_F(PdfTextReflowTest, TheLayoutGivesReflowedPagesTheirExtents) {
  class Sizes : public PdfPageSizeSource {
   public:
    int32_t layoutPageCount() const override { return 3; }
    void layoutPageSize(int32_t, int32_t dpiX, int32_t dpiY, int32_t* w, int32_t* h) const override {
      *w = 600 * dpiX / 300, *h = 900 * dpiY / 300;
    }
  } sizes;
  const PdfReflowStop stops[] = {{5, 5, 100, 33, 0, 0, 0}, {5, 33, 100, 61, 0, 0, 1}};
  struct Case {
    uint32_t flags;
    int32_t extent;
    int32_t expected;  // the page's length along the flow
  } cases[] = {
      {kPdfLayoutContinuous, 1000, 1000},
      {kPdfLayoutContinuous, 100, 400},  // at least a view (reflowed pages have no margins)
      {kPdfLayoutSinglePage, 1000, 56 + 400},  // first to last stop and a view
      {kPdfLayoutContinuous | kPdfLayoutHorizontal, 450, 600},  // whole view widths
      {kPdfLayoutContinuous | kPdfLayoutHorizontal, 300, 300},
  };
  for (const Case& c : cases) {
    PdfPageLayout l(&sizes, 300, 400, 7200, 0, c.flags, 0);
    l.setViewMode(c.flags);  // the mode's margins
    const PdfLayoutRect before = l.pageRect(2, true);
    ASSERT_GT(l.marginX() + l.marginY(), 0);
    l.setReflowMode(true);
    // Reflowed pages follow one another without margins.
    EXPECT_EQ(l.marginX(), 0);
    EXPECT_EQ(l.marginY(), 0);
    ASSERT_TRUE(l.reflowPage(1, c.extent, stops, 2));
    EXPECT_TRUE(l.isPageReflowed(1));
    EXPECT_FALSE(l.isPageReflowed(2));
    EXPECT_EQ(l.stopCount(1), 2);
    EXPECT_EQ(l.stops(1)[1].y0, 33);
    const PdfLayoutRect r = l.pageRect(1, false);
    const bool across = (c.flags & kPdfLayoutHorizontal) != 0;
    EXPECT_EQ(across ? r.right - r.left : r.bottom - r.top, c.expected) << c.flags << " " << c.extent;
    // As wide (or high) as the view; the next page follows after a margin.
    EXPECT_EQ(across ? r.bottom - r.top : r.right - r.left, across ? 400 : 300);
    const PdfLayoutRect next = l.pageRect(2, false);
    EXPECT_EQ(across ? next.left : next.top, (across ? r.right : r.bottom) + (across ? l.marginX() : l.marginY()));
    int32_t dw = 0, dh = 0;
    l.documentSize(&dw, &dh);
    const PdfLayoutRect last = l.pageRect(3, false);
    EXPECT_EQ(across ? dw : dh, (across ? last.right : last.bottom) + (across ? l.marginX() : l.marginY()));
    // Leaving the mode gives the pages their own places back.
    l.setReflowMode(false);
    EXPECT_FALSE(l.isPageReflowed(1));
    const PdfLayoutRect again = l.pageRect(2, true);
    EXPECT_EQ(again.top, before.top);
    EXPECT_EQ(again.left, before.left);
  }
  // Bad arguments change nothing.
  PdfPageLayout l(&sizes, 300, 400, 7200, 0, kPdfLayoutContinuous, 0);
  EXPECT_FALSE(l.reflowPage(0, 100, stops, 2));
  EXPECT_FALSE(l.reflowPage(4, 100, stops, 2));
  EXPECT_FALSE(l.reflowPage(1, 100, nullptr, 2));
  EXPECT_FALSE(l.isPageReflowed(1));
}

// A page of Helvetica text: a paragraph of two long lines and a grey
// picture-sized rectangle below them.
std::string WriteTextFile(int pages) {
  PdfTestFile f;
  f.add("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(4 + 2 * i) + " 0 R ";
  f.add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  f.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  const std::string content =
      "BT /F1 12 Tf 40 740 Td (Reflowed text keeps its words in order across the lines) Tj "
      "0 -14 Td (of the view, however narrow the view may be made.) Tj ET";
  for (int i = 0; i < pages; ++i) {
    f.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 800] /Resources << /Font << /F1 3 0 "
          "R >> >> /Contents " +
          std::to_string(5 + 2 * i) + " 0 R >>");
    f.add("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
          "\nendstream");
  }
  f.finish();
  const std::string path = ::testing::TempDir() + "/pdf-reflow-" + std::to_string(getpid()) + "-" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".pdf";
  std::ofstream(path, std::ios::binary) << "%PDF-1.4\n" << f.bytes;
  return path;
}

class Host : public PdfDocHost {};

// Dark pixels (text) inside view rectangle [x0, x1) x [y0, y1).
int32_t Ink(krskia::SkiaBitmap* bm, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  int32_t n = 0;
  for (int32_t y = std::max(0, y0); y < std::min(bm->height(), y1); ++y) {
    for (int32_t x = std::max(0, x0); x < std::min(bm->width(), x1); ++x) {
      if ((bm->getColor(x, y) & 0xFF) < 0x80) ++n;
    }
  }
  return n;
}

TEST_F(PdfTextReflowTest, TheControllerShowsReflowedTextAndComesBack) {
  const std::string path = WriteTextFile(2);
  Host host;
  PdfDocView* view = new PdfDocView(240, 400);
  ASSERT_NE(view->open(&host, nullptr, path.c_str(), nullptr, 0, nullptr, 1, 5, nullptr, 0xFFFFFF),
            nullptr);
  PdfDocBackend* b = view->backend();
  view->setZoom(0, 100, nullptr, 0);
  const PdfLayoutRect page = view->layout()->pageRect(1, true);
  EXPECT_FALSE(view->isReflowMode());

  view->setZoom(1, 10000, nullptr, 0);  // reflow at 100 %
  ASSERT_TRUE(view->isReflowMode());
  ASSERT_TRUE(view->layout()->isReflow());
  const PdfTextReflow* r = view->reflowOf(1, false);
  ASSERT_NE(r, nullptr);
  // Two page lines of about 330 points become several lines of the view.
  EXPECT_GT(r->lineCount(), 4);
  const PdfLayoutRect rp = view->layout()->pageRect(1, false);
  EXPECT_EQ(rp.right - rp.left, 240);
  for (int32_t i = 0; i < r->lineCount(); ++i) EXPECT_LE(r->lineAt(i).right, 240);
  EXPECT_EQ(view->layout()->stopCount(1), r->lineCount());

  for (int32_t p = 1; p <= 2; ++p) {
    if (!b->pageTable()->isReady(p, 1)) b->renderPage(p, 300, 300, 0, false);
  }
  view->redraw();
  krskia::SkiaBitmap* bm = view->viewBitmap();
  const int32_t sx = view->getDocument()->scrollX, sy = view->getDocument()->scrollY;
  // Text on the first reflowed line, none in the gap after the last line.
  const PdfReflowLine& first = r->lineAt(0);
  EXPECT_GT(Ink(bm, rp.left + first.left - sx, rp.top + first.top - sy, rp.left + first.right - sx,
                rp.top + first.bottom - sy),
            10);
  const PdfReflowLine& last = r->lineAt(r->lineCount() - 1);
  EXPECT_EQ(Ink(bm, rp.left - sx, rp.top + last.bottom + 12 - sy, rp.right - sx,
                rp.top + last.bottom + 40 - sy),
            0);

  // Search hits and the text on screen are those of the reflowed page.
  ASSERT_TRUE(view->findText("narrow", 0, false, false));
  int32_t hr[8];
  ASSERT_GE(view->currentHitViewRects(hr, 2), 1);
  const int32_t hx = view->getDocument()->scrollX, hy = view->getDocument()->scrollY;
  bool onLine = false;
  for (int32_t i = 0; i < r->lineCount(); ++i) {
    const PdfReflowLine& l = r->lineAt(i);
    if (hr[0] >= rp.left + l.left - hx - 2 && hr[2] <= rp.left + l.right - hx + 2 &&
        hr[1] >= rp.top + l.top - hy - 2 && hr[3] <= rp.top + l.bottom - hy + 2) {
      onLine = true;
    }
  }
  EXPECT_TRUE(onLine) << hr[0] << "," << hr[1] << " " << hr[2] << "," << hr[3];
  view->clearSearch();
  const std::string visible = Utf8(view->getVisibleText(false));
  EXPECT_EQ(visible.substr(0, 8), "Reflowed") << visible;
  EXPECT_NE(visible.find("narrow"), std::string::npos);
  EXPECT_EQ(view->getVisibleText(true).length(), 0);  // nothing a screen further on

  // Another zoom reflows again with larger type: more lines.
  const int32_t lines = r->lineCount();
  view->setZoom(1, 20000, nullptr, 0);
  const PdfTextReflow* big = view->reflowOf(1, false);
  ASSERT_NE(big, nullptr);
  EXPECT_GT(big->lineCount(), lines);

  // Back to pages: the page has its own rectangle again.
  view->leaveReflow();
  EXPECT_FALSE(view->isReflowMode());
  EXPECT_FALSE(view->layout()->isReflow());
  const PdfLayoutRect back = view->layout()->pageRect(1, true);
  EXPECT_EQ(back.right - back.left, page.right - page.left);
  EXPECT_EQ(back.bottom - back.top, page.bottom - page.top);
  delete view;
  std::remove(path.c_str());
}

// A destination followed in text reflow brings the reflowed line of the
// text at its point to the view's top (the page start is shown only for a
// destination at the page's first line); a range shown outside reflow only
// (kind 7) leaves the page start.
TEST_F(PdfTextReflowTest, ADestinationInReflowBringsItsLineToTheTop) {
  const std::string path = WriteTextFile(3);
  Host host;
  PdfDocView* view = new PdfDocView(240, 400);
  ASSERT_NE(view->open(&host, nullptr, path.c_str(), nullptr, 0, nullptr, 1, 5, nullptr, 0xFFFFFF),
            nullptr);
  PdfDocBackend* b = view->backend();
  for (int32_t p = 1; p <= 3; ++p) {
    if (!b->pageTable()->isReady(p, 1)) b->renderPage(p, 300, 300, 0, false);
  }
  view->setZoom(1, 10000, nullptr, 0);
  ASSERT_TRUE(view->isReflowMode());
  const PdfTextPage* text = b->textPage(2);
  ASSERT_NE(text, nullptr);
  // The page point of the second page line ("of the view, ...").
  agg::pod_bvector<float> lines;
  text->lineRects(0, text->textLength(), &lines);
  ASSERT_GE(lines.size(), 8u);
  const float px = lines[4] + 2, py = lines[5] + 2;
  struct Case {
    int32_t kind;
    bool toLine;
  } const cases[] = {{1, true}, {4, true}, {7, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    view->gotoDestination(1, 8, 0, 0, false);
    view->gotoDestination(2, c.kind, int32_t(px), int32_t(py), false);
    ASSERT_EQ(view->getDocument()->currentPage, 2);
    const PdfTextReflow* r = view->reflowOf(2, false);
    ASSERT_NE(r, nullptr);
    const PdfLayoutRect rp = view->layout()->pageRect(2, false);
    agg::pod_bvector<float> want;
    const int32_t at = text->nearestIndex(px, py);
    r->lineRects(*text, at, at + 1, &want);
    ASSERT_GE(want.size(), 4u);
    ASSERT_GT(want[1], 1.0f);  // a line below the reflowed page's first
    const int32_t expected = c.toLine ? rp.top + int32_t(std::floor(want[1])) : rp.top - view->layout()->marginY();
    EXPECT_EQ(view->getDocument()->scrollY, expected);
  }
  delete view;
  std::remove(path.c_str());
}

// Pending destinations of text: "N:text" highlights the N-th occurrence
// (from 0) of the text on the page as the search's hit; a text position
// comes 96 pixels below the view's top, as a range's corner does.
TEST_F(PdfTextReflowTest, TextDestinationsHighlightAnOccurrenceOrShowAPosition) {
  const std::string path = WriteTextFile(3);
  Host host;
  PdfDocView* view = new PdfDocView(240, 400);
  ASSERT_NE(view->open(&host, nullptr, path.c_str(), nullptr, 0, nullptr, 1, 5, nullptr, 0xFFFFFF),
            nullptr);
  PdfDocBackend* b = view->backend();
  for (int32_t p = 1; p <= 3; ++p) {
    if (!b->pageTable()->isReady(p, 1)) b->renderPage(p, 300, 300, 0, false);
  }
  view->setZoom(0, 100, nullptr, 0);
  const PdfTextPage* text = b->textPage(2);
  ASSERT_NE(text, nullptr);
  // "the" stands three times on each page: "the lines", "of the view", "the view may".
  const std::string page = Utf8(text->text());
  std::vector<int32_t> at;
  for (size_t i = page.find("the"); i != std::string::npos; i = page.find("the", i + 1)) at.push_back(int32_t(i));
  ASSERT_EQ(at.size(), 3u) << page;
  struct Case {
    const char* payload;
    int32_t first;  // -1: no hit
  } const cases[] = {{"1:the", at[1]}, {"0:the", at[0]}, {"2:the", at[2]}, {"3:the", -1}, {"x:the", -1},
                     {"1:", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.payload);
    view->clearSearch();
    view->gotoDestination(1, 8, 0, 0, false);
    view->gotoDestination(2, 2, 0, 0, false, c.payload);
    ASSERT_EQ(view->getDocument()->currentPage, 2);
    const PdfTextHit* hit = view->currentHit();
    if (c.first < 0) {
      EXPECT_EQ(hit, nullptr);
      continue;
    }
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->page, 2);
    EXPECT_EQ(hit->first, c.first);
    EXPECT_EQ(hit->end, c.first + 3);
  }
  // A text position: the character of "narrow" 96 pixels below the top.
  const int32_t narrow = int32_t(page.find("narrow"));
  ASSERT_GT(narrow, 0);
  view->gotoDestination(1, 8, 0, 0, false);
  view->gotoDestination(2, 3, narrow, 0, false);
  const PdfTextChar* ch = text->charOfIndex(narrow);
  ASSERT_NE(ch, nullptr);
  double vx = 0, vy = 0;
  view->pageToView(2, ch->left, ch->top, &vx, &vy);
  EXPECT_NEAR(vy, 96, 1);
  delete view;
  std::remove(path.c_str());
}

// A search under way shows its hit again when the view goes into or out of
// text reflow (the hit stands elsewhere there); a zoom that keeps the mode
// does not move to it.
TEST_F(PdfTextReflowTest, TheHitOfASearchIsShownAgainAcrossTheReflowSwitch) {
  const std::string path = WriteTextFile(2);
  Host host;
  PdfDocView* view = new PdfDocView(240, 400);
  ASSERT_NE(view->open(&host, nullptr, path.c_str(), nullptr, 0, nullptr, 1, 5, nullptr, 0xFFFFFF),
            nullptr);
  PdfDocBackend* b = view->backend();
  for (int32_t p = 1; p <= 2; ++p) {
    if (!b->pageTable()->isReady(p, 1)) b->renderPage(p, 300, 300, 0, false);
  }
  view->setZoom(0, 100, nullptr, 0);
  ASSERT_TRUE(view->findText("narrow", 0, false, false));
  struct Step {
    const char* what;
    uint32_t mode;
    float zoom;
    bool shown;
  } const steps[] = {
      {"a zoom in pages", 0, 150, false},
      {"into reflow", 1, 10000, true},
      {"another reflow zoom", 1, 20000, false},
      {"back to pages", 0, 100, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    view->animator().stop();
    view->setZoom(s.mode, s.zoom, nullptr, 0);
    EXPECT_EQ(view->hitCount() > 0, true);
    EXPECT_EQ(view->animator().isRunning(), s.shown);
  }
  delete view;
  std::remove(path.c_str());
}

TEST_F(PdfTextReflowTest, ALongPressPicksAWordOnlyOnReflowedText) {
  const std::string path = WriteTextFile(1);
  Host host;
  PdfDocView* view = new PdfDocView(240, 400);
  ASSERT_NE(view->open(&host, nullptr, path.c_str(), nullptr, 0, nullptr, 1, 5, nullptr, 0xFFFFFF),
            nullptr);
  view->setZoom(1, 10000, nullptr, 0);
  ASSERT_TRUE(view->isReflowMode());
  const PdfTextReflow* r = view->reflowOf(1, false);
  ASSERT_NE(r, nullptr);
  ASSERT_GT(r->lineCount(), 1);
  const PdfLayoutRect rp = view->layout()->pageRect(1, false);
  const int32_t sx = view->getDocument()->scrollX, sy = view->getDocument()->scrollY;
  const PdfReflowLine& first = r->lineAt(0);
  float c[4];
  ASSERT_TRUE(r->charRect(first.firstChar, c));  // the R of "Reflowed"
  const float midY = rp.top + (c[1] + c[3]) / 2 - sy;
  struct Press {
    float x, y;
    bool picks;
    const char* what;
  } presses[] = {
      {rp.left + (c[0] + c[2]) / 2 - sx, midY, true, "on the first reflowed letter"},
      {float(rp.left + 1 - sx), midY, false, "in the margin beside it"},
      {rp.left + (c[0] + c[2]) / 2 - sx, rp.top + float(r->lineAt(r->lineCount() - 1).bottom) + 4 - sy,
       false, "below the last line, still on the page"},
  };
  for (const Press& p : presses) {
    ASSERT_LT(p.y, rp.bottom - sy) << p.what;
    view->endSelection(false);
    EXPECT_TRUE(view->longPress(p.x, p.y)) << p.what;
    EXPECT_EQ(view->selectionMode == 5, p.picks) << p.what;
    EXPECT_EQ(view->selectionPage(), p.picks ? 1 : 0) << p.what;
    if (p.picks) {
      EXPECT_EQ(view->selectionStart(), 0) << p.what;
      EXPECT_EQ(Utf8(view->getSelectedText()), "Reflowed") << p.what;
    }
  }
  delete view;
  std::remove(path.c_str());
}

TEST_F(PdfTextReflowTest, TheViewerSwitchesToTextAndBack) {
  PdfViewerInstall();
  const std::string path = WriteTextFile(1);
  ASSERT_NE(PdfViewerLoad(path.c_str(), nullptr, nullptr, nullptr), nullptr);
  auto* viewer = static_cast<PdfViewer*>(PdfViewerCurrent());
  PdfPageView& pv = *viewer->pageView();
  for (int i = 0; i < 100 && pv.hasPendingWork(); ++i) pv.step();
  EXPECT_EQ(pv.getDocKind(), 1);
  EXPECT_EQ(PdfViewerQuery(10, 2, 0, -1, nullptr), 1);
  EXPECT_EQ(pv.getDocKind(), 2);
  EXPECT_EQ(PdfViewerQuery(6, 0, 0, -1, nullptr), 10000);
  EXPECT_EQ(PdfViewerQuery(34, 0, 0, -1, nullptr), 7500);
  EXPECT_EQ(PdfViewerQuery(35, 0, 0, -1, nullptr), 20000);
  // The fit leaves the engine's zoom range at the view's.
  KrEngineContext* ctx = KrGetContext();
  ASSERT_NE(ctx, nullptr);
  EXPECT_EQ(ctx->m_nZoomMin, 7500);
  EXPECT_EQ(ctx->m_nZoomMax, 20000);
  // Zooms in reflow mode stay within 75 and 200 %.
  struct Case {
    int32_t asked, got;
  } cases[] = {{15000, 15000}, {5000, 7500}, {25000, 20000}};
  for (const Case& c : cases) {
    EXPECT_EQ(PdfViewerQuery(7, 0, 0, c.asked, nullptr), 1);
    EXPECT_EQ(PdfViewerQuery(6, 0, 0, -1, nullptr), c.got) << c.asked;
  }
  for (int i = 0; i < 100 && pv.hasPendingWork(); ++i) pv.step();
  KrPdfScreenImage block{};
  ASSERT_EQ(PdfViewerQuery(4, 0, 0, -1, &block), 1);
  ASSERT_NE(block.pPixels, nullptr);
  // Some text is on the screen.
  int32_t dark = 0;
  const uint16_t* px = static_cast<const uint16_t*>(block.pPixels);
  for (int64_t i = 0; i < int64_t(block.nWidth) * block.nHeight; ++i) {
    if ((px[i] >> 11) < 12) ++dark;
  }
  EXPECT_GT(dark, 20);
  // Fitting the page leaves reflow mode.
  EXPECT_EQ(PdfViewerQuery(10, 0, 0, -1, nullptr), 1);
  EXPECT_EQ(pv.getDocKind(), 1);
  EXPECT_EQ(ctx->m_nZoomMin, PdfViewerQuery(34, 0, 0, -1, nullptr));
  EXPECT_EQ(ctx->m_nZoomMax, PdfViewerQuery(35, 0, 0, -1, nullptr));
  EXPECT_NE(ctx->m_nZoomMax, 20000);
  PdfViewerClose();
  std::remove(path.c_str());
}

// The host's text rectangles under an area in the reflow view are those of
// the reflowed lines the text stands on, not of the page's own lines.
TEST_F(PdfTextReflowTest, TextUnderAnAreaInReflowGivesTheReflowedLines) {
  PdfViewerInstall();
  const std::string path = WriteTextFile(1);
  ASSERT_NE(PdfViewerLoad(path.c_str(), nullptr, nullptr, nullptr), nullptr);
  auto* viewer = static_cast<PdfViewer*>(PdfViewerCurrent());
  PdfPageView& pv = *viewer->pageView();
  for (int i = 0; i < 100 && pv.hasPendingWork(); ++i) pv.step();
  const PdfTextPage* text = pv.backend()->textPage(1);
  ASSERT_NE(text, nullptr);
  agg::pod_bvector<float> pageLines;
  text->lineRects(0, text->textLength(), &pageLines);
  ASSERT_EQ(pageLines.size(), 8u);  // the page's two lines
  // An area around both page lines (left, top, right, bottom).
  const float area[4] = {pageLines[0] - 5, pageLines[1] - 5, pageLines[0] + pageLines[2] + 5,
                         pageLines[5] + pageLines[7] + 5};
  float out[64];
  ASSERT_EQ(pv.getTextRectsForArea(1, area, 1, 2, out, 16), 2) << "pages: one rectangle a line";
  ASSERT_EQ(PdfViewerQuery(10, 2, 0, -1, nullptr), 1);  // into reflow
  for (int i = 0; i < 100 && pv.hasPendingWork(); ++i) pv.step();
  PdfDocView* c = pv.controller();
  ASSERT_TRUE(c->isReflowMode());
  const PdfTextReflow* r = c->reflowOf(1, true);
  ASSERT_NE(r, nullptr);
  ASSERT_GT(r->lineCount(), 2);
  for (int32_t mode : {1, 2}) {
    SCOPED_TRACE(mode);
    const int32_t n = pv.getTextRectsForArea(1, area, 1, mode, out, 16);
    agg::pod_bvector<float> want;
    r->lineRects(*text, 0, text->textLength(), &want);
    // Each rectangle stands on a reflowed line as the view shows it, and
    // every reflowed line has one at least (a page line ending inside a
    // reflowed line leaves two there).
    const int32_t lines = int32_t(want.size() / 4);
    EXPECT_GE(n, lines);
    std::vector<int32_t> used(size_t(lines), 0);
    for (int32_t i = 0; i < n; ++i) {
      bool onLine = false;
      for (int32_t j = 0; j < lines && !onLine; ++j) {
        int32_t v[4];
        c->pageRectToView(1, int32_t(want[4 * j]), int32_t(want[4 * j + 1]), int32_t(want[4 * j + 2]),
                          int32_t(want[4 * j + 3]), v);
        if (out[4 * i + 1] == float(v[1]) && out[4 * i + 3] == float(v[3]) && out[4 * i] >= float(v[0]) &&
            out[4 * i + 2] <= float(v[2])) {
          onLine = true;
          ++used[size_t(j)];
        }
      }
      EXPECT_TRUE(onLine) << i;
    }
    for (int32_t j = 0; j < lines; ++j) EXPECT_GE(used[size_t(j)], 1) << j;
    if (mode == 1) EXPECT_GT(n, lines) << "words: more than one a line";
    const PdfLayoutRect rp = c->layout()->pageRect(1, false);
    for (int32_t i = 0; i < n; ++i) {
      EXPECT_LE(out[4 * i + 2], rp.right - c->getDocument()->scrollX) << "inside the reflowed page";
    }
  }
  PdfViewerClose();
  std::remove(path.c_str());
}

}  // namespace
