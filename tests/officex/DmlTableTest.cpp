// DrawingML tables: the reader (grid, spans, merges, margins, cells past
// the grid, tables without a grid), the style lookups (parts, borders,
// fills, text colours, background), rows grown to their text, and the
// tables of DOCX drawings as table frames.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "common/streams/KrMemStream.h"
#include "graphics/shape/KrShape.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/KwpDocFixture.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/tables/KwpTable.h"
#include "officex/docx/DmlTable.h"
#include "officex/docx/DocxDrawing.h"
#include "officex/docx/DocxLoader.h"
#include "tests/common/KrTestHeap.h"
#include "tests/officex/DocxTestPackage.h"
#include "tests/officex/DocxTestText.h"
#include "xml_parser/XmlReader.h"

namespace {

// Parses XML text into a captured tree (its root element).
class TreeRead : public XmlHandler {
 public:
  // Collects the element passed to begin() and hands it over as a tree from finish(); owns() tells
  // that element's end apart from the wrapping root's.
  DocxDrawingCapture capture;
  std::unique_ptr<DocxDrawingNode> tree;
  // Set at the first element inside the root. It limits the result to one tree: "<a/><b/>" inside
  // the root gives a, and b is skipped.
  bool started = false;
  int32_t CallbackStartElement(XmlCallbackFrame* frame) override {
    // Puts this object on the frame as its handler, so that the element's end comes back to
    // CallbackEndElement below.
    frame->binding.handler = this;
    // parseTree starts the binding with user1 at 0, so the first element to arrive is the added
    // root. Setting it to 1 makes the elements inside take the other path.
    if (frame->binding.user1 == 0) {
      frame->binding.user1 = 1;  // the wrapping root
      return 1;
    }
    if (!started) {
      started = true;
      capture.begin(frame);
    } else {
      frame->flags |= kXmlSkip;
    }
    return 1;
  }
  int32_t CallbackEndElement(XmlCallbackFrame* frame) override {
    // The root's end arrives here too, and owns() keeps it from finishing the capture. The null
    // test keeps a tree that is already finished.
    if (capture.owns(frame) && tree == nullptr) tree = capture.finish(frame);
    return 1;
  }
};

// Takes the text by value because the stream wants a writable buffer, and the local copy stays
// alive until the parse is over. The result of the parse is not looked at: text without a captured
// element gives null, which callers test for.
std::unique_ptr<DocxDrawingNode> parseTree(std::string xml) {
  XmlReader context;
  XmlReader::reset(&context);
  // The handler treats the outermost element as a wrapper and captures the one below it, so the
  // text needs this extra level.
  xml = "<root>" + xml + "</root>";
  KrMemStream stream(reinterpret_cast<uint8_t*>(&xml[0]), static_cast<int32_t>(xml.size()));
  TreeRead read;
  XmlHandlerBinding binding = {&read, 0, 0};
  XmlReader::parse(&stream, &binding, &context);
  XmlReader::release(&context);
  // The tree is a member of a local object, which a plain return would try to copy; a unique_ptr
  // has to be moved out explicitly.
  return std::move(read.tree);
}

// Declares the a: prefix. It belongs on the outermost element that uses the prefix, since
// parseTree's own root declares nothing.
const char* kA = " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"";

// Takes the colour as RRGGBB text. The colours read back have red in the low byte, so "336699" is
// expected as 0x996633 and "FF0000" as 0x0000FF.
std::string solid(const char* rgb) {
  return std::string("<a:solidFill><a:srgbClr val=\"") + rgb + "\"/></a:solidFill>";
}

// One paragraph with one run. The size is in hundredths of a point, so "1800" is 18 points or 360
// twips. The text goes in unescaped and must not hold markup characters.
std::string cellText(const std::string& text, const char* size = "1800") {
  return std::string("<a:txBody><a:bodyPr/><a:p><a:r><a:rPr sz=\"") + size + "\"/><a:t>" + text +
         "</a:t></a:r></a:p></a:txBody>";
}

// A measure with a fixed advance and line height, so that wrapping is known.
class FixedMeasure : public DmlTextMeasure {
 public:
  explicit FixedMeasure(int32_t advance) : m_advance(advance) {}
  // Keeps only the size and ignores the run's other properties, so that a change of font or weight
  // cannot alter a width.
  void selectRun(const DocxDrawingNode*, int32_t sizePoints) override { m_size = sizePoints; }
  int32_t advance(uint32_t) override { return m_advance; }
  // In twips: 18 points give 432. The wrapped lines expected in RowsGrowToTheirText are 433 high,
  // a figure worked out from the font size and not from this one.
  int32_t lineHeight() override { return m_size * 24; }

