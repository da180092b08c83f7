// DOCX tables built into the document's table frames: grid widths and
// spans, row heights, vertical merges, placeholders, deleted and header
// rows, borders and shading, nesting, and hostile tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "graphics/shape/KrShapeFormat.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/KwpDocFixture.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/layout/KwpLineGeometry.h"
#include "kwp/model/text/KwpParaProps.h"
#include "kwp/model/tables/KwpTable.h"
#include "officex/docx/DocxConv.h"
#include "officex/docx/DocxLoader.h"
#include "officex/docx/DocxTable.h"
#include "officex/docx/DocxXml.h"
#include "tests/KrCorpusFiles.h"
#include "tests/officex/DocxTestPackage.h"
#include "tests/officex/DocxTestText.h"

namespace {

std::string para(const std::string& text) {
  return "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>";
}

// A cell with optional w:tcPr children.
std::string tc(const std::string& text, const std::string& props = "") {
  return "<w:tc>" + (props.empty() ? std::string() : "<w:tcPr>" + props + "</w:tcPr>") +
         para(text) + "</w:tc>";
}

std::string tr(const std::string& cells, const std::string& props = "") {
  return "<w:tr>" + (props.empty() ? std::string() : "<w:trPr>" + props + "</w:trPr>") + cells +
         "</w:tr>";
}

std::string grid(std::initializer_list<int> widths) {
  std::string s = "<w:tblGrid>";
  for (int w : widths) s += "<w:gridCol w:w=\"" + std::to_string(w) + "\"/>";
  return s + "</w:tblGrid>";
}

std::string tbl(const std::string& props, const std::string& gridXml, const std::string& rows) {
  return "<w:tbl>" + (props.empty() ? std::string() : "<w:tblPr>" + props + "</w:tblPr>") +
         gridXml + rows + "</w:tbl>";
}

std::string border(const char* side, const char* val, int size, const char* colour = "FF0000") {
  return std::string("<w:") + side + " w:val=\"" + val + "\" w:sz=\"" + std::to_string(size) +
         "\" w:color=\"" + colour + "\"/>";
}

}  // namespace

class DocxTableTest : public KwpDocTestBase {
 protected:
  void SetUp() override {
    KwpDocTestBase::SetUp();
    DocxInstallReader();
    context()->m_status.nStatus = 1;
  }

  void open(const std::string& body, const std::string& styles = "") {
    std::vector<DocxTestPart> parts;
    if (!styles.empty()) {
      parts.push_back({"rId2", "styles", "styles.xml",
                       std::string("<?xml version=\"1.0\"?><w:styles ") + kDocxWordNs + ">" +
                           styles + "</w:styles>"});
    }
    openPath(DocxWriteTemp(testing::TempDir() + "docx_table.docx",
                           DocxPackageBytes(DocxDocumentXml(body), parts)));
  }
  void openPath(const std::string& path) {
    ASSERT_EQ(doc()->openFile(nullptr, path.c_str(), 7, 0x7FFFFFFF), 1)
        << path << " status " << context()->m_status.nStatus << " " << doc()->m_nLoadStatus;
    ASSERT_TRUE(doc()->isLoaded());
  }

  // The tables anchored in body lines, in order, with their anchor lines.
  std::vector<KwpTable*> tables(std::vector<KwpLine*>* anchors = nullptr) {
    std::vector<KwpTable*> out;
    for (KwpLine* l = doc()->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) {
      for (int32_t i = 0; i < l->getCount(); ++i) {
        const KwpChar* c = l->getAt(i);
        if (KwpChar::recordIn(&doc()->m_charProps, c->propIndex).kind != kKwpCharObject) continue;
        KwpFrame* f = doc()->findFrameById(c->code);
        // The first part of a table split over pages stands for it.
        if (f != nullptr && f->table() != nullptr && f->table()->m_pPrevPart == nullptr) {
          out.push_back(f->table());
          if (anchors != nullptr) anchors->push_back(l);
        }
      }
    }
    return out;
  }
  KwpTable* only() {
    std::vector<KwpTable*> t = tables();
    EXPECT_EQ(t.size(), 1u);
    return t.empty() ? nullptr : t[0];
  }

  // Per row: the cells' widths, "|" between rows.
  static std::string widths(const KwpTable* t) {
    std::string s;
    for (KwpRow* r = t->m_pFirstRow; r != nullptr; r = r->m_pNext) {
      if (!s.empty()) s += "|";
      for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
        s += (c == r->m_pFirstCell ? "" : " ") + std::to_string(c->getWidth());
      }
    }
    return s;
  }
  // Per row: the cells' text, "|" between rows and "," between cells.
  std::string cellTexts(const KwpTable* t) {
    std::string s;
    for (KwpRow* r = t->m_pFirstRow; r != nullptr; r = r->m_pNext) {
      if (!s.empty()) s += "|";
      for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
        if (c != r->m_pFirstCell) s += ",";
        KwpLinkedText* text = c->m_pFrame->linkedText();
        for (KwpLine* l = text->first(); l != nullptr; l = text->nextInList(l)) {
          for (int32_t i = 0; i < l->getCount(); ++i) {
            if (l->getAt(i)->code != 10) DocxAppendUtf8(&s, l->getAt(i)->code);
          }
        }
      }
    }
    return s;
  }
};

