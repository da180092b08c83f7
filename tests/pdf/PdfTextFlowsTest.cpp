// The page text beyond characters (rules, pictures, merged words, drop
// caps, flows and the queries over them), region selection in the
// controller, the cloudy borders and note icons the viewer draws, and the
// page layout's dirty list.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "pdf/PdfOperatorTable.h"
#include "pdf/annot/PdfAnnot.h"
#include "pdf/render/PdfPageLayout.h"
#include "pdf/viewer/PdfAnnotStore.h"
#include "pdf/viewer/PdfDocView.h"
#include "pdf/viewer/PdfNoteIcon.h"
#include "pdf/viewer/PdfPageTable.h"
#include "pdf/viewer/PdfTextPage.h"
#include "tests/common/KrTestHeap.h"
#include "tests/pdf/PdfTestPdf.h"

namespace {

// Tests the page text model in two ways: some cases feed glyph boxes, rules and pictures straight
// to a PdfTextPage, others write a small PDF to the temporary folder, open it in a PdfDocView and
// ask its backend for the text page. Hand-fed pages get finish() before their text, blocks or
// flows are read. File-based cases turn PDF points, y up, into page units of 1/300 inch, y down,
// and from there into view pixels. The remaining tests drive the note icons and the layout's dirty
// list directly. The initializer below installs the operator tables during static initialization,
// ahead of the tests that parse content.
const bool kTablesInstalled = (PdfOperatorTable::install(), true);

// Lays the characters side by side on one baseline, y growing downwards. Set("ab", 0, 100) gives
// boxes 0..20 and 20..40 across, both from 60 (100 - 40) down to 113.3 (100 + 40 / 3). Neighbours
// touch exactly, so a gap in a test is one the test made itself.
std::vector<PdfTextGlyph> Set(const std::string& text, float x, float baseline, float size = 40,
                              float advance = 20) {
  std::vector<PdfTextGlyph> g;
  for (char c : text) {
    PdfTextGlyph t;
    t.left = x, t.right = x + advance;
    t.top = baseline - size, t.bottom = baseline + size / 3;
    t.baseline = baseline, t.fontSize = size;
    // The cast keeps a byte above 127 from being sign-extended into a huge code.
    t.unicode = uint8_t(c);
    t.mode = 0;
    g.push_back(t);
    x += advance;
  }
  return g;
}

// Narrows each unit to a single char, so the comparison holds for ASCII text; a character beyond
// that would lose its upper bits here.
std::string Utf8(const KrString& s) {
  std::string out;
  for (int32_t i = 0; i < s.length(); ++i) out.push_back(char(s.unicode()[i].ucs));
  return out;
}

// The font is just a number that tells strings apart, not a pointer to anything. A fatal assertion
// needs a function returning void and leaves only this helper, so the calling test goes on after a
// failure.
void Add(PdfTextPage* page, const std::vector<PdfTextGlyph>& g, uintptr_t font = 1) {
  ASSERT_TRUE(page->addString(g.data(), int32_t(g.size()), font));
}

using PdfTextFlowsTest = KrTestHeap;

// addRule answers 1 for a horizontal rule, 2 for a vertical one and 0 for a shape that is no rule,
// which the page then counts as a graphic. Two rules on one row share a group when the space
// between them is small: 100 to 125 joins, 100 to 135 does not, so the limit lies between 25 and
// 35.
TEST_F(PdfTextFlowsTest, ThinShapesAreRulesGroupedPerRowOrColumn) {
  struct Shape {
    float x, y, w, h;
  };
  struct Case {
    const char* what;
    std::vector<Shape> shapes;
    std::vector<int32_t> kinds;  // addRule's answers
    int32_t groups, graphics;
  } const cases[] = {
      {"2 high and 100 wide: a horizontal rule", {{10, 50, 100, 2}}, {1}, 1, 0},
      {"40 high: an ordinary shape", {{10, 50, 100, 40}}, {0}, 0, 1},
      {"thin and tall: a vertical rule", {{50, 10, 2, 300}}, {2}, 1, 0},
      {"25 apart on one row: one group", {{0, 50, 100, 2}, {125, 50, 100, 2}}, {1, 1}, 1, 0},
      {"35 apart on one row: two groups", {{0, 50, 100, 2}, {135, 50, 100, 2}}, {1, 1}, 2, 0},
      {"on other rows: two groups", {{0, 50, 100, 2}, {0, 90, 100, 2}}, {1, 1}, 2, 0},
      {"below the page: not a rule", {{10, 5000, 100, 2}}, {0}, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh page for each case, since groups and graphics add up over the life of a page.
    PdfTextPage page(1, 1000, 1000);
    std::vector<int32_t> kinds;
    for (const Shape& s : c.shapes) kinds.push_back(page.addRule(s.x, s.y, s.w, s.h));
    EXPECT_EQ(kinds, c.kinds);
    EXPECT_EQ(page.ruleGroupCount(), c.groups);
    EXPECT_EQ(page.graphicCount(), c.graphics);
  }
  // A joined group spans both rules.
  PdfTextPage page(1, 1000, 1000);
  // The rules cover 0..100 and 125..225, so the joined group has to reach from 0 to 225 with the
  // gap included.
  page.addRule(0, 50, 100, 2);
  page.addRule(125, 50, 100, 2);
  ASSERT_EQ(page.ruleGroupCount(), 1);
  EXPECT_FLOAT_EQ(page.ruleGroupAt(0).left, 0);
  EXPECT_FLOAT_EQ(page.ruleGroupAt(0).right, 225);
  EXPECT_EQ(page.ruleGroupAt(0).vertical, 0);
  // Hostile boxes are ignored.
  EXPECT_EQ(page.addRule(NAN, 0, 10, 1), 0);
  // NaN compares false with every number, so a range check can let it through depending on how it
  // is written. The group made before has to remain the only one.
  EXPECT_EQ(page.ruleGroupCount(), 1);
}

// The width of the gap, not the mere presence of a space, decides whether a word ends. With size
// 40 the limit is 40 / 7, about 5.7: a gap of 2 drops the space and gives "abcd", a gap of 30
// keeps it and gives "ab cd". The capital cases depend on size: the 120-unit W keeps its own
// block, the 40-unit one is taken into the line below.
TEST_F(PdfTextFlowsTest, WordsMergeAcrossTinyGapsAndDropCapsStayApart) {
  struct Case {
    const char* what;
    std::vector<std::vector<PdfTextGlyph>> strings;
    std::string text;
    int32_t blocks;
  };
  // "ab" then a zero-width space and "cd" right after: a gap of 2 units,
  // below a seventh of 40, so the words join; 30 units apart they do not.
  auto spaced = [](float gap) {
    std::vector<PdfTextGlyph> g = Set("ab", 0, 100);
    // Copying "b" gives the space the same baseline, size and mode; only its place and code
    // change. It sits at 40, where "b" ends, and has no width, so the whole gap comes from where
    // "cd" starts.
    PdfTextGlyph space = g[1];
    space.left = space.right = 40, space.unicode = 32;
    g.push_back(space);
    std::vector<PdfTextGlyph> rest = Set("cd", 40 + gap, 100);
    g.insert(g.end(), rest.begin(), rest.end());
    return g;
  };
  // A capital three lines high above the paragraph's lines.
  std::vector<PdfTextGlyph> cap = Set("W", 0, 100, 120, 90);
  const Case cases[] = {
      {"a tiny gap after a space", {spaced(2)}, "abcd\n", 1},
      {"a wide gap after a space", {spaced(30)}, "ab cd\n", 1},
      {"a drop cap stays a block of its own", {cap, Set("hen all", 0, 200)}, "W\nhen all\n", 2},
      {"a small capital joins the line below", {Set("W", 0, 100), Set("hen", 0, 160)},
       "W hen\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PdfTextPage page(1, 2000, 2000);
    uintptr_t font = 1;
    // Every string gets a font number of its own, so the small capital and the line below it join
    // although their fonts differ.
    for (const auto& s : c.strings) Add(&page, s, font++);
    page.finish();
    EXPECT_EQ(Utf8(page.text()), c.text);
    EXPECT_EQ(page.blockCount(), c.blocks);
  }
}

// One page serves all the queries below. Its text boxes are "left" at 0..80 by 60..113 and "right"
// at 1200..1300 by 660..713, and the pictures are given as left, top, right, bottom. A picture has
// to be more than 150 units wide to become a flow, but smaller ones still count in imageCount().
TEST_F(PdfTextFlowsTest, LargePicturesBecomeFlowsThatQueriesPick) {
  PdfTextPage page(1, 2000, 2000);
  Add(&page, Set("left", 0, 100));
  Add(&page, Set("right", 1200, 700));
  page.addImage(300, 50, 450, 450, 7);    // 150 wide: no flow
  page.addImage(500, 40, 651, 191, 8);    // 151 x 151: a flow
  page.addImage(800, 500, 1100, 900, 9);  // the largest
  page.addImage(0, 1000, 100, 1100, 0);
  page.finish();
  EXPECT_EQ(page.imageCount(), 4);
  ASSERT_EQ(page.blockCount(), 2);
  std::vector<int32_t> kinds;
  for (int32_t i = 0; i < page.flowCount(); ++i) kinds.push_back(page.flowAt(i).kind);
  // From the top down: the small picture (top 40), "left" (60), the large
  // picture (500), "right" (660).
  EXPECT_EQ(kinds, (std::vector<int32_t>{kPdfFlowPicture, kPdfFlowText, kPdfFlowPicture,
                                         kPdfFlowText}));
  // A flow's member is an index into the page's images, not an object number: flow 0 leads to the
  // image added second, whose object is 8.
  EXPECT_EQ(page.imageAt(page.flowAt(0).member).object, 8);
  EXPECT_EQ(page.imageAt(page.flowAt(2).member).object, 9);

  // Clips and answers are x, y, width, height, unlike the corners given to addImage: 800..1100 by
  // 500..900 comes back as 800, 500, 300, 400. The clip decides which picture wins by the area it
  // covers.
  struct LargestCase {
    const char* what;
    float clip[4];
    float want[4];
  } const largest[] = {
      {"the whole page", {0, 0, 2000, 2000}, {800, 500, 300, 400}},
      {"a clip over the small one", {500, 40, 200, 200}, {500, 40, 151, 151}},
      {"a clip over neither: the first wins the tie", {0, 1500, 10, 10}, {500, 40, 151, 151}},
  };
  for (const LargestCase& c : largest) {
    SCOPED_TRACE(c.what);
    float out[4];
    ASSERT_TRUE(page.getLargestPicture(c.clip, out));
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(out[k], c.want[k]);
  }

  // Kind 3 is a character and kind 2 a picture. Character indexes count the line end after "left"
  // as well, so the "r" of "right" is 5 and not 4.
  struct PositionCase {
    const char* what;
    float x;
    int32_t kind, index;
  } const positions[] = {
      {"before everything: the first character", -10, 3, 0},
      {"past the first word: the picture ahead", 100, 2, 0},
      {"inside the second picture", 900, 2, 2},
      {"past the pictures: the next character", 1150, 3, 5},
      {"past everything", 1900, 0, -1},
  };
  for (const PositionCase& c : positions) {
    SCOPED_TRACE(c.what);
    int32_t kind = 0;
    float rect[4];
    EXPECT_EQ(page.findPosition(c.x, 100, &kind, rect), c.index);
    // With nothing found there is no kind or rectangle to compare.
    if (c.index < 0) continue;
    EXPECT_EQ(kind, c.kind);
    float item[4];
    // The rectangle handed out by findPosition has to agree with what getItemRect answers for the
    // same kind and index.
    ASSERT_TRUE(page.getItemRect(c.kind, c.index, item));
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(rect[k], item[k]);
  }
  float none[4];
  EXPECT_FALSE(page.getItemRect(2, 99, none));
  EXPECT_FALSE(page.getItemRect(3, -1, none));

  // Blocks and regions under a point.
  EXPECT_EQ(page.findBlockAt(10, 80), 0);
  EXPECT_EQ(page.findBlockAt(0, 80), -1);  // on the edge: not strictly inside
  EXPECT_EQ(page.findBlockAt(1250, 680), 1);
  PdfTextRegion r;
  ASSERT_TRUE(page.regionAt(900, 600, &r));
  EXPECT_EQ(r.kind, kPdfFlowPicture);
  EXPECT_EQ(r.object, 9);
  ASSERT_TRUE(page.regionAt(10, 80, &r));
  EXPECT_EQ(r.kind, kPdfFlowText);
  EXPECT_EQ(r.index, 0);
  EXPECT_FALSE(page.regionAt(1900, 1900, &r));
  // The same variable held a text region a moment ago, so a miss has to clear the kind and not
  // just answer false.
  EXPECT_EQ(r.kind, 0);

  // A page without pictures has no largest one.
  PdfTextPage text(1, 100, 100);
  Add(&text, Set("a", 0, 50));
  text.finish();
  float out[4];
  const float all[4] = {0, 0, 100, 100};
  EXPECT_FALSE(text.getLargestPicture(all, out));
}

// Rectangles are x, y, width, height, and the result replaces the first one. In the second case
// the left edge is max(0, 20) = 20 and the right edge min(10, 25) = 10; the width is held at 0
// instead of becoming -10.
TEST_F(PdfTextFlowsTest, RectanglesIntersectInPlace) {
  struct Case {
    float a[4], b[4], want[4];
  } const cases[] = {
      {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
      {{0, 0, 10, 10}, {20, 20, 5, 5}, {20, 20, 0, 0}},
      {{2, 2, 4, 4}, {0, 0, 10, 10}, {2, 2, 4, 4}},
  };
  for (const Case& c : cases) {
    // The cases are const and the function writes into its first argument, so it works on a copy.
    float a[4] = {c.a[0], c.a[1], c.a[2], c.a[3]};
    PdfIntersectRect(a, c.b);
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(a[k], c.want[k]);
  }
}

// A page of 300 x 200 points: a 2 x 2 grey picture drawn 100 points square
// at (150, 60), a thin rule and a line of text.
std::string WritePictureFile() {
  PdfTestFile f;
  // The header goes in before the first add(), because the table's offsets are taken from
  // bytes.size(). Object 1 is therefore recorded at 9, the length of this line.
  f.bytes = "%PDF-1.4\n";
  f.add("<< /Type /Catalog /Pages 2 0 R >>");
  f.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  f.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Resources << /Font << /F1 5 0 R "
        ">> /XObject << /Im1 6 0 R >> >> /Contents 4 0 R >>");
  // The cm matrix stretches the unit square of the image to 150..250 by 60..160, and q and Q keep
  // that scale away from the rule and the text. The rule is 100 by 0.5 points, about 417 by 2 page
  // units, thin enough to count as a rule.
  const std::string content =
      "q 100 0 0 100 150 60 cm /Im1 Do Q 20 40 100 0.5 re f "
      "BT /F1 12 Tf 20 100 Td (Caption) Tj ET";
  f.add("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  f.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  f.add(std::string("<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray "
                    "/BitsPerComponent 8 /Length 4 >>\nstream\n") +
        std::string("\x20\xE0\xE0\x20", 4) + "\nendstream");
  f.finish();
  // Process number and test name are both part of the file name, so tests running side by side do
  // not write over each other's file.
  const std::string path = ::testing::TempDir() + "/pdf-flows-" + std::to_string(getpid()) + "-" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".pdf";
  // The stream is a temporary: it is closed and flushed at the end of this statement, so the file
  // is complete when the path is returned.
  std::ofstream(path, std::ios::binary) << f.bytes;
  return path;
}

// A page whose rectangle is filled with a tiling pattern of thin lines
// (20 x 10 tiles) and painted over with a shading.
class RegionHostPlain : public PdfDocHost {};

// Two characters of a vertically written composite font (Identity-V).
std::string WriteVerticalFile() {
  PdfTestFile f;
  f.bytes = "%PDF-1.4\n";
  f.add("<< /Type /Catalog /Pages 2 0 R >>");
  f.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  f.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Resources << /Font << /F1 5 0 R "
        ">> >> /Contents 4 0 R >>");
  // Identity-V reads two bytes per character, so this hex string holds the two codes 0041 and
  // 0042.
  const std::string content = "BT /F1 20 Tf 100 180 Td <00410042> Tj ET";
  f.add("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  // Object numbers follow the order of the add() calls: 5 is this font, 6 its descendant and 7 the
  // ToUnicode map. Moving an add() means renumbering the references.
  f.add("<< /Type /Font /Subtype /Type0 /BaseFont /Vert /Encoding /Identity-V "
        "/DescendantFonts [6 0 R] /ToUnicode 7 0 R >>");
  f.add("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Vert /CIDSystemInfo << /Registry "
        "(Adobe) /Ordering (Identity) /Supplement 0 >> /DW 1000 >>");
  // The Identity ordering gives codes no Unicode meaning, so the map has to say that 0041 and 0042
  // are "A" and "B".
  const std::string cmap =
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /V def "
      "1 begincodespacerange <0000> <FFFF> endcodespacerange 2 beginbfchar <0041> <0041> "
      "<0042> <0042> endbfchar endcmap CMapName currentdict /CMap defineresource pop end end";
  f.add("<< /Length " + std::to_string(cmap.size()) + " >>\nstream\n" + cmap + "\nendstream");
  f.finish();
  const std::string path =
      ::testing::TempDir() + "/pdf-vertical-" + std::to_string(getpid()) + ".pdf";
  std::ofstream(path, std::ios::binary) << f.bytes;
  return path;
}

TEST_F(PdfTextFlowsTest, VerticalWritingMakesAColumnOfCharacters) {
  const std::string path = WriteVerticalFile();
  RegionHostPlain host;
  PdfDocView* view = new PdfDocView(400, 300);
  ASSERT_NE(view->open(&host, nullptr, path.c_str(), nullptr, 0, nullptr, 1, 5, nullptr, 0xFFFFFF),
            nullptr);
  // The text page is reached through the view's backend, so this pointer and the characters taken
  // from it are used before the view is deleted.
  const PdfTextPage* t = view->backend()->textPage(1);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(Utf8(t->text()), "AB\n");
  const PdfTextChar* a = t->charOfIndex(0);
  const PdfTextChar* b = t->charOfIndex(1);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->mode, 14);
  // 20 points a character, one below the other, centred on x = 100 pt.
  const double unit = 300 / 72.0;
  EXPECT_NEAR(a->right - a->left, 20 * unit, 1);
  EXPECT_NEAR((a->left + a->right) / 2, 100 * unit, 1);
  EXPECT_NEAR(a->top, 20 * unit, 1);
  EXPECT_NEAR(b->top, a->bottom, 1);
  EXPECT_GT(b->top, a->top + 10 * unit);
  delete view;
  std::remove(path.c_str());
}

std::string WritePatternFile() {
  PdfTestFile f;
  f.bytes = "%PDF-1.4\n";
  f.add("<< /Type /Catalog /Pages 2 0 R >>");
  f.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  f.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Resources << /Pattern << /P1 5 0 R "
        ">> /Shading << /S1 6 0 R >> >> /Contents 4 0 R >>");
  // The rectangle is 200 x 100 points and a tile 10 x 10, so the fill repeats the tile 200 times.
  // The sh operator paints the whole current clip, here the page, without any path.
  const std::string content = "/Pattern cs /P1 scn 20 20 200 100 re f /S1 sh";
  f.add("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  const std::string tile = "0 0 10 0.5 re f";
  f.add("<< /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10 "
        "/Resources << >> /Length " +
        std::to_string(tile.size()) + " >>\nstream\n" + tile + "\nendstream");
  f.add("<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 300 0] /Function << "
        "/FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> >>");
  f.finish();
  const std::string path =
      ::testing::TempDir() + "/pdf-pattern-" + std::to_string(getpid()) + ".pdf";
  std::ofstream(path, std::ios::binary) << f.bytes;
  return path;
}

// A pattern's own content must not reach the page text. Each tile paints a bar 10 points wide and
// half a point high, which could be taken for a rule, so the test asks for no rule groups and a
// single graphic.
TEST_F(PdfTextFlowsTest, PatternFilledShapesCountOnceInThePageText) {
  const std::string path = WritePatternFile();
  RegionHostPlain host;
  PdfDocView* view = new PdfDocView(400, 300);
  ASSERT_NE(view->open(&host, nullptr, path.c_str(), nullptr, 0, nullptr, 1, 5, nullptr, 0xFFFFFF),
            nullptr);
  const PdfTextPage* t = view->backend()->textPage(1);
  ASSERT_NE(t, nullptr);
  // The filled rectangle, not the 200 lines its pattern paints; the
  // shading adds nothing.
  EXPECT_EQ(t->ruleGroupCount(), 0);
  EXPECT_EQ(t->graphicCount(), 1);
  delete view;
  std::remove(path.c_str());
}

// Records what the view reports, so a test can check both the last values and how often a report
// came.
class RegionHost : public PdfDocHost {
 public:
  void reportRegion(int32_t page, const int32_t rect[4], int32_t image) override {
    ++calls;
    lastPage = page;
    // Only a pointer comes in, so the four values are copied for the test to read after the call.
    for (int k = 0; k < 4; ++k) last[k] = rect[k];
    lastImage = image;
  }
  // The image starts at -1, which is no object number, so a report that never came cannot pass for
  // a real one.
  int calls = 0, lastPage = 0, lastImage = -1;
  int32_t last[4] = {0, 0, 0, 0};
};

// Opens the picture file in a 400 x 300 view for each test. The host is a member and so outlives
// the view, which TearDown deletes before it ends the test heap.
class PdfRegionTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    path = WritePictureFile();
    view = new PdfDocView(400, 300);
    // A fatal failure in SetUp makes the framework skip the test body but still run TearDown,
    // where a null view can be deleted without harm.
    ASSERT_NE(view->open(&host, nullptr, path.c_str(), nullptr, 0, nullptr, 1, 5, nullptr, 0xFFFFFF),
              nullptr);
    ASSERT_NE(view->layout(), nullptr);
  }
  void TearDown() override {
    delete view;
    std::remove(path.c_str());
    KrTestHeap::TearDown();
  }
  // The view point of a PDF point (x, y) of page 1.
  void at(double x, double y, float* vx, float* vy) {
    double a, b;
    // The page is 200 points high and page units run downwards, so y is flipped before scaling:
    // (30, 104) becomes (125, 400) in page units.
    view->pageToView(1, x * 300 / 72.0, (200 - y) * 300 / 72.0, &a, &b);
    *vx = float(a), *vy = float(b);
  }
  RegionHost host;
  PdfDocView* view = nullptr;
  std::string path;
};