 private:
  int32_t m_advance;
  // Holds until a run is selected; 18 points matches the default size of cellText.
  int32_t m_size = 18;
};

class DmlTableRead : public KrTestHeap {
 protected:
  // Reads a table whose a:tbl body is `body`.
  void read(const std::string& body, int32_t frameWidth = 0) {
    // The namespace goes on a:tbl itself, so test bodies can use the a: prefix without declaring
    // it.
    m_tree = parseTree(std::string("<a:tbl") + kA + ">" + body + "</a:tbl>");
    // An ASSERT leaves only this function, not the test that called it. The test would go on with
    // the table of an earlier read, or with none.
    ASSERT_NE(m_tree, nullptr);
    // A fresh table for each read, so flags, rows and the style list set on the last one do not
    // carry over.
    m_table = std::make_unique<DmlTable>();
    m_table->read(*m_tree, nullptr, frameWidth);
  }
  // Held by the fixture and declared before the table, so that it outlives the table: members are
  // destroyed in reverse order, the table first and then the tree it was read from.
  std::unique_ptr<DocxDrawingNode> m_tree;
  std::unique_ptr<DmlTable> m_table;
};

// Feeds one table with the different spellings of a true flag, a row with more cells than columns,
// and merge marks, then checks the stored values one by one.
TEST_F(DmlTableRead, GridRowsCellsSpansAndMargins) {
  read("<a:tblPr firstRow=\"1\" bandRow=\"true\" lastCol=\"on\" rtl=\"0\"/>"
       "<a:tblGrid><a:gridCol w=\"914400\"/><a:gridCol w=\"1828800\"/></a:tblGrid>"
       "<a:tr h=\"370840\">"
       "<a:tc gridSpan=\"2\"><a:txBody><a:bodyPr/><a:p/></a:txBody>"
       "<a:tcPr marL=\"91440\" anchor=\"ctr\" vert=\"vert270\" horzOverflow=\"clip\">"
       "<a:lnL w=\"12700\">" + solid("FF0000") + "</a:lnL>" + solid("00FF00") + "</a:tcPr></a:tc>"
       "<a:tc hMerge=\"true\"><a:tcPr><a:noFill/></a:tcPr></a:tc>"
       "<a:tc><a:txBody><a:bodyPr/><a:p/></a:txBody></a:tc></a:tr>"
       "<a:tr h=\"0\"><a:tc rowSpan=\"2\" vMerge=\"1\"/></a:tr>");
  const DmlTable& t = *m_table;
  // EMU become twips at 635 to one: 914400 / 635 = 1440 and 1828800 / 635 = 2880.
  EXPECT_EQ(t.m_grid, (std::vector<int32_t>{1440, 2880}));
  ASSERT_NE(t.m_props, nullptr);
  // "1", "true" and "on" are all read as 1; only rtl, given as "0", stays off.
  EXPECT_EQ(t.m_props->firstRow, 1);
  EXPECT_EQ(t.m_props->bandRow, 1);
  EXPECT_EQ(t.m_props->lastCol, 1);
  EXPECT_EQ(t.m_props->rtl, 0);
  ASSERT_EQ(t.m_rows.size(), 2u);
  const DmlTableRow& r0 = *t.m_rows[0];
  EXPECT_EQ(r0.height, 584);  // 370840 EMU, halves away from zero
  // Three cells in a two-column grid: two kept, a count of 3, three slots.
  EXPECT_EQ(r0.cellCount, 3);
  ASSERT_EQ(r0.cells.size(), 3u);
  // The slot of the cell past the grid is there but null, so code that walks cells has to test
  // each pointer before using it.
  EXPECT_EQ(r0.cells[2], nullptr);
  const DmlTableCell& a = *r0.cells[0];
  EXPECT_EQ(a.gridSpan, 2);
  EXPECT_NE(a.txBody, nullptr);
  ASSERT_NE(a.props, nullptr);
  EXPECT_EQ(a.props->marL, 144);
  // -1 marks a margin that was not given. It has to stay distinct from 0, which is a real margin
  // that a cell may ask for.
  EXPECT_EQ(a.props->marR, -1);  // unset
  // The keywords are stored as numbers: "ctr" as 2, "vert270" as 5 below, and "clip" as 1.
  EXPECT_EQ(a.props->anchor, 2);
  EXPECT_EQ(a.props->vert, 5);
  EXPECT_EQ(a.props->horzOverflow, 1);
  EXPECT_TRUE(a.props->hasFill);
  // The cell's fill is the solidFill directly under tcPr. The one inside lnL belongs to the left
  // line, whose red is checked two lines below.
  EXPECT_EQ(a.props->fill.colour, 0x00FF00u);
  EXPECT_TRUE(a.props->hasLine[DmlTableCellProps::kLeft]);
  EXPECT_EQ(a.props->lines[DmlTableCellProps::kLeft].colour, 0x0000FFu);
  EXPECT_FALSE(a.props->hasLine[DmlTableCellProps::kTop]);
  const DmlTableCell& b = *r0.cells[1];
  EXPECT_EQ(b.hMerge, 1);
  ASSERT_NE(b.props, nullptr);
  EXPECT_EQ(b.props->noFill, 1);
  // An explicit noFill is kept apart from a fill that is merely absent: noFill is 1 and hasFill
  // stays false.
  EXPECT_FALSE(b.props->hasFill);
  const DmlTableCell& c = *t.m_rows[1]->cells[0];
  EXPECT_EQ(c.rowSpan, 2);
  // The reader keeps rowSpan and vMerge side by side even on the same cell; it does not settle
  // which one counts.
  EXPECT_EQ(c.vMerge, 1);
  // An absent span is stored as 0, not 1, so users of the field have to take 0 as a single column.
  EXPECT_EQ(c.gridSpan, 0);  // absent
}

// With no tblGrid the columns come from the cells and the frame width: three cells in 9000 twips
// give three columns of 3000. Were the grid taken as empty, the cells would count as past it and
// be dropped.
TEST_F(DmlTableRead, TableWithoutGridKeepsItsCells) {
  read("<a:tr h=\"0\"><a:tc>" + cellText("one") + "</a:tc><a:tc>" + cellText("two") +
           "</a:tc><a:tc>" + cellText("three") + "</a:tc></a:tr><a:tr h=\"0\"><a:tc>" +
           cellText("four") + "</a:tc></a:tr>",
       9000);
  const DmlTable& t = *m_table;
  EXPECT_EQ(t.m_grid, (std::vector<int32_t>{3000, 3000, 3000}));
  ASSERT_EQ(t.m_rows.size(), 2u);
  ASSERT_EQ(t.m_rows[0]->cells.size(), 3u);
  for (const auto& c : t.m_rows[0]->cells) EXPECT_NE(c, nullptr);
  // The shorter row is not padded to the three columns; its list ends after its single cell.
  EXPECT_EQ(t.m_rows[1]->cells.size(), 1u);
}

// An embedded style with parts for the first row, the last column, the
// north-east cell, row bands and the whole table.
const char* kEmbeddedStyle =
    "<a:tableStyle styleId=\"{S}\" styleName=\"Test\">"
    "<a:tblBg><a:fillRef idx=\"2\"><a:srgbClr val=\"101010\"/></a:fillRef></a:tblBg>"
    "<a:wholeTbl><a:tcTxStyle><a:srgbClr val=\"000001\"/></a:tcTxStyle><a:tcStyle><a:tcBdr>"
    "<a:left><a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"0000AA\"/></a:solidFill></a:ln></a:left>"
    "<a:insideH><a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"0000BB\"/></a:solidFill></a:ln></a:insideH>"
    "<a:insideV><a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"0000CC\"/></a:solidFill></a:ln></a:insideV>"
    "</a:tcBdr><a:fill><a:solidFill><a:srgbClr val=\"EEEEEE\"/></a:solidFill></a:fill></a:tcStyle>"
    "</a:wholeTbl>"
    "<a:band1H><a:tcStyle><a:fill><a:solidFill><a:srgbClr val=\"B1B1B1\"/></a:solidFill></a:fill>"
    "</a:tcStyle></a:band1H>"
    "<a:lastCol><a:tcStyle><a:tcBdr><a:left><a:ln><a:solidFill><a:srgbClr val=\"1C1C1C\"/>"
    "</a:solidFill></a:ln></a:left></a:tcBdr></a:tcStyle></a:lastCol>"
    "<a:firstRow><a:tcTxStyle><a:fontRef idx=\"minor\"/><a:srgbClr val=\"FFFFFF\"/></a:tcTxStyle>"
    "<a:tcStyle><a:fillRef idx=\"1\"><a:srgbClr val=\"F1F1F1\"/></a:fillRef></a:tcStyle></a:firstRow>"
    "<a:neCell><a:tcStyle><a:tcBdr><a:left><a:lnRef idx=\"1\"><a:srgbClr val=\"9E9E9E\"/>"
    "</a:lnRef></a:left></a:tcBdr></a:tcStyle></a:neCell>"
    "</a:tableStyle>";

// The part numbers expected here are those that findPart takes: 6 for the first row, 8 for the
// last row, 5 and 7 for the first and last column, 1 and 3 for alternate rows, 4 and 2 for
// alternate columns, and 13 for the whole table when nothing more special applies.
TEST_F(DmlTableRead, PartForCell) {
  struct Case {
    const char* flags;
    // The cell's row and column, then the number of rows and columns, then the part expected. With
    // firstRow and bandRow on, row 0 gives 6, row 1 starts the bands with 1, and row 2 gives 3.
    int32_t r, c, R, C, part;
  } cases[] = {
      {"firstRow=\"1\" bandRow=\"1\"", 0, 0, 4, 3, 6},
      {"firstRow=\"1\" bandRow=\"1\"", 1, 0, 4, 3, 1},
      {"firstRow=\"1\" bandRow=\"1\"", 2, 0, 4, 3, 3},
      {"bandCol=\"1\"", 1, 0, 4, 3, 4},
      {"bandCol=\"1\"", 1, 1, 4, 3, 2},
      {"lastRow=\"1\"", 3, 1, 4, 3, 8},
      {"lastRow=\"1\"", 0, 1, 1, 3, 13},  // a single row is the first, not the last
      {"firstCol=\"1\" lastCol=\"1\"", 2, 0, 4, 3, 5},
      {"firstCol=\"1\" lastCol=\"1\"", 2, 2, 4, 3, 7},
      {"firstRow=\"1\" firstCol=\"1\"", 0, 0, 4, 3, 6},  // the row wins
      {"firstCol=\"1\"", 0, 0, 4, 3, 5},                   // first row without its flag
      {"lastCol=\"1\"", 1, 0, 3, 1, 13},  // an inner row's only cell is column 0
      {"lastCol=\"1\"", 0, 0, 3, 1, 7},   // in the first row it is the last column
      {"", 1, 1, 4, 3, 13},
  };
  for (const Case& c : cases) {
    // The table has flags but no grid, rows or style, so the answer can rest only on the flags and
    // the four numbers passed in.
    read(std::string("<a:tblPr ") + c.flags + "/>");
    EXPECT_EQ(m_table->partForCell(c.r, c.c, c.R, c.C), c.part)
        << c.flags << " r" << c.r << " c" << c.c;
  }
}

// Looks up borders in a 3 by 3 table. The last argument picks the side: 1 is left, 3 is right and
// 4 is bottom.
TEST_F(DmlTableRead, BordersFromStyleParts) {
  read(std::string("<a:tblPr firstRow=\"1\" lastCol=\"1\">") + kEmbeddedStyle + "</a:tblPr>");
  const DmlTable& t = *m_table;
  // Row 0, last column, with firstRow and lastCol: the north-east cell's
  // left border (a line reference).
  const DmlTableCellBorder* ne = t.cellBorder(0, 2, 3, 3, 1);
  // This assertion has to come before the reads through the pointer, as cellBorder gives null when
  // the style has no line for that side.
  ASSERT_NE(ne, nullptr);
  EXPECT_TRUE(ne->hasRef);
  EXPECT_EQ(ne->ref.idx, 1);
  EXPECT_EQ(ne->ref.colour.colour, 0x9E9E9Eu);
  // Compares pointers: the border must come from the very part stored as number 9, the neCell one,
  // and not from the firstRow or lastCol part, which both apply to this cell as well.
  EXPECT_EQ(t.borderPartForCell(0, 2, 3, 3, 1), t.findPart(9));
  // Lower in that column the last column's part gives it.
  const DmlTableCellBorder* lc = t.cellBorder(1, 2, 3, 3, 1);
  ASSERT_NE(lc, nullptr);
  // The lastCol part's left line replaces the insideV line that the whole table would give between
  // these two columns.
  EXPECT_EQ(lc->line.colour, 0x1C1C1Cu);
  // An inner cell's bottom and right: the whole table's inside lines.
  const DmlTableCellBorder* bottom = t.cellBorder(1, 1, 3, 3, 4);
  ASSERT_NE(bottom, nullptr);
  // "0000BB" in the style, with red in the low byte. The insideH line serves as the bottom of a
  // cell that has another row below it.
  EXPECT_EQ(bottom->line.colour, 0xBB0000u);
  const DmlTableCellBorder* inner = t.cellBorder(1, 1, 3, 3, 3);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->line.colour, 0xCC0000u);
  // The first column's left side is the table's left line; the last
  // row's bottom has none (no bottom line in the style).
  const DmlTableCellBorder* left = t.cellBorder(2, 0, 3, 3, 1);
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(left->line.colour, 0xAA0000u);
  // Row 2 is the last of three, so its bottom is an outer edge. The insideH line must not be used
  // there, although the style has one.
  EXPECT_EQ(t.cellBorder(2, 1, 3, 3, 4), nullptr);
}

