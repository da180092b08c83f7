// The page text builder (lines, word gaps, blocks, overprints, ranges and
// searches on one page) and the controller's search over a document of
// several pages (order, wrap-around, options, the end of a search).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "common/services/KrUnits.h"
#include "pdf/PdfOperatorTable.h"
#include "pdf/viewer/PdfDocView.h"
#include "pdf/viewer/PdfPageTable.h"
#include "pdf/viewer/PdfPageView.h"
#include "pdf/viewer/PdfTextPage.h"
#include "tests/common/KrTestHeap.h"
#include "tests/pdf/PdfTestPdf.h"

namespace {

const bool kTablesInstalled = (PdfOperatorTable::install(), true);

// Glyphs of `text` set from (x, baseline) at `size`, each `advance` wide,
// `extra` more after a space.
std::vector<PdfTextGlyph> Set(const std::string& text, float x, float baseline, float size = 40,
                              float advance = 20, float extra = 0) {
  std::vector<PdfTextGlyph> g;
  for (char c : text) {
    PdfTextGlyph t;
    t.left = x, t.right = x + advance;
    t.top = baseline - size, t.bottom = baseline + size / 3;
    t.baseline = baseline, t.fontSize = size;
    t.unicode = uint8_t(c);
    t.mode = 0;
    g.push_back(t);
    x += advance + (c == ' ' ? extra : 0);
  }
  return g;
}

std::string Utf8(const KrString& s) {
  std::string out;
  for (int32_t i = 0; i < s.length(); ++i) out.push_back(char(s.unicode()[i].ucs));
  return out;
}

struct TextRun {
  std::string text;
  float x, baseline;
  uintptr_t font = 1;
  float extra = 0;
};

using PdfTextPageTest = KrTestHeap;

TEST_F(PdfTextPageTest, StringsBecomeLinesWordsAndBlocks) {
  struct Case {
    const char* name;
    std::vector<TextRun> runs;
    std::string text;
  } cases[] = {
      {"one line, spaces kept as word breaks", {{"Hello world", 0, 100}}, "Hello world\n"},
      {"a string drawn again 1 unit off is one string",
       {{"Bold", 0, 100}, {"Bold", 1, 101}},
       "Bold\n"},
      // (it goes back to the left: a line of its own)
      {"the same position in another font is kept", {{"Ab", 0, 100, 1}, {"Ab", 1, 100, 2}},
       "Ab\nAb\n"},
      {"a gap of a font size between two strings breaks the word",
       {{"left", 0, 100}, {"right", 120, 100}},
       "left right\n"},
      {"strings that touch stay one word", {{"pre", 0, 100}, {"fix", 60, 100}}, "prefix\n"},
      {"close lines form one block", {{"first", 0, 100}, {"second", 0, 150}}, "first second\n"},
      {"distant lines are blocks of their own", {{"top", 0, 100}, {"bottom", 0, 400}},
       "top\nbottom\n"},
      {"a line apart to the side is its own block", {{"left", 0, 100}, {"far", 900, 160}},
       "left\nfar\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PdfTextPage page(1, 2000, 2000);
    for (const TextRun& r : c.runs) {
      std::vector<PdfTextGlyph> g = Set(r.text, r.x, r.baseline, 40, 20, r.extra);
      ASSERT_TRUE(page.addString(g.data(), int32_t(g.size()), r.font));
    }
    page.finish();
    EXPECT_EQ(Utf8(page.text()), c.text);
  }
}

TEST_F(PdfTextPageTest, JustifiedLinesBreakWordsAtASeventhOfTheSize) {
  // Eight letters per space; the letters sit 6 units apart (below a fifth
  // of 40 but above a seventh): with the space, the tighter threshold holds.
  std::vector<PdfTextGlyph> g;
  float x = 0;
  for (char ch : std::string("abcdefgh ijklmnop")) {
    PdfTextGlyph t = Set(std::string(1, ch), x, 100)[0];
    g.push_back(t);
    x += 26;
  }
  PdfTextPage page(1, 2000, 2000);
  ASSERT_TRUE(page.addString(g.data(), int32_t(g.size()), 1));
  page.finish();
  // Every letter is a word of its own.
  EXPECT_EQ(Utf8(page.text()), "a b c d e f g h i j k l m n o p\n");
}

TEST_F(PdfTextPageTest, RangesGiveOneRectanglePerLineAndSearchesFindEveryOccurrence) {
  PdfTextPage page(3, 2000, 2000);
  std::vector<PdfTextGlyph> a = Set("Apple pie", 0, 100), b = Set("apple applesauce", 0, 150);
  ASSERT_TRUE(page.addString(a.data(), int32_t(a.size()), 1));
  ASSERT_TRUE(page.addString(b.data(), int32_t(b.size()), 1));
  page.finish();
  ASSERT_EQ(Utf8(page.text()), "Apple pie apple applesauce\n");
  // One character: its own box.
  agg::pod_bvector<float> rects;
  page.lineRects(0, 1, &rects);
  ASSERT_EQ(rects.size(), 4u);
  EXPECT_FLOAT_EQ(rects[0], 0);
  EXPECT_FLOAT_EQ(rects[1], 60);
  EXPECT_FLOAT_EQ(rects[2], 20);
  EXPECT_NEAR(rects[3], 40 * 4 / 3.0, 1e-3);
  // Across the line break: two rectangles.
  rects.remove_all();
  page.lineRects(6, 15, &rects);
  EXPECT_EQ(rects.size(), 8u);

  const std::u16string needles[] = {u"apple", u"APPLE", u"apple pie", u"sauce", u"zebra"};
  struct Case {
    int needle;
    bool matchCase, wholeWord;
    std::vector<int32_t> starts;
  } cases[] = {
      {0, false, false, {0, 10, 16}}, {0, true, false, {10, 16}}, {1, true, false, {}},
      {0, false, true, {0, 10}},      {2, false, false, {0}},     {3, false, true, {}},
      {3, false, false, {21}},        {4, false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "needle " << c.needle << " case " << c.matchCase
                                    << " word " << c.wholeWord);
    const std::u16string& n = needles[c.needle];
    std::vector<KrChar> units(n.begin(), n.end());
    agg::pod_bvector<PdfTextHit*> hits;
    ASSERT_TRUE(page.findAll(units.data(), int32_t(units.size()), c.matchCase, c.wholeWord, &hits));
    std::vector<int32_t> starts;
    for (unsigned i = 0; i < hits.size(); ++i) {
      starts.push_back(hits[i]->first);
      EXPECT_EQ(hits[i]->page, 3);
      EXPECT_EQ(hits[i]->end - hits[i]->first, int32_t(n.size()));
      EXPECT_GE(hits[i]->rects.size(), 4u);
    }
    EXPECT_EQ(starts, c.starts);
    PdfFreeTextHits(&hits);
  }
  EXPECT_EQ(page.hitTest(10, 70), 1);
  EXPECT_EQ(page.hitTest(10, 130), 1);
  EXPECT_EQ(page.hitTest(10, 200), 0);
}

TEST_F(PdfTextPageTest, PagesWithoutTextAnswerNothing) {
  PdfTextPage page(1, 100, 100);
  std::vector<PdfTextGlyph> none = Set("   ", 0, 50);
  ASSERT_TRUE(page.addString(none.data(), int32_t(none.size()), 1));
  page.finish();
  EXPECT_EQ(page.text().length(), 0);
  EXPECT_EQ(page.charOfIndex(0), nullptr);
  agg::pod_bvector<float> rects;
  page.lineRects(0, 10, &rects);
  EXPECT_EQ(rects.size(), 0u);
  const KrChar a[1] = {KrChar('a')};
  agg::pod_bvector<PdfTextHit*> hits;
  EXPECT_TRUE(page.findAll(a, 1, false, false, &hits));
  EXPECT_EQ(hits.size(), 0u);
}

// A document whose pages carry the given lines of Helvetica text.
std::string WriteTextFile(const std::vector<std::string>& pages) {
  PdfTestFile f;
  f.add("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (size_t i = 0; i < pages.size(); ++i) kids += std::to_string(4 + 2 * i) + " 0 R ";
  f.add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
  f.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (size_t i = 0; i < pages.size(); ++i) {
    const std::string content = "BT /F1 12 Tf 20 100 Td (" + pages[i] + ") Tj ET";
    f.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Resources << /Font << /F1 3 0 R "
          ">> >> /Contents " +
          std::to_string(5 + 2 * i) + " 0 R >>");
    f.add("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
          "\nendstream");
  }
  f.finish();
  const std::string path = ::testing::TempDir() + "/pdf-search-" + std::to_string(getpid()) + "-" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".pdf";
  std::ofstream(path, std::ios::binary) << "%PDF-1.4\n" << f.bytes;
  return path;
}

class NoHost : public PdfDocHost {
 public:
  int32_t editTool() const override { return tool; }
  int32_t tool = 0;
};

class PdfSearchTest : public KrTestHeap {
 protected:
  void TearDown() override {
    delete view;
    if (!path.empty()) std::remove(path.c_str());
    KrTestHeap::TearDown();
  }
  void open(const std::vector<std::string>& pages) {
    path = WriteTextFile(pages);
    view = new PdfDocView(400, 300);
    ASSERT_NE(view->open(&host, nullptr, path.c_str(), nullptr, 0, nullptr, 1, 5, nullptr, 0xFFFFFF),
              nullptr);
    ASSERT_NE(view->layout(), nullptr);
  }
  // The page and first index of the hit shown, or (0, -1).
  std::pair<int32_t, int32_t> shown() const {
    const PdfTextHit* h = view->currentHit();
    return h != nullptr ? std::make_pair(h->page, h->first) : std::make_pair(0, -1);
  }
  NoHost host;
  PdfDocView* view = nullptr;
  std::string path;
};

TEST_F(PdfSearchTest, PageTextComesFromTheContent) {
  open({"Hello PDF world"});
  const PdfTextPage* t = view->backend()->textPage(1);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(Utf8(t->text()), "Hello PDF world\n");
  // Page units: 12 pt text at 300 dpi is 50 units high, from x = 20 pt.
  const PdfTextChar* h = t->charOfIndex(0);
  ASSERT_NE(h, nullptr);
  EXPECT_NEAR(h->left, 20 * 300 / 72.0, 1);
  EXPECT_NEAR(h->fontSize, 50, 1);
  EXPECT_EQ(view->backend()->textPage(2), nullptr);
}

TEST_F(PdfSearchTest, ForwardSearchVisitsEveryHitOnceThenEnds) {
  open({"one", "an apple", "none", "no", "apple and apple", "six"});
  view->gotoPage(3, nullptr, true);  // the page in view, not only current
  // From page 3: page 5 twice, then round to page 2, then back at the first.
  std::vector<std::pair<int32_t, int32_t>> seen;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(view->findText("apple", 0, false, false)) << i;
    EXPECT_EQ(view->searchStatus(), 1);
    seen.push_back(shown());
    EXPECT_EQ(view->getCurrentPage(), seen.back().first);
  }
  EXPECT_EQ(seen, (std::vector<std::pair<int32_t, int32_t>>{{5, 0}, {5, 10}, {2, 3}}));
  EXPECT_FALSE(view->findText("apple", 0, false, false));
  EXPECT_EQ(view->searchStatus(), 16);
  // The view went back to where the search started.
  EXPECT_EQ(view->getCurrentPage(), 3);
}

TEST_F(PdfSearchTest, BackwardSearchesOptionsAndMisses) {
  open({"apple", "x", "Apple apple"});
  // Backward from page 1 starts at the last page, at its last hit.
  ASSERT_TRUE(view->findText("apple", 1, false, false));
  EXPECT_EQ(shown(), std::make_pair(3, 6));
  ASSERT_TRUE(view->findText("apple", 1, false, false));
  EXPECT_EQ(shown(), std::make_pair(3, 0));
  // Turning round steps forward from the hit in view.
  ASSERT_TRUE(view->findText("apple", 0, false, false));
  EXPECT_EQ(shown(), std::make_pair(3, 6));
  // Another option is another search: with the case kept, "Apple" alone.
  view->gotoPage(1);
  ASSERT_TRUE(view->findText("Apple", 0, false, true));
  EXPECT_EQ(shown(), std::make_pair(3, 0));
  // Whole words: "app" is no word of these pages.
  EXPECT_FALSE(view->findText("app", 0, true, false));
  EXPECT_EQ(view->searchStatus(), 2);
  EXPECT_EQ(view->currentHit(), nullptr);
  // Nothing to look for.
  EXPECT_FALSE(view->findText("   ", 0, false, false));
  EXPECT_EQ(view->searchStatus(), 2);
  EXPECT_FALSE(view->findText("", 0, false, false));
  // Clearing forgets the hits.
  ASSERT_TRUE(view->findText("apple", 0, false, false));
  view->clearSearch();
  EXPECT_EQ(view->currentHit(), nullptr);
  EXPECT_EQ(view->searchStatus(), 16);
}

TEST_F(PdfSearchTest, SnippetsAreTheSentencesAroundEachOccurrence) {
  path = WriteTextFile({"One. The end", "Is it? yes it is! And it ends", "nothing here"});
  PdfPageView page(400, 300);
  ASSERT_TRUE(page.open(path.c_str(), nullptr, 1));
  agg::pod_bvector<PdfSearchSnippet> out;
  struct Case {
    const char* text;
    int32_t page;
    bool wholeWord, matchCase;
    std::vector<std::string> snippets;
    std::vector<int32_t> offsets;
  } cases[] = {
      {"The", 1, false, true, {"The end"}, {0}},
      {"the", 1, false, true, {}, {}},
      {"it", 2, true, false, {"Is it?", "yes it is!", "And it ends"}, {3, 4, 4}},
      {"it", 3, false, false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(page.searchPageSnippets(c.text, c.page, &out, c.wholeWord, c.matchCase));
    std::vector<std::string> snippets;
    std::vector<int32_t> offsets;
    for (unsigned i = 0; i < out.size(); ++i) {
      snippets.push_back(out[i].snippet);
      offsets.push_back(out[i].offset);
      EXPECT_EQ(out[i].index, int32_t(i));
      EXPECT_EQ(out[i].page, c.page);
      EXPECT_STREQ(out[i].text, c.text);
    }
    EXPECT_EQ(snippets, c.snippets);
    EXPECT_EQ(offsets, c.offsets);
  }
  // A result shown brings its page and its occurrence up.
  ASSERT_TRUE(page.searchPageSnippets("it", 2, &out, true, false));
  ASSERT_EQ(out.size(), 3u);
  ASSERT_TRUE(page.showSearchResult(out[2]));
  const PdfTextHit* hit = page.controller()->currentHit();
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->page, 2);
  EXPECT_EQ(page.controller()->getCurrentPage(), 2);
  // Its start in the page text is the third occurrence's.
  EXPECT_EQ(hit->first, 22);
  PdfFreeSnippets(&out);
  // No document: nothing.
  PdfPageView closed(100, 100);
  EXPECT_TRUE(closed.searchPageSnippets("x", 1, &out, false, false));
  EXPECT_EQ(out.size(), 0u);
}

// The host's text rectangles under an area: its words (mode 1) or its
// lines (mode 2) in view pixels, none where the area holds no text.
TEST_F(PdfSearchTest, TextUnderAnAreaGivesItsWordsOrItsLines) {
  path = WriteTextFile({"One two three"});
  PdfPageView page(400, 300);
  ASSERT_TRUE(page.open(path.c_str(), nullptr, 1));
  const PdfTextPage* text = page.backend()->textPage(1);
  ASSERT_NE(text, nullptr);
  auto rects = [&](int32_t first, int32_t end) {
    agg::pod_bvector<float> r;
    text->lineRects(first, end, &r);
    std::vector<float> v;
    for (unsigned i = 0; i + 3 < r.size(); i += 4) {
      int32_t m[4];
      page.controller()->pageRectToView(1, int32_t(r[i]), int32_t(r[i + 1]), int32_t(r[i + 2]),
                                        int32_t(r[i + 3]), m);
      v.insert(v.end(), m, m + 4);
    }
    return v;
  };
  agg::pod_bvector<float> line;
  text->lineRects(0, text->textLength(), &line);
  ASSERT_EQ(line.size(), 4u);
  // An area a little larger than the line (left, top, right, bottom).
  const float area[4] = {line[0] - 5, line[1] - 5, line[0] + line[2] + 5, line[1] + line[3] + 5};
  const std::vector<float> words = [&] {
    std::vector<float> v;
    for (auto span : {std::make_pair(0, 3), std::make_pair(4, 7), std::make_pair(8, 13)}) {
      const std::vector<float> w = rects(span.first, span.second);
      v.insert(v.end(), w.begin(), w.end());
    }
    return v;
  }();
  ASSERT_EQ(words.size(), 12u);
  struct Case {
    int32_t mode, capacity;
    std::vector<float> want;
  } cases[] = {
      {2, 4, rects(0, text->textLength())},
      {1, 4, words},
      {1, 2, std::vector<float>(words.begin(), words.begin() + 8)},
  };
  for (const Case& c : cases) {
    float out[16];
    const int32_t n = page.getTextRectsForArea(1, area, 1, c.mode, out, c.capacity);
    EXPECT_EQ(std::vector<float>(out, out + 4 * n), c.want) << "mode " << c.mode;
  }
  // Left of the text there is none, in either mode.
  const float blank[4] = {0, 0, line[0] - 20, line[1] + line[3]};
  float out[4];
  EXPECT_EQ(page.getTextRectsForArea(1, blank, 1, 1, out, 1), 0);
  EXPECT_EQ(page.getTextRectsForArea(1, blank, 1, 2, out, 1), 0);
}

TEST_F(PdfTextPageTest, RangesBetweenTwoPoints) {
  PdfTextPage page(1, 2000, 2000);
  std::vector<PdfTextGlyph> g = Set("alpha beta", 0, 100);  // 20 units a letter
  ASSERT_TRUE(page.addString(g.data(), int32_t(g.size()), 1));
  page.finish();
  struct Case {
    const char* name;
    float ax, bx;
    bool words;
    const char* text;
  } cases[] = {
      {"both points left of one letter's middle", 42, 48, false, ""},
      {"the points on both sides of its middle", 42, 58, false, "p"},
      {"from a letter's start to another's end", 1, 79, false, "alph"},
      {"points given backwards", 79, 1, false, "alph"},
      {"a point past the middle starts after the letter", 12, 99, false, "lpha"},
      {"across the word gap", 61, 159, false, "ha be"},
      {"words: one point gives its word", 50, 50, true, "alpha"},
      {"words: two points give both words", 10, 150, true, "alpha beta"},
  };
  for (const Case& c : cases) {
    int32_t first = -1, end = -1;
    page.rangeBetween(c.ax, 80, c.bx, 80, c.words, &first, &end);
    EXPECT_EQ(Utf8(page.rangeText(first, end)), c.text) << c.name;
  }
  PdfTextPage empty(1, 10, 10);
  empty.finish();
  int32_t first = -1, end = -1;
  empty.rangeBetween(1, 1, 5, 5, true, &first, &end);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(end, 0);
}

TEST_F(PdfSearchTest, LongPressesHandlesAndDragsSelectText) {
  open({"Hello PDF world"});
  float x, y;
  auto at = [&](double px, double py) {
    double a, b;
    view->pageToView(1, px, py, &a, &b);
    x = float(a), y = float(b);
  };
  // 12-point Helvetica from x = 20 pt, baseline 100 pt up a 200-pt page.
  const double base = (200 - 100) * 300 / 72.0, left = 20 * 300 / 72.0;
  at(left + 30, base - 20);  // inside "Hello"
  ASSERT_TRUE(view->longPress(x, y));
  EXPECT_EQ(view->selectionMode, 5);
  EXPECT_EQ(Utf8(view->getSelectedText()), "Hello");
  view->handlePointer(1, x, y);
  EXPECT_EQ(view->selectionMode, 2);
  int16_t rects[16];
  ASSERT_EQ(view->getSelectionRects(rects, 16), 1);
  EXPECT_LT(rects[0], rects[2]);
  EXPECT_LE(rects[0], x);
  EXPECT_GE(rects[2], x);
  // A press far from both handles leaves the selection as it is.
  view->handlePointer(0, x, y + 400);
  EXPECT_EQ(view->selectionMode, 2);
  // The end handle drags the selection's end over the next word.
  view->handlePointer(0, float(rects[2]), float(rects[3]) + 13);
  EXPECT_EQ(view->selectionMode, 4);
  at(left + 300, base - 20);  // into "world"
  view->handlePointer(2, x, y);
  view->handlePointer(1, x, y);
  EXPECT_EQ(view->selectionMode, 2);
  const std::string grown = Utf8(view->getSelectedText());
  EXPECT_EQ(grown.rfind("Hello PDF w", 0), 0u) << grown;
  // A new selection dragged from a press; a cancel ends it.
  view->setSelectionMode(4);
  at(left + 1, base - 20);
  view->handlePointer(0, x, y);
  at(left + 80, base - 20);
  view->handlePointer(2, x, y);
  EXPECT_FALSE(Utf8(view->getSelectedText()).empty());
  view->handlePointer(3, x, y);
  EXPECT_EQ(view->selectionMode, 0);
  EXPECT_EQ(Utf8(view->getSelectedText()), "");
  // The whole page.
  view->selectAll();
  EXPECT_EQ(Utf8(view->getSelectedText()), "Hello PDF world\n");
  // A long press off the text selects nothing.
  at(5, 5);
  view->longPress(x, y);
  EXPECT_EQ(view->selectionMode, 0);
  EXPECT_EQ(Utf8(view->getSelectedText()), "");
}

// The host's tools: a tool in hand keeps a long press from picking a word,
// and the text tools (10 to 12) keep a drag that selected nothing ready for
// the next one.
TEST_F(PdfSearchTest, HostToolsKeepLongPressesAndEmptyDragsToThemselves) {
  open({"Hello PDF world"});
  double a = 0, b = 0;
  const double base = (200 - 100) * 300 / 72.0, left = 20 * 300 / 72.0;
  view->pageToView(1, left + 30, base - 20, &a, &b);  // inside "Hello"
  const float x = float(a), y = float(b);
  host.tool = 9;  // the pen
  view->longPress(x, y);
  EXPECT_EQ(view->selectionMode, 0);
  EXPECT_EQ(Utf8(view->getSelectedText()), "");
  struct Case {
    int32_t tool, after;
  } const cases[] = {{10, 4}, {11, 4}, {12, 4}, {0, 0}};  // (the pen's strokes go to the editor)
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    host.tool = c.tool;
    view->setSelectionMode(4);
    view->handlePointer(0, 2, 2);  // off the text: nothing is selected
    view->handlePointer(1, 2, 2);
    EXPECT_EQ(view->selectionMode, c.after);
  }
  host.tool = 0;
}

