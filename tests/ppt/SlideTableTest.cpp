// Tables of both presentation formats: the binary table group's cells
// snapped into rows with their border lines, the DrawingML table's spans,
// merges, style parts and cell lines, and the table frame the page builder
// makes of either; embedded objects' previews and legacy drawing pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "common/context/KrEngineContext.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/KwpDocFixture.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/tables/KwpTable.h"
#include "graphics/shape/KrShapeFormat.h"
#include "ppt/PresentationLoader.h"
#include "ppt/binary/PptImporter.h"
#include "ppt/model/SlideTable.h"
#include "ppt/pptx/PptxLoader.h"
#include "tests/KrCorpusFiles.h"
#include "tests/ppt/PptxTestDeck.h"

namespace {

std::unique_ptr<QbShape> member(int32_t preset, int32_t l, int32_t t, int32_t r, int32_t b, bool flipV = false) {
  auto s = std::make_unique<QbShape>();
  s->preset = preset;
  s->rect = KrRect(l, t, r, b);
  s->flipV = flipV;
  s->line.visible = true;
  s->line.width = 12700;  // one point
  s->line.colour = 0x0000FF;
  return s;
}

}  // namespace

TEST(SlideTableBuilderTest, EdgesWithinFourTwipsMeetAndFartherOnesStayApart) {
  struct Case {
    int32_t secondLeft;  // the second cell's left against the first's right (1000)
    int32_t expectedLeft;
  } cases[] = {{1000, 1000}, {1003, 1000}, {997, 1000}, {1004, 1000}, {1005, 1005}, {994, 994}};
  for (const Case& c : cases) {
    std::vector<KrRect> rects = {KrRect(0, 0, 1000, 500), KrRect(c.secondLeft, 2, 2000, 500)};
    const KrRect bounds = SlideTableBuilder::snap(&rects);
    EXPECT_EQ(rects[1].left, c.expectedLeft) << c.secondLeft;
    EXPECT_EQ(rects[1].top, 0) << c.secondLeft;  // 2 twips from the first top
    EXPECT_EQ(bounds.right, 2000);
  }
}

TEST(SlideTableBuilderTest, CellsFormRowsByTopAndBordersComeFromLines) {
  std::vector<std::unique_ptr<QbShape>> members;
  // Two rows of two cells, the second row's cells arriving right to left
  // and one of them 3 twips off the grid.
  members.push_back(member(1, 0, 0, 1000, 500));
  members.push_back(member(1, 1000, 0, 2000, 500));
  members.push_back(member(1, 1002, 503, 2000, 1000));
  members.push_back(member(1, 0, 500, 1000, 1000));
  // Lines: the top edge over both columns, the middle vertical of row 1,
  // a diagonal over the last cell drawn flipped, and one unrelated line.
  members.push_back(member(20, 0, 0, 2000, 0));
  members.push_back(member(20, 1000, 0, 1000, 500));
  members.push_back(member(20, 1000, 500, 2000, 1000, true));
  // A shape after the run stays out of the table.
  members.push_back(member(5, 0, 0, 10, 10));
  std::unique_ptr<SlideTable> t = SlideTableBuilder::build(&members);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->rows.size(), 2u);
  ASSERT_EQ(t->rows[0].cells.size(), 2u);
  ASSERT_EQ(t->rows[1].cells.size(), 2u);
  EXPECT_EQ(t->bounds.right, 2000);
  EXPECT_EQ(t->bounds.bottom, 1000);
  EXPECT_EQ(t->rows[1].cells[0].rect.left, 0);
  EXPECT_EQ(t->rows[1].cells[1].rect.left, 1000);  // snapped from 1002
  EXPECT_EQ(t->rows[1].cells[1].rect.top, 500);
  // Borders: top of both first-row cells, right of the first and left of
  // the second, an up-diagonal on the last cell.
  const SlideTableCell& a = t->rows[0].cells[0];
  const SlideTableCell& b = t->rows[0].cells[1];
  EXPECT_TRUE(a.sides[1].present);
  EXPECT_TRUE(b.sides[1].present);
  EXPECT_TRUE(a.sides[2].present);
  EXPECT_TRUE(b.sides[0].present);
  EXPECT_FALSE(a.sides[0].present);
  EXPECT_FALSE(a.sides[3].present);
  EXPECT_EQ(a.sides[1].width, 20);  // one point
  EXPECT_EQ(a.sides[1].colour, 0x0000FFu);
  EXPECT_TRUE(t->rows[1].cells[1].rising.present);
  EXPECT_FALSE(t->rows[1].cells[1].falling.present);
  ASSERT_EQ(members.size(), 1u);
  EXPECT_EQ(members[0]->preset, 5);
}