// Looks up fills and text colours in a 4 by 3 table that carries the embedded style, with the
// flags deciding which part answers.
TEST_F(DmlTableRead, FillsTextColoursAndBackground) {
  struct Case {
    const char* flags;
    int32_t r, c;
    uint32_t fill;  // 0: none
    // 0 stands for no text colour, so black text cannot be expected through this table. The whole
    // table's "000001" is 0x010000 with red in the low byte.
    uint32_t text;
  } cases[] = {
      {"firstRow=\"1\" bandRow=\"1\"", 0, 0, 0xF1F1F1, 0xFFFFFF},  // the fill reference's colour
      {"firstRow=\"1\" bandRow=\"1\"", 1, 0, 0xB1B1B1, 0},         // band 1: no text style
      {"firstRow=\"1\" bandRow=\"1\"", 2, 1, 0, 0},                // band 2 is not in the style
      {"", 1, 1, 0xEEEEEE, 0x010000},
  };
  for (const Case& c : cases) {
    read(std::string("<a:tblPr ") + c.flags + ">" + kEmbeddedStyle + "</a:tblPr>");
    SCOPED_TRACE(std::string(c.flags) + " r" + std::to_string(c.r) + " c" + std::to_string(c.c));
    const DmlFill* fill = m_table->cellFill(c.r, c.c, 4, 3);
    // For row 2 the flags pick the second band, which the embedded style lacks, and the lookup
    // gives null although wholeTbl has a fill. The test of referenced styles expects the whole
    // table's fill for its missing band, so a change to the fallback has to satisfy both.
    if (c.fill == 0) {
      EXPECT_EQ(fill, nullptr);
    } else {
      ASSERT_NE(fill, nullptr);
      EXPECT_EQ(fill->colour, c.fill);
    }
    uint32_t text = 0;
    // The return value says whether a colour was found. The first band has a fill but no text
    // style, so it returns false while its fill lookup succeeds.
    EXPECT_EQ(m_table->cellTextColour(c.r, c.c, 4, 3, &text), c.text != 0);
    if (c.text != 0) EXPECT_EQ(text, c.text);
  }
  // Uses the table left by the last pass of the loop; its style is the same in each pass. The
  // background comes from a fill reference, of which the colour is checked.
  const DmlFill* bg = m_table->backgroundFill();
  ASSERT_NE(bg, nullptr);
  EXPECT_EQ(bg->colour, 0x101010u);
}