TEST_F(PdfRegionTest, TheTextPageSeesThePictureAndTheRule) {
  const PdfTextPage* t = view->backend()->textPage(1);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(Utf8(t->text()), "Caption\n");
  ASSERT_EQ(t->imageCount(), 1);
  const PdfTextImage& image = t->imageAt(0);
  EXPECT_EQ(image.object, 6);
  // 100 points at 300 dpi from (150, 60) up a 200-point page.
  EXPECT_NEAR(image.left, 150 * 300 / 72.0, 1);
  EXPECT_NEAR(image.right, 250 * 300 / 72.0, 1);
  EXPECT_NEAR(image.top, 40 * 300 / 72.0, 1);
  EXPECT_NEAR(image.bottom, 140 * 300 / 72.0, 1);
  EXPECT_EQ(t->ruleGroupCount(), 1);
  // The rule belongs to no flow. The picture does, as its 100 points are about 417 units, well
  // over the 150 that a flow needs.
  EXPECT_EQ(t->flowCount(), 2);  // the caption's block and the picture
}

// Walks one selection through its states. Mode 3 selects regions; pointer action 0 presses, 2
// moves and 1 lifts. The region follows the pointer while it is down, the host hears of it only at
// the lift, and the mode then goes to 1, until endSelection() brings it to 0.
TEST_F(PdfRegionTest, ARegionPickedByThePointerGoesToTheHost) {
  view->redraw();
  view->setSelectionMode(3);
  float x, y;
  // Down on the caption, dragged onto the picture, up.
  at(30, 104, &x, &y);
  ASSERT_TRUE(view->handlePointer(0, x, y));
  EXPECT_EQ(view->region().kind, kPdfFlowText);
  at(200, 110, &x, &y);
  view->handlePointer(2, x, y);
  EXPECT_EQ(view->region().kind, kPdfFlowPicture);
  EXPECT_EQ(view->selectionMode, 3);
  // The region is tinted on the view: the picture's light corner is no
  // longer white-grey but blue-tinted.
  const krskia::SkiaBitmap* bitmap = view->viewBitmap();
  // View pixels are 16 bits with red in the top five and blue in the bottom five. The picture is
  // grey, where both are equal, so a blue above the red can only come from the tint.
  const uint16_t v = reinterpret_cast<const uint16_t*>(bitmap->row(int32_t(y)))[int32_t(x)];
  EXPECT_GT(v & 31, (v >> 11) & 31) << "blue above red under the tint";
  view->handlePointer(1, x, y);
  EXPECT_EQ(view->selectionMode, 1);
  ASSERT_EQ(host.calls, 1);
  EXPECT_EQ(host.lastPage, 1);
  EXPECT_EQ(host.lastImage, 6);
  // 1/7200 inch: 100 points per side are 10,000 units.
  EXPECT_NEAR(host.last[0], 150 * 100, 30);
  EXPECT_NEAR(host.last[2] - host.last[0], 100 * 100, 30);
  EXPECT_NEAR(host.last[1], 40 * 100, 30);
  // Ending the selection drops the region.
  view->endSelection(true);
  EXPECT_EQ(view->region().kind, 0);
  EXPECT_EQ(view->selectionMode, 0);
  // A region press off everything picks nothing and reports nothing.
  view->setSelectionMode(3);
  // This point is right of the picture, which ends at x = 250, and above it as well. The count has
  // to stay at the 1 from the first pick.
  at(280, 190, &x, &y);
  view->handlePointer(0, x, y);
  view->handlePointer(1, x, y);
  EXPECT_EQ(host.calls, 1);
}