TEST_F(DocxTableTest, CellWidthsComeFromTheGridAndSpans) {
  struct Case {
    const char* name;
    std::string table;
    const char* widths;
  } cases[] = {
      {"one cell per column", tbl("", grid({1000, 2000, 3000}), tr(tc("a") + tc("b") + tc("c"))),
       "1000 2000 3000"},
      {"a span takes the sum",
       tbl("", grid({1000, 2000, 3000}),
           tr(tc("a", "<w:gridSpan w:val=\"2\"/>") + tc("b", "<w:tcW w:w=\"1\"/>"))),
       "3000 3000"},
      {"a span past the grid adds its last column once",
       tbl("", grid({1000, 2000, 3000}),
           tr(tc("a", "<w:tcW w:w=\"1\"/>") + tc("b", "<w:gridSpan w:val=\"4\"/>"))),
       "1000 8000"},
      {"a huge span adds the last column once",
       tbl("", grid({1000, 2000}), tr(tc("a", "<w:gridSpan w:val=\"2147483648\"/>"))), "5000"},
      {"a zero grid column is 1 twip", tbl("", grid({0, 2000}), tr(tc("a") + tc("b"))), "1 2000"},
      // Word leaves the width out of a column it sizes itself: such a column
      // is no column of the grid, and the row's second cell, past the grid,
      // takes the last column's width. The first cell was drawn 1 twip wide.
      {"a grid column without a width is none",
       tbl("", "<w:tblGrid><w:gridCol/><w:gridCol w:w=\"1440\"/></w:tblGrid>",
           tr(tc("a", "<w:tcW w:w=\"4428\" w:type=\"dxa\"/>") +
              tc("b", "<w:tcW w:w=\"4428\" w:type=\"dxa\"/>"))),
       "1440 1440"},
      {"no grid and a table width share it",
       tbl("<w:tblW w:w=\"6000\" w:type=\"dxa\"/>", "", tr(tc("a") + tc("b") + tc("c"))),
       "2000 2000 2000"},
      // The default section's text is 11906 - 2 x 1440 twips wide (A4).
      {"no grid and no properties share the text width", tbl("", "", tr(tc("a") + tc("b"))),
       "4513 4513"},
      // A grid running past the text and the table's width shares that
      // width: a footer's page-number cell stays on the page.
      {"a grid wider than the table and the text takes the table's width",
       tbl("<w:tblW w:w=\"6000\" w:type=\"dxa\"/>", grid({3000, 7000}), tr(tc("a") + tc("1"))),
       "1800 4200"},
      {"a grid wider than the whole text width takes it",
       tbl("<w:tblW w:w=\"5000\" w:type=\"pct\"/>", grid({2000, 8000}), tr(tc("a") + tc("1"))),
       "1805 7221"},
      {"a grid wider than the table but within the text keeps its widths",
       tbl("<w:tblW w:w=\"6000\" w:type=\"dxa\"/>", grid({3000, 5000}), tr(tc("a") + tc("b"))),
       "3000 5000"},
      {"a floating table's grid keeps its widths",
       tbl("<w:tblpPr w:vertAnchor=\"text\" w:tblpY=\"0\"/><w:tblW w:w=\"6000\" w:type=\"dxa\"/>",
           grid({3000, 7000}), tr(tc("a") + tc("b"))),
       "3000 7000"},
      {"a grid past the text without a table width keeps its widths",
       tbl("", grid({3000, 7000}), tr(tc("a") + tc("b"))), "3000 7000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open(c.table + para("after"));
    KwpTable* t = only();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(widths(t), c.widths);
  }
}

// A footer table whose grid is wider than its own width and than the page
// (as some producers write it) keeps its page-number cell on the page.
TEST_F(DocxTableTest, AFooterTableWiderThanThePageKeepsItsLastCellOnIt) {
  const std::string footer =
      tbl("<w:tblW w:w=\"5000\" w:type=\"pct\"/>", grid({2000, 12000}),
          tr(tc("Report") + tc("1", "<w:tcW w:w=\"12000\" w:type=\"dxa\"/>")));
  std::vector<DocxTestPart> parts;
  parts.push_back({"rIdF", "footer", "footer1.xml",
                   std::string("<?xml version=\"1.0\"?><w:ftr ") + kDocxWordNs + ">" + footer +
                       "</w:ftr>"});
  openPath(DocxWriteTemp(
      testing::TempDir() + "docx_footer_table.docx",
      DocxPackageBytes(DocxDocumentXml(para("body") + "<w:sectPr><w:footerReference "
                                                      "w:type=\"default\" r:id=\"rIdF\"/></w:sectPr>"),
                       parts)));
  KwpPage* p = doc()->getPageAt(1);
  KwpFrame* ff = p != nullptr ? p->getFooterFrame() : nullptr;
  ASSERT_NE(ff, nullptr);
  KwpTable* t = nullptr;
  for (KwpLine* l = ff->linkedText()->first(); l != nullptr && t == nullptr;
       l = ff->linkedText()->nextInList(l)) {
    for (int32_t i = 0; i < l->getCount() && t == nullptr; ++i) {
      KwpFrame* f = doc()->findFrameById(l->getAt(i)->code);
      if (KwpChar::recordIn(&doc()->m_charProps, l->getAt(i)->propIndex).kind == kKwpCharObject &&
          f != nullptr && f->table() != nullptr)
        t = f->table();
    }
  }
  ASSERT_NE(t, nullptr);
  // The text is 11906 - 2 x 1440 twips wide: the columns share it.
  EXPECT_EQ(widths(t), "1289 7737");
}

TEST_F(DocxTableTest, CellsKeepTheirTextInOrder) {
  open(para("before") +
       tbl("", grid({2000, 2000}),
           tr(tc("a") + tc("b")) +
               tr(tc("c") + "<w:tc><w:p><w:r><w:t>d1</w:t></w:r></w:p>" + para("d2") + "</w:tc>")) +
       para("after"));
  std::vector<KwpLine*> anchors;
  std::vector<KwpTable*> t = tables(&anchors);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(cellTexts(t[0]), "a,b|c,d1d2");
  EXPECT_EQ(t[0]->getRowCount(), 2);
  // The table stands in a line of its own between the paragraphs.
  EXPECT_EQ(DocxTextOfLines(doc(), doc()->getFirstBodyLine()),
            "before\na\nb\nc\nd1\nd2\n\nafter\n");
  EXPECT_NE(anchors[0]->getFlag(kKwpLineTables), 0);
  EXPECT_TRUE(t[0]->m_pFrame->isInline());
  EXPECT_GT(t[0]->m_nTableId, 0);
}

TEST_F(DocxTableTest, VerticalMergesJoinCellsDownwards) {
  const std::string restart = "<w:vMerge w:val=\"restart\"/>";
  const std::string cont = "<w:vMerge/>";
  open(tbl("", grid({1000, 2000}),
           tr(tc("a", restart) + tc("b")) + tr(tc("", cont) + tc("c")) +
               tr(tc("", cont) + tc("d")) + tr(tc("e") + tc("f")) + tr(tc("g", cont) + tc("h"))) +
       para("after"));
  KwpTable* t = only();
  ASSERT_NE(t, nullptr);
  // The restart spans three rows; the last row's continuation follows a
  // plain cell and is a plain cell itself.
  EXPECT_EQ(cellTexts(t), "a,b|c|d|e,f|g,h");
  KwpCell* a = t->getRowAt(0)->getCellAt(0);
  KwpCell* d = t->getRowAt(2)->getCellAt(0);
  EXPECT_EQ(a->getBottom(), d->getBottom());
  EXPECT_EQ(a->getTop(), t->getRowAt(0)->getCellAt(1)->getTop());
}

TEST_F(DocxTableTest, MergingAOneColumnTableRemovesTheEmptiedRows) {
  open(tbl("", grid({3000}),
           tr(tc("a", "<w:vMerge w:val=\"restart\"/>")) + tr(tc("", "<w:vMerge/>")) + tr(tc("b"))) +
       para("after"));
  KwpTable* t = only();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->getRowCount(), 2);
  EXPECT_EQ(cellTexts(t), "a|b");
}

TEST_F(DocxTableTest, RowPropertiesShapeTheRows) {
  open(tbl("", grid({1000, 1000, 1000}),
           tr(tc("h1") + tc("h2") + tc("h3"), "<w:tblHeader/>") +
               tr(tc("x") + tc("y") + tc("z"), "<w:del/>") +
               tr(tc("b") + tc("c"), "<w:gridBefore w:val=\"1\"/>") +
               tr(tc("d"),
                  "<w:gridAfter w:val=\"2\"/><w:trHeight w:val=\"500\" w:hRule=\"exact\"/>")) +
       para("after"));
  KwpTable* t = only();
  ASSERT_NE(t, nullptr);
  // The deleted row is gone; placeholders fill the grid before and after.
  EXPECT_EQ(cellTexts(t), "h1,h2,h3|,b,c|d,,");
  EXPECT_EQ(widths(t), "1000 1000 1000|1000 1000 1000|1000 1000 1000");
  EXPECT_EQ(t->m_nHeaderRow, 1);
  KwpRow* exact = t->getRowAt(2);
  for (KwpCell* c = exact->m_pFirstCell; c != nullptr; c = c->m_pNext) {
    EXPECT_TRUE(c->exactHeight());
    EXPECT_EQ(c->getHeight(), 500);
  }
  // A trailing placeholder draws no border.
  EXPECT_FALSE(KwpTable::isDrawable(exact->getCellAt(2)->m_borders.top()));
}