// The selection's handles answer a press within four touch radii, and the
// radius is the display's scale: larger on a denser display.
TEST_F(PdfSearchTest, HandlesReachFurtherOnDenserDisplays) {
  open({"Hello PDF world"});
  double a = 0, b = 0;
  const double base = (200 - 100) * 300 / 72.0, left = 20 * 300 / 72.0;
  view->pageToView(1, left + 30, base - 20, &a, &b);  // inside "Hello"
  struct Case {
    int32_t setting;  // the engine's display setting (dots per inch)
    float away;       // the press below the end handle's point, in pixels
    int32_t after;
  } const cases[] = {
      {100, 20, 4},  // scale 9: within 36 pixels
      {100, 44, 2},  // beyond them
      {400, 44, 4},  // scale 37: within 148 pixels
      {400, 160, 2},
  };
  const int32_t before = KrGetEngineSetting();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.setting << " dpi, " << c.away << " away");
    KrSetEngineSetting(c.setting);
    view->longPress(float(a), float(b));
    view->handlePointer(1, float(a), float(b));
    ASSERT_EQ(view->selectionMode, 2);
    int16_t rects[4];
    ASSERT_EQ(view->getSelectionRects(rects, 4), 1);
    const float radius = float(view->getDisplayScale());
    view->handlePointer(0, float(rects[2]), float(rects[3]) + radius + c.away);
    EXPECT_EQ(view->selectionMode, c.after);
    view->endSelection(false);
  }
  KrSetEngineSetting(before > 0 ? before : 100);  // 100: what an unset one gives
}

