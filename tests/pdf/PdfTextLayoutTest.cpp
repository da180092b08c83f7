// The layout analysis of a page's text on made pages: one and two columns,
// a ruled table, a list, an underlined heading, a picture and text on a
// coloured box. Each page's flows (kind, blocks by their first word,
// underlines, background colours) and its text in reading order are
// checked against a reviewed table, and the reflow places the pictures and
// tables as wholes. List markers and the pieces of the analysis are checked
// on their own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "pdf/PdfOperatorTable.h"
#include "pdf/viewer/PdfDocView.h"
#include "pdf/viewer/PdfTextPage.h"
#include "pdf/viewer/PdfTextReflow.h"
#include "tests/common/KrTestHeap.h"
#include "tests/pdf/PdfTestPdf.h"

namespace {

// Two routes lead to a page here: most tests write content-stream text into a small PDF on disk
// and open it through PdfDocView, while the list marker, rule box and many-flow tests feed glyphs
// or rules straight into a PdfTextPage and must call finish() before they query it. Dump and
// TextOf turn the analysed page into plain strings, so one comparison covers flow kinds, order,
// underlines and colours. The flag below exists for its side effect: the comma expression runs
// install() during static initialisation, before a test opens a document.
const bool kTablesInstalled = (PdfOperatorTable::install(), true);

// A one-page document of 612 x 792 points with `content` in Helvetica (F1)
// and Helvetica-Bold (F2).
std::string WritePage(const std::string& content, const std::string& name) {
  // The references in the dictionaries are fixed numbers, so the order of the add calls matters:
  // catalog 1, page tree 2, page 3, content stream 4. An object added in between would shift the
  // ones after it.
  PdfTestFile f;
  f.add("<< /Type /Catalog /Pages 2 0 R >>");
  f.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  f.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << "
        "/F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >> "
        "/F2 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold >> >> >> /Contents 4 0 R >>");
  // Length counts the content only; the line break before endstream is not part of it.
  f.add("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  f.finish();
  // The process id keeps test processes that run side by side from overwriting each other's files;
  // `name` has to differ within one process.
  const std::string path = ::testing::TempDir() + "/pdf-layout-" + std::to_string(getpid()) + "-" +
                           name + ".pdf";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the caller opens the path.
  std::ofstream(path, std::ios::binary) << "%PDF-1.4\n" << f.bytes;
  return path;
}

// Text lines at (x, y) in points, 10 points high, `leading` apart.
std::string Lines(float x, float y, const std::vector<std::string>& lines, float leading = 12,
                  const char* font = "/F1 10 Tf") {
  // Tm sets an absolute position, so each line is placed on its own rather than relative to the
  // last. PDF's y grows upwards, hence the subtraction: y 700 with leading 12 gives baselines 700,
  // 688 and 676. The strings go in unescaped, so a backslash or an unbalanced parenthesis in a
  // line would break the content stream.
  std::string s = "BT " + std::string(font) + " ";
  for (size_t i = 0; i < lines.size(); ++i) {
    char at[64];
    std::snprintf(at, sizeof at, "1 0 0 1 %g %g Tm ", x, y - leading * float(i));
    s += at;
    s += "(" + lines[i] + ") Tj ";
  }
  return s + "ET\n";
}

// Paragraphs of three lines down a column from `top`, 16 points apart.
std::string Paragraphs(float x, float top, const std::string& tag, int count) {
  // Three lines span 24 points of baselines, so a step of 52 leaves 28 from the last baseline of a
  // paragraph to the first of the next: from 700 the baselines are 700, 688, 676, then 648.
  std::string s;
  for (int i = 0; i < count; ++i) {
    const std::string p = tag + std::to_string(i + 1);
    s += Lines(x, top - 52 * float(i), {p + " lorem ipsum dolor sit amet consectetur",
                                        "adipiscing elit sed do eiusmod tempor in",
                                        "incididunt ut labore et dolore magna aliqua"});
  }
  return s;
}

// Strokes with the line width then in force in the content stream; a caller who cares about the
// thickness sets it first with the w operator.
std::string Line(float x0, float y0, float x1, float y1) {
  char s[96];
  std::snprintf(s, sizeof s, "%g %g m %g %g l S\n", x0, y0, x1, y1);
  return s;
}

// The first word of a block.
std::string FirstWord(const PdfTextPage& t, int32_t block) {
  // Looks at the block's first line only and stops at a space or the line's end, so a ruled
  // table's row shows up in Dump as its leftmost cell. Codes are cut to one byte, which suits the
  // ASCII text of these pages.
  const PdfTextBlock& b = t.blockAt(block);
  const PdfTextLine& l = t.lineAt(b.firstLine);
  std::string w;
  for (int32_t c = l.firstChar; c < l.endChar && t.charAt(c).code != 32; ++c) {
    w.push_back(char(t.charAt(c).code));
  }
  return w;
}

// "kind: members" per flow; text flows also mark underlined blocks with _
// and give a background other than none as #rrggbb.
std::string Dump(const PdfTextPage& t) {
  std::string s;
  for (int32_t f = 0; f < t.flowCount(); ++f) {
    const PdfTextFlow& flow = t.flowAt(f);
    if (!s.empty()) s += " | ";
    const char* kind = flow.kind == kPdfFlowText    ? "text"
                       : flow.kind == kPdfFlowTable ? "table"
                       : flow.kind == kPdfFlowPicture ? "picture"
                                                      : "drawing";
    s += kind;
    // Only these two kinds have their members read as text blocks; pictures and drawings give just
    // their kind.
    if (flow.kind == kPdfFlowText || flow.kind == kPdfFlowTable) {
      for (int32_t k = 0; k < flow.memberCount; ++k) {
        const int32_t b = t.flowMember(f, k);
        s += " " + FirstWord(t, b) + (t.blockAt(b).underline >= 0 ? "_" : "");
      }
    }
    // Red is the low byte: pure blue is 0xFF0000 and prints as #0000ff. The test does not look at
    // the kind, so an expected plain "drawing" also requires that flow's colour to be 0.
    if (flow.color != 0) {
      char c[16];
      std::snprintf(c, sizeof c, " #%02x%02x%02x", flow.color & 0xFF, (flow.color >> 8) & 0xFF,
                    (flow.color >> 16) & 0xFF);
      s += c;
    }
  }
  return s;
}

std::string TextOf(const PdfTextPage& t) {
  std::string s;
  for (int32_t i = 0; i < t.text().length(); ++i) s.push_back(char(t.text().unicode()[i].ucs));
  return s;
}

class Sink : public PdfBackendSink {
 public:
  void notify(int32_t, int32_t) override {}
};

// open() replaces the current view, and the page it returns comes from that view's backend, so a
// page must not be used after the next open(). TearDown deletes the last view before its file is
// removed and before the base class tears down; host and sink, which the view was given, are
// members and outlive it.
class PdfTextLayoutTest : public KrTestHeap {
 protected:
  void TearDown() override {
    delete view;
    for (const std::string& p : files) std::remove(p.c_str());
    KrTestHeap::TearDown();
  }
  const PdfTextPage* open(const std::string& content, const std::string& name) {
    delete view;
    // The path is recorded before the open is tried, so TearDown removes the file even when
    // opening fails.
    files.push_back(WritePage(content, name));
    view = new PdfDocView(600, 800);
    if (view->open(&host, &sink, files.back().c_str(), nullptr, 0, nullptr, 1, 5, nullptr,
                   0xFFFFFF) == nullptr) {
      return nullptr;
    }
    return view->backend()->textPage(1);
  }
  PdfDocHost host;
  Sink sink;
  PdfDocView* view = nullptr;
  std::vector<std::string> files;
};

TEST_F(PdfTextLayoutTest, MadePagesGiveTheirFlowsAndReadingOrder) {
  const std::string columns =
      Lines(200, 740, {"Columns of a page"}, 12, "/F2 14 Tf") +
      Paragraphs(270, 700, "R", 6) +  // the right column is drawn first
      Paragraphs(50, 700, "L", 6);
  std::string table;
  // Four rules each way make nine cells of 100 by 30 points. Each cell's baseline lies 20 below
  // the rule above it and 10 above the one below: 580 between 600 and 570.
  for (float y : {600.0f, 570.0f, 540.0f, 510.0f}) table += Line(100, y, 400, y);
  for (float x : {100.0f, 200.0f, 300.0f, 400.0f}) table += Line(x, 510, x, 600);
  table += Lines(110, 580, {"A1"}) + Lines(210, 580, {"B1"}) + Lines(310, 580, {"C1"});
  table += Lines(110, 550, {"A2"}) + Lines(210, 550, {"B2"}) + Lines(310, 550, {"C2"});
  table += Lines(110, 520, {"A3"}) + Lines(210, 520, {"B3"}) + Lines(310, 520, {"C3"});
  table = Lines(100, 700, {"Before the table comes a line"}) + table +
          Lines(100, 450, {"After the table another"});
  // The items' baselines are 30 apart, close to the 28 between paragraphs, yet each item is
  // expected as a flow of its own while the paragraphs of the one-column case share one.
  const std::string list = Lines(60, 700, {"Things to do:"}) + Lines(60, 670, {"1. First thing"}) +
                           Lines(60, 640, {"2. Second thing"}) + Lines(60, 610, {"3. Third thing"});
  // The rule runs 3 points below the heading's baseline and well above the body at 660, so only
  // the heading may be marked as underlined.
  const std::string underlined = Lines(60, 700, {"Heading"}, 12, "/F2 14 Tf") +
                                 "1 w " + Line(60, 697, 125, 697) +
                                 Lines(60, 660, {"Body text under the heading", "and a second line"});
  // The matrix stretches the unit square to x 60 to 260 and y 500 to 650, between the two text
  // lines. Two by two pixels of three 8-bit components need 12 bytes, thus 24 hex digits before
  // the closing >. Q restores the matrix; without it the last line would be scaled and moved too.
  const std::string picture =
      Lines(60, 700, {"Above the picture"}) +
      "q 200 0 0 150 60 500 cm BI /W 2 /H 2 /CS /RGB /BPC 8 /F /AHx ID "
      "FF000000FF000000FFFFFFFF> EI Q\n" +
      Lines(60, 470, {"Below the picture"});
  // The first box covers y 600 to 720 and so lies behind the lines at 700 and 688, giving their
  // flow its background. The line at 500 is outside it, and the last rectangle has no text on it,
  // so it has to come out as a separate drawing.
  const std::string boxed = "0 0 1 rg 50 600 400 120 re f 1 1 1 rg\n" +
                            Lines(60, 700, {"White on blue", "in a box"}) + "0 g\n" +
                            Lines(60, 500, {"Black on white"}) +
                            "0 1 0 rg 400 100 100 100 re f\n";
  struct Case {
    const char* name;
    std::string content;
    std::string flows, text;
  } const cases[] = {
      {"one column", Paragraphs(50, 700, "P", 3), "text P1 P2 P3",
       "P1 lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor in "
       "incididunt ut labore et dolore magna aliqua\n"
       "P2 lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor in "
       "incididunt ut labore et dolore magna aliqua\n"
       "P3 lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor in "
       "incididunt ut labore et dolore magna aliqua\n"},
      {"two columns, the right one drawn first", columns,
       "text Columns | text L1 L2 L3 L4 L5 L6 | text R1 R2 R3 R4 R5 R6", ""},
      {"a ruled table", table, "text Before | table A1 A2 A3 | text After",
       "Before the table comes a line\nA1 B1 C1\nA2 B2 C2\nA3 B3 C3\nAfter the table another\n"},
      {"a list", list, "text Things | text 1. | text 2. | text 3.",
       "Things to do:\n1. First thing\n2. Second thing\n3. Third thing\n"},
      {"an underlined heading", underlined, "text Heading_ | text Body",
       "Heading\nBody text under the heading and a second line\n"},
      {"a picture", picture, "text Above | picture | text Below",
       "Above the picture\nBelow the picture\n"},
      {"text on a coloured box, and a drawing", boxed, "text White #0000ff | text Black | drawing",
       "White on blue in a box\nBlack on white\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case's index serves as the file name, which works only because `c` is a reference into
    // the array.
    const PdfTextPage* t = open(c.content, std::to_string(&c - cases));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Dump(*t), c.flows);
    // A case without expected text is checked by its flows alone.
    if (!c.text.empty()) EXPECT_EQ(TextOf(*t), c.text);
  }
}

TEST_F(PdfTextLayoutTest, TwoColumnPagesCopyInReadingOrder) {
  const std::string columns = Paragraphs(270, 700, "R", 6) + Paragraphs(50, 700, "L", 6);
  ASSERT_NE(open(columns, "copy"), nullptr);
  view->selectAll();
  std::string copied;
  const KrString s = view->getSelectedText();
  for (int32_t i = 0; i < s.length(); ++i) copied.push_back(char(s.unicode()[i].ucs));
  // L6 needs no assertion of its own: if it were missing, npos, the largest size_t, would fail the
  // comparison with r1. R1 does need one, since a missing R1 would let that comparison pass.
  const size_t l1 = copied.find("L1 "), l6 = copied.find("L6 "), r1 = copied.find("R1 ");
  ASSERT_NE(l1, std::string::npos);
  ASSERT_NE(r1, std::string::npos);
  EXPECT_LT(l1, l6);
  EXPECT_LT(l6, r1);  // the whole left column before the right one
  // A reverse search from position 0 can match only there, so this checks that the copy starts
  // with L1.
  EXPECT_EQ(copied.rfind("L1 ", 0), 0u);
}

TEST_F(PdfTextLayoutTest, TheReflowPlacesPicturesAndTablesAsWholes) {
  std::string table;
  for (float y : {600.0f, 570.0f, 540.0f}) table += Line(100, y, 500, y);
  for (float x : {100.0f, 300.0f, 500.0f}) table += Line(x, 540, x, 600);
  table += Lines(110, 580, {"Left cell"}) + Lines(310, 580, {"Right cell"});
  table += Lines(110, 550, {"Lower left"}) + Lines(310, 550, {"Lower right"});
  const PdfTextPage* t = open(Lines(60, 700, {"Text above"}) + table, "reflow");
  ASSERT_NE(t, nullptr);
  // The indices below rely on this result: flow 1 is the table, and its first member is the row
  // starting with "Left".
  ASSERT_EQ(Dump(*t), "text Text | table Left Lower");
  PdfTextReflow r;
  ASSERT_GT(r.reflowPage(*t, 300, 600, 10, 100, 0), 0);
  float box[4];
  ASSERT_TRUE(r.flowRect(1, box));
  // The table (400 points, 1,667 units) scaled into the usable 280 pixels.
  EXPECT_LE(box[2] - box[0], 280.5f);
  // The box is left, top, right, bottom. The table's 400 by 60 points give a ratio of about 6.67,
  // so at the full 280 pixels it would be 42 high; the tolerance leaves room for rule thickness
  // and rounding.
  EXPECT_NEAR((box[2] - box[0]) / (box[3] - box[1]), 400.0 / 60.0, 0.2);
  // Its characters moved with it: the cell text lies inside the box.
  const PdfTextBlock& cells = t->blockAt(t->flowMember(1, 0));
  float c[4];
  ASSERT_TRUE(r.charRect(t->lineAt(cells.firstLine).firstChar, c));
  EXPECT_GE(c[0], box[0]);
  EXPECT_LE(c[2], box[2]);
  EXPECT_GE(c[1], box[1]);
  EXPECT_LE(c[3], box[3]);
}

// A marker needs more than a number or a word at the start: "2023" lacks punctuation, "Figure."
// has its dot but is neither a single letter nor a Roman numeral, and "Ab)" is refused where "a)"
// and "(iv)" pass. Each string becomes one line in one block, hence index 0.
TEST_F(PdfTextLayoutTest, ListMarkers) {
  struct Case {
    const char* line;
    bool item;
  } const cases[] = {
      {"1. First", true},      {"a) letter", true},   {"(iv) roman", true},
      {"[12] cited", true},    {"- dash", true},      {"* star", true},
      {"> quoted", true},      {"IX. Nine", true},    {"Figure. A caption", false},
      {"2023 was a year", false}, {"Plain words", false}, {"o", true},
      {"(x) y", true},         {"Ab) mixed", false},
  };
  for (const Case& c : cases) {
    PdfTextPage page(1, 2000, 2000);
    std::vector<PdfTextGlyph> g;
    float x = 0;
    for (const char* p = c.line; *p != 0; ++p) {
      PdfTextGlyph t;
      t.left = x, t.right = x + 20, t.top = 60, t.bottom = 113, t.baseline = 100, t.fontSize = 40;
      t.unicode = uint8_t(*p);
      t.mode = 0;
      g.push_back(t);
      x += 20;
    }
    ASSERT_TRUE(page.addString(g.data(), int32_t(g.size()), 1));
    page.finish();
    EXPECT_EQ(page.isListItem(0), c.item) << c.line;
  }
  // A bullet (U+2022).
  PdfTextPage page(1, 2000, 2000);
  PdfTextGlyph b = {};
  b.left = 0, b.right = 20, b.top = 60, b.bottom = 113, b.baseline = 100, b.fontSize = 40;
  b.unicode = 0x2022;
  ASSERT_TRUE(page.addString(&b, 1, 1));
  page.finish();
  EXPECT_TRUE(page.isListItem(0));
}

// Two rules across are enough when four run down, while two by two is a plain frame and five by
// one has no columns. The pages hold no text, so the table has to be found from the rules alone.
TEST_F(PdfTextLayoutTest, RuleBoxesNeedThreeRulesEachWayToBeTables) {
  struct Case {
    int32_t across, down;
    bool table;
  } const cases[] = {{2, 2, false}, {3, 3, true}, {2, 4, true}, {5, 1, false}};
  for (const Case& c : cases) {
    PdfTextPage page(1, 3000, 3000);
    for (int32_t i = 0; i < c.across; ++i) page.addRule(100, 100 + 200 * float(i), 1000, 2);
    // The height reaches through the last horizontal rule: with three across, at 100, 300 and 500,
    // a vertical one is 402 high and ends at 502, the lower edge of the last.
    for (int32_t i = 0; i < c.down; ++i) page.addRule(100 + 300 * float(i), 100, 2, 200 * float(c.across - 1) + 2);
    page.finish();
    bool table = false;
    for (int32_t f = 0; f < page.flowCount(); ++f) table = table || page.flowAt(f).kind == kPdfFlowTable;
    EXPECT_EQ(table, c.table) << c.across << " x " << c.down;
  }
}

TEST_F(PdfTextLayoutTest, ManyFlowsKeepTheBuildersOrderAndDensePagesStayQuick) {
  // 101 separate one-word blocks in a diagonal drawn bottom up: more than
  // the column ordering looks at, so they stay in drawing order.
  PdfTextPage page(1, 30000, 30000);
  for (int32_t i = 0; i < 101; ++i) {
    // Each step goes 250 right and 250 up with letters only 20 wide, so no two blocks overlap
    // across and none can join a neighbour.
    PdfTextGlyph g = {};
    g.left = 250 * float(i), g.right = g.left + 20;
    g.baseline = 29000 - 250 * float(i), g.top = g.baseline - 40, g.bottom = g.baseline + 13;
    g.fontSize = 40;
    g.unicode = 'a';
    ASSERT_TRUE(page.addString(&g, 1, uintptr_t(i + 1)));
  }
  page.finish();
  ASSERT_EQ(page.flowCount(), 101);
  for (int32_t f = 0; f + 1 < page.flowCount(); ++f) {
    // Drawing went bottom up, so tops must fall from flow to flow; a sort from the top down would
    // reverse them.
    EXPECT_GT(page.flowAt(f).top, page.flowAt(f + 1).top) << f;
  }
  // A dense page: 60 columns of 400 lines, one block a line, each column
  // chained into a flow; no stage meets every block with every other.
  PdfTextPage dense(1, 40000, 70000);
  for (int32_t col = 0; col < 60; ++col) {
    for (int32_t row = 0; row < 400; ++row) {
      PdfTextGlyph g = {};
      g.left = 600 * float(col), g.right = g.left + 20;
      // Lines are 53 high and 150 apart, a gap of 97, which is more than a line, so every line
      // stays a block of its own.
      g.baseline = 100 + 150 * float(row), g.top = g.baseline - 40, g.bottom = g.baseline + 13;
      g.fontSize = 40;
      g.unicode = 'x';
      ASSERT_TRUE(dense.addString(&g, 1, uintptr_t(col * 1000 + row + 1)));
    }
  }
  dense.finish();
  EXPECT_EQ(dense.blockCount(), 24000);
  EXPECT_EQ(dense.flowCount(), 60);
  // Each one-letter block takes two places in the text, its letter and one more character, so
  // 24,000 blocks give 48,000. Index 2 is therefore the second line of the first column, and index
  // 800, after 400 lines, the top of the second column.
  EXPECT_EQ(dense.textLength(), 48000);
  // Columns read left to right, each from the top.
  EXPECT_LT(dense.charOfIndex(0)->left, dense.charOfIndex(800)->left);
  EXPECT_LT(dense.charOfIndex(0)->top, dense.charOfIndex(2)->top);
}

}  // namespace