// A positioned table (w:tblpPr) floats where it says when it fits the
// page's text; one taller than the text or running past the page's right
// margin flows in the text, where it goes on over the pages (a frame is not
// split: its rows past the page were lost).
TEST_F(DocxTableTest, APositionedTableThatDoesNotFitThePageFlowsInTheText) {
  const std::string floating = "<w:tblpPr w:vertAnchor=\"text\" w:tblpY=\"0\"/>";
  auto rows = [](int n, int height) {
    std::string s;
    for (int i = 0; i < n; ++i) {
      s += tr(tc("r" + std::to_string(i)),
              "<w:trHeight w:val=\"" + std::to_string(height) + "\" w:hRule=\"exact\"/>");
    }
    return s;
  };
  // The default section: A4, text 13697 twips high, right margin at 10466.
  struct Case {
    const char* name;
    std::string table;
    bool flows;
    int rows;
  } cases[] = {
      {"fits", tbl(floating, grid({3000}), rows(3, 500)), false, 3},
      {"taller than the text", tbl(floating, grid({3000}), rows(3, 6000)), true, 3},
      {"past the right margin", tbl(floating, grid({11000}), rows(1, 500)), true, 1},
      {"not positioned", tbl("", grid({3000}), rows(1, 500)), true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    open(c.table + para("after"));
    KwpTable* t = only();
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->m_pFrame, nullptr);
    EXPECT_EQ((t->m_pFrame->m_nFlags1 & 0x03) != 0, c.flows);
    int rowCount = 0;
    for (KwpTable* part = t; part != nullptr; part = part->m_pNextPart) {
      for (KwpRow* r = part->m_pFirstRow; r != nullptr; r = r->m_pNext) ++rowCount;
    }
    EXPECT_EQ(rowCount, c.rows);
  }
}

// Rows and cells keep the conditional-format marks the saving program
// wrote (w:cnfStyle), cut to their first 12 characters.
TEST_F(DocxTableTest, ConditionalFormatMarksKeepTheirFirst12Characters) {
  struct Case {
    const char* val;  // null: no w:val
    const char* kept;
  } cases[] = {{"100000000000", "100000000000"},
               {"0100000000001111", "010000000000"},
               {"001", "001"},
               {nullptr, ""}};
  for (const Case& c : cases) {
    DocxNode n;
    n.name = "w:cnfStyle";
    if (c.val != nullptr) n.attributes.emplace_back("w:val", c.val);
    const std::vector<DocxNode> nodes = {n};
    DocxRowProps row;
    row.apply(nodes);
    EXPECT_EQ(row.conditional, c.kept) << (c.val != nullptr ? c.val : "(none)");
    DocxCellProps cell;
    cell.conditional = "stale";
    cell.apply(nodes);
    EXPECT_EQ(cell.conditional, c.kept);
  }
}

TEST_F(DocxTableTest, BordersResolveFromCellTableAndStyle) {
  const std::string tableBorders = "<w:tblBorders>" + border("top", "single", 8) +
                                   border("bottom", "double", 16) +
                                   border("insideH", "dotted", 4, "00FF00") + "</w:tblBorders>";
  open(tbl(tableBorders, grid({2000, 2000}),
           tr(tc("a") + tc("b", "<w:tcBorders>" + border("bottom", "nil", 0) + "</w:tcBorders>")) +
               tr(tc("c",
                     "<w:tcBorders>" + border("top", "single", 48, "0000FF") + "</w:tcBorders>") +
                  tc("d"))) +
       para("after"));
  KwpTable* t = only();
  ASSERT_NE(t, nullptr);
  KwpCell* a = t->getRowAt(0)->getCellAt(0);
  KwpCell* b = t->getRowAt(0)->getCellAt(1);
  KwpCell* c = t->getRowAt(1)->getCellAt(0);
  struct Case {
    const char* name;
    const KwpBorder& border;
    uint32_t colour;
    uint32_t type;
    int32_t width;
  } cases[] = {
      {"first row top: table top", a->m_borders.top(), 0x0000FF, 0x0101, 20},
      {"first row bottom: insideH", a->m_borders.bottom(), 0x00FF00, 0x0102, 10},
      {"last row top: insideH over the cell's own", c->m_borders.top(), 0x00FF00, 0x0102, 10},
      {"last row bottom: table bottom, double", c->m_borders.bottom(), 0x0000FF, 0x0201, 40},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(k.border.colour, k.colour);
    EXPECT_EQ(k.border.lineType, k.type);
    EXPECT_EQ(k.border.width, k.width);
  }
  // The cell's own "nil" bottom draws nothing; no left border anywhere.
  EXPECT_FALSE(KwpTable::isDrawable(b->m_borders.bottom()));
  EXPECT_FALSE(KwpTable::isDrawable(a->m_borders.left()));
}

// A cell's own right line stays when the next cell's left side takes no
// line from anywhere; a left line the next cell does take, its own or the
// table's inside line, a "nil" one too, replaces it. The right line was
// replaced by the neighbour's nothing and the edge drawn bare.
TEST_F(DocxTableTest, ACellsRightLineStaysWhenTheNextCellsLeftTakesNone) {
  const std::string right =
      "<w:tcBorders>" + border("right", "single", 8, "FF0000") + "</w:tcBorders>";
  const struct {
    const char* what;
    std::string tableBorders, nextBorders;
    bool drawn;
    uint32_t colour;
  } cases[] = {
      {"no line beside it", "", "", true, 0x0000FF},
      {"the next cell's own", "",
       "<w:tcBorders>" + border("left", "dotted", 4, "00FF00") + "</w:tcBorders>", true, 0x00FF00},
      {"the next cell's nil", "", "<w:tcBorders>" + border("left", "nil", 0) + "</w:tcBorders>",
       false, 0},
      {"the table's inside line",
       "<w:tblBorders>" + border("insideV", "single", 4, "00FF00") + "</w:tblBorders>", "", true,
       0x00FF00},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    open(tbl(c.tableBorders, grid({2000, 2000, 2000}),
             tr(tc("a", right) + tc("b", c.nextBorders) + tc("c"))) +
         para("after"));
    KwpTable* t = only();
    ASSERT_NE(t, nullptr);
    const KwpBorder& line = t->getRowAt(0)->getCellAt(0)->m_borders.right();
    EXPECT_EQ(KwpTable::isDrawable(line), c.drawn);
    if (c.drawn) EXPECT_EQ(line.colour, c.colour);
  }
}