// With no text selected the host reads the hit of a search as one
// rectangle.
TEST_F(PdfSearchTest, TheSearchHitInViewIsTheSelectionRectangleWithoutASelection) {
  open({"Hello PDF world"});
  int16_t rects[16] = {};
  EXPECT_EQ(view->getSelectionRects(rects, 16), 0);
  ASSERT_TRUE(view->findText("PDF", 0, false, false));
  ASSERT_EQ(view->getSelectionRects(rects, 16), 1);
  int32_t lines[4];
  ASSERT_EQ(view->currentHitViewRects(lines, 1), 1);
  EXPECT_EQ(rects[0], lines[0]);
  EXPECT_EQ(rects[1], lines[1]);
  EXPECT_EQ(rects[2], lines[2]);
  EXPECT_EQ(rects[3], lines[3]);
  EXPECT_LT(rects[0], rects[2]);
}

TEST_F(PdfSearchTest, TheHitInViewAndTheSelectionAreTintedOnTheView) {
  open({"Hello PDF world"});
  PdfDocBackend* b = view->backend();
  for (int32_t i = 0; i < 20 && b->queuedRequests() > 0; ++i) b->runNextRequest();
  if (!b->pageTable()->isReady(1, 1)) b->renderPage(1, 300, 300, 0, false);
  int32_t w = 0, h = 0;
  auto pixel = [&](int32_t x, int32_t y) {
    const auto* p = static_cast<const uint16_t*>(view->getViewBitmap(&w, &h));
    return p != nullptr && x >= 0 && y >= 0 && x < w && y < h ? p[size_t(y) * size_t(w) + size_t(x)]
                                                              : uint16_t(0);
  };
  // The middle of the gap between "PDF" and "world": white page, no ink.
  auto gapPoint = [&](int32_t* x, int32_t* y) {
    const PdfTextPage* t = b->textPage(1);
    const PdfTextChar* gap = t->charOfIndex(9);  // the space after "PDF"
    ASSERT_NE(gap, nullptr);
    double vx, vy;
    view->pageToView(1, (gap->left + gap->right) / 2, (gap->top + gap->bottom) / 2, &vx, &vy);
    *x = int32_t(vx), *y = int32_t(vy);
  };
  view->redraw();
  int32_t x = 0, y = 0;
  gapPoint(&x, &y);
  const uint16_t plain = pixel(x, y);
  EXPECT_EQ(plain, 0xFFFF);
  // The hit "PDF w" covers the gap: a blue tint over white.
  ASSERT_TRUE(view->findText("PDF w", 0, false, false));
  view->animator().stop();
  view->redraw();
  gapPoint(&x, &y);
  const uint16_t hit = pixel(x, y);
  EXPECT_NE(hit, plain);
  EXPECT_GT(hit & 0x1F, (hit >> 11) & 0x1F);  // more blue than red
  // The tint goes with the hit.
  view->clearSearch();
  view->redraw();
  EXPECT_EQ(pixel(x, y), plain);
  // A selection multiplies the page by its light blue.
  view->selectAll();
  view->redraw();
  const uint16_t selected = pixel(x, y);
  EXPECT_NEAR((selected >> 11) & 0x1F, 0xA8 >> 3, 1);
  EXPECT_NEAR(selected & 0x1F, 0xF1 >> 3, 1);
  view->endSelection(true);
  EXPECT_EQ(pixel(x, y), plain);
}