TEST(SlideTableBuilderTest, BorderLinesKeepTheDashTheirShapeLineDraws) {
  // A table line's border dashes as the same line drawn as a shape would:
  // solid, round dot, dot, dash, dash-dot, long dash, long dash-dot(-dot).
  struct Case {
    int32_t lineDash, borderDash;
  } cases[] = {{0, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {8, 8}, {9, 9}, {10, 10}, {15, 1}};
  for (const Case& c : cases) {
    QbLine line;
    line.visible = true;
    line.width = 12700;
    line.dash = c.lineDash;
    EXPECT_EQ(SlideBorder::fromLine(line).dash, c.borderDash) << c.lineDash;
  }
}

TEST(SlideTableBuilderTest, BorderLinesKeepTheirCompoundStyle) {
  // A double or triple table line borders its cells double or triple, not
  // single; the dash and the width come along unchanged.
  for (int32_t compound : {1, 2, 3, 4, 5}) {
    std::vector<std::unique_ptr<QbShape>> members;
    members.push_back(member(1, 0, 0, 1000, 500));
    members.push_back(member(20, 0, 0, 1000, 0));    // top
    members.push_back(member(20, 0, 0, 1000, 1000));  // the cell's diagonal
    for (size_t i = 1; i < members.size(); ++i) {
      members[i]->line.compound = compound;
      members[i]->line.dash = 5;
    }
    members[2]->rect = KrRect(0, 0, 1000, 500);
    std::unique_ptr<SlideTable> t = SlideTableBuilder::build(&members);
    ASSERT_NE(t, nullptr);
    const SlideTableCell& c = t->rows.at(0).cells.at(0);
    ASSERT_TRUE(c.sides[1].present) << compound;
    EXPECT_EQ(c.sides[1].compound, compound);
    EXPECT_EQ(c.sides[1].dash, 5) << compound;
    EXPECT_EQ(c.sides[1].width, 20) << compound;
    ASSERT_TRUE(c.falling.present) << compound;
    EXPECT_EQ(c.falling.compound, compound);
  }
}

TEST(SlideTableBuilderTest, CellsWithoutLinesHaveNoBordersAndEqualLeftsKeepTheirOrder) {
  std::vector<std::unique_ptr<QbShape>> members;
  members.push_back(member(1, 0, 0, 1000, 500));
  members.back()->name = "first";
  members.push_back(member(1, 0, 0, 1000, 500));
  members.back()->name = "second";
  std::unique_ptr<SlideTable> t = SlideTableBuilder::build(&members);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->rows.size(), 1u);
  ASSERT_EQ(t->rows[0].cells.size(), 2u);
  EXPECT_EQ(t->rows[0].cells[0].shape->name, "first");
  EXPECT_EQ(t->rows[0].cells[1].shape->name, "second");
  for (const SlideTableCell& c : t->rows[0].cells) {
    for (const SlideBorder& b : c.sides) EXPECT_FALSE(b.present);
  }
  // A run that starts with a line has no cell.
  std::vector<std::unique_ptr<QbShape>> lines;
  lines.push_back(member(20, 0, 0, 10, 0));
  EXPECT_EQ(SlideTableBuilder::build(&lines), nullptr);
  EXPECT_EQ(lines.size(), 1u);
}