// Squares with a cloudy border of each intensity and one without, a cloudy
// polygon and circle, and a note of each of two icons.
std::string WriteCloudFile() {
  PdfTestFile f;
  f.bytes = "%PDF-1.4\n";
  f.add("<< /Type /Catalog /Pages 2 0 R >>");
  f.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  // The order of /Annots fixes the indexes used in the test: object 5 is index 0 and the key note,
  // object 10, is index 5.
  f.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 400] /Contents 4 0 R "
        "/Annots [5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 10 0 R 11 0 R] >>");
  f.add("<< /Length 0 >>\nstream\n\nendstream");
  f.add("<< /Subtype /Square /Rect [40 300 120 360] /C [1 0 0] /BE << /S /C /I 0 >> >>");  // 5
  f.add("<< /Subtype /Square /Rect [200 300 280 360] /C [1 0 0] /BE << /S /C /I 2 >> >>");  // 6
  // Object 7 has a dashed border and no cloud effect; its reach is what the cloudy squares are
  // measured against.
  f.add("<< /Subtype /Square /Rect [40 180 120 240] /C [1 0 0] /BS << /S /D /D [4 3 16 3] >> >>");
  f.add("<< /Subtype /Polygon /Rect [200 160 300 260] /C [0 0 1] /IC [0 1 0] /BE << /S /C >> "
        "/Vertices [200 160 300 160 250 260] >>");  // 8
  f.add("<< /Subtype /Circle /Rect [40 40 140 120] /C [0 0 1] /BE << /S /C /I 1 >> >>");  // 9
  f.add("<< /Subtype /Text /Rect [250 60 270 80] /Name /Key /C [1 1 0] >>");             // 10
  f.add("<< /Subtype /Text /Rect [300 60 320 80] /Name /Star /C [1 1 0] >>");            // 11
  f.finish();
  const std::string path =
      ::testing::TempDir() + "/pdf-clouds-" + std::to_string(getpid()) + ".pdf";
  std::ofstream(path, std::ios::binary) << f.bytes;
  return path;
}