TEST_F(PdfTextPageTest, MoveKeysMoveTheFreeEndOfARange) {
  PdfTextPage page(1, 2000, 2000);
  std::vector<PdfTextGlyph> a = Set("abcd", 0, 100), b = Set("efgh", 0, 150);
  ASSERT_TRUE(page.addString(a.data(), int32_t(a.size()), 1));
  ASSERT_TRUE(page.addString(b.data(), int32_t(b.size()), 1));
  page.finish();
  ASSERT_EQ(Utf8(page.text()), "abcd efgh\n");
  struct Case {
    const char* name;
    int32_t first, end, anchor, key;
    const char* text;
  } cases[] = {
      {"right grows the end", 1, 2, 1, 279, "bc"},
      {"left shrinks the end", 1, 3, 1, 278, "b"},
      {"left from the start's side grows the start", 1, 3, 3, 278, "abc"},
      {"right over the line break", 1, 4, 1, 279, "bcd e"},
      // Up and down go from block to block: one block has none to go to.
      {"down within the only block stays", 0, 2, 0, 277, "ab"},
      {"up within the only block stays", 6, 8, 8, 276, "fg"},
      {"up from the first line stays", 0, 2, 0, 276, "ab"},
      {"right at the end stays", 5, 10, 5, 279, "efgh\n"},
      {"a move past the anchor turns the range over", 1, 2, 1, 278, "a"},
      {"left from a line's start leaves the break too", 1, 6, 1, 278, "bcd"},
      {"left from a line break drops it and the letter before", 1, 5, 1, 278, "bc"},
      {"right from a line break takes two letters", 1, 5, 1, 279, "bcd ef"},
      {"left from the page's start stays", 0, 2, 2, 278, "ab"},
      {"other keys do nothing", 1, 2, 1, 300, "b"},
  };
  for (const Case& c : cases) {
    int32_t first = c.first, end = c.end;
    page.moveRange(c.anchor, c.key, page.rangeRight(c.first, c.end), &first, &end);
    EXPECT_EQ(Utf8(page.rangeText(first, end)), c.text) << c.name;
  }
}