namespace {

std::string cell(const std::string& text, const std::string& attrs = "", const std::string& tcPr = "<a:tcPr/>") {
  return "<a:tc" + attrs + "><a:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:rPr lang='en-US'/><a:t>" + text +
         "</a:t></a:r></a:p></a:txBody>" + tcPr + "</a:tc>";
}

// A graphic frame at one inch by one inch holding the table.
std::string tableFrame(const std::string& tblPr, const std::string& grid, const std::string& rows) {
  return "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id='4' name='Table 4'/><p:cNvGraphicFramePr/><p:nvPr/>"
         "</p:nvGraphicFramePr><p:xfrm><a:off x='914400' y='914400'/><a:ext cx='2743200' cy='1097280'/></p:xfrm>"
         "<a:graphic><a:graphicData uri='http://schemas.openxmlformats.org/drawingml/2006/table'><a:tbl>" +
         tblPr + "<a:tblGrid>" + grid + "</a:tblGrid>" + rows + "</a:tbl></a:graphicData></a:graphic></p:graphicFrame>";
}

const char* kGrid3 = "<a:gridCol w='914400'/><a:gridCol w='914400'/><a:gridCol w='914400'/>";

// A style: the whole table light with white inside lines, a first row in
// accent 1 with a thick bottom line, the first band row darker.
const char* kStyles =
    "<a:tblStyleLst xmlns:a='http://schemas.openxmlformats.org/drawingml/2006/main' def='{S}'>"
    "<a:tblStyle styleId='{S}' styleName='s'>"
    "<a:wholeTbl><a:tcTxStyle><a:schemeClr val='dk1'/></a:tcTxStyle><a:tcStyle><a:tcBdr>"
    "<a:insideH><a:ln w='12700'><a:solidFill><a:srgbClr val='FFFFFF'/></a:solidFill></a:ln></a:insideH>"
    "<a:insideV><a:ln w='12700'><a:solidFill><a:srgbClr val='FFFFFF'/></a:solidFill></a:ln></a:insideV>"
    "</a:tcBdr><a:fill><a:solidFill><a:srgbClr val='DDEEFF'/></a:solidFill></a:fill></a:tcStyle></a:wholeTbl>"
    "<a:band1H><a:tcStyle><a:tcBdr/><a:fill><a:solidFill><a:srgbClr val='AABBCC'/></a:solidFill></a:fill>"
    "</a:tcStyle></a:band1H>"
    "<a:firstRow><a:tcTxStyle b='on'><a:schemeClr val='lt1'/></a:tcTxStyle><a:tcStyle><a:tcBdr><a:bottom>"
    "<a:ln w='38100'><a:solidFill><a:schemeClr val='lt1'/></a:solidFill></a:ln></a:bottom></a:tcBdr>"
    "<a:fill><a:solidFill><a:schemeClr val='accent1'/></a:solidFill></a:fill></a:tcStyle></a:firstRow>"
    "</a:tblStyle></a:tblStyleLst>";

void addTableStyles(PptxTestDeck& deck) {
  deck.parts["ppt/tableStyles.xml"] = kStyles;
  deck.parts["ppt/_rels/presentation.xml.rels"] = PptxTestDeck::rels(
      {{"rId1", "slideMaster", "slideMasters/slideMaster1.xml"},
       {"rId2", "slide", "slides/slide1.xml"},
       {"rId3", "tableStyles", "tableStyles.xml"}});
}

class PptxTableTest : public KwpDocTestBase {
 protected:
  std::unique_ptr<SlidePageRecord> load(PptxTestDeck& deck, const char* name) {
    m_reader = std::make_unique<PptxLoader>();
    if (m_reader->open(deck.write(name).c_str()) != 1) return nullptr;
    return m_reader->loadSlide(1, &m_layout, &m_master);
  }
  void TearDown() override {
    m_reader.reset();
    KwpDocTestBase::TearDown();
  }
  // The deck's one table built on the first page of a new deck's document,
  // or null.
  KwpTable* builtTable(PptxTestDeck& deck, const char* name) {
    auto record = load(deck, name);
    if (tableOf(record.get()) == nullptr) return nullptr;
    doc()->clear(true);
    doc()->newDocument(nullptr, kKwpDocPptx, 7);
    KwpPage* page = doc()->m_pages.getAt(1);
    if (page == nullptr ||
        PresentationLoader::buildPage(doc(), *record, page, &doc()->m_floatFrames, nullptr) != 1) {
      return nullptr;
    }
    KwpFrame* tf = doc()->m_floatFrames.last();
    return tf != nullptr ? tf->table() : nullptr;
  }
  static const SlideTable* tableOf(const SlidePageRecord* record) {
    if (record == nullptr || record->shapes.size() != 1) return nullptr;
    return record->shapes[0]->table.get();
  }
  std::unique_ptr<PptxLoader> m_reader;
  std::string m_layout, m_master;
};

std::string text(const QbShape& s) {
  std::string out;
  for (const SlideParagraph& p : s.paragraphs) {
    for (const SlideTextRun& r : p.runs) {
      for (char16_t c : r.text) out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

TEST_F(PptxTableTest, SpansCoverTheirColumnsAndRowsAndMergedCellsMakeNone) {
  PptxTestDeck deck(tableFrame(
      "<a:tblPr/>", kGrid3,
      "<a:tr h='365760'>" + cell("wide", " gridSpan='2'") + cell("", " hMerge='1'") + cell("tall", " rowSpan='3'") +
          "</a:tr><a:tr h='365760'>" + cell("a") + cell("b") + cell("", " vMerge='1'") +
          "</a:tr><a:tr h='365760'>" + cell("c") + cell("d") + cell("", " vMerge='1'") + "</a:tr>"));
  auto record = load(deck, "spans.pptx");
  const SlideTable* t = tableOf(record.get());
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->rows.size(), 3u);
  ASSERT_EQ(t->rows[0].cells.size(), 2u);
  ASSERT_EQ(t->rows[1].cells.size(), 2u);
  const SlideTableCell& wide = t->rows[0].cells[0];
  const SlideTableCell& tall = t->rows[0].cells[1];
  EXPECT_EQ(text(*wide.shape), "wide");
  EXPECT_EQ(wide.rect.left, 1440);
  EXPECT_EQ(wide.rect.right, 1440 + 2 * 1440);
  EXPECT_EQ(tall.rect.left, 1440 + 2 * 1440);
  EXPECT_EQ(tall.rect.top, 1440);
  EXPECT_EQ(tall.rect.bottom, 1440 + 3 * 576);  // three rows of 0.4 inch
  EXPECT_EQ(t->rows[1].cells[1].rect.right, 1440 + 2 * 1440);
  EXPECT_EQ(t->bounds.right, 1440 + 3 * 1440);
  // Without a style or lines there are no borders and no fills.
  for (const SlideTableRow& row : t->rows) {
    for (const SlideTableCell& c : row.cells) {
      for (const SlideBorder& b : c.sides) EXPECT_FALSE(b.present);
      EXPECT_EQ(c.shape->fill.kind, 0);
    }
  }
}

TEST_F(PptxTableTest, RowsWrittenZeroHighKeepTheirHeightNotTheFrames) {
  // The frame is 1.2 inches high (1,728 twips). A cell is as high as its
  // row: a row written 0 high starts a twip high in the record (its text
  // grows it when the table is laid out); the frame's height is given to no
  // row.
  struct Case {
    const char* first;
    const char* second;
    const char* third;
    int32_t heights[3];
  } cases[] = {
      {"0", "365760", "0", {1, 576, 1}},
      {"0", "0", "0", {1, 1, 1}},
      {"1097280", "0", "0", {1728, 1, 1}},
  };
  for (const Case& c : cases) {
    PptxTestDeck deck(tableFrame("<a:tblPr/>", "<a:gridCol w='914400'/>",
                                 std::string("<a:tr h='") + c.first + "'>" + cell("a") + "</a:tr><a:tr h='" + c.second +
                                     "'>" + cell("b") + "</a:tr><a:tr h='" + c.third + "'>" + cell("c") + "</a:tr>"));
    auto record = load(deck, "zero-rows.pptx");
    const SlideTable* t = tableOf(record.get());
    ASSERT_NE(t, nullptr) << c.first << c.second << c.third;
    ASSERT_EQ(t->rows.size(), 3u);
    int32_t top = 1440;
    for (int r = 0; r < 3; ++r) {
      const KrRect& rect = t->rows[static_cast<size_t>(r)].cells[0].rect;
      EXPECT_EQ(rect.top, top) << c.first << c.second << c.third << " row " << r;
      EXPECT_EQ(rect.bottom - rect.top, c.heights[r]) << c.first << c.second << c.third << " row " << r;
      top = rect.bottom;
    }
  }
}

// A header row written 0 high in a frame much taller than the table (as
// PptxGenJS writes them) is as high as its text once laid out, and the next
// row follows right below it; it took the frame's height, so the header's
// rule ran through whatever stood below the table.
TEST_F(PptxTableTest, ZeroHighRowsGrowToTheirTextInATallFrame) {
  const std::string rows = "<a:tr h='0'>" + cell("Header") + "</a:tr><a:tr h='365760'>" + cell("body") + "</a:tr>";
  std::string frame = tableFrame("<a:tblPr/>", "<a:gridCol w='1828800'/>", rows);
  const std::string tall = "cy='1097280'";
  frame.replace(frame.find(tall), tall.size(), "cy='4572000'");  // a 5-inch frame
  PptxTestDeck deck(frame);
  KwpTable* table = builtTable(deck, "tall-frame.pptx");
  ASSERT_NE(table, nullptr);
  KwpCell* header = table->getRowAt(0)->getCellAt(0);
  KwpCell* body = table->getRowAt(1)->getCellAt(0);
  ASSERT_NE(header, nullptr);
  ASSERT_NE(body, nullptr);
  ASSERT_NE(header->m_pFrame, nullptr);
  ASSERT_NE(body->m_pFrame, nullptr);
  KwpLine* line = KwpFrame::firstLine(header->m_pFrame);
  ASSERT_NE(line, nullptr);
  ASSERT_NE(line->m_nTop, kKwpLineUnplaced);
  // At least its text (an 18-point line and its insets), far less than the
  // 4.6 inches the frame leaves over.
  EXPECT_GE(header->getHeight(), line->m_nTop + line->m_nExtentB);
  EXPECT_GT(header->getHeight(), 200);
  EXPECT_LT(header->getHeight(), 1440);
  EXPECT_EQ(body->m_pFrame->m_rect.top, header->m_pFrame->m_rect.bottom);
  EXPECT_EQ(header->m_pFrame->m_rect.top, 1440);
}

TEST_F(PptxTableTest, CellAnchorsMarginsAndDirection) {
  struct Case {
    const char* tcPr;
    int32_t anchor;
    int32_t leftInset;
    bool vertical;
  } cases[] = {
      {"<a:tcPr/>", 0, 144, false},
      {"<a:tcPr anchor='ctr'/>", 1, 144, false},
      {"<a:tcPr anchor='b' marL='0'/>", 2, 0, false},
      {"<a:tcPr vert='vert270' marL='182880'/>", 0, 288, true},
  };
  for (const Case& c : cases) {
    PptxTestDeck deck(tableFrame("<a:tblPr/>", "<a:gridCol w='914400'/>",
                                 "<a:tr h='365760'>" + cell("x", "", c.tcPr) + "</a:tr>"));
    auto record = load(deck, "anchors.pptx");
    const SlideTable* t = tableOf(record.get());
    ASSERT_NE(t, nullptr) << c.tcPr;
    const QbShape& s = *t->rows[0].cells[0].shape;
    EXPECT_EQ(s.anchor, c.anchor) << c.tcPr;
    EXPECT_EQ(s.insets[0], c.leftInset) << c.tcPr;
    EXPECT_EQ(s.insets[1], 72) << c.tcPr;
    EXPECT_EQ(s.vertical, c.vertical) << c.tcPr;
  }
}

TEST_F(PptxTableTest, StylePartsGiveFillsTextAndBordersAndCellLinesWin) {
  const std::string ownLeft =
      "<a:tcPr><a:lnL w='25400'><a:solidFill><a:srgbClr val='FF0000'/></a:solidFill></a:lnL>"
      "<a:lnB><a:noFill/></a:lnB><a:solidFill><a:srgbClr val='00FF00'/></a:solidFill></a:tcPr>";
  PptxTestDeck deck(tableFrame("<a:tblPr firstRow='1' bandRow='1'><a:tableStyleId>{S}</a:tableStyleId></a:tblPr>",
                               "<a:gridCol w='914400'/><a:gridCol w='914400'/>",
                               "<a:tr h='365760'>" + cell("h1") + cell("h2") + "</a:tr><a:tr h='365760'>" +
                                   cell("b1") + cell("b2", "", ownLeft) + "</a:tr><a:tr h='365760'>" + cell("c1") +
                                   cell("c2") + "</a:tr>"));
  addTableStyles(deck);
  auto record = load(deck, "styled.pptx");
  const SlideTable* t = tableOf(record.get());
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->rows.size(), 3u);
  const SlideTableCell& h1 = t->rows[0].cells[0];
  const SlideTableCell& b1 = t->rows[1].cells[0];
  const SlideTableCell& b2 = t->rows[1].cells[1];
  const SlideTableCell& c1 = t->rows[2].cells[0];
  // Fills: the header in accent 1 (0x00BBGGRR), the first band row, the
  // second body row the whole table's, the cell's own green.
  EXPECT_EQ(h1.shape->fill.colour, 0xBD814Fu);
  EXPECT_EQ(b1.shape->fill.colour, 0xCCBBAAu);
  EXPECT_EQ(c1.shape->fill.colour, 0xFFEEDDu);
  EXPECT_EQ(b2.shape->fill.colour, 0x00FF00u);
  // Text: the header bold in lt1, the body in dk1.
  ASSERT_FALSE(h1.shape->paragraphs.empty());
  ASSERT_FALSE(h1.shape->paragraphs[0].runs.empty());
  EXPECT_TRUE(h1.shape->paragraphs[0].runs[0].bold);
  EXPECT_EQ(h1.shape->paragraphs[0].runs[0].colour, 0xFFFFFFu);
  EXPECT_FALSE(b1.shape->paragraphs[0].runs[0].bold);
  EXPECT_EQ(b1.shape->paragraphs[0].runs[0].colour, 0x000000u);
  // Borders: the header's thick bottom, inside lines between cells, no
  // outer lines (the style gives none), the cell's own left and its
  // removed bottom.
  EXPECT_TRUE(h1.sides[3].present);
  EXPECT_EQ(h1.sides[3].width, 60);
  EXPECT_FALSE(h1.sides[0].present);
  EXPECT_FALSE(h1.sides[1].present);
  EXPECT_TRUE(h1.sides[2].present);  // inside vertical
  EXPECT_EQ(h1.sides[2].width, 20);
  EXPECT_TRUE(b1.sides[3].present);  // inside horizontal
  EXPECT_FALSE(c1.sides[3].present);
  EXPECT_TRUE(b2.sides[0].present);
  EXPECT_EQ(b2.sides[0].colour, 0x0000FFu);
  EXPECT_EQ(b2.sides[0].width, 40);
  EXPECT_FALSE(b2.sides[3].present);
}

TEST_F(PptxTableTest, PageBuilderMakesATableFrameWithLaidOutCells) {
  PptxTestDeck deck(tableFrame("<a:tblPr firstRow='1' bandRow='1'><a:tableStyleId>{S}</a:tableStyleId></a:tblPr>",
                               "<a:gridCol w='914400'/><a:gridCol w='914400'/>",
                               "<a:tr h='365760'>" + cell("h1") + cell("h2") + "</a:tr><a:tr h='365760'>" +
                                   cell("b1") + cell("b2") + "</a:tr>"));
  addTableStyles(deck);
  auto record = load(deck, "frame.pptx");
  ASSERT_NE(tableOf(record.get()), nullptr);
  doc()->clear(true);
  doc()->newDocument(nullptr, kKwpDocPptx, 7);
  KwpPage* page = doc()->m_pages.getAt(1);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(PresentationLoader::buildPage(doc(), *record, page, &doc()->m_floatFrames, nullptr), 1);
  KwpFrame* tf = doc()->m_floatFrames.last();
  ASSERT_NE(tf, nullptr);
  ASSERT_EQ(tf->m_nType, kKwpFrameTable);
  EXPECT_EQ(tf->m_rect.left, 1440);
  EXPECT_EQ(tf->m_rect.right, 1440 + 2 * 1440);
  KwpTable* t = tf->table();
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->getRowCount(), 2);
  KwpCell* h1 = t->getRowAt(0)->getCellAt(0);
  ASSERT_NE(h1, nullptr);
  ASSERT_NE(h1->m_pFrame, nullptr);
  EXPECT_EQ(h1->m_pFrame->m_nType, kKwpFrameCell);
  EXPECT_EQ(h1->m_borders.bottom().width, 60);
  EXPECT_EQ(h1->m_borders.left().width, 0);
  EXPECT_EQ(h1->m_borders.left().colour, kKwpNoColour);
  EXPECT_NE(h1->m_pFrame->shapeFormat(), nullptr);  // the fill
  // The cells' text is laid out: its lines are placed.
  KwpLine* line = KwpFrame::firstLine(h1->m_pFrame);
  ASSERT_NE(line, nullptr);
  EXPECT_NE(line->m_nTop, kKwpLineUnplaced);
  EXPECT_EQ(line->getAt(0)->code, 'h');
}

// A binary table's cell without text takes the mark of the text of the cell
// before it (across rows too), so that an empty row stands as high as its
// neighbours; the first cells, with none before them, keep the default.
TEST_F(PptxTableTest, EmptyBinaryCellsTakeTheMarkOfTheCellBefore) {
  std::vector<std::unique_ptr<QbShape>> members;
  members.push_back(member(1, 0, 0, 1000, 500));    // empty, first
  members.push_back(member(1, 1000, 0, 2000, 500));  // 10-point text
  members.push_back(member(1, 0, 500, 1000, 1000));  // empty, after the text
  members.push_back(member(1, 1000, 500, 2000, 1000));
  SlideParagraph p;
  SlideTextRun run;
  run.text = u"x";
  run.size = 1000;
  p.runs.push_back(run);
  p.endRun = run;
  p.endRun.text.clear();
  members[1]->paragraphs.push_back(p);
  auto shape = std::make_unique<QbShape>();
  shape->rect = KrRect(0, 0, 2000, 1000);
  shape->table = SlideTableBuilder::build(&members);
  ASSERT_NE(shape->table, nullptr);
  SlidePageRecord record;
  record.width = 14400;
  record.height = 10800;
  record.shapes.push_back(std::move(shape));
  doc()->clear(true);
  doc()->newDocument(nullptr, kKwpDocPpt, 7);
  KwpPage* page = doc()->m_pages.getAt(1);
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(PresentationLoader::buildPage(doc(), record, page, &doc()->m_floatFrames, nullptr), 1);
  KwpFrame* tf = doc()->m_floatFrames.last();
  ASSERT_NE(tf, nullptr);
  KwpTable* t = tf->table();
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->getRowCount(), 2);
  auto sizeAt = [&](int32_t row, int32_t cell) {
    KwpCell* c = t->getRowAt(row)->getCellAt(cell);
    KwpLine* line = c != nullptr && c->m_pFrame != nullptr ? KwpFrame::firstLine(c->m_pFrame) : nullptr;
    return line != nullptr && line->getCount() > 0 ? int32_t(doc()->m_charProps.recordAt(line->getAt(line->getCount() - 1)->propIndex).size) : -1;
  };
  const int32_t text = sizeAt(0, 1);
  ASSERT_GT(text, 0);
  EXPECT_NE(sizeAt(0, 0), text);  // nothing before it: the default mark
  EXPECT_EQ(sizeAt(1, 0), text);
  EXPECT_EQ(sizeAt(1, 1), text);
}