// Reads the border styles from the store first and then judges the drawing by pixels of the view.
// The pixel checks compare shapes with one another or look for ink in a place, so they do not
// depend on exact outlines.
TEST_F(PdfTextFlowsTest, CloudyBordersScallopOutwardAndNotesShowTheirIcons) {
  const std::string path = WriteCloudFile();
  RegionHost host;
  PdfDocView* view = new PdfDocView(600, 600);
  ASSERT_NE(view->open(&host, nullptr, path.c_str(), nullptr, 0, nullptr, 1, 5, nullptr, 0xFFFFFF),
            nullptr);
  PdfDocBackend* b = view->backend();
  // The page is drawn by queued requests, so these run first, at most 20 of them to keep the loop
  // from going on forever. If page 1 is still not ready it is rendered directly, and only then is
  // the view redrawn.
  for (int32_t i = 0; i < 20 && b->queuedRequests() > 0; ++i) b->runNextRequest();
  if (!b->pageTable()->isReady(1, 1)) b->renderPage(1, 300, 300, 0, false);
  view->invalidateAndRedraw();
  // The border styles read from the file.
  PdfValueArray list;
  ASSERT_TRUE(b->annotStore()->getPageAnnots(1, true, false, &list));
  std::vector<int32_t> styles;
  for (int32_t i = 0; i < list.count; ++i) {
    const PdfAnnotEntry* e = static_cast<PdfAnnotEntry**>(list.data)[i];
    // Notes have no border to check, so -1 holds their place and the list keeps the order of
    // /Annots.
    styles.push_back(e->kind() == kPdfAnnotText ? -1 : e->attribute(1));
  }
  PdfValueArray::clear(&list);
  // Cloudy borders of intensity 0, 1 and of no stated intensity read as 7, intensity 2 reads as 8,
  // and the dashed square as 5.
  EXPECT_EQ(styles, (std::vector<int32_t>{7, 8, 5, 7, 7, -1, -1}));

  const krskia::SkiaBitmap* bitmap = view->viewBitmap();
  auto pixel = [&](int32_t x, int32_t y) -> uint16_t {
    // Points off the bitmap read as white, so a probe that runs past the edge counts as nothing
    // drawn.
    if (x < 0 || y < 0 || x >= bitmap->width() || y >= bitmap->height()) return 0xFFFF;
    return reinterpret_cast<const uint16_t*>(bitmap->row(y))[x];
  };
  auto view_of = [&](double x, double y, int32_t* vx, int32_t* vy) {
    double a, c;
    view->pageToView(1, x * 300 / 72.0, (400 - y) * 300 / 72.0, &a, &c);
    *vx = int32_t(std::lround(a)), *vy = int32_t(std::lround(c));
  };
  // How far above a square's top edge (at its middle column, and over a
  // few columns) the border reaches.
  auto reachAbove = [&](double left, double right, double top) {
    int32_t reach = 0;
    int32_t x0, x1, y;
    view_of(left, top, &x0, &y);
    view_of(right, top, &x1, &y);
    // Two columns at each end are left out to keep clear of the corners. Every column is searched
    // 60 pixels up without stopping at a white pixel, so the result is the height of the tallest
    // scallop, even with white between it and the edge.
    for (int32_t x = x0 + 2; x < x1 - 2; ++x) {
      for (int32_t d = 0; d < 60; ++d) {
        if (pixel(x, y - d) != 0xFFFF) reach = std::max(reach, d);
      }
    }
    return reach;
  };
  // The dashed square gives the reach of a plain line. Each step has to add at least 3 pixels: a
  // reach of 1 for the dashes asks for 4 or more at light intensity, and then at least 3 above
  // that.
  const int32_t light = reachAbove(40, 120, 360), strong = reachAbove(200, 280, 360);
  const int32_t dashed = reachAbove(40, 120, 240);
  EXPECT_GT(light, dashed + 2) << "scallops stand out of a cloudy square";
  EXPECT_GT(strong, light + 2) << "intensity 2 makes larger scallops";
  // The polygon's inside is filled with its interior colour.
  int32_t px, py;
  // (250, 190) lies well inside the triangle (200, 160), (300, 160), (250, 260), away from its
  // scalloped edge.
  view_of(250, 190, &px, &py);
  const uint16_t inside = pixel(px, py);
  EXPECT_GT((inside >> 5) & 63, 40) << "green inside";
  EXPECT_LT((inside >> 11) & 31, 8);
  // The circle's scallops stand out of its ellipse at the top.
  view_of(90, 120, &px, &py);
  bool above = false;
  // The search starts 3 pixels up, so the line along the ellipse itself is not taken for a
  // scallop.
  for (int32_t d = 3; d < 40 && !above; ++d) above = pixel(px, py - d) != 0xFFFF;
  EXPECT_TRUE(above);
  // Each note shows an icon of its own at its rectangle's top left, and a
  // tap there finds it.
  int32_t k0, k1, ky;
  view_of(250, 80, &k0, &ky);
  view_of(300, 80, &k1, &ky);
  int32_t differ = 0, inked = 0;
  for (int32_t y = 0; y < PdfNoteIcons::kSide; ++y) {
    for (int32_t x = 0; x < PdfNoteIcons::kSide; ++x) {
      // Both icons are read at the same offset from their own corner, so a difference comes from
      // the icon and not from its position.
      const uint16_t a = pixel(k0 + x, ky + y), c = pixel(k1 + x, ky + y);
      if (a != c) ++differ;
      if (a != 0xFFFF) ++inked;
    }
  }
  EXPECT_GT(differ, 10) << "a key and a star";
  EXPECT_GT(inked, 200) << "the icon's body";
  PdfAnnotInfo hit;
  ASSERT_TRUE(view->hitTestAnnotations(float(k0 + 12), float(ky + 20), &hit, nullptr, nullptr));
  EXPECT_EQ(hit.index, 5);
  EXPECT_FALSE(view->hitTestAnnotations(float(k0 + 12), float(ky + 60), &hit, nullptr, nullptr));
  delete view;
  std::remove(path.c_str());
}