TEST_F(PdfTextPageTest, UpAndDownMoveIntoTheNeighbouringBlockUpToTheRightEdge) {
  // A two-line paragraph and, far below, a block of its own.
  PdfTextPage page(1, 2000, 2000);
  std::vector<PdfTextGlyph> a = Set("abcd", 0, 100), b = Set("efgh", 0, 150),
                            c = Set("ijklmn", 0, 700);
  ASSERT_TRUE(page.addString(a.data(), int32_t(a.size()), 1));
  ASSERT_TRUE(page.addString(b.data(), int32_t(b.size()), 1));
  ASSERT_TRUE(page.addString(c.data(), int32_t(c.size()), 1));
  page.finish();
  ASSERT_EQ(Utf8(page.text()), "abcd efgh\nijklmn\n");
  // The selection's right edge: the right of its last character's block part.
  EXPECT_EQ(page.rangeRight(5, 7), 40.0f);
  EXPECT_EQ(page.rangeRight(3, 7), 80.0f);  // "d" on the line above widens the union
  EXPECT_EQ(page.rangeRight(4, 5), -1.0f);  // the line break alone
  struct Case {
    const char* name;
    int32_t first, end, anchor, key;
    float right;
    const char* text;
  } cases[] = {
      {"down from the first line takes the next block", 0, 2, 0, 277, 40, "abcd efgh\nij"},
      {"down from the second line too", 5, 7, 5, 277, 40, "efgh\nij"},
      {"down keeps to a wider right edge", 5, 6, 5, 277, 70, "efgh\nijk"},
      {"up into the last line of the block above", 10, 12, 10, 276, 40, "fgh\n"},
      {"up from the start's side", 10, 12, 12, 276, 60, "gh\nij"},
      {"nothing left of the edge keeps the range", 5, 7, 5, 277, 10, "ef"},
      {"down from the last block stays", 10, 12, 10, 277, 40, "ij"},
      {"up from the first block stays", 5, 7, 5, 276, 40, "ef"},
  };
  for (const Case& k : cases) {
    int32_t first = k.first, end = k.end;
    page.moveRange(k.anchor, k.key, k.right, &first, &end);
    EXPECT_EQ(Utf8(page.rangeText(first, end)), k.text) << k.name;
  }
}