// A row written lower than its cell's text grows to all of its lines, one
// below the other (they were drawn over each other in the written row, or
// cut after the first).
TEST_F(PptxTableTest, RowsGrowToTextThatWrapsIntoSeveralLines) {
  PptxTestDeck deck(tableFrame("<a:tblPr/>", "<a:gridCol w='914400'/><a:gridCol w='914400'/>",
                               "<a:tr h='365760'>" + cell("alpha beta gamma delta epsilon zeta") + cell("x") +
                                   "</a:tr>"));
  KwpTable* table = builtTable(deck, "wrapping-row.pptx");
  ASSERT_NE(table, nullptr);
  KwpCell* wrapped = table->getRowAt(0)->getCellAt(0);
  ASSERT_NE(wrapped, nullptr);
  KwpFrame* cf = wrapped->m_pFrame;
  ASSERT_NE(cf, nullptr);
  KwpLinkedText* text = cf->linkedText();
  ASSERT_NE(text, nullptr);
  int32_t lines = 0, previousTop = -1;
  for (KwpLine* l = text->first(); l != nullptr; l = text->nextInList(l)) {
    ASSERT_NE(l->m_nTop, kKwpLineUnplaced) << "line " << lines;
    EXPECT_GT(l->m_nTop, previousTop) << "line " << lines;
    EXPECT_LE(l->m_nTop + l->m_nExtentB, cf->m_rect.bottom - cf->m_rect.top) << "line " << lines;
    previousTop = l->m_nTop;
    ++lines;
  }
  EXPECT_GE(lines, 3);
  EXPECT_GT(wrapped->getHeight(), 576);  // grown past the written 0.4 inch
}