// icon() keeps the bitmaps it makes, so equal pointers show that an icon was found again and not
// drawn anew. draw() is static and fills a bitmap of the caller's without going through that
// store.
TEST_F(PdfTextFlowsTest, NoteIconsAreMadeOnceAndEveryCodeDraws) {
  PdfNoteIcons icons;
  const krskia::SkiaBitmap* a = icons.icon(10, 0);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(icons.icon(10, PdfNoteIcons::kDefaultColor), a);  // alpha 0 means the default
  EXPECT_EQ(a->width(), PdfNoteIcons::kSide);
  EXPECT_EQ(a->config(), krskia::SkiaConfig::argb8888);
  // Unknown codes draw as the note; every code gives an icon.
  EXPECT_EQ(icons.icon(99, 0), a);
  for (int32_t code = 1; code <= 16; ++code) {
    SCOPED_TRACE(code);
    krskia::SkiaBitmap b;
    ASSERT_TRUE(PdfNoteIcons::draw(&b, code, 0xFF80C0FFu));
    EXPECT_EQ(b.getColor(0, 0) >> 24, 0u) << "a transparent corner";
    EXPECT_EQ(b.getColor(6, 14) >> 24, 0xFFu) << "an opaque body";
  }
  // More icons than slots: the oldest go, the newest stay.
  for (uint32_t c = 0; c < 40; ++c) ASSERT_NE(icons.icon(2, 0xFF000000u | c), nullptr);
  EXPECT_NE(icons.icon(2, 0xFF000000u | 39), nullptr);
}