TEST_F(PdfSearchTest, CaretKeysMoveTheSelection) {
  open({"Hello PDF world"});
  view->selectAll();
  ASSERT_EQ(Utf8(view->getSelectedText()), "Hello PDF world\n");
  // The first step passes over the line's end with the last letter.
  EXPECT_TRUE(view->moveSelection(278));
  EXPECT_EQ(Utf8(view->getSelectedText()), "Hello PDF worl");
  EXPECT_TRUE(view->moveSelection(278));
  EXPECT_EQ(Utf8(view->getSelectedText()), "Hello PDF wor");
  EXPECT_FALSE(view->moveSelection(276));  // no line above
  view->endSelection(true);
  EXPECT_FALSE(view->moveSelection(279));  // nothing selected
}

TEST_F(PdfSearchTest, UpAndDownKeepTheRightEdgeOfTheLastSideways) {
  // Three blocks 40 pt apart: "Hello world", "Hi", "Hello world".
  open({"Hello world) Tj 0 -40 Td (Hi) Tj 0 -40 Td (Hello world"});
  double x = 0, y = 0;
  view->pageToView(1, 65 * 300 / 72.0, (200 - 96) * 300 / 72.0, &x, &y);  // inside "world"
  ASSERT_TRUE(view->longPress(float(x), float(y)));
  ASSERT_EQ(Utf8(view->getSelectedText()), "world");
  EXPECT_FALSE(view->moveSelection(276));  // no block above
  // Down into "Hi": every letter lies left of the selection's right edge.
  ASSERT_TRUE(view->moveSelection(277));
  EXPECT_EQ(Utf8(view->getSelectedText()), "world\nHi");
  // Down again keeps to the edge of "world", not the narrower "Hi".
  ASSERT_TRUE(view->moveSelection(277));
  EXPECT_EQ(Utf8(view->getSelectedText()), "world\nHi\nHello world");
  EXPECT_FALSE(view->moveSelection(277));  // no block below
  // A sideways move, then up: back to the end of "Hi".
  ASSERT_TRUE(view->moveSelection(278));
  EXPECT_EQ(Utf8(view->getSelectedText()), "world\nHi\nHello worl");
  ASSERT_TRUE(view->moveSelection(276));
  EXPECT_EQ(Utf8(view->getSelectedText()), "world\nHi");
}