// Text at the middle or the bottom of its cell sits there in the row's
// height once the row has grown to its tallest neighbour: it stayed where
// the written, lower row put it (near the top of the grown row).
TEST_F(PptxTableTest, AnchoredCellTextTakesItsPlaceInTheGrownRow) {
  PptxTestDeck deck(tableFrame("<a:tblPr/>", kGrid3,
                               "<a:tr h='365760'>" +
                                   cell("alpha beta gamma delta epsilon zeta eta theta") +
                                   cell("x", "", "<a:tcPr anchor='ctr'/>") +
                                   cell("y", "", "<a:tcPr anchor='b'/>") + "</a:tr>"));
  KwpTable* table = builtTable(deck, "anchored-cells.pptx");
  ASSERT_NE(table, nullptr);
  KwpRow* row = table->getRowAt(0);
  ASSERT_NE(row, nullptr);
  ASSERT_GT(row->getCellAt(0)->getHeight(), 1152);  // grown past twice the written 0.4 inch
  for (int32_t at : {1, 2}) {
    SCOPED_TRACE(at);
    KwpFrame* cf = row->getCellAt(at) != nullptr ? row->getCellAt(at)->m_pFrame : nullptr;
    ASSERT_NE(cf, nullptr);
    const KwpLine* line = cf->linkedText() != nullptr ? cf->linkedText()->first() : nullptr;
    ASSERT_NE(line, nullptr);
    ASSERT_NE(line->m_nTop, kKwpLineUnplaced);
    const int32_t height = cf->m_rect.bottom - cf->m_rect.top;
    const int32_t top = line->m_nTop - line->m_nExtentA;
    const int32_t bottom = line->m_nTop + line->m_nExtentB;
    // The cell's insets as written: the default 0.05 inch above and below.
    const int32_t inset = 72;
    const int32_t room = height - 2 * inset - (bottom - top);
    if (at == 1) {
      EXPECT_NEAR(top - inset, room / 2, 40) << "the middle of the grown row";
    } else {
      EXPECT_NEAR(top - inset, room, 100)
          << "the bottom of the grown row";  // less the spacing below
    }
  }
}