// A table may name its style by id instead of holding it. The list has two styles, with the wanted
// one second, so taking the first entry would give 0x563412 instead of 0xEFCDAB.
TEST_F(DmlTableRead, ReferencedStyleFromTheDocumentList) {
  std::unique_ptr<DocxDrawingNode> styleTree = parseTree(
      std::string("<a:tblStyleLst") + kA + ">" +
      "<a:tblStyle styleId=\"{OTHER}\"><a:wholeTbl><a:tcStyle><a:fill>" + solid("123456") +
      "</a:fill></a:tcStyle></a:wholeTbl></a:tblStyle>"
      "<a:tblStyle styleId=\"{REF}\" styleName=\"Medium\"><a:wholeTbl><a:tcStyle><a:fill>" +
      solid("ABCDEF") + "</a:fill></a:tcStyle></a:wholeTbl>"
      "<a:band1H><a:tcStyle/></a:band1H></a:tblStyle></a:tblStyleLst>");
  ASSERT_NE(styleTree, nullptr);
  std::vector<std::unique_ptr<DmlTableStyle>> list;
  // Each child of the list element is one style, read into an object of its own in document order.
  for (const auto& c : styleTree->children) {
    list.push_back(std::make_unique<DmlTableStyle>());
    DmlReadTableStyle(*c, nullptr, list.back().get());
  }
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1]->styleName, "Medium");
  read("<a:tblPr bandRow=\"1\"><a:tableStyleId>{REF}</a:tableStyleId></a:tblPr>");
  // Without the list a style id finds nothing.
  EXPECT_EQ(m_table->cellFill(1, 0, 3, 2), nullptr);
  // The table is given a pointer to the list, not the styles, so the list must stay alive for the
  // lookups that follow.
  m_table->setStyleList(&list);
  // Row 1 is band 1, whose part has no fill: the band rule falls back to
  // the whole table.
  const DmlFill* f = m_table->cellFill(1, 0, 3, 2);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->colour, 0xEFCDABu);
  const DmlFill* g = m_table->cellFill(2, 0, 3, 2);  // band 2: no such part, whole table
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->colour, 0xEFCDABu);
  read("<a:tblPr><a:tableStyleId>{NONE}</a:tableStyleId></a:tblPr>");
  // read() has made a new table, which knows no list until it is set again. Without this line the
  // null results below would not show that an unknown id finds nothing.
  m_table->setStyleList(&list);
  EXPECT_EQ(m_table->cellFill(0, 0, 1, 1), nullptr);
  // Not even the whole-table part exists for an unknown id, as no style was found to hold it.
  EXPECT_EQ(m_table->findPart(13), nullptr);
}