TEST_F(PdfTextPageTest, RectanglesNearestCharactersAndTelephoneNumbers) {
  // Line 1 "call 0123 456 789" at baseline 100; line 2 far below: "x 12345".
  PdfTextPage page(1, 2000, 2000);
  std::vector<PdfTextGlyph> a = Set("call 0123 456 789", 0, 100);
  std::vector<PdfTextGlyph> b = Set("x 12345", 0, 600);
  // A number spread wide: digits 200 units apart.
  std::vector<PdfTextGlyph> c;
  for (int i = 0; i < 10; ++i) c.push_back(Set(std::string(1, char('0' + i)), float(i * 200), 1100)[0]);
  ASSERT_TRUE(page.addString(a.data(), int32_t(a.size()), 1));
  ASSERT_TRUE(page.addString(b.data(), int32_t(b.size()), 1));
  ASSERT_TRUE(page.addString(c.data(), int32_t(c.size()), 2));
  page.finish();
  const std::string text = Utf8(page.text());
  ASSERT_EQ(text.substr(0, 18), "call 0123 456 789\n");
  struct Rect {
    const char* what;
    float left, top, right, bottom;
    std::string selected;
  } const rects[] = {
      {"the number of line 1", 100, 50, 340, 120, "0123 456 789"},
      {"a word", 0, 50, 79, 120, "call"},
      {"the middle of a character decides", 11, 50, 69, 120, "al"},
      {"line 2", 0, 550, 400, 620, "x 12345"},
      {"nothing there", 0, 300, 400, 400, ""},
      {"the corners given the wrong way round", 340, 120, 100, 50, "0123 456 789"},
  };
  for (const Rect& r : rects) {
    SCOPED_TRACE(r.what);
    int32_t first = -1, end = -1;
    page.selectRect(r.left, r.top, r.right, r.bottom, &first, &end);
    EXPECT_EQ(Utf8(page.rangeText(first, end)), r.selected);
  }
  // The nearest character below and right of a point.
  int32_t first = 0, end = 0;
  page.nearestCharacter(95, 70, &first, &end);
  EXPECT_EQ(end, first + 1);
  EXPECT_EQ(Utf8(page.rangeText(first, end)), "0");
  page.nearestCharacter(0, 5000, &first, &end);
  EXPECT_EQ(first, 100);
  EXPECT_EQ(end, 101);
  PdfTextPage empty(1, 100, 100);
  empty.finish();
  empty.nearestCharacter(0, 0, &first, &end);
  EXPECT_EQ(first, 100);
  // Telephone numbers: 7 to 15 digits on one line, evenly set.
  struct Phone {
    const char* what;
    std::string in;  // the range's text as it is found on the page
    bool phone;
  } const phones[] = {
      {"ten digits with spaces", "0123 456 789", true},
      {"five digits", "12345", false},
      {"two lines", "789\nx 12345", false},
  };
  for (const Phone& p : phones) {
    SCOPED_TRACE(p.what);
    const size_t at = text.find(p.in);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(page.looksLikeTelephone(int32_t(at), int32_t(at + p.in.size())), p.phone);
  }
  // Digits spread far apart (the last line, word gaps and all).
  const size_t last = text.rfind('\n', text.size() - 2) + 1;
  EXPECT_EQ(text[last], '0');
  EXPECT_FALSE(page.looksLikeTelephone(int32_t(last), int32_t(text.size() - 1)));
  EXPECT_FALSE(page.looksLikeTelephone(5, 5));
}