// A row's own border exceptions (w:tblPrEx) stand for the table's borders in
// that row: a table whose own borders are only its frame draws the inside
// lines its later rows give themselves, and a row without exceptions keeps
// the table's. An exception drawing no line leaves the table's line, so the
// cells' own lines still show where the table's inside lines go first. The
// exceptions were read and never reached the cells, so a form's rows were
// drawn without their inside lines.
TEST_F(DocxTableTest, ARowsBorderExceptionsDrawItsInsideLines) {
  const std::string frame = "<w:tblBorders>" + border("top", "single", 8, "000000") +
                            border("left", "single", 8, "000000") +
                            border("bottom", "single", 8, "000000") +
                            border("right", "single", 8, "000000") + "</w:tblBorders>";
  const std::string inside = "<w:tblPrEx><w:tblBorders>" + border("insideH", "single", 4, "00FF00") +
                             border("insideV", "dotted", 4, "0000FF") + border("bottom", "double", 8) +
                             "</w:tblBorders></w:tblPrEx>";
  auto row = [&](const std::string& exceptions, const char* a, const char* b, const char* c) {
    return "<w:tr>" + exceptions + tc(a) + tc(b) + tc(c) + "</w:tr>";
  };
  open(tbl(frame, grid({2000, 2000, 2000}),
           row("", "a", "b", "c") + row(inside, "d", "e", "f") + row(inside, "g", "h", "i")) +
       para("after"));
  KwpTable* t = only();
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->getRowCount(), 3);
  KwpCell* b = t->getRowAt(0)->getCellAt(1);
  KwpCell* e = t->getRowAt(1)->getCellAt(1);
  KwpCell* h = t->getRowAt(2)->getCellAt(1);
  const struct {
    const char* name;
    const KwpBorder& border;
    bool drawn;
    uint32_t colour;
  } cases[] = {
      {"a row without exceptions: no inside line beside its cells", b->m_borders.left(), false, 0},
      {"a row without exceptions: none below it", b->m_borders.bottom(), false, 0},
      {"a middle row: its inside line above", e->m_borders.top(), true, 0x00FF00},
      {"a middle row: its inside line below", e->m_borders.bottom(), true, 0x00FF00},
      {"a middle row: its inside line beside", e->m_borders.left(), true, 0xFF0000},
      {"the last row: its inside line beside", h->m_borders.right(), true, 0xFF0000},
      {"the last row: its own bottom over the table's", h->m_borders.bottom(), true, 0x0000FF},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(KwpTable::isDrawable(k.border), k.drawn);
    if (k.drawn) EXPECT_EQ(k.border.colour, k.colour);
  }
  // The double bottom the last row gives itself.
  EXPECT_EQ(h->m_borders.bottom().lineType, 0x0201u);
  // The frame stays the table's where no row replaces it.
  EXPECT_TRUE(KwpTable::isDrawable(t->getRowAt(1)->getCellAt(0)->m_borders.left()));

  // Rows taking away the table's inside lines: the table's stay (taking them
  // away would take the cells' own lines there with them).
  const std::string all = "<w:tblBorders>" + border("insideH", "single", 4, "00FF00") +
                          border("insideV", "single", 4, "00FF00") + "</w:tblBorders>";
  const std::string none = "<w:tblPrEx><w:tblBorders>" + border("insideH", "none", 0) +
                           border("insideV", "nil", 0) + "</w:tblBorders></w:tblPrEx>";
  open(tbl(all, grid({2000, 2000, 2000}),
           row("", "a", "b", "c") + row(none, "d", "e", "f") + row(none, "g", "h", "i")) +
       para("after"));
  t = only();
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(KwpTable::isDrawable(t->getRowAt(1)->getCellAt(0)->m_borders.bottom()));
  EXPECT_TRUE(KwpTable::isDrawable(t->getRowAt(1)->getCellAt(1)->m_borders.left()));
}

// A row is taller by the horizontal lines it holds, as Word lays it out: the
// line at each row's top, and the table's bottom line in the last row. The
// line between two rows is the wider of the two cells' sides, counted once.
TEST_F(DocxTableTest, RowsMakeRoomForTheirHorizontalLines) {
  auto heights = [&](const std::string& tableBorders) {
    open(tbl(tableBorders, grid({2000}), tr(tc("a")) + tr(tc("b")) + tr(tc("c"))) + para("after"));
    std::vector<int32_t> out;
    KwpTable* t = only();
    if (t == nullptr) return out;
    for (KwpRow* r = t->m_pFirstRow; r != nullptr; r = r->m_pNext) {
      out.push_back(r->m_pFirstCell->getHeight());
    }
    return out;
  };
  const std::vector<int32_t> plain = heights("");
  ASSERT_EQ(plain.size(), 3u);
  const int32_t h = plain[0];
  // 3 pt outer lines (60 twips), 1 pt between the rows (20 twips).
  EXPECT_EQ(heights("<w:tblBorders>" + border("top", "single", 24) + border("bottom", "single", 24) +
                    border("insideH", "single", 8) + "</w:tblBorders>"),
            (std::vector<int32_t>{h + 60, h + 20, h + 20 + 60}));
}

TEST_F(DocxTableTest, BorderStylesAndWidths) {
  struct Case {
    const char* val;
    int32_t dash, lines;
  } styles[] = {{"nil", 0, 0},
                {"none", 0, 0},
                {"single", 1, 1},
                {"dotted", 2, 1},
                {"dashSmallGap", 5, 1},
                {"dotDash", 6, 1},
                {"dotDotDash", 11, 1},
                {"triple", 1, 2},
                {"thinThickLargeGap", 1, 3},
                {"thickThinSmallGap", 1, 4},
                {"thinThickThinMediumGap", 1, 5},
                {"wave", 1, 1},
                {"somethingElse", 1, 1}};
  for (const Case& c : styles) {
    int32_t dash = -1, lines = -1;
    DocxConv::borderStyle(c.val, &dash, &lines);
    EXPECT_EQ(dash, c.dash) << c.val;
    EXPECT_EQ(lines, c.lines) << c.val;
  }
  struct Width {
    int32_t size, twips;
  } widths[] = {{1, 2}, {4, 10}, {8, 20}, {24, 60}, {48, 96}};
  for (const Width& w : widths) {
    DocxBorder b;
    b.present = true;
    b.val = "single";
    b.size = w.size;
    b.colour = "auto";
    KwpBorder out;
    DocxConv::convertBorder(&b, nullptr, &out);
    EXPECT_EQ(out.width, w.twips) << w.size;
    EXPECT_EQ(out.colour, 0u);
  }
  KwpBorder none;
  DocxConv::convertBorder(nullptr, nullptr, &none);
  EXPECT_FALSE(KwpTable::isDrawable(none));
}

TEST_F(DocxTableTest, ShadingFillsTheCellFrame) {
  struct Case {
    const char* shd;
    bool filled;
    uint32_t colour;
    int32_t pattern;  // -1: not checked
    uint32_t back;
  } cases[] = {
      {"<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"FF0000\"/>", true, 0x0000FF, -1, 0},
      {"<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"auto\"/>", false, 0, -1, 0},
      // A clear shading with no fill shows the page, whatever its pattern
      // colour (a black one hid the cell's text).
      {"<w:shd w:val=\"clear\" w:color=\"000000\"/>", false, 0, -1, 0},
      {"<w:shd w:val=\"solid\" w:color=\"00FF00\" w:fill=\"auto\"/>", true, 0x00FF00, -1, 0},
      // A percentage of automatic colour is a grey; over given colours a
      // pattern with both of them.
      {"<w:shd w:val=\"pct50\" w:color=\"auto\" w:fill=\"auto\"/>", true, 0x7F7F7F, -1, 0},
      {"<w:shd w:val=\"pct15\" w:color=\"auto\" w:fill=\"auto\"/>", true, 0xD8D8D8, -1, 0},
      {"<w:shd w:val=\"pct20\" w:color=\"0000FF\" w:fill=\"00FF00\"/>", true, 0xFF0000, 3,
       0x00FF00},
      {"<w:shd w:val=\"diagCross\" w:color=\"auto\" w:fill=\"00FF00\"/>", true, 0, 15, 0x00FF00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shd);
    open(tbl("", grid({2000}), tr(tc("a", c.shd))) + para("after"));
    KwpTable* t = only();
    ASSERT_NE(t, nullptr);
    KrShapeFormat* format = t->firstCell()->m_pFrame->shapeFormat();
    ASSERT_EQ(format != nullptr, c.filled);
    // The table paints its cells' shapes only when it says it has fills.
    EXPECT_EQ((t->m_nFlags & 0x20) != 0, c.filled);
    if (format == nullptr) continue;
    EXPECT_EQ(format->m_fill.m_crColor & 0xFFFFFF, c.colour);
    // The fill has no outline of its own: shaded cells stood boxed in black.
    EXPECT_TRUE(format->isLineInvisible());
    if (c.pattern >= 0) {
      EXPECT_EQ(format->m_fill.m_nPattern, c.pattern);
      EXPECT_EQ(format->m_fill.m_crBackColor & 0xFFFFFF, c.back);
    }
  }
}