// Each case gives row heights before and after fitting. A row is raised to its text plus 144 twips
// of insets, but not lowered: the row of 1,440 twips stays, although its one line needs only 504.
TEST_F(DmlTableRead, RowsGrowToTheirText) {
  // Grid 2,880 twips; 100 twips a character; insets 144 left/right, 72
  // top/bottom, so 2,592 twips of text (25 characters a line).
  const std::string grid = "<a:tblGrid><a:gridCol w=\"1828800\"/><a:gridCol w=\"1828800\"/></a:tblGrid>";
  // At 25 characters a line, 60 characters break into 25, 25 and 10.
  const std::string longText(60, 'x');  // three lines
  struct Case {
    const char* name;
    std::string rows;
    // One height per row. In the spanning case two rows of 227 twips give 454, the text needs 1226
    // + 144 = 1370, and the missing 916 go to the lower row: 227 + 916 = 1143. The merged cell in
    // that row holds the same long text and must not be measured.
    std::vector<int32_t> heights;
  } cases[] = {
      {"one line in a row of height 0", "<a:tr h=\"0\"><a:tc>" + cellText("short") + "</a:tc></a:tr>",
       {360 + 144}},
      {"text that fits", "<a:tr h=\"914400\"><a:tc>" + cellText("short") + "</a:tc></a:tr>", {1440}},
      // First line plain (18 x 20), two wrapped lines 18 x 100 / 83 points.
      {"wrapped text", "<a:tr h=\"457200\"><a:tc>" + cellText(longText) + "</a:tc></a:tr>",
       {360 + 2 * 433 + 144}},
      {"a second paragraph with single spacing",
       "<a:tr h=\"0\"><a:tc><a:txBody><a:bodyPr/><a:p><a:r><a:rPr sz=\"1800\"/><a:t>a</a:t></a:r></a:p>"
       "<a:p><a:pPr><a:lnSpc><a:spcPct val=\"100000\"/></a:lnSpc></a:pPr><a:r><a:rPr sz=\"1800\"/>"
       "<a:t>b</a:t></a:r></a:p></a:txBody></a:tc></a:tr>",
       {360 + 433 + 144}},
      {"a cell spanning two rows grows the lower one",
       "<a:tr h=\"144000\"><a:tc rowSpan=\"2\">" + cellText(longText) + "</a:tc><a:tc/></a:tr>"
       "<a:tr h=\"144000\"><a:tc vMerge=\"1\">" + cellText(longText) + "</a:tc><a:tc/></a:tr>",
       {227, 227 + (360 + 2 * 433) - (454 - 144)}},
      // A picture bullet is a bullet too: its paragraph's left margin
      // (1,440 twips) narrows the line, and the 20 characters wrap once.
      {"a picture bullet's margin narrows the line",
       "<a:tr h=\"0\"><a:tc><a:txBody><a:bodyPr/><a:p><a:pPr marL=\"914400\"><a:buBlip><a:blip/>"
       "</a:buBlip></a:pPr><a:r><a:rPr sz=\"1800\"/><a:t>" + std::string(20, 'x') +
           "</a:t></a:r></a:p></a:txBody></a:tc></a:tr>",
       {360 + 433 + 144}},
      {"continuation cells are not measured",
       "<a:tr h=\"144000\"><a:tc gridSpan=\"2\">" + cellText("a") + "</a:tc><a:tc hMerge=\"1\">" +
           cellText(longText) + "</a:tc></a:tr>",
       {360 + 144}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    read(grid + c.rows);
    // With 100 twips a character, the picture bullet's margin leaves 2,592 - 1,440 = 1,152 twips,
    // or 11 characters, so its 20 characters take two lines where 25 would have fitted on one.
    FixedMeasure measure(100);
    // Changes the rows' heights in place, which is why each case starts from a fresh read.
    DmlFitTableRowHeights(m_table.get(), &measure);
    ASSERT_EQ(m_table->m_rows.size(), c.heights.size());
    for (size_t r = 0; r < c.heights.size(); ++r)
      EXPECT_EQ(m_table->m_rows[r]->height, c.heights[r]) << "row " << r;
  }
}

// The values are chosen to overflow: a grid span one above the largest int32_t, and a row span
// that would pass that limit when added to row index 1. Negative sizes become 0.
TEST_F(DmlTableRead, HostileTablesStayBounded) {
  // A span of 2^31, rows without cells, numbers past 64 bits.
  read("<a:tblGrid><a:gridCol w=\"99999999999999999999999\"/><a:gridCol w=\"-5\"/></a:tblGrid>"
       "<a:tr h=\"-914400\"/><a:tr h=\"99999999999999999999\"><a:tc gridSpan=\"2147483648\" "
       "rowSpan=\"2147483647\">" + cellText(std::string(2000, 'w')) + "</a:tc></a:tr>");
  ASSERT_EQ(m_table->m_grid.size(), 2u);
  // Only the sign is checked, as the point is that a number too long for 64 bits does not wrap to
  // a negative width.
  EXPECT_GE(m_table->m_grid[0], 0);
  EXPECT_EQ(m_table->m_grid[1], 0);
  EXPECT_EQ(m_table->m_rows[0]->height, 0);
  // A row without cells is kept as a row with an empty list, so row indexes still match the
  // source.
  EXPECT_EQ(m_table->m_rows[0]->cells.size(), 0u);
  FixedMeasure measure(1);
  // The row span reaches far past the two rows that exist; fitting has to stop at the last row and
  // still give a height that is not negative.
  DmlFitTableRowHeights(m_table.get(), &measure);
  EXPECT_GE(m_table->m_rows[1]->height, 0);
}

// ---- tables in DOCX drawings ----

class DocxDmlTableTest : public KwpDocTestBase {
 protected:
  void SetUp() override {
    // The base class goes first, since the context used below is inherited from it.
    KwpDocTestBase::SetUp();
    DocxInstallReader();
    context()->m_status.nStatus = 1;
  }
  void open(const std::string& body) {
    // The process id in the name keeps test programs that run at the same time from overwriting
    // each other's file. Within one process the name is reused, and the file is removed after each
    // load.
    const std::string path =
        DocxWriteTemp(testing::TempDir() + "dml_table_" + std::to_string(getpid()) + ".docx",
                      DocxPackageBytes(DocxDocumentXml(body), {}));
    ASSERT_EQ(doc()->openFile(nullptr, path.c_str(), 7, 0x7FFFFFFF), 1)
        << "status " << context()->m_status.nStatus << " " << doc()->m_nLoadStatus;
    std::remove(path.c_str());
  }
  // Finds the first table in the body by way of the object characters in its lines. Returns null
  // when there is none, so tests assert on the result before using it.
  KwpFrame* tableFrame() {
    for (KwpLine* l = doc()->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) {
      for (int32_t i = 0; i < l->getCount(); ++i) {
        const KwpChar* c = l->getAt(i);
        // Only for an object character is the code a frame id. For ordinary text it is the letter,
        // which could match some frame's id by chance.
        if (KwpChar::recordIn(&doc()->m_charProps, c->propIndex).kind != kKwpCharObject) continue;
        KwpFrame* f = doc()->findFrameById(c->code);
        if (f != nullptr && f->table() != nullptr) return f;
      }
    }
    return nullptr;
  }
  // Joins the text of the cell's lines. A cell without a frame or linked text gives an empty
  // string. Tests compare only the first letters, so whatever ends a line does not matter to them.
  std::string cellString(KwpCell* cell) {
    KwpLinkedText* text = cell->m_pFrame != nullptr ? cell->m_pFrame->linkedText() : nullptr;
    std::string s;
    for (KwpLine* x = text != nullptr ? text->first() : nullptr; x != nullptr; x = text->nextInList(x))
      s += DocxTextOfLine(doc(), x, 0);
    return s;
  }
};

// Wraps a table in an inline drawing of 5,760 by 1,440 twips. The a: prefix is declared on
// w:drawing, so the table passed in need not declare it.
std::string inlineTable(const std::string& tbl) {
  return std::string("<w:p><w:r><w:drawing xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/"
                     "wordprocessingDrawing\"") +
         kA + "><wp:inline><wp:extent cx=\"3657600\" cy=\"914400\"/><wp:docPr id=\"1\" name=\"t\"/>"
              "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\">" +
         tbl + "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>";
}

// Follows one table from the package to the frame: spans, merges, the style's text colour and
// fill, and the cells' own properties.
TEST_F(DocxDmlTableTest, TableOfADrawingIsATableFrame) {
  open(inlineTable(
      std::string("<a:tbl><a:tblPr firstRow=\"1\">") + kEmbeddedStyle + "</a:tblPr>"
      "<a:tblGrid><a:gridCol w=\"914400\"/><a:gridCol w=\"914400\"/><a:gridCol w=\"1828800\"/></a:tblGrid>"
      "<a:tr h=\"0\"><a:tc gridSpan=\"2\">" + cellText("Head") + "</a:tc><a:tc hMerge=\"1\"/>"
      "<a:tc><a:txBody><a:bodyPr/><a:p><a:r><a:rPr sz=\"1800\" b=\"1\" i=\"true\"/><a:t>Right</a:t></a:r></a:p>"
      "</a:txBody></a:tc></a:tr>"
      "<a:tr h=\"457200\"><a:tc rowSpan=\"2\">" + cellText("Tall") + "</a:tc><a:tc>" + cellText("b") +
      "</a:tc><a:tc><a:tcPr marL=\"0\">" + solid("336699") + "</a:tcPr>" + cellText("c") + "</a:tc></a:tr>"
      "<a:tr h=\"457200\"><a:tc vMerge=\"1\"/><a:tc>" + cellText("d") + "</a:tc><a:tc>" + cellText("e") +
      "</a:tc></a:tr></a:tbl>") +
       "<w:p><w:r><w:t>after</w:t></w:r></w:p>");
  KwpFrame* f = tableFrame();
  ASSERT_NE(f, nullptr);
  KwpTable* t = f->table();
  ASSERT_EQ(t->getRowCount(), 3);
  // The spanning head takes two grid columns; the merged continuation
  // makes no cell.
  KwpRow* r0 = t->getRowAt(0);
  KwpCell* head = r0->getCellAt(0);
  ASSERT_NE(head, nullptr);
  // Cells are counted as they exist, not by grid column: index 1 is the cell in the third column,
  // because the head covers the first two.
  ASSERT_NE(r0->getCellAt(1), nullptr);
  EXPECT_EQ(r0->getCellAt(2), nullptr);
  // Two grid columns of 1,440 twips each.
  EXPECT_EQ(head->getRight() - head->getLeft(), 2880);
  EXPECT_EQ(cellString(head).substr(0, 4), "Head");
  EXPECT_EQ(cellString(r0->getCellAt(1)).substr(0, 5), "Right");
  // A row of height 0 is as tall as its text at least.
  EXPECT_GE(head->getBottom() - head->getTop(), 360);
  // The header row's text is white (the first-row part's text style).
  KwpLine* line = head->m_pFrame->linkedText()->first();
  ASSERT_NE(line, nullptr);
  // Looks at the first letter only, since a run's letters share its properties. The run gives no
  // colour itself, so white can come only from the style.
  EXPECT_EQ(KwpChar::recordIn(&doc()->m_charProps, line->getAt(0)->propIndex).textColour, 0xFFFFFFu);
  // Runs keep their weight and slant.
  KwpLine* right = r0->getCellAt(1)->m_pFrame->linkedText()->first();
  ASSERT_NE(right, nullptr);
  const uint16_t style = KwpChar::recordIn(&doc()->m_charProps, right->getAt(0)->propIndex).style;
  EXPECT_NE(style & kKwpStyleBold, 0);
  EXPECT_NE(style & kKwpStyleItalic, 0);
  // The head's run has no bold flag, which shows that bold came from the other run and is not set
  // on the whole first row.
  EXPECT_EQ(KwpChar::recordIn(&doc()->m_charProps, line->getAt(0)->propIndex).style & kKwpStyleBold, 0);
  // The tall cell spans two rows; the cell below it went.
  KwpCell* tall = t->getRowAt(1)->getCellAt(0);
  ASSERT_NE(tall, nullptr);
  // The spanning cell must end where the row below it ends. That row's index 0 is already the "d"
  // cell, as the merged cell at its start was not made.
  EXPECT_EQ(tall->getBottom(), t->getRowAt(2)->getCellAt(0)->getBottom());
  EXPECT_EQ(cellString(t->getRowAt(2)->getCellAt(0)).substr(0, 1), "d");
  // The cell's own fill and margin.
  KwpCell* c = t->getRowAt(1)->getCellAt(2);
  ASSERT_NE(c, nullptr);
  // marL="0" has to win over the default left inset, so 0 must not be taken as a margin that was
  // not given.
  EXPECT_EQ(c->m_pFrame->m_textInsets[0], 0);
  auto* fill = dynamic_cast<KrShape*>(c->m_pFrame->getShapeFormat());
  ASSERT_NE(fill, nullptr);
  // The mask drops the top byte, which is not part of the colour.
  EXPECT_EQ(fill->m_fill.m_crColor & 0xFFFFFF, 0x996633u);
  // Whole-table fill on an inner cell without its own.
  auto* inner = dynamic_cast<KrShape*>(t->getRowAt(1)->getCellAt(1)->m_pFrame->getShapeFormat());
  ASSERT_NE(inner, nullptr);
  // With only firstRow set, this cell in the second row belongs to no special part, so wholeTbl
  // answers.
  EXPECT_EQ(inner->m_fill.m_crColor & 0xFFFFFF, 0xEEEEEEu);
  // The text after the drawing is kept.
  EXPECT_NE(DocxTextOfLines(doc(), doc()->getFirstBodyLine()).find("after"), std::string::npos);
}


// A text body's list styles give each level's paragraphs their alignment,
// margins and text defaults; the paragraph's and run's own properties go
// over them, and the common defaults hold for every level.
TEST_F(DocxDmlTableTest, TextBodyListStylesGiveLevelDefaults) {
  const std::string lstStyle =
      "<a:lstStyle><a:defPPr algn=\"just\"/>"
      "<a:lvl1pPr algn=\"ctr\"><a:defRPr sz=\"2400\" b=\"1\"/></a:lvl1pPr>"
      "<a:lvl2pPr marL=\"457200\" indent=\"-228600\"><a:defRPr i=\"1\"/></a:lvl2pPr>"
      "<a:lvl3pPr marL=\"914400\" indent=\"0\"/></a:lstStyle>";
  auto para = [](const std::string& pPr, const std::string& rPr, const char* text) {
    return "<a:p>" + pPr + "<a:r>" + rPr + "<a:t>" + text + "</a:t></a:r></a:p>";
  };
  open(inlineTable(
      std::string("<a:tbl><a:tblGrid><a:gridCol w=\"3657600\"/></a:tblGrid><a:tr h=\"0\"><a:tc><a:txBody>"
                  "<a:bodyPr/>") +
      lstStyle + para("", "", "a") + para("<a:pPr lvl=\"1\"/>", "", "b") +
      para("<a:pPr algn=\"r\"/>", "<a:rPr sz=\"1000\" b=\"0\"/>", "c") + para("<a:pPr lvl=\"4\"/>", "", "d") +
      para("<a:pPr lvl=\"2\"/>", "", "e") + para("<a:pPr lvl=\"99\" indent=\"360000\"/>", "", "f") +
      "</a:txBody></a:tc></a:tr></a:tbl>"));
  KwpFrame* f = tableFrame();
  ASSERT_NE(f, nullptr);
  KwpCell* cell = f->table()->getRowAt(0)->getCellAt(0);
  ASSERT_NE(cell, nullptr);
  struct Row {
    char text;
    uint8_t align;  // 0 left, 1 right, 2 centre, 3 justified
    // In twips, with 0 as a size that is not checked. For 'b', marL is 720 and the indent -360: a
    // negative indent is taken off the left one, giving 360 and -360. For 'f', the positive indent
    // of 360000 EMU gives 567 and leaves the left indent at 0.
    int32_t left, first, size;
    bool bold, italic;
  } rows[] = {
      {'a', 2, 0, 0, 480, true, false},     {'b', 3, 360, -360, 0, false, true},
      {'c', 1, 0, 0, 200, false, false},    {'d', 3, 0, 0, 0, false, false},
      {'e', 3, 1440, 0, 0, false, false},      {'f', 3, 0, 567, 0, false, false},
  };
  KwpLinkedText* text = cell->m_pFrame->linkedText();
  KwpLine* l = text->first();
  // Each paragraph is one letter and so one line, which lets the loop move through lines and
  // expected rows together.
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(1, r.text));
    ASSERT_NE(l, nullptr);
    ASSERT_GT(l->getCount(), 0);
    EXPECT_EQ(l->getAt(0)->code, static_cast<uint16_t>(r.text));
    const KwpParaProps& pp = doc()->m_paraProps.getAt(l->m_nParaIndex);
    // The alignment is in the low four bits. 'd' asks for a level that the list style lacks, and
    // 'f' for level 99, yet both are justified through defPPr.
    EXPECT_EQ(pp.align & 0x0F, r.align);
    EXPECT_EQ(pp.leftIndent, r.left);
    EXPECT_EQ(pp.firstIndent, r.first);
    const KwpCharProps& cp = KwpChar::recordIn(&doc()->m_charProps, l->getAt(0)->propIndex);
    // 24 points are stored as 480. For 'c', the run's own 10 points replace the level's 24, and
    // its b="0" turns the level's bold off.
    if (r.size != 0) EXPECT_EQ(cp.size, r.size);
    EXPECT_EQ((cp.style & kKwpStyleBold) != 0, r.bold);
    EXPECT_EQ((cp.style & kKwpStyleItalic) != 0, r.italic);
    l = text->nextInList(l);
  }
}
// Bullets and automatic numbers of a text body's list styles and its
// paragraphs open their first lines as list labels: numbers count on per
// level, start again under a shallower paragraph, a paragraph without
// one or another scheme; empty paragraphs show and count nothing.
TEST_F(DocxDmlTableTest, TextBodyBulletsAndNumbersBecomeListLabels) {
  const std::string lstStyle =
      "<a:lstStyle>"
      "<a:lvl1pPr marL=\"342900\" indent=\"-342900\"><a:buClr><a:srgbClr val=\"FF0000\"/></a:buClr>"
      "<a:buSzPct val=\"50000\"/><a:buFont typeface=\"Arial\"/><a:buChar "
      "char=\"&#8226;\"/></a:lvl1pPr>"
      "<a:lvl2pPr marL=\"685800\"><a:buAutoNum type=\"romanLcParenR\"/></a:lvl2pPr>"
      "<a:lvl3pPr><a:buChar char=\"-\"/></a:lvl3pPr>"
      "</a:lstStyle>";
  // The run's size is fixed at 20 points, so that the bullet's half size can be compared with a
  // known text size.
  auto para = [](const std::string& pPr, const char* text) {
    return "<a:p>" + pPr + "<a:r><a:rPr sz=\"2000\"/><a:t>" + text + "</a:t></a:r></a:p>";
  };
  const std::string lvl2 = "<a:pPr lvl=\"1\"/>";
  open(inlineTable(
      std::string(
          "<a:tbl><a:tblGrid><a:gridCol w=\"3657600\"/></a:tblGrid><a:tr h=\"0\"><a:tc><a:txBody>"
          "<a:bodyPr/>") +
      lstStyle + para("", "a") + para(lvl2, "b") + para(lvl2, "c") +
      "<a:p><a:pPr lvl=\"1\"/></a:p>" + para(lvl2, "d") + para("<a:pPr><a:buNone/></a:pPr>", "e") +
      para(lvl2, "f") +
      para("<a:pPr lvl=\"1\"><a:buAutoNum type=\"arabicParenBoth\" startAt=\"4\"/></a:pPr>", "g") +
      para("<a:pPr lvl=\"1\"><a:buAutoNum type=\"alphaUcPeriod\" startAt=\"2\"/></a:pPr>", "h") +
      para("<a:pPr lvl=\"2\"><a:buFont typeface=\"Wingdings\"/><a:buChar "
           "char=\"&#61607;\"/></a:pPr>",
           "k") +
      para("<a:pPr lvl=\"3\"/>", "m") + para("<a:pPr lvl=\"2\"><a:buNone/></a:pPr>", "n") +
      para("<a:pPr lvl=\"2\"><a:buBlip><a:blip/></a:buBlip></a:pPr>", "o") +
      "</a:txBody></a:tc></a:tr></a:tbl>"));
  KwpFrame* f = tableFrame();
  ASSERT_NE(f, nullptr);
  KwpCell* cell = f->table()->getRowAt(0)->getCellAt(0);
  ASSERT_NE(cell, nullptr);
  struct Row {
    char text;              // the paragraph's first letter; 0 for the empty one
    // 'd' is iii) because the empty paragraph before it is not counted, and 'f' is i) again after
    // the shallower 'e'. 'g' and 'h' change the scheme and begin at their startAt. The Wingdings
    // code 61607 is 0xF0A7, of which the label keeps 0xA7. The bullet with a hanging indent ends
    // in a tab, the other labels in a space.
    const char16_t* label;  // the label's cells
    int32_t level;
  } rows[] = {
      {'a', u"\u2022\t", 0}, {'b', u"i) ", 1},     {'c', u"ii) ", 1}, {0, u"", 1},
      {'d', u"iii) ", 1},    {'e', u"", 0},        {'f', u"i) ", 1},  {'g', u"(4) ", 1},
      {'h', u"B. ", 1},      {'k', u"\u00A7 ", 2}, {'m', u"", 3},     {'n', u"", 2}, {'o', u"", 2},
  };
  KwpLinkedText* text = cell->m_pFrame->linkedText();
  KwpLine* l = text->first();
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(1, r.text));
    ASSERT_NE(l, nullptr);
    std::u16string label;
    int32_t i = 0;
    // Label cells stand at the start of the line and are marked by the flags value 8. The loop
    // leaves i at the first cell of the paragraph's own text.
    for (; i < l->getCount() && l->getAt(i)->getFlags() == 8; ++i)
      label += static_cast<char16_t>(l->getAt(i)->code);
    EXPECT_EQ(label, std::u16string(r.label));
    ASSERT_LT(i, l->getCount());
    // An empty paragraph still has its end-of-line cell, code 10, so there is a cell to look at
    // after the label even there.
    EXPECT_EQ(l->getAt(i)->code, r.text != 0 ? static_cast<uint16_t>(r.text) : 10);
    const bool labelled = !label.empty();
    // A paragraph without a label must not have a numbering id either. This covers buNone, a level
    // without a bullet, and the picture bullet of 'o'.
    EXPECT_EQ(l->m_nNumberingId > 0, labelled);
    if (labelled) {
      // The level is kept in four bits of the flags, from bit 4 up.
      EXPECT_EQ((l->m_nFlags2 >> 4) & 15, r.level);
      // Ids start at 1, with 0 for no numbering, so the entry is found at the id less one.
      ASSERT_NE(doc()->m_numbering.getAt(l->m_nNumberingId - 1), nullptr);
    }
    l = text->nextInList(l);
  }
  // The first bullet takes its colour, half the text's size and its font;
  // the text keeps its own.
  KwpLine* first = text->first();
  // Cell 0 is the bullet and cell 1 its tab, so the paragraph's own text starts at cell 2.
  const KwpCharProps& bullet = KwpChar::recordIn(&doc()->m_charProps, first->getAt(0)->propIndex);
  const KwpCharProps& body = KwpChar::recordIn(&doc()->m_charProps, first->getAt(2)->propIndex);
  EXPECT_EQ(bullet.textColour & 0xFFFFFF, 0x0000FFu);  // red in the low byte
  // buSzPct is in thousandths of a percent: 50000 is half.
  EXPECT_EQ(bullet.size, body.size / 2);
  const uint16_t arial[] = {'A', 'r', 'i', 'a', 'l', 0};
  // The name is already known from the load, so adding it again has to return the same index for
  // this comparison to work.
  EXPECT_EQ(bullet.latinFont, doc()->m_fonts.addFontName(arial));
  EXPECT_NE(body.latinFont, bullet.latinFont);
  EXPECT_NE(body.textColour & 0xFFFFFF, 0x0000FFu);
}