TEST_F(PdfTextPageTest, TextInsideRectanglesComesInRunsOrTheRectanglesBack) {
  PdfTextPage page(1, 2000, 2000);
  std::vector<PdfTextGlyph> a = Set("one two", 0, 100);
  std::vector<PdfTextGlyph> b = Set("three", 0, 400);
  ASSERT_TRUE(page.addString(a.data(), int32_t(a.size()), 1));
  ASSERT_TRUE(page.addString(b.data(), int32_t(b.size()), 1));
  page.finish();
  struct Case {
    const char* what;
    std::vector<float> rects;  // x, y, w, h
    std::string text;
    size_t runs;
  } const cases[] = {
      {"one word", {0, 50, 59, 70}, "one", 1},
      {"the centres decide", {9, 50, 40, 70}, "on", 1},
      {"two words of one line, the gap left out", {0, 50, 59, 70, 80, 50, 60, 70}, "one two", 2},
      {"two lines", {0, 50, 59, 70, 0, 350, 200, 70}, "one three", 2},
      {"nothing inside", {500, 500, 10, 10}, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    agg::pod_bvector<float> out;
    KrString text;
    page.getRectsText(c.rects.data(), int32_t(c.rects.size() / 4), true, &out, &text);
    EXPECT_EQ(Utf8(text), c.text);
    if (c.runs == 0) {
      // The rectangles given come back.
      ASSERT_EQ(out.size(), c.rects.size());
      EXPECT_EQ(out[0], c.rects[0]);
    } else {
      ASSERT_EQ(out.size(), 4 * c.runs);
      EXPECT_GT(out[2], 0);
      EXPECT_GT(out[3], 0);
    }
  }
}

}  // namespace


namespace {

// A page of 100,000 characters (1,000 lines of 100): the nearest character
// by lines agrees with the plain search over every character, a whole-page
// range gives one rectangle per line and the whole text.
TEST_F(PdfTextPageTest, AWholePageOfAHundredThousandCharacters) {
  PdfTextPage page(1, 20000, 60000);
  for (int32_t line = 0; line < 1000; ++line) {
    std::string text(100, 'a');
    for (int32_t i = 0; i < 100; ++i) text[size_t(i)] = char('a' + (line + i) % 26);
    // Two columns of 500 lines.
    const float x = line < 500 ? 100 : 10000;
    const float y = 100 + 100 * float(line % 500) + (line < 500 ? 0 : 37);
    std::vector<PdfTextGlyph> g = Set(text, x, y, 40, 20);
    ASSERT_TRUE(page.addString(g.data(), int32_t(g.size()), uintptr_t(line + 1)));
  }
  page.finish();
  ASSERT_EQ(page.charCount(), 100000);
  // The plain reference: every character in text order.
  auto plain = [&](float x, float y) {
    int32_t best = -1;
    double bestD = 1e300;
    for (int32_t i = 0; i < page.textLength(); ++i) {
      const PdfTextChar* c = page.charOfIndex(i);
      if (c == nullptr) continue;
      const double dx = (c->left + c->right) * 0.5 - x, dy = (c->top + c->bottom) * 0.5 - y;
      if (dx * dx + dy * dy < bestD) bestD = dx * dx + dy * dy, best = i;
    }
    return best;
  };
  uint32_t seed = 12345;
  for (int32_t k = 0; k < 40; ++k) {
    seed = seed * 1103515245u + 12345u;
    const float x = float(seed % 22000) - 1000;
    seed = seed * 1103515245u + 12345u;
    const float y = float(seed % 52000) - 1000;
    EXPECT_EQ(page.nearestIndex(x, y), plain(x, y)) << x << " " << y;
  }
  agg::pod_bvector<float> rects;
  page.lineRects(0, page.textLength(), &rects);
  EXPECT_EQ(rects.size(), 4000u);
  EXPECT_EQ(page.rangeText(0, page.textLength()).length(), page.textLength());
  int32_t first = 0, end = 0;
  page.rangeBetween(0, 0, 30000, 60000, false, &first, &end);
  EXPECT_EQ(first, 0);
  EXPECT_GT(end, 99000);
}

}  // namespace