TEST_F(DocxTableTest, TableStylePropertiesGiveWayToLaterDirectOnes) {
  const std::string styles =
      "<w:style w:type=\"table\" w:styleId=\"Centred\"><w:tblPr><w:jc w:val=\"center\"/>"
      "<w:tblBorders>" +
      border("left", "single", 8) + "</w:tblBorders></w:tblPr></w:style>";
  struct Case {
    const char* name;
    std::string props;
    int32_t align;
  } cases[] = {
      {"style then jc", "<w:tblStyle w:val=\"Centred\"/><w:jc w:val=\"right\"/>", 1},
      {"jc then style", "<w:jc w:val=\"right\"/><w:tblStyle w:val=\"Centred\"/>", 2},
      {"a missing style", "<w:tblStyle w:val=\"Nowhere\"/>", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open(tbl(c.props, grid({2000}), tr(tc("a"))) + para("after"), styles);
    std::vector<KwpLine*> anchors;
    std::vector<KwpTable*> t = tables(&anchors);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(doc()->m_paraProps.getAt(anchors[0]->m_nParaIndex).align & 0x0F, c.align);
    // The style's left border reaches the cell unless the style is missing.
    EXPECT_EQ(KwpTable::isDrawable(t[0]->firstCell()->m_borders.left()), c.align != 0);
  }
}

TEST_F(DocxTableTest, NestedTablesStandInTheirCells) {
  const std::string inner = tbl("", grid({1000, 1000}), tr(tc("x") + tc("y")));
  open(tbl("", grid({3000, 3000}),
           tr("<w:tc>" + para("outer") + inner + para("") + "</w:tc>" + tc("b"))) +
       para("after"));
  KwpTable* t = only();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(DocxTextOfLines(doc(), doc()->getFirstBodyLine()), "outer\nx\ny\n\n\nb\n\nafter\n");
}

TEST_F(DocxTableTest, DeepNestingKeepsTheTextAndTheEngineUsable) {
  struct Case {
    int depth;
  } cases[] = {{40}, {10000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    std::string open_, close_;
    for (int i = 0; i < c.depth; ++i) {
      open_ += "<w:tbl><w:tr><w:tc>";
      close_ = "<w:p/></w:tc></w:tr></w:tbl>" + close_;
    }
    const std::string body = open_ + para("deep") + close_ + para("after");
    const std::string path = DocxWriteTemp(testing::TempDir() + "docx_table_deep.docx",
                                           DocxPackageBytes(DocxDocumentXml(body)));
    const int32_t result = doc()->openFile(nullptr, path.c_str(), 7, 0x7FFFFFFF);
    if (result == 1) {
      ASSERT_TRUE(doc()->isLoaded());
      EXPECT_NE(DocxTextOfLines(doc(), doc()->getFirstBodyLine()).find("deep"), std::string::npos);
    } else {
      EXPECT_LT(doc()->m_nLoadStatus, 0);
    }
    // A good table opens after it.
    context()->m_status.nStatus = 1;
    open(tbl("", grid({2000}), tr(tc("fine"))) + para("after"));
    KwpTable* t = only();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(cellTexts(t), "fine");
  }
}

TEST_F(DocxTableTest, DamagedTablesStillShowTheirText) {
  struct Case {
    const char* name;
    std::string body;
    const char* text;
  } cases[] = {
      {"rows without cells", tbl("", grid({1000}), "<w:tr/><w:tr></w:tr>") + para("after"),
       "after\n"},
      {"a table without rows", tbl("<w:tblW w:w=\"100\"/>", grid({1000}), "") + para("after"),
       "after\n"},
      {"a cell without paragraphs", tbl("", grid({1000}), tr("<w:tc/>")) + para("after"),
       "\n\nafter\n"},
      {"negative and huge values",
       tbl("<w:tblInd w:w=\"-99999999\"/><w:tblStyleRowBandSize w:val=\"0\"/>",
           grid({-5, 99999999}),
           tr(tc("a", "<w:gridSpan w:val=\"-3\"/><w:tcMar><w:top w:w=\"-7\"/></w:tcMar>") + tc("b"),
              "<w:trHeight w:val=\"-100\" w:hRule=\"bogus\"/><w:gridBefore w:val=\"99999999\"/>")) +
           para("after"),
       nullptr},
      {"a continuation without a start",
       tbl("", grid({1000}), tr(tc("a", "<w:vMerge/>")) + tr(tc("b", "<w:vMerge/>"))) +
           para("after"),
       "a\nb\n\nafter\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open(c.body);
    const std::string text = DocxTextOfLines(doc(), doc()->getFirstBodyLine());
    if (c.text != nullptr) {
      EXPECT_EQ(text, c.text);
    } else {
      std::string shown = text;
      for (char& ch : shown) ch = ch == 10 ? '/' : ch;
      EXPECT_NE(text.find("a\nb\n"), std::string::npos) << shown;
    }
  }
}

TEST_F(DocxTableTest, CorpusTablesKeepTheirCellsPerRow) {
  struct Case {
    const char* file;
    size_t table;
    std::vector<int32_t> cellsPerRow;
    const char* firstCellText;
  } cases[] = {
      // The second table's last cell spans two grid columns.
      {"TestTableColumns.docx", 1, {4, 3}, nullptr},
      {"Bug66988.docx", 0, {}, "Hello"},
      {"HC029-Table-Merged-Cells.docx", 0, {3, 3, 2}, "Lorem ipsum dolor sit amet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = KrCorpusDir() + "/docx/" + c.file;
    openPath(path);
    std::vector<KwpTable*> t = tables();
    ASSERT_GT(t.size(), c.table);
    if (!c.cellsPerRow.empty()) {
      std::vector<int32_t> counts;
      for (KwpRow* r = t[c.table]->m_pFirstRow; r != nullptr; r = r->m_pNext)
        counts.push_back(r->getCellCount());
      EXPECT_EQ(counts, c.cellsPerRow);
    }
    if (c.firstCellText != nullptr) {
      EXPECT_EQ(cellTexts(t[c.table]).rfind(c.firstCellText, 0), 0u) << cellTexts(t[c.table]);
    }
  }
}

TEST_F(DocxTableTest, TableStylesFormatTheCellText) {
  const std::string styles =
      "<w:style w:type=\"table\" w:styleId=\"Grid\"><w:rPr><w:sz w:val=\"30\"/></w:rPr>"
      "<w:tblStylePr w:type=\"firstRow\"><w:rPr><w:color w:val=\"FF0000\"/></w:rPr>"
      "</w:tblStylePr></w:style>";
  open(tbl("<w:tblStyle w:val=\"Grid\"/>", grid({2000, 2000}),
           tr(tc("h") + tc("h")) + tr(tc("b") + tc("b"))) +
           para("after"),
       styles);
  KwpTable* t = only();
  ASSERT_NE(t, nullptr);
  auto propsOf = [&](int32_t row) {
    KwpLine* l = KwpFrame::firstLine(t->getRowAt(row)->getCellAt(0)->m_pFrame);
    return KwpChar::recordIn(&doc()->m_charProps, l->getAt(0)->propIndex);
  };
  // Both rows take the style's size; only the first row its colour.
  EXPECT_EQ(propsOf(0).size, 300);
  EXPECT_EQ(propsOf(1).size, 300);
  EXPECT_EQ(propsOf(0).textColour, 0x0000FFu);
  EXPECT_NE(propsOf(1).textColour, 0x0000FFu);
  // Text outside the table keeps the defaults.
  KwpLine* last = doc()->getLastBodyLine();
  EXPECT_NE(KwpChar::recordIn(&doc()->m_charProps, last->getAt(0)->propIndex).size, 300);
}

TEST_F(DocxTableTest, ALongTableLoadedInStepsKeepsItsRowsInOrder) {
  // Tables between paragraphs, the middle one long enough for many pages.
  std::string rows;
  for (int r = 0; r < 400; ++r) rows += tr(tc("r" + std::to_string(r)) + tc("x"));
  std::string body;
  for (int i = 0; i < 120; ++i) body += para("before " + std::to_string(i));
  body += tbl("", grid({3000, 3000}), rows);
  for (int i = 0; i < 3; ++i) body += tbl("", grid({2000}), tr(tc("t" + std::to_string(i))));
  for (int i = 0; i < 120; ++i) body += para("after " + std::to_string(i));
  const std::string path = DocxWriteTemp(testing::TempDir() + "docx_table_steps.docx",
                                         DocxPackageBytes(DocxDocumentXml(body)));
  auto collect = [&]() {
    std::string s;
    for (KwpTable* t : tables()) {
      // Every part of a table split over pages, in order.
      for (KwpTable* part = t; part != nullptr; part = part->m_pNextPart)
        s += cellTexts(part) + "|";
      s += "#";
    }
    return s;
  };
  ASSERT_EQ(doc()->openFile(nullptr, path.c_str(), 7, 0x7FFFFFFF), 1);
  const std::string whole = collect();
  const std::string text = DocxTextOfLines(doc(), doc()->getFirstBodyLine());
  const int32_t pages = doc()->getPageCount();
  EXPECT_GT(pages, 5);
  context()->m_status.nStatus = 1;
  ASSERT_EQ(doc()->openFile(nullptr, path.c_str(), 7, 1), 1);
  int32_t steps = 0;
  for (int32_t page = 2; !doc()->isLoaded() && steps < 10000; ++page, ++steps) {
    ASSERT_EQ(doc()->continueLoading(page), 1);
  }
  EXPECT_TRUE(doc()->isLoaded());
  EXPECT_GT(steps, 1);
  EXPECT_EQ(collect(), whole);
  EXPECT_EQ(DocxTextOfLines(doc(), doc()->getFirstBodyLine()), text);
  EXPECT_EQ(doc()->getPageCount(), pages);
}

TEST_F(DocxTableTest, EveryFullPageOfALongTableTakesAsManyRowsAsFit) {
  // Rows laid out after a split are shorter than their first estimate, so
  // a page's part takes rows back from the next part; when that part gives
  // back all it has, the room left goes on to the part after it. Left
  // unfilled, every other page ended a row or more short of its bottom.
  struct Case {
    const char* name;
    const char* fonts;  // the default run properties' w:rFonts
  } cases[] = {
      {"no face", ""},
      {"Calibri", "<w:rFonts w:ascii=\"Calibri\"/>"},
      {"Arial", "<w:rFonts w:ascii=\"Arial\"/>"},
  };
  std::string rows;
  for (int r = 0; r < 400; ++r) rows += tr(tc("r" + std::to_string(r)) + tc("x"));
  std::string body;
  for (int i = 0; i < 40; ++i) body += para("before " + std::to_string(i));
  body += tbl("", grid({3000, 3000}), rows);
  body += para("after");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string styles =
        std::string("<?xml version=\"1.0\"?><w:styles ") + kDocxWordNs +
        "><w:docDefaults><w:rPrDefault><w:rPr>" + c.fonts +
        "</w:rPr></w:rPrDefault></w:docDefaults></w:styles>";
    const std::string path = DocxWriteTemp(
        testing::TempDir() + "docx_table_fill.docx",
        DocxPackageBytes(DocxDocumentXml(body), {{"rId1", "styles", "styles.xml", styles}}));
    ASSERT_EQ(doc()->openFile(nullptr, path.c_str(), 7, 0x7FFFFFFF), 1);
    ASSERT_EQ(tables().size(), 1u);
    std::vector<int32_t> counts;
    for (KwpTable* part = tables()[0]; part != nullptr; part = part->m_pNextPart) {
      counts.push_back(part->getRowCount());
    }
    ASSERT_GE(counts.size(), 4u);
    // The parts between the first and the last stand on full pages.
    for (size_t i = 2; i + 1 < counts.size(); ++i) EXPECT_EQ(counts[i], counts[1]) << "part " << i;
    // The text after the table follows its last part on that page.
    KwpTable* lastPart = tables()[0];
    while (lastPart->m_pNextPart != nullptr) lastPart = lastPart->m_pNextPart;
    KwpLine* after = doc()->getLastBodyLine();
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(DocxTextOfLines(doc(), after).substr(0, 5), "after");
    EXPECT_EQ(after->getPage(), lastPart->m_pFrame->storedPage());
  }
}

TEST_F(DocxTableTest, TablesPastTheItemCapFailAsOutOfMemory) {
  // Empty rows and cells cost little in the file; held in memory they are
  // counted, and a table past the cap ends the load with -1.
  std::string rows;
  rows.reserve(3000000);
  for (int r = 0; r < 30000; ++r)
    rows += "<w:tr><w:tc/><w:tc/><w:tc/><w:tc/><w:tc/><w:tc/><w:tc/><w:tc/></w:tr>";
  const std::string path =
      DocxWriteTemp(testing::TempDir() + "docx_table_cap.docx",
                    DocxPackageBytes(DocxDocumentXml(tbl("", grid({100}), rows) + para("after"))));
  EXPECT_NE(doc()->openFile(nullptr, path.c_str(), 7, 0x7FFFFFFF), 1);
  EXPECT_EQ(doc()->m_nLoadStatus, -1);
  // The engine opens the next document.
  context()->m_status.nStatus = 1;
  open(tbl("", grid({2000}), tr(tc("fine"))) + para("after"));
  KwpTable* t = only();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(cellTexts(t), "fine");
}

TEST_F(DocxTableTest, MainPartsCutAnywhereFailCleanly) {
  // Open tables, cells, fields and links at the cut: each cut either loads
  // or fails with a negative status, and nothing leaks.
  const std::string inner = tbl("", grid({1000}), tr(tc("in")));
  const std::string body =
      para("start") +
      tbl("<w:tblBorders>" + border("top", "single", 8) + "</w:tblBorders>", grid({2000, 2000}),
          tr(tc("a", "<w:vMerge w:val=\"restart\"/>") +
             "<w:tc><w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>PAGE"
             "</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>"
             "<w:r><w:t>1</w:t></w:r></w:p>" +
             inner + "<w:p/></w:tc>") +
              tr(tc("", "<w:vMerge/>") + tc("c"))) +
      para("end");
  const std::string xml = DocxDocumentXml(body);
  const size_t start = xml.find("<w:body>");
  ASSERT_NE(start, std::string::npos);
  for (size_t cut = start + 8; cut < xml.size(); cut += 37) {
    SCOPED_TRACE(cut);
    context()->m_status.nStatus = 1;
    const std::string path = DocxWriteTemp(testing::TempDir() + "docx_table_cut.docx",
                                           DocxPackageBytes(xml.substr(0, cut)));
    if (doc()->openFile(nullptr, path.c_str(), 7, 0x7FFFFFFF) != 1) {
      EXPECT_LT(doc()->m_nLoadStatus, 0);
    }
  }
  context()->m_status.nStatus = 1;
  open(body);
  EXPECT_EQ(tables().size(), 1u);
}

TEST_F(DocxTableTest, ANestedTableWithoutAGridSharesItsCellsWidth) {
  const std::string inner = tbl("", "", tr(tc("x") + tc("y")));
  open(tbl("", grid({1000, 3000, 2000}),
           tr(tc("a") + "<w:tc><w:tcPr><w:gridSpan w:val=\"2\"/></w:tcPr>" + inner +
              "<w:p/></w:tc>")) +
       para("after"));
  KwpTable* outer = only();
  ASSERT_NE(outer, nullptr);
  KwpLinkedText* text = outer->getRowAt(0)->getCellAt(1)->m_pFrame->linkedText();
  KwpTable* nested = nullptr;
  for (KwpLine* l = text->first(); l != nullptr && nested == nullptr; l = text->nextInList(l)) {
    for (int32_t i = 0; i < l->getCount(); ++i) {
      KwpFrame* f = doc()->findFrameById(l->getAt(i)->code);
      if (f != nullptr && f->table() != nullptr &&
          KwpChar::recordIn(&doc()->m_charProps, l->getAt(i)->propIndex).kind == kKwpCharObject) {
        nested = f->table();
      }
    }
  }
  ASSERT_NE(nested, nullptr);
  // The cell covers grid columns 2 and 3: 5000 twips for two cells.
  EXPECT_EQ(widths(nested), "2500 2500");
}

TEST_F(DocxTableTest, TheParagraphEndingACellTakesNoAutomaticSpaceAfter) {
  const std::string autoAfter =
      "<w:p><w:pPr><w:spacing w:after=\"100\" w:afterAutospacing=\"1\"/></w:pPr><w:r><w:t>";
  open(tbl("", grid({2000}),
           tr("<w:tc>" + autoAfter + "one</w:t></w:r></w:p>" + autoAfter +
              "two</w:t></w:r></w:p></w:tc>")) +
       autoAfter + "body</w:t></w:r></w:p>");
  KwpTable* t = only();
  ASSERT_NE(t, nullptr);
  KwpLinkedText* text = t->firstCell()->m_pFrame->linkedText();
  KwpLine* one = text->first();
  KwpLine* two = text->nextInList(one);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(doc()->m_paraProps.getAt(one->m_nParaIndex).spaceAfter, 280);
  EXPECT_EQ(doc()->m_paraProps.getAt(two->m_nParaIndex).spaceAfter, 0);
  // Outside tables the space stays.
  EXPECT_EQ(doc()->m_paraProps.getAt(doc()->getLastBodyLine()->m_nParaIndex).spaceAfter, 280);
}

// Cell text stands at the top, in the middle or at the bottom of its cell
// (w:vAlign), within the cell's insets, once the table is laid out.
TEST_F(DocxTableTest, CellTextTakesItsVerticalAlignment) {
  openPath(KrCorpusDir() + "/docx/TestTableCellAlign.docx");
  KwpTable* t = only();
  ASSERT_NE(t, nullptr);
  struct Placed {
    std::string text;
    int32_t above, below;  // room between the insets and the text
  };
  std::vector<Placed> cells;
  for (KwpRow* r = t->m_pFirstRow; r != nullptr; r = r->m_pNext) {
    for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
      KwpFrame* f = c->m_pFrame;
      KwpLinkedText* text = f->linkedText();
      ASSERT_NE(text, nullptr);
      KwpLine* first = text->first();
      KwpLine* last = text->last();
      ASSERT_NE(first, nullptr);
      int32_t ml, mt, mr, mb;
      KwpLayout::frameTextMargins(f, &ml, &mt, &mr, &mb);
      const int32_t top = first->m_nTop - first->m_nExtentA;
      const int32_t bottom = KwpLayout::getLineBottom(f, last);
      std::string s;
      for (int32_t i = 0; i < first->getCount(); ++i) {
        if (first->getAt(i)->code != 10) DocxAppendUtf8(&s, first->getAt(i)->code);
      }
      cells.push_back({s, top - mt, (f->m_rect.bottom - f->m_rect.top - mb) - bottom});
    }
  }
  ASSERT_GE(cells.size(), 3u);
  for (const Placed& p : cells) {
    SCOPED_TRACE(p.text);
    EXPECT_GE(p.above, 0);
    EXPECT_GE(p.below, 0);
    if (p.text == "Top") {
      EXPECT_EQ(p.above, 0);
      EXPECT_GT(p.below, 0);
    } else if (p.text == "Center") {
      EXPECT_NEAR(p.above, p.below, 1);
      EXPECT_GT(p.above, 0);
    } else if (p.text == "Bottom") {
      EXPECT_EQ(p.below, 0);
      EXPECT_GT(p.above, 0);
    }
  }
}

// The table's look (w:tblLook, a hexadecimal value or named switches) says
// which of its style's formats it shows: the first row, the first column
// and the row bands. The first column's format never reached the first
// cell of a row, so tables of "Grid Table" styles lost their dark, bold
// first column.
TEST_F(DocxTableTest, TheTablesLookChoosesItsStylesFormats) {
  const std::string styles =
      "<w:style w:type=\"table\" w:styleId=\"G\">"
      "<w:tblStylePr w:type=\"firstRow\"><w:rPr><w:i/></w:rPr><w:tcPr><w:shd w:val=\"clear\" "
      "w:fill=\"0000FF\"/></w:tcPr></w:tblStylePr>"
      "<w:tblStylePr w:type=\"firstCol\"><w:rPr><w:b/></w:rPr><w:tcPr><w:shd w:val=\"clear\" "
      "w:fill=\"FF0000\"/></w:tcPr></w:tblStylePr>"
      "<w:tblStylePr w:type=\"band1Horz\"><w:tcPr><w:shd w:val=\"clear\" "
      "w:fill=\"00FF00\"/></w:tcPr></w:tblStylePr></w:style>";
  struct Case {
    const char* name;
    const char* look;  // the table's w:tblLook
    // Per cell of the 3 x 2 table, row by row: R red (first column), B blue
    // (first row), G green (row band), - none; then per cell b bold, i
    // italic, - neither.
    const char* fills;
    const char* looks;
  } cases[] = {
      {"no look: first row, first column, row bands", "", "BB RG R-", "bi b- b-"},
      {"a hexadecimal value", "<w:tblLook w:val=\"04A0\"/>", "BB RG R-", "bi b- b-"},
      {"nothing shown but the bands", "<w:tblLook w:val=\"0000\"/>", "GG -- GG", "-- -- --"},
      {"no first column", "<w:tblLook w:val=\"0020\"/>", "BB GG --", "ii -- --"},
      {"named switches win over the value",
       "<w:tblLook w:val=\"04A0\" w:firstRow=\"0\" w:noHBand=\"1\"/>", "R- R- R-", "b- b- b-"},
      {"named switches alone", "<w:tblLook w:firstRow=\"1\" w:firstColumn=\"0\"/>", "BB GG --",
       "ii -- --"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open(tbl(std::string("<w:tblStyle w:val=\"G\"/>") + c.look, grid({2000, 2000}),
             tr(tc("a") + tc("b")) + tr(tc("c") + tc("d")) + tr(tc("e") + tc("f"))) +
             para("after"),
         styles);
    KwpTable* t = only();
    ASSERT_NE(t, nullptr);
    std::string fills, looks;
    for (KwpRow* r = t->m_pFirstRow; r != nullptr; r = r->m_pNext) {
      if (!fills.empty()) fills += " ", looks += " ";
      for (KwpCell* cell = r->m_pFirstCell; cell != nullptr; cell = cell->m_pNext) {
        const KrShapeFormat* format = cell->m_pFrame->shapeFormat();
        const uint32_t fill = format != nullptr ? format->m_fill.m_crColor & 0xFFFFFF : 0xFFFFFFFF;
        fills += fill == 0x0000FF ? 'R' : fill == 0xFF0000 ? 'B' : fill == 0x00FF00 ? 'G' : '-';
        const KwpCharProps& text = KwpChar::recordIn(
            &doc()->m_charProps, KwpFrame::firstLine(cell->m_pFrame)->getAt(0)->propIndex);
        looks += (text.style & kKwpStyleBold) != 0     ? 'b'
                 : (text.style & kKwpStyleItalic) != 0 ? 'i'
                                                       : '-';
      }
    }
    EXPECT_EQ(fills, c.fills);
    EXPECT_EQ(looks, c.looks);
  }
}

// The header row's cell in the first column is a header cell first: the
// first row's format goes over the first column's there (its rule below the
// header runs across the whole row, its fill and text are the header's),
// while in the rows below the first column's goes over the row bands. The
// first column's format went over the first row's, so the header rule and
// bar stopped short of the first column.
TEST_F(DocxTableTest, TheFirstRowsFormatGoesOverTheFirstColumnsInTheCornerCell) {
  const std::string styles =
      "<w:style w:type=\"table\" w:styleId=\"L\">"
      "<w:tblStylePr w:type=\"firstRow\"><w:rPr><w:sz w:val=\"40\"/></w:rPr><w:tcPr><w:tcBorders>" +
      border("bottom", "single", 24, "00FF00") + border("right", "nil", 0) +
      "</w:tcBorders><w:shd w:val=\"clear\" w:fill=\"0000FF\"/></w:tcPr></w:tblStylePr>"
      "<w:tblStylePr w:type=\"firstCol\"><w:rPr><w:sz w:val=\"16\"/></w:rPr><w:tcPr><w:tcBorders>" +
      border("bottom", "nil", 0) + border("right", "single", 8, "FF0000") +
      "</w:tcBorders><w:shd w:val=\"clear\" w:fill=\"FF0000\"/></w:tcPr></w:tblStylePr>"
      "<w:tblStylePr w:type=\"band1Horz\"><w:tcPr><w:shd w:val=\"clear\" "
      "w:fill=\"00FF00\"/></w:tcPr></w:tblStylePr></w:style>";
  open(tbl("<w:tblStyle w:val=\"L\"/><w:tblLook w:val=\"04A0\"/>", grid({2000, 2000}),
           tr(tc("a") + tc("b")) + tr(tc("c") + tc("d"))) +
           para("after"),
       styles);
  KwpTable* t = only();
  ASSERT_NE(t, nullptr);
  auto fill = [](const KwpCell* c) {
    const KrShapeFormat* f = c->m_pFrame->shapeFormat();
    return f != nullptr ? f->m_fill.m_crColor & 0xFFFFFF : 0xFFFFFFFFu;
  };
  auto size = [&](const KwpCell* c) {
    return KwpChar::recordIn(&doc()->m_charProps, KwpFrame::firstLine(c->m_pFrame)->getAt(0)->propIndex)
        .size;
  };
  const KwpCell* corner = t->getRowAt(0)->getCellAt(0);
  const KwpCell* header = t->getRowAt(0)->getCellAt(1);
  const KwpCell* first = t->getRowAt(1)->getCellAt(0);
  // The corner: the header's rule below it, no line at its right, its fill
  // and its text size, as the header row's next cell.
  EXPECT_TRUE(KwpTable::isDrawable(corner->m_borders.bottom()));
  EXPECT_EQ(corner->m_borders.bottom().colour, 0x00FF00u);
  EXPECT_EQ(corner->m_borders.bottom().width, header->m_borders.bottom().width);
  EXPECT_FALSE(KwpTable::isDrawable(corner->m_borders.right()));
  EXPECT_EQ(fill(corner), 0xFF0000u);
  EXPECT_EQ(fill(header), 0xFF0000u);
  EXPECT_EQ(size(corner), size(header));
  // Below the header the first column's format goes over the band.
  EXPECT_EQ(fill(first), 0x0000FFu);
  EXPECT_EQ(fill(t->getRowAt(1)->getCellAt(1)), 0x00FF00u);
  EXPECT_TRUE(KwpTable::isDrawable(first->m_borders.right()));
  EXPECT_EQ(first->m_borders.right().colour, 0x0000FFu);
  EXPECT_LT(size(first), size(header));
}

// A header row whose first-row format brings no cell properties (only its
// text, say bold) is shaded as the first row band; one with cell properties
// keeps its own. The bands below start after the header either way. The
// header row stayed unshaded.
TEST_F(DocxTableTest, AHeaderRowWithoutCellPropertiesTakesTheFirstBandsShading) {
  const std::string bands =
      "<w:tblStylePr w:type=\"band1Horz\"><w:tcPr><w:shd w:val=\"clear\" "
      "w:fill=\"00FF00\"/></w:tcPr></w:tblStylePr>"
      "<w:tblStylePr w:type=\"band2Horz\"><w:tcPr><w:shd w:val=\"clear\" "
      "w:fill=\"FF0000\"/></w:tcPr></w:tblStylePr>";
  const std::string boldHeader =
      "<w:tblStylePr w:type=\"firstRow\"><w:rPr><w:b/></w:rPr></w:tblStylePr>";
  const std::string shadedHeader =
      "<w:tblStylePr w:type=\"firstRow\"><w:tcPr><w:shd w:val=\"clear\" "
      "w:fill=\"0000FF\"/></w:tcPr></w:tblStylePr>";
  struct Case {
    const char* name;
    std::string header;  // the style's first-row format
    const char* look;
    const char* fills;  // per row: G band 1, B band 2, R first row, - none
  } cases[] = {
      {"a header of text only", boldHeader, "04A0", "GGBG"},
      {"a shaded header", shadedHeader, "04A0", "RGBG"},
      {"no first row shown", boldHeader, "0480", "GBGB"},
      {"no bands shown", boldHeader, "06A0", "----"},
      {"no first-row format", "", "04A0", "GBGB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string styles =
        "<w:style w:type=\"table\" w:styleId=\"H\">" + c.header + bands + "</w:style>";
    open(tbl(std::string("<w:tblStyle w:val=\"H\"/><w:tblLook w:val=\"") + c.look + "\"/>",
             grid({2000}), tr(tc("a")) + tr(tc("b")) + tr(tc("c")) + tr(tc("d"))) +
             para("after"),
         styles);
    KwpTable* t = only();
    ASSERT_NE(t, nullptr);
    std::string fills;
    for (KwpRow* r = t->m_pFirstRow; r != nullptr; r = r->m_pNext) {
      const KrShapeFormat* format = r->m_pFirstCell->m_pFrame->shapeFormat();
      const uint32_t fill = format != nullptr ? format->m_fill.m_crColor & 0xFFFFFF : 0xFFFFFFFF;
      fills += fill == 0x00FF00 ? 'G' : fill == 0x0000FF ? 'B' : fill == 0xFF0000 ? 'R' : '-';
    }
    EXPECT_EQ(fills, c.fills);
  }
}