TEST_F(DocxDmlTableTest, EmptyOrHostileTablesLeaveTheDocumentReadable) {
  // A table with nothing in it, one with a row but no cells, and one with sizes and spans out of
  // range. Loading has to succeed, though no table frame is required.
  const char* cases[] = {
      "<a:tbl/>",
      "<a:tbl><a:tblGrid/><a:tr h=\"1\"/></a:tbl>",
      "<a:tbl><a:tblGrid><a:gridCol w=\"914400\"/></a:tblGrid><a:tr h=\"99999999999999\"><a:tc "
      "gridSpan=\"2147483648\" rowSpan=\"-4\"/></a:tr></a:tbl>",
  };
  for (const char* c : cases) {
    SCOPED_TRACE(c);
    // The framework sets up a document once per test. Tearing it down and setting it up again
    // gives each case a new one and keeps the calls paired, as the framework adds the last
    // TearDown itself.
    TearDown();
    SetUp();
    open(inlineTable(c) + "<w:p><w:r><w:t>kept</w:t></w:r></w:p>");
    // The paragraph after the drawing shows that a table the reader cannot use does not end the
    // reading of the body.
    EXPECT_NE(DocxTextOfLines(doc(), doc()->getFirstBodyLine()).find("kept"), std::string::npos);
  }
}

}  // namespace