TEST_F(PptxTableTest, CorpusTablesBecomeTables) {
  for (const char* name : {"table_test.pptx", "table-with-theme.pptx", "table-with-no-theme.pptx"}) {
    m_reader = std::make_unique<PptxLoader>();
    ASSERT_EQ(m_reader->open((KrCorpusDir() + "/pptx/" + name).c_str()), 1) << name;
    int tables = 0;
    for (int32_t n = 1; n <= m_reader->slideCount(); ++n) {
      auto record = m_reader->loadSlide(n, &m_layout, &m_master);
      ASSERT_NE(record, nullptr);
      for (const auto& s : record->shapes) {
        if (s->table == nullptr) continue;
        ++tables;
        EXPECT_FALSE(s->table->rows.empty()) << name;
        EXPECT_FALSE(s->table->rows[0].cells.empty()) << name;
      }
    }
    EXPECT_GT(tables, 0) << name;
  }
}

TEST_F(PptxTableTest, BinaryTableGroupsBecomeTables) {
  for (const char* name : {"table_test.ppt", "bug57820-initTableNullRefrenceException.ppt"}) {
    PptImporter ppt;
    ASSERT_EQ(ppt.open((KrCorpusDir() + "/ppt/" + name).c_str()), 1) << name;
    int tables = 0;
    for (int32_t n = 1; n <= ppt.slideCount(); ++n) {
      int32_t master = -1;
      auto record = ppt.loadSlide(n, &master);
      ASSERT_NE(record, nullptr);
      for (const auto& s : record->shapes) {
        if (s->table == nullptr) continue;
        ++tables;
        ASSERT_FALSE(s->table->rows.empty()) << name;
        // Cells of one row share their top; rows follow each other.
        for (size_t r = 0; r < s->table->rows.size(); ++r) {
          const SlideTableRow& row = s->table->rows[r];
          ASSERT_FALSE(row.cells.empty());
          for (const SlideTableCell& c : row.cells) EXPECT_EQ(c.rect.top, row.cells[0].rect.top);
          if (r > 0) {
            EXPECT_GT(row.cells[0].rect.top, s->table->rows[r - 1].cells[0].rect.top);
          }
        }
      }
    }
    EXPECT_GT(tables, 0) << name;
  }
}

namespace {

std::string oleFrame(const char* spid, const std::string& inner = "<p:embed/>") {
  return std::string(
             "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id='5' name='Object 5'/><p:cNvGraphicFramePr/><p:nvPr/>"
             "</p:nvGraphicFramePr><p:xfrm><a:off x='914400' y='914400'/><a:ext cx='914400' cy='914400'/></p:xfrm>"
             "<a:graphic><a:graphicData uri='http://schemas.openxmlformats.org/presentationml/2006/ole'>"
             "<p:oleObj spid='") +
         spid + "' r:id='rId3' progId='Paint.Picture'>" + inner + "</p:oleObj></a:graphicData></a:graphic></p:graphicFrame>";
}

std::string vmlShape(const char* id, const char* style, const char* relid) {
  return std::string("<v:shape id='") + id + "' type='#_x0000_t75' style='" + style + "'>" +
         (relid != nullptr ? std::string("<v:imagedata o:relid='") + relid + "' o:title=''/>" : std::string()) +
         "</v:shape>";
}

void addLegacyDrawing(PptxTestDeck& deck, const std::string& shapes) {
  deck.parts["ppt/slides/_rels/slide1.xml.rels"] = PptxTestDeck::rels(
      {{"rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"},
       {"rId2", "vmlDrawing", "../drawings/vmlDrawing1.vml"},
       {"rId3", "oleObject", "../embeddings/oleObject1.bin"}});
  deck.parts["ppt/drawings/vmlDrawing1.vml"] =
      "<xml xmlns:v='urn:schemas-microsoft-com:vml' xmlns:o='urn:schemas-microsoft-com:office:office'>" + shapes +
      "</xml>";
  deck.parts["ppt/drawings/_rels/vmlDrawing1.vml.rels"] = PptxTestDeck::rels(
      {{"rId1", "image", "../media/image1.png"},
       {"rId2", "image", "../media/image2.png"},
       {"rId9", "image", "file:///etc/passwd"}});
  deck.parts["ppt/media/image1.png"] = "one";
  deck.parts["ppt/media/image2.png"] = "two";
  deck.parts["ppt/embeddings/oleObject1.bin"] = "object";
}

}  // namespace