// A single page of 2550 x 3300 units at 300 dpi, scaled to the resolution asked for: at 160 dpi it
// is 1360 x 1760, larger than the 400 x 300 view in both directions.
class OnePage : public PdfPageSizeSource {
 public:
  int32_t layoutPageCount() const override { return 1; }
  void layoutPageSize(int32_t, int32_t dpiX, int32_t dpiY, int32_t* w, int32_t* h) const override {
    *w = 2550 * dpiX / 300, *h = 3300 * dpiY / 300;
  }
};

// Keeps the list's order, so comparisons also check which strip was added first.
std::vector<std::vector<int32_t>> Dirty(const PdfPageLayout& l) {
  std::vector<std::vector<int32_t>> out;
  for (int32_t i = 0; i < l.dirtyCount(); ++i) {
    const PdfLayoutRect& r = l.dirtyAt(i);
    out.push_back({r.left, r.top, r.right, r.bottom});
  }
  return out;
}

// A scroll moves the pixels already drawn and marks as dirty only the strips it uncovers.
// Rectangles are left, top, right, bottom in view pixels, and a negative dy moves the content up.
TEST_F(PdfTextFlowsTest, TheDirtyListFollowsScrollsAndKeepsWhatIsLeftToDraw) {
  OnePage pages;
  PdfPageLayout l(&pages, 400, 300, 160, 0, kPdfLayoutContinuous, 0);
  l.invalidate();
  EXPECT_EQ(Dirty(l), (std::vector<std::vector<int32_t>>{{0, 0, 400, 300}}));
  EXPECT_EQ(l.validRect().right, 0);
  // Drawn: all valid, nothing dirty; a scroll of an empty valid view
  // changes nothing.
  l.removeDirty(0);
  // The valid area is still empty here, so the scroll has no pixels to move and uncovers nothing.
  l.scrollContent(0, -10);
  EXPECT_TRUE(Dirty(l).empty());
  l.setViewValid();
  struct Case {
    const char* what;
    int32_t dx, dy;
    std::vector<std::vector<int32_t>> dirty;
  } const cases[] = {
      {"pixels up by 10: the bottom strip", 0, -10, {{0, 290, 400, 300}}},
      {"pixels down by 20: the top strip", 0, 20, {{0, 0, 400, 20}}},
      {"left by 30: the right strip", -30, 0, {{370, 0, 400, 300}}},
      {"right and down: both strips", 5, 7, {{0, 0, 5, 300}, {0, 0, 400, 7}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a view that is fully valid and has nothing dirty; what the case before
    // left over would otherwise move along with this scroll.
    l.setViewValid();
    while (l.dirtyCount() > 0) l.removeDirty(0);
    l.scrollContent(c.dx, c.dy);
    EXPECT_EQ(Dirty(l), c.dirty);
  }
  // A part left undrawn moves with the pixels and stays dirty.
  l.setViewValid();
  while (l.dirtyCount() > 0) l.removeDirty(0);
  // Moved up by 40, the rectangle becomes 100, 60, 150, 110. The uncovered strip starts at 300 -
  // 40 = 260, which is also where the valid area now ends.
  l.addDirty({100, 100, 150, 150});
  l.scrollContent(0, -40);
  EXPECT_EQ(Dirty(l), (std::vector<std::vector<int32_t>>{{100, 60, 150, 110}, {0, 260, 400, 300}}));
  EXPECT_EQ(l.validRect().bottom, 260);
  // Rectangles inside one already dirty add nothing; too many merge.
  l.addDirty({110, 70, 120, 80});
  EXPECT_EQ(l.dirtyCount(), 2);
  // Two rectangles are in the list already, so adding kMaxDirty more must overflow it. The single
  // rectangle left covers them all, down to 300 because of the bottom strip.
  for (int32_t i = 0; i < PdfPageLayout::kMaxDirty; ++i) l.addDirty({i * 20, 0, i * 20 + 5, 5});
  EXPECT_EQ(l.dirtyCount(), 1);
  EXPECT_EQ(l.dirtyAt(0).left, 0);
  EXPECT_EQ(l.dirtyAt(0).bottom, 300);
  // A scroll past the whole view leaves everything dirty.
  l.setViewValid();
  while (l.dirtyCount() > 0) l.removeDirty(0);
  // 500 is more than the view's height of 300, so no drawn pixel stays in view and the strip is
  // cut to the view itself.
  l.scrollContent(0, -500);
  EXPECT_EQ(Dirty(l), (std::vector<std::vector<int32_t>>{{0, 0, 400, 300}}));
}

}  // namespace