// Cell text keeps its paragraphs' spacing and indents and its runs'
// strike and baseline.
TEST_F(DocxDmlTableTest, CellTextKeepsSpacingIndentsAndBaselines) {
  // The first paragraph has valid values and four one-letter runs, the second only a line spacing
  // in percent, and the third values out of range.
  const std::string body =
      "<a:txBody><a:bodyPr/>"
      "<a:p><a:pPr marL=\"457200\" indent=\"-228600\" marR=\"91440\"><a:spcBef><a:spcPts "
      "val=\"1200\"/>"
      "</a:spcBef><a:spcAft><a:spcPts val=\"600\"/></a:spcAft><a:lnSpc><a:spcPts "
      "val=\"1800\"/></a:lnSpc>"
      "</a:pPr><a:r><a:rPr sz=\"1800\" strike=\"sngStrike\"/><a:t>s</a:t></a:r><a:r><a:rPr "
      "sz=\"1800\" "
      "baseline=\"30000\"/><a:t>u</a:t></a:r><a:r><a:rPr sz=\"1800\" "
      "baseline=\"-25000\"/><a:t>d</a:t></a:r>"
      "<a:r><a:rPr sz=\"1800\" strike=\"noStrike\" baseline=\"0\"/><a:t>p</a:t></a:r></a:p>"
      "<a:p><a:pPr><a:lnSpc><a:spcPct "
      "val=\"150000\"/></a:lnSpc></a:pPr><a:r><a:t>x</a:t></a:r></a:p>"
      "<a:p><a:pPr marL=\"-99999999999\"><a:spcBef><a:spcPts val=\"-5\"/></a:spcBef></a:pPr>"
      "<a:r><a:t>y</a:t></a:r></a:p></a:txBody>";
  open(inlineTable("<a:tbl><a:tblGrid><a:gridCol w=\"3657600\"/></a:tblGrid><a:tr h=\"0\"><a:tc>" +
                   body + "</a:tc></a:tr></a:tbl>"));
  KwpFrame* f = tableFrame();
  ASSERT_NE(f, nullptr);
  KwpLinkedText* text = f->table()->getRowAt(0)->getCellAt(0)->m_pFrame->linkedText();
  KwpLine* first = text->first();
  ASSERT_NE(first, nullptr);
  const KwpParaProps& a = doc()->m_paraProps.getAt(first->m_nParaIndex);
  // Spacing is given in hundredths of a point: 1200 is 12 points or 240 twips, and 600 is 120.
  EXPECT_EQ(a.spaceBefore, 240);
  EXPECT_EQ(a.spaceAfter, 120);
  // Rule 2 goes with a line spacing given in points, stored in twips: 18 points are 360. Spacing
  // in percent gives rule 1, as the second paragraph shows.
  EXPECT_EQ(a.lineRule, 2);
  EXPECT_EQ(a.lineValue, 360);
  EXPECT_EQ(a.firstIndent, -360);
  // The negative indent is taken off the margin, so the first line starts 360 twips left of the
  // text's margin.
  EXPECT_EQ(a.leftIndent, 720 - 360);
  EXPECT_EQ(a.rightIndent, 144);
  // Limits the comparison to these three bits, so that other style bits do not matter.
  const uint16_t looks = kKwpStyleStrike | kKwpStyleSuperscript | kKwpStyleSubscript;
  // The runs in order: struck out, a positive baseline, a negative one, and last "noStrike" with
  // baseline 0, which must set none of the bits.
  const uint16_t expected[4] = {kKwpStyleStrike, kKwpStyleSuperscript, kKwpStyleSubscript, 0};
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(KwpChar::recordIn(&doc()->m_charProps, first->getAt(i)->propIndex).style & looks,
              expected[i])
        << i;
  }
  KwpLine* second = text->nextInList(first);
  ASSERT_NE(second, nullptr);
  const KwpParaProps& b = doc()->m_paraProps.getAt(second->m_nParaIndex);
  // Out-of-range values are held or dropped.
  KwpLine* third = text->nextInList(second);
  ASSERT_NE(third, nullptr);
  const KwpParaProps& c = doc()->m_paraProps.getAt(third->m_nParaIndex);
  // A margin far below the range is held at -31,680 twips, which is 22 inches, while the negative
  // spacing below becomes 0.
  EXPECT_EQ(c.leftIndent, -31680);
  EXPECT_EQ(c.spaceBefore, 0);
  // One and a half of the lines a paragraph without spacing has.
  const double single = c.lineRule == 1 && c.lineValue > 0 ? c.lineValue : 100.0;
  EXPECT_EQ(b.lineRule, 1);
  // The third paragraph gives no line spacing, so its value serves as single spacing: 150% of 100
  // is 150. If it holds no value under rule 1, 100 is taken instead.
  EXPECT_DOUBLE_EQ(b.lineValue, single * 1.5);
}