TEST_F(PptxTableTest, ObjectFramesShowTheirPreviewAndLegacyPicturesTheirPlace) {
  PptxTestDeck deck(oleFrame("_x0000_s1"));
  addLegacyDrawing(deck, vmlShape("_x0000_s1", "position:absolute;left:10pt;top:10pt;width:5pt;height:5pt", "rId1") +
                             vmlShape("_x0000_s2", "position:absolute;margin-left:72pt;margin-top:36pt;"
                                                   "width:144pt;height:10.08pt",
                                      "rId2") +
                             vmlShape("_x0000_s3", "left:1pt;top:1pt;width:1pt;height:1pt", nullptr) +
                             vmlShape("_x0000_s5", "left:99999999pt;top:-99999999pt;width:99999999pt;height:1pt",
                                      "rId1") +
                             vmlShape("_x0000_s6", "left:0;top:0;width:1pt;height:1e300pt", "rId1") +
                             vmlShape("_x0000_s4", "left:1pt;top:1pt;width:1pt;height:1pt", "rId9"));
  auto record = load(deck, "ole.pptx");
  ASSERT_NE(record, nullptr);
  ASSERT_GE(record->shapes.size(), 2u);
  const QbShape& frame = *record->shapes[0];
  EXPECT_EQ(frame.kind, QbShape::kPicture);
  EXPECT_EQ(frame.pictureTarget, "ppt/media/image1.png");
  EXPECT_EQ(frame.rect.left, 1440);  // the frame's place, not the drawing's
  const QbShape& legacy = *record->shapes[1];
  EXPECT_EQ(legacy.kind, QbShape::kPicture);
  EXPECT_EQ(legacy.pictureTarget, "ppt/media/image2.png");
  EXPECT_EQ(legacy.rect.left, 1440);
  EXPECT_EQ(legacy.rect.top, 720);
  EXPECT_EQ(legacy.rect.right, 1440 + 2880);
  EXPECT_EQ(legacy.rect.bottom, 720 + 201);  // 10.08 pt, truncated
  // A shape placed far outside the slide keeps edges in range; one whose
  // height is no number is left out.
  ASSERT_EQ(record->shapes.size(), 3u);
  EXPECT_EQ(record->shapes[2]->rect.right, 2000000000);
  EXPECT_GE(record->shapes[2]->rect.right, record->shapes[2]->rect.left);
}

TEST_F(PptxTableTest, ObjectFramesWithoutAPreviewStayFrames) {
  struct Case {
    const char* name;
    std::string frame;
    bool drawing;
    uint8_t kind;
  } cases[] = {
      {"no drawing", oleFrame("_x0000_s1"), false, QbShape::kGraphicFrame},
      {"unknown shape", oleFrame("_x0000_s7"), true, QbShape::kGraphicFrame},
      {"own picture", oleFrame("_x0000_s7", "<p:embed/><p:pic><p:blipFill><a:blip r:embed='rId4'/></p:blipFill></p:pic>"),
       true, QbShape::kPicture},
  };
  for (const Case& c : cases) {
    PptxTestDeck deck(c.frame);
    if (c.drawing) {
      addLegacyDrawing(deck, vmlShape("_x0000_s1", "left:0;top:0;width:5pt;height:5pt", "rId9"));
      deck.parts["ppt/slides/_rels/slide1.xml.rels"] = PptxTestDeck::rels(
          {{"rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"},
           {"rId2", "vmlDrawing", "../drawings/vmlDrawing1.vml"},
           {"rId4", "image", "../media/image1.png"}});
    }
    auto record = load(deck, "ole2.pptx");
    ASSERT_NE(record, nullptr) << c.name;
    ASSERT_EQ(record->shapes.size(), 1u) << c.name;  // the external image shows nowhere
    EXPECT_EQ(record->shapes[0]->kind, c.kind) << c.name;
    // Without a preview the frame is a light grey box.
    const bool grey = c.kind == QbShape::kGraphicFrame;
    EXPECT_EQ(record->shapes[0]->fill.kind, grey ? 1 : 0) << c.name;
    if (grey) EXPECT_EQ(record->shapes[0]->fill.colour, 0xF0F0F0u) << c.name;
  }
}

TEST_F(PptxTableTest, TheSameTableSavedInBothFormatsSitsInTheSamePlace) {
  // table_test.ppt and table_test.pptx hold the same 6 × 3 table.
  PptImporter ppt;
  ASSERT_EQ(ppt.open((KrCorpusDir() + "/ppt/table_test.ppt").c_str()), 1);
  int32_t master = -1;
  auto binary = ppt.loadSlide(1, &master);
  m_reader = std::make_unique<PptxLoader>();
  ASSERT_EQ(m_reader->open((KrCorpusDir() + "/pptx/table_test.pptx").c_str()), 1);
  auto package = m_reader->loadSlide(1, &m_layout, &m_master);
  ASSERT_NE(binary, nullptr);
  ASSERT_NE(package, nullptr);
  const SlideTable* a = nullptr;
  const SlideTable* b = nullptr;
  for (const auto& s : binary->shapes) a = s->table != nullptr ? s->table.get() : a;
  for (const auto& s : package->shapes) b = s->table != nullptr ? s->table.get() : b;
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(a->rows.size(), b->rows.size());
  for (size_t r = 0; r < a->rows.size(); ++r) {
    ASSERT_EQ(a->rows[r].cells.size(), b->rows[r].cells.size()) << r;
    for (size_t c = 0; c < a->rows[r].cells.size(); ++c) {
      const KrRect& x = a->rows[r].cells[c].rect;
      const KrRect& y = b->rows[r].cells[c].rect;
      // Master units become twips by 1440 / 575 where the package's EMU
      // count 576 to the inch: the binary table is larger by 576 / 575.
      auto same = [](int32_t binaryTwips, int32_t packageTwips) {
        return std::abs(binaryTwips * 575.0 / 576.0 - packageTwips) <= 1.5;
      };
      EXPECT_TRUE(same(x.left, y.left)) << r << "," << c << ": " << x.left << " " << y.left;
      EXPECT_TRUE(same(x.top, y.top)) << r << "," << c << ": " << x.top << " " << y.top;
      EXPECT_TRUE(same(x.right, y.right)) << r << "," << c << ": " << x.right << " " << y.right;
      EXPECT_TRUE(same(x.bottom, y.bottom)) << r << "," << c << ": " << x.bottom << " " << y.bottom;
    }
  }
}

TEST(SlideTableBuilderTest, OverlongRunsStayShapes) {
  std::vector<std::unique_ptr<QbShape>> members;
  for (size_t i = 0; i <= SlideTableBuilder::kMaxMembers; ++i) {
    const int32_t x = static_cast<int32_t>(i % 100) * 10, y = static_cast<int32_t>(i / 100) * 10;
    members.push_back(member(1, x, y, x + 10, y + 10));
  }
  EXPECT_EQ(SlideTableBuilder::build(&members), nullptr);
  EXPECT_EQ(members.size(), SlideTableBuilder::kMaxMembers + 1);
}

TEST_F(PptxTableTest, TablesWithoutGridOrRowsAreGreyBoxes) {
  for (const std::string& frame : {tableFrame("<a:tblPr/>", "", "<a:tr h='365760'>" + cell("x") + "</a:tr>"),
                                   tableFrame("<a:tblPr/>", kGrid3, "")}) {
    PptxTestDeck deck(frame);
    auto record = load(deck, "grey.pptx");
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->shapes.size(), 1u);
    EXPECT_EQ(record->shapes[0]->table, nullptr);
    EXPECT_EQ(record->shapes[0]->fill.kind, 1);
    EXPECT_EQ(record->shapes[0]->fill.colour, 0xF0F0F0u);
  }
}

TEST_F(PptxTableTest, TableShadowsPassToTheCells) {
  PptxTestDeck deck(tableFrame(
      "<a:tblPr><a:effectLst><a:outerShdw blurRad='50800' dist='38100' dir='2700000'><a:srgbClr val='000000'>"
      "<a:alpha val='40000'/></a:srgbClr></a:outerShdw></a:effectLst></a:tblPr>",
      "<a:gridCol w='914400'/><a:gridCol w='914400'/>",
      "<a:tr h='365760'>" + cell("a", "", "<a:tcPr><a:solidFill><a:srgbClr val='FF0000'/></a:solidFill></a:tcPr>") +
          cell("b") + "</a:tr>"));
  auto record = load(deck, "shadow.pptx");
  const SlideTable* t = tableOf(record.get());
  ASSERT_NE(t, nullptr);
  for (const SlideTableCell& c : t->rows[0].cells) {
    EXPECT_TRUE(c.shape->effects.hasOuter);
    EXPECT_EQ(c.shape->shadow.type, 6);
  }
  doc()->clear(true);
  doc()->newDocument(nullptr, kKwpDocPptx, 7);
  KwpPage* page = doc()->m_pages.getAt(1);
  ASSERT_NE(page, nullptr);
  PresentationLoader::buildPage(doc(), *record, page, &doc()->m_floatFrames, nullptr);
  KwpFrame* tf = doc()->m_floatFrames.last();
  ASSERT_NE(tf, nullptr);
  ASSERT_EQ(tf->m_nType, kKwpFrameTable);
  KwpCell* filled = tf->table()->getRowAt(0)->getCellAt(0);
  ASSERT_NE(filled->m_pFrame->shapeFormat(), nullptr);
  EXPECT_EQ(filled->m_pFrame->shapeFormat()->outerShadow().kind, kEffectOuterShadow);
  // A cell without a fill has no format to carry it.
  EXPECT_EQ(tf->table()->getRowAt(0)->getCellAt(1)->m_pFrame->shapeFormat(), nullptr);
}

TEST_F(PptxTableTest, TablesInsideGroupsAreLaidOutToo) {
  PptxTestDeck deck(
      "<p:grpSp><p:nvGrpSpPr><p:cNvPr id='9' name='g'/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr><a:xfrm>"
      "<a:off x='0' y='0'/><a:ext cx='914400' cy='914400'/><a:chOff x='0' y='0'/><a:chExt cx='914400' cy='914400'/>"
      "</a:xfrm></p:grpSpPr>" +
      tableFrame("<a:tblPr/>", "<a:gridCol w='914400'/>", "<a:tr h='365760'>" + cell("in") + "</a:tr>") +
      "</p:grpSp>");
  auto record = load(deck, "grouped.pptx");
  ASSERT_NE(record, nullptr);
  doc()->clear(true);
  doc()->newDocument(nullptr, kKwpDocPptx, 7);
  KwpPage* page = doc()->m_pages.getAt(1);
  ASSERT_NE(page, nullptr);
  PresentationLoader::buildPage(doc(), *record, page, &doc()->m_floatFrames, nullptr);
  KwpFrame* tf = doc()->m_floatFrames.last();
  ASSERT_NE(tf, nullptr);
  ASSERT_EQ(tf->m_nType, kKwpFrameTable);
  KwpLine* line = KwpFrame::firstLine(tf->table()->getRowAt(0)->getCellAt(0)->m_pFrame);
  ASSERT_NE(line, nullptr);
  EXPECT_NE(line->m_nTop, kKwpLineUnplaced);
}

TEST_F(PptxTableTest, ChartFramesKeepTheirChartPart) {
  m_reader = std::make_unique<PptxLoader>();
  ASSERT_EQ(m_reader->open((KrCorpusDir() + "/pptx/bar-chart.pptx").c_str()), 1);
  auto record = m_reader->loadSlide(1, &m_layout, &m_master);
  ASSERT_NE(record, nullptr);
  const QbShape* chart = nullptr;
  for (const auto& s : record->shapes) chart = !s->chartPart.empty() ? s.get() : chart;
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(chart->chartRelId, "rId2");
  EXPECT_EQ(chart->chartPart.compare(0, 11, "ppt/charts/"), 0) << chart->chartPart;

  doc()->clear(true);
  doc()->newDocument(nullptr, kKwpDocPptx, 7);
  KwpPage* page = doc()->m_pages.getAt(1);
  ASSERT_NE(page, nullptr);
  PresentationLoader::buildPage(doc(), *record, page, &doc()->m_floatFrames, nullptr);
  int charts = 0;
  for (KwpFrame* f = doc()->m_floatFrames.first(); f != nullptr; f = doc()->m_floatFrames.next(f)) {
    if (f->m_nType != kKwpFrameChart) continue;
    ++charts;
    EXPECT_EQ(f->m_rect, chart->rect);
  }
  EXPECT_EQ(charts, 1);
}
