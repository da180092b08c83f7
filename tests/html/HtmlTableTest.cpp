// Tables and pictures of HTML pages: the grid placement of cells with spans,
// the column widths, the document tables made from pages (merges, borders,
// fills), pictures from files and web archive parts, and hostile sources.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShape.h"
#include "html/HtmlExport.h"
#include "html/HtmlImport.h"
#include "html/HtmlSource.h"
#include "html/HtmlTable.h"
#include "image/ImageDecoder.h"
#include "image/KrDib.h"
#include "image/KrPictureRecords.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/KwpDocFixture.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/text/KwpParaProps.h"
#include "kwp/model/tables/KwpTable.h"
#include "platform/KrIcuConverters.h"
#include "tests/KrCorpusFiles.h"

namespace {

// The boxes of a grid as "column,row colspan x rowspan #cell" lines.
std::string Boxes(const HtmlTableGrid& g) {
  std::string s;
  for (const HtmlTableBox& b : g.boxes()) {
    s += std::to_string(b.column) + "," + std::to_string(b.row) + " " + std::to_string(b.colspan) + "x" +
         std::to_string(b.rowspan) + " #" + std::to_string(b.cell) + "\n";
  }
  return s;
}

struct GridCase {
  const char* name;
  std::vector<std::vector<std::pair<int32_t, int32_t>>> rows;  // (colspan, rowspan) per cell
  int32_t columns, gridRows;
  const char* boxes;
};

}  // namespace

TEST(HtmlTableGridTest, CellsTakeTheFirstFreeSlotsAndSpansAreSettled) {
  const GridCase cases[] = {
      {"a colspan over two single cells", {{{2, 1}}, {{1, 1}, {1, 1}}}, 2, 2, "0,0 2x1 #0\n0,1 1x1 #1\n1,1 1x1 #2\n"},
      {"a short row gets a filler", {{{1, 1}, {1, 1}, {1, 1}}, {{1, 1}}}, 3, 2,
       "0,0 1x1 #0\n1,0 1x1 #1\n2,0 1x1 #2\n0,1 1x1 #3\n1,1 2x1 #-1\n"},
      {"a rowspan pushes the next row's cell right", {{{1, 2}, {1, 1}}, {{1, 1}}}, 2, 2,
       "0,0 1x2 #0\n1,0 1x1 #1\n1,1 1x1 #2\n"},
      {"a rowspan past the last row ends there", {{{1, 9}, {1, 1}}, {{1, 1}}}, 2, 2,
       "0,0 1x2 #0\n1,0 1x1 #1\n1,1 1x1 #2\n"},
      {"a later colspan shortens an earlier rowspan",
       {{{1, 1}, {1, 3}}, {{1, 1}}, {{2, 1}}}, 2, 3,
       "0,0 1x1 #0\n1,0 1x2 #1\n0,1 1x1 #2\n0,2 2x1 #3\n"},
  };
  for (const GridCase& c : cases) {
    HtmlTableGrid g;
    int32_t n = 0;
    for (const auto& row : c.rows) {
      g.beginRow();
      for (const auto& cell : row) EXPECT_TRUE(g.addCell(cell.first, cell.second, n++)) << c.name;
    }
    g.finish();
    EXPECT_EQ(g.columns(), c.columns) << c.name;
    EXPECT_EQ(g.rows(), c.gridRows) << c.name;
    EXPECT_EQ(Boxes(g), c.boxes) << c.name;
  }
}

TEST(HtmlTableGridTest, HugeSpansAreBoundedAndTheGridIsCapped) {
  EXPECT_EQ(HtmlParseSpanAttribute("2147483647", HtmlTableGrid::kMaxColspan), 1000);
  EXPECT_EQ(HtmlParseSpanAttribute("99999999999999999999", HtmlTableGrid::kMaxRowspan), 65534);
  EXPECT_EQ(HtmlParseSpanAttribute("0", HtmlTableGrid::kMaxRowspan), 1);
  EXPECT_EQ(HtmlParseSpanAttribute("-3", HtmlTableGrid::kMaxColspan), 1);
  EXPECT_EQ(HtmlParseSpanAttribute(" 3 ", HtmlTableGrid::kMaxColspan), 3);
  EXPECT_EQ(HtmlParseLengthAttribute("80%"), -80);
  EXPECT_EQ(HtmlParseLengthAttribute("250%"), -100);
  EXPECT_EQ(HtmlParseLengthAttribute("120.5"), 120);
  EXPECT_EQ(HtmlParseLengthAttribute("wide"), 0);

  // 1,000 columns a row: the thousand-and-first row is over the cap.
  HtmlTableGrid g;
  int32_t taken = 0;
  for (int32_t r = 0; r < 1001; ++r) {
    g.beginRow();
    if (g.addCell(1000000, 1, r)) ++taken;
  }
  EXPECT_TRUE(g.full());
  EXPECT_EQ(taken, 1000);
  g.finish();
  EXPECT_EQ(g.columns(), 1000);
  EXPECT_EQ(g.rows(), 1000);
}

namespace {

struct ColumnCase {
  const char* name;
  int32_t columns;
  std::vector<HtmlTableColumnInput> cells;
  int32_t tableWidth, available;
  std::vector<int32_t> edges;
};

}  // namespace

TEST(HtmlTableColumnsTest, WidthsFollowContentAttributesAndTheTableWidth) {
  const ColumnCase cases[] = {
      {"automatic columns take their widest content", 2, {{0, 1, 100, 1000, 0}, {1, 1, 100, 2000, 0}}, 0, 9000,
       {1000, 3000}},
      {"content wider than the page shares it by what each wants beyond its minimum", 2,
       {{0, 1, 1000, 5000, 0}, {1, 1, 1000, 9000, 0}}, 0, 6000, {2333, 6000}},
      {"a percent column is settled before a fixed one", 2, {{0, 1, 100, 100, -30}, {1, 1, 100, 100, 100}}, 600,
       9000, {2700, 9000}},
      {"a fixed-width table spreads what its content leaves", 2, {{0, 1, 100, 1000, 0}, {1, 1, 100, 3000, 0}},
       400, 9000, {1500, 6000}},
      {"minimums win over a narrow table", 2, {{0, 1, 4000, 4000, 0}, {1, 1, 4000, 4000, 0}}, 100, 9000,
       {4000, 8000}},
      {"a span's content is spread over its columns", 2,
       {{0, 2, 0, 4000, 0}, {0, 1, 0, 1000, 0}, {1, 1, 0, 1000, 0}}, 0, 9000, {2000, 4000}},
      {"a column only fillers cover is at least 60 twips", 2, {{0, 1, 500, 500, 0}}, 0, 9000, {500, 560}},
      // 567 and 105 pixels (8,505 and 1,575 twips) on a 7,200-twip page: the
      // second column keeps its share instead of the first taking the page.
      {"fixed widths wider than the page share it in their proportions", 2,
       {{0, 1, 100, 100, 567}, {1, 1, 100, 105, 105}}, 0, 7200, {6054, 7200}},
      // 1,200 pixels (18,000 twips) on a 9,000-twip page: the width in
      // pixels is kept (it was shrunk to the page, its columns below their
      // content's minimums).
      {"a fixed-width table wider than the page keeps its width", 2, {{0, 1, 100, 1000, 0}, {1, 1, 100, 3000, 0}},
       1200, 9000, {4500, 18000}},
      {"a fixed-width table wider than the page spreads it over its columns", 2,
       {{0, 1, 6000, 6000, 0}, {1, 1, 6000, 6000, 0}}, 1200, 9000, {9000, 18000}},
      // Its percentages were of the width its content wanted: the table
      // came out as narrow as its text and a column too narrow for its words.
      {"a table without a width takes the whole room for its percentage columns", 3,
       {{0, 1, 500, 800, -20}, {1, 1, 400, 700, -40}, {2, 1, 400, 700, -40}}, 0, 9000, {1800, 5400, 9000}},
  };
  for (const ColumnCase& c : cases) {
    EXPECT_EQ(HtmlTableColumns::solve(c.columns, c.cells, c.tableWidth, c.available), c.edges) << c.name;
  }
}

class HtmlTableTest : public KwpDocTestBase {
 protected:
  void SetUp() override {
    KwpDocTestBase::SetUp();
    HtmlInstallReader();
    loadUCNVlib();
    context()->m_status.nStatus = 1;
    m_dir = testing::TempDir() + "html_table_" + std::to_string(getpid()) + "/";
    mkdir(m_dir.c_str(), 0700);
  }
  void TearDown() override {
    for (const std::string& f : m_files) std::remove(f.c_str());
    rmdir(m_dir.c_str());
    KwpDocTestBase::TearDown();
  }

  std::string write(const std::string& name, const std::string& bytes) {
    const std::string path = m_dir + name;
    std::ofstream(path, std::ios::binary) << bytes;
    m_files.push_back(path);
    return path;
  }

  int32_t openAll(const std::string& path) {
    if (doc()->openFile(nullptr, path.c_str(), 7, 1) != 1) return 0;
    for (int32_t guard = 0, next = 1; !doc()->isLoaded() && guard < 10000; ++guard) {
      if (doc()->continueLoading(++next) != 1) return 0;
    }
    return doc()->isLoaded() ? 1 : 0;
  }

  std::vector<KwpFrame*> frames(uint8_t type) {
    std::vector<KwpFrame*> out;
    for (KwpFrame* f = doc()->m_floatFrames.first(); f != nullptr; f = doc()->m_floatFrames.next(f)) {
      if (f->m_nType == type) out.push_back(f);
    }
    return out;
  }

  static std::string cellText(KwpCell* cell) { return frameText(cell->m_pFrame); }
  static int32_t lineCount(KwpCell* cell) {
    KwpLinkedText* text = cell->m_pFrame->linkedText();
    int32_t n = 0;
    for (KwpLine* l = text != nullptr ? text->first() : nullptr; l != nullptr; l = text->nextInList(l)) ++n;
    return n;
  }
  static std::string frameText(KwpFrame* frame) {
    std::string s;
    KwpLinkedText* text = frame != nullptr ? frame->linkedText() : nullptr;
    for (KwpLine* l = text != nullptr ? text->first() : nullptr; l != nullptr; l = text->nextInList(l)) {
      for (int32_t i = 0; i < l->getCount(); ++i) {
        const KwpChar* c = l->getAt(i);
        if (c->getKind() == kKwpCharObject) {
          s += "<obj>";
        } else if (c->code == 10) {
          s += "/";
        } else if (c->code < 0x80) {
          s += static_cast<char>(c->code);
        }
      }
    }
    return s;
  }

  // Rows joined by "\n", cells by "|", each cell's paragraphs ended by "/".
  static std::string tableText(KwpTable* t) {
    std::string s;
    for (KwpRow* r = t->getRowAt(0); r != nullptr; r = r->next()) {
      for (int32_t i = 0; i < r->getCellCount(); ++i) s += (i > 0 ? "|" : "") + cellText(r->getCellAt(i));
      s += "\n";
    }
    return s;
  }

  std::string m_dir;
  std::vector<std::string> m_files;
};

TEST_F(HtmlTableTest, PagesWithTablesBecomeDocumentTables) {
  const std::string page =
      "<html><body><p>before</p>"
      "<table border=1 bgcolor=#ff0000 width=400>"
      "<tr><td colspan=2>wide</td><td rowspan=2 bgcolor=#00ff00>tall</td></tr>"
      "<tr><td>a<td><table><tr><td>inner</td></tr></table></td></tr>"
      "<tr><td style='border:none'>x</td><td></td></tr>"
      "</table><p>after</p></body></html>";
  ASSERT_EQ(openAll(write("t.htm", page)), 1);
  const std::vector<KwpFrame*> tables = frames(kKwpFrameTable);
  ASSERT_EQ(tables.size(), 2u);
  // The nested table is finished first.
  KwpTable* inner = tables[0]->table();
  KwpTable* outer = tables[1]->table();
  EXPECT_EQ(tableText(inner), "inner/\n");
  // The merged cell is in the first row only; the short last row gets an
  // empty filler.
  EXPECT_EQ(tableText(outer), "wide/|tall/\na/|<obj>/\nx/|/|/\n");
  KwpRow* first = outer->getRowAt(0);
  KwpRow* second = first->next();
  KwpCell* tall = first->getCellAt(1);
  EXPECT_EQ(tall->getBottom(), second->getCellAt(0)->getBottom());
  // The table is 400 pixels wide; its spanning cell covers two columns.
  EXPECT_EQ(outer->getRowAt(0)->getCellAt(1)->getRight() - tables[1]->m_rect.left, 6000);
  EXPECT_EQ(first->getCellAt(0)->getRight(), second->getCellAt(1)->getRight());
  // Borders: a one-pixel line inside, the table's border outside, none
  // where the cell's style says so; fillers draw none.
  EXPECT_EQ(second->getCellAt(0)->m_borders.right().width, 15);
  EXPECT_EQ(second->getCellAt(0)->m_borders.left().width, 15);
  KwpRow* third = second->next();
  EXPECT_EQ(third->getCellAt(0)->m_borders.left().width, 0);
  EXPECT_EQ(third->getCellAt(2)->m_borders.top().width, 0);
  // Fills: the cell's own colour, else the table's.
  ASSERT_NE(tall->m_pFrame->shapeFormat(), nullptr);
  ASSERT_NE(first->getCellAt(0)->m_pFrame->shapeFormat(), nullptr);
  EXPECT_EQ(tall->m_pFrame->shapeFormat()->m_fill.m_crColor, 0x00FF00u);
  EXPECT_EQ(first->getCellAt(0)->m_pFrame->shapeFormat()->m_fill.m_crColor, 0x0000FFu);
}

namespace {

// A 2 x 1 pixel PNG.
const unsigned char kPng[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x7B, 0x40, 0xE8, 0xDD, 0x00, 0x00, 0x00,
    0x0F, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x08, 0x00, 0x00, 0x00, 0xFF,
    0xFF, 0x03, 0x00, 0x1E, 0xF7, 0x04, 0xFE, 0x8F, 0x2E, 0x5D, 0x6D, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E,
    0x44, 0xAE, 0x42, 0x60, 0x82};

}  // namespace

TEST_F(HtmlTableTest, RowsGrowToTheirCellsLaidOutText) {
  // Paragraph spacing is not in the importer's first estimate of a row:
  // after the load the rows fit what their cells lay out, so no cell's
  // last paragraph falls below its cell; a height the page asks for stays.
  const std::string page =
      "<html><body><table border=1>"
      "<tr><td><p>First p</p><p>Second p</p></td><td><p>Date</p></td></tr>"
      "<tr><td><h2>Head</h2>text after head</td><td>x</td></tr>"
      "<tr height=200><td>tall row</td><td>y</td></tr>"
      "</table><p>After</p></body></html>";
  ASSERT_EQ(openAll(write("grow.html", page)), 1);
  const std::vector<KwpFrame*> tables = frames(kKwpFrameTable);
  ASSERT_EQ(tables.size(), 1u);
  KwpTable* t = tables[0]->table();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(tableText(t), "First p/Second p/|Date/\nHead/text after head/|x/\ntall row/|y/\n");
  int32_t row = 0;
  for (KwpRow* r = t->getRowAt(0); r != nullptr; r = r->next(), ++row) {
    for (int32_t i = 0; i < r->getCellCount(); ++i) {
      KwpCell* c = r->getCellAt(i);
      ASSERT_NE(c->m_pFrame, nullptr);
      // The cell holds its text as the layout places it (a line below the
      // cell's bottom is not drawn).
      EXPECT_GE(c->getHeight(), KwpTable::cellContentHeight(doc(), c->m_pFrame, false))
          << "row " << row << " cell " << i;
    }
    if (row == 2) {
      EXPECT_GE(r->getCellAt(0)->getHeight(), 200 * 15);
    }
  }
  // A height a row's or a cell's style gives stays too (only the height
  // attribute was read).
  struct {
    const char* row;
    int32_t least;
  } const styled[] = {
      {"<tr style='height:39.75pt'><td>a</td></tr>", 795},
      {"<tr><td style='height:50px'>a</td></tr>", 750},
      {"<tr><td height=60 style='height:10px'>a</td></tr>", 900},
  };
  for (const auto& c : styled) {
    ASSERT_EQ(openAll(write("styled.html", std::string("<html><body><table>") + c.row + "</table></body></html>")), 1);
    const std::vector<KwpFrame*> styledTables = frames(kKwpFrameTable);
    ASSERT_EQ(styledTables.size(), 1u);
    EXPECT_GE(styledTables[0]->table()->getRowAt(0)->getCellAt(0)->getHeight(), c.least) << c.row;
  }
}

TEST_F(HtmlTableTest, PicturesComeFromFilesBesideThePageAndNeverFromTheNetwork) {
  write("dot.png", std::string(reinterpret_cast<const char*>(kPng), sizeof kPng));
  // A pipe would never end, and a sparse file of 10 GB is past the cap.
  const std::string fifo = m_dir + "pipe.png";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  m_files.push_back(fifo);
  const std::string sparse = m_dir + "huge.png";
  {
    const int fd = open(sparse.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(10) << 30), 0);
    close(fd);
    m_files.push_back(sparse);
  }
  const std::string page =
      "<html><body><p>"
      "<img src='dot.png'>"                           // its own size: 2 x 1 pixels
      "<img src='dot.png' width=40>"                  // the height keeps the proportions
      "<img src='http://example.com/x.png' width=30 height=20>"
      "<img src='pipe.png' width=10 height=10>"
      "<img src='huge.png' width=12 height=12>"
      "<img src='missing.png' alt='gone'>"             // a placeholder, 28 x 30 pixels
      "<img src='missing.png' width=100>"             // the placeholder's proportions
      "<img data-src='dot.png' alt='lazy'>"           // no source: nothing
      "</p></body></html>";
  ASSERT_EQ(openAll(write("p.htm", page)), 1);
  const std::vector<KwpFrame*> pictures = frames(kKwpFramePicture);
  ASSERT_EQ(pictures.size(), 7u);
  struct Expect {
    int32_t width, height;
    bool picture;
  } const expect[] = {{30, 15, true},    {600, 300, true},  {450, 300, false}, {150, 150, false},
                      {180, 180, false}, {420, 450, false}, {1500, 1713, false}};
  for (size_t i = 0; i < pictures.size(); ++i) {
    KwpFrame* f = pictures[i];
    EXPECT_EQ(f->m_rect.right - f->m_rect.left, expect[i].width) << i;
    EXPECT_EQ(f->m_rect.bottom - f->m_rect.top, expect[i].height) << i;
    EXPECT_EQ((f->m_nFlags1 & 0x80) != 0, expect[i].picture) << i;
  }
  // The two references to one file share one picture.
  EXPECT_EQ(doc()->m_pictures.count(), 1u);
  // Alternative texts are not shown: the placeholder stands in (they were
  // drawn as text, so a page of lazily loaded pictures read twice).
  std::string body;
  for (KwpLine* l = doc()->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) {
    for (int32_t i = 0; i < l->getCount(); ++i) {
      if (l->getAt(i)->code < 0x80 && l->getAt(i)->getKind() == kKwpCharText) body += static_cast<char>(l->getAt(i)->code);
    }
  }
  EXPECT_EQ(body.find("gone"), std::string::npos) << body;
  EXPECT_EQ(body.find("lazy"), std::string::npos) << body;
}

TEST_F(HtmlTableTest, EmptySpacerCellsKeepTheirRowsLow) {
  // A 5-pixel empty cell: one space on a line exactly 75 twips high, and
  // its row stays low; one of 20 pixels (300 twips) or with content keeps
  // the usual empty paragraph. The spacer's row took a full text line.
  struct Case {
    const char* cell;
    int32_t exact;  // the line's exact height, 0: not set
  } const cases[] = {{"<td height=5></td>", 75}, {"<td height=20></td>", 0}, {"<td height=5>x</td>", 0}, {"<td></td>", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    ASSERT_EQ(openAll(write("sp.htm", std::string("<html><body><table cellpadding=0 cellspacing=0><tr>") + c.cell +
                                          "</tr></table></body></html>")),
              1);
    const std::vector<KwpFrame*> tables = frames(kKwpFrameTable);
    ASSERT_EQ(tables.size(), 1u);
    KwpCell* cell = tables[0]->table()->getRowAt(0)->getCellAt(0);
    ASSERT_NE(cell, nullptr);
    KwpLine* line = cell->m_pFrame->linkedText()->first();
    ASSERT_NE(line, nullptr);
    const KwpParaProps& pp = doc()->m_paraProps.getAt(line->m_nParaIndex);
    if (c.exact == 0) {
      EXPECT_NE(pp.lineRule == 2 && pp.lineValue == 75, true);
      continue;
    }
    EXPECT_EQ(pp.lineRule, 2);
    EXPECT_EQ(static_cast<int32_t>(pp.lineValue), c.exact);
    ASSERT_EQ(line->getCount(), 2);
    EXPECT_EQ(line->getAt(0)->code, ' ');
    EXPECT_LT(cell->m_pFrame->m_rect.bottom - cell->m_pFrame->m_rect.top, 200);
  }
}

TEST_F(HtmlTableTest, CellsStandTheirTextWhereTheirValignSays) {
  // Each cell's frame: 0 top, 1 middle, 2 bottom; a cell that says nothing
  // keeps the top. The text was always at the top, whatever the cell or its
  // row said.
  ASSERT_EQ(openAll(write("va.htm",
                          "<html><body><table>"
                          "<tr><td>m</td><td valign=TOP>t</td><td valign=bottom>b</td><td valign=baseline>x</td></tr>"
                          "<tr valign=bottom><td>r</td><td valign=top>own</td></tr>"
                          "</table></body></html>")),
            1);
  const std::vector<KwpFrame*> tables = frames(kKwpFrameTable);
  ASSERT_EQ(tables.size(), 1u);
  const std::vector<std::vector<int32_t>> expect = {{0, 0, 2, 1}, {2, 0}};
  size_t r = 0;
  for (KwpRow* row = tables[0]->table()->getRowAt(0); row != nullptr; row = row->next(), ++r) {
    ASSERT_LT(r, expect.size());
    for (size_t i = 0; i < expect[r].size(); ++i) {
      KwpCell* c = row->getCellAt(static_cast<int32_t>(i));
      ASSERT_NE(c, nullptr);
      EXPECT_EQ(c->m_pFrame->verticalAlignment(), expect[r][i]) << r << "," << i;
    }
  }
  EXPECT_EQ(r, expect.size());
}

TEST_F(HtmlTableTest, PicturePercentagesAndAGivenHeightSetTheSize) {
  // The picture is 2 x 1 pixels. Percentages in the body are of an A4
  // sheet: half its width is 5,953 twips (they were of the text width), a
  // tenth of its height 1,683 (percent heights were dropped); a given
  // height sets the width of a picture whose width is a percentage.
  write("dot.png", std::string(reinterpret_cast<const char*>(kPng), sizeof kPng));
  struct Case {
    const char* attributes;
    int32_t width, height;
  } const cases[] = {
      {"width='50%'", 5953, 2976},
      {"height=100", 3000, 1500},
      {"width='50%' height=20", 600, 300},
      {"height='10%'", 3366, 1683},
      {"width=40 height='10%'", 600, 1683},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    ASSERT_EQ(openAll(write("pc.htm", std::string("<html><body><p><img src='dot.png' ") + c.attributes +
                                          "></p></body></html>")),
              1);
    const std::vector<KwpFrame*> pictures = frames(kKwpFramePicture);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0]->m_rect.right - pictures[0]->m_rect.left, c.width);
    EXPECT_EQ(pictures[0]->m_rect.bottom - pictures[0]->m_rect.top, c.height);
  }
}

TEST_F(HtmlTableTest, PictureBorderAttributeOutlinesTheFrame) {
  // The border attribute was ignored: every picture frame, read or not, had
  // no line at all.
  write("dot.png", std::string(reinterpret_cast<const char*>(kPng), sizeof kPng));
  const std::string page =
      "<html><body><p>"
      "<img src='dot.png' border=1>"
      "<img src='missing.png' border='3'>"
      "<img src='missing.png' border=0>"
      "<img src='missing.png'>"
      "<a href='x.htm'><img src='dot.png'></a>"
      "<img src='missing.png' border=99999>"
      "</p></body></html>";
  ASSERT_EQ(openAll(write("b.htm", page)), 1);
  const std::vector<KwpFrame*> pictures = frames(kKwpFramePicture);
  ASSERT_EQ(pictures.size(), 6u);
  // The width in twips (0: no line).
  const int32_t expect[] = {15, 45, 0, 0, 0, 1440};
  for (size_t i = 0; i < pictures.size(); ++i) {
    const auto* shape = dynamic_cast<const KrShape*>(pictures[i]->shapeFormat());
    ASSERT_NE(shape, nullptr) << i;
    EXPECT_EQ(!shape->m_line.isInvisible(), expect[i] > 0) << i;
    if (expect[i] == 0) continue;
    EXPECT_EQ(shape->m_line.m_nWidth, expect[i]) << i;
    EXPECT_EQ(shape->m_line.m_nStyle, 1) << i;
    EXPECT_EQ(shape->m_line.m_crColor, 0u) << i;
  }
  // The outlined placeholder keeps its default size.
  EXPECT_EQ(pictures[1]->m_rect.right - pictures[1]->m_rect.left, 420);
  EXPECT_EQ(pictures[1]->m_rect.bottom - pictures[1]->m_rect.top, 450);
}

TEST_F(HtmlTableTest, WebArchivePicturesComeFromTheirParts) {
  const std::string path = KrCorpusDir() + "/html/pt-PU001-Test001.mht";
  if (access(path.c_str(), R_OK) != 0) GTEST_SKIP() << "corpus not found";
  ASSERT_EQ(openAll(path), 1);
  const std::vector<KwpFrame*> pictures = frames(kKwpFramePicture);
  ASSERT_EQ(pictures.size(), 3u);
  for (KwpFrame* f : pictures) EXPECT_NE(f->m_nFlags1 & 0x80, 0);
}

TEST_F(HtmlTableTest, HostileTablesEndWithinTheirCaps) {
  std::string deep = "<html><body>";
  for (int i = 0; i < 1000; ++i) deep += "<table><tr><td>";
  deep += "core";
  std::string frames = "<html><body>";
  for (int i = 0; i < 1000; ++i) frames += "<iframe src='f.htm'>";
  frames += "inside";
  std::string path = "<p><v:polyline points='";
  for (int i = 0; i < 1000000; ++i) path += std::to_string(i % 997) + "," + std::to_string(i % 991) + " ";
  path += "'/>text</p>";
  const struct {
    const char* name;
    std::string page;
    int32_t tables;
  } cases[] = {
      {"colspan of 2^31-1", "<table><tr><td colspan=2147483647>a</td><td>b</td></tr></table>", 1},
      {"rowspan of 2^31-1", "<table><tr><td rowspan=2147483647>a</td></tr><tr><td>b</td></tr></table>", 1},
      {"a table without cells", "<table><tr></tr><caption>cap</caption></table><p>after</p>", 0},
      {"1,000 nested tables", deep, HtmlConverter::kMaxTableDepth},
      {"1,000 nested iframes of a missing page: the first is a plug-in frame", frames, 0},
      {"a VML path of a million points", path, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KwpDoc* d = new KwpDoc();
    const std::string file = write("hostile.htm", c.page);
    ASSERT_EQ(d->openFile(nullptr, file.c_str(), 7, 1), 1);
    for (int32_t guard = 0, next = 1; !d->isLoaded() && guard < 10000; ++guard) {
      if (d->continueLoading(++next) != 1) break;
    }
    EXPECT_TRUE(d->isLoaded());
    int32_t tables = 0;
    for (KwpFrame* f = d->m_floatFrames.first(); f != nullptr; f = d->m_floatFrames.next(f)) {
      if (f->m_nType == kKwpFrameTable) ++tables;
    }
    EXPECT_EQ(tables, c.tables);
    delete d;
  }
}

TEST_F(HtmlTableTest, FramesAndIframesShowTheirPagesOnce) {
  // a.htm: two columns, b.htm and c.htm; c.htm includes b.htm and a.htm
  // again, and b.htm an iframe of c.htm.
  write("b.htm", "<html><body><p>page b</p><iframe src='c.htm' width=60 height=50></iframe></body></html>");
  write("c.htm", "<html><body><p>page c</p><iframe src='a.htm' width=20 height=20>no frames</iframe></body></html>");
  const std::string a = write("a.htm",
                              "<html><frameset cols='100,*'><frame src='b.htm'><frame src='c.htm'>"
                              "<noframes>old browsers</noframes></frameset></html>");
  ASSERT_EQ(openAll(a), 1);
  std::vector<KwpFrame*> tables = frames(kKwpFrameTable);
  ASSERT_FALSE(tables.empty());
  KwpTable* set = tables.back()->table();
  ASSERT_EQ(set->getRowCount(), 1);
  KwpRow* row = set->getRowAt(0);
  ASSERT_EQ(row->getCellCount(), 2);
  // The first slot is 100 pixels wide; the star takes the rest of the page.
  KwpCell* left = row->getCellAt(0);
  KwpCell* right = row->getCellAt(1);
  EXPECT_EQ(left->getRight() - left->getLeft(), 1500);
  EXPECT_GT(right->getRight() - right->getLeft(), 6000);
  EXPECT_EQ(left->m_borders.left().colour, 0x808080u);
  // b shows c inside its iframe, and c's iframe of a stays empty: each
  // page shows within its own nesting once, and nothing of the frame set's
  // fallback text appears.
  EXPECT_EQ(cellText(left), "page b/<obj>/");
  EXPECT_EQ(cellText(right), "page c/<obj>/");
  int32_t pageC = 0;
  std::string all;
  for (KwpFrame* f : tables) {
    for (KwpRow* r = f->table()->getRowAt(0); r != nullptr; r = r->next()) {
      for (int32_t i = 0; i < r->getCellCount(); ++i) {
        const std::string t = cellText(r->getCellAt(i));
        all += t + "|";
        if (t.find("page c") != std::string::npos) ++pageC;
      }
    }
  }
  EXPECT_EQ(pageC, 2) << all;
  EXPECT_EQ(all.find("no frames"), std::string::npos) << all;
  EXPECT_EQ(all.find("old browsers"), std::string::npos) << all;
}

TEST_F(HtmlTableTest, FormControlsBecomeBoxesWithTheirCaptions) {
  const std::string page =
      "<html><body><form>"
      "<input type=text size=20 value='Jane'>"
      "<input value='plain'>"
      "<input type=checkbox checked><input type=radio>"
      "<input type=submit value='Send'>"
      "<input type=hidden value='secret'>"
      "<select><option>a<option selected>bbb<option>cc</select>"
      "<textarea cols=40 rows=3>area text</textarea>"
      "</form></body></html>";
  ASSERT_EQ(openAll(write("form.htm", page)), 1);
  const std::vector<KwpFrame*> boxes = frames(kKwpFrameTextBox);
  struct Expect {
    const char* text;
    int32_t width;  // twips
  } const expect[] = {
      {"Jane/", 150 * 15},      {"plain/", 101 * 15},     {"Send/", (32 + 32 * 3 / 13 + 5) * 15},
      {"bbb/", (24 + 23) * 15}, {"area text/", 301 * 15},
  };
  ASSERT_EQ(boxes.size(), sizeof expect / sizeof expect[0]);
  for (size_t i = 0; i < boxes.size(); ++i) {
    EXPECT_EQ(frameText(boxes[i]), expect[i].text) << i;
    EXPECT_EQ(boxes[i]->m_rect.right - boxes[i]->m_rect.left, expect[i].width) << i;
  }
}

// Check boxes and radio buttons are pictures of 330 by 330 twips in the
// text: the four built-in ones, each registered once a page.
TEST_F(HtmlTableTest, CheckBoxesAndRadioButtonsArePictures) {
  const std::string page =
      "<p>a<input type=checkbox checked>b<input type=checkbox>c<input type=radio checked>"
      "<input type=RADIO><input type=checkbox checked></p>";
  ASSERT_EQ(openAll(write("checks.htm", page)), 1);
  std::vector<KwpFrame*> pictures;
  std::string text;
  for (KwpLine* l = doc()->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) {
    for (int32_t i = 0; i < l->getCount(); ++i) {
      const KwpChar* c = l->getAt(i);
      if (c->getKind() != kKwpCharObject) {
        if (c->code < 128 && c->code != 10) text += static_cast<char>(c->code);
        continue;
      }
      KwpFrame* f = doc()->findFrameById(c->code);
      ASSERT_NE(f, nullptr);
      pictures.push_back(f);
      text += "#";
    }
  }
  EXPECT_EQ(text, "a#b#c###");
  ASSERT_EQ(pictures.size(), 5u);
  std::vector<uint32_t> ids;
  for (KwpFrame* f : pictures) {
    EXPECT_EQ(f->m_nType, kKwpFramePicture);
    EXPECT_TRUE(f->isInline());
    EXPECT_EQ(f->m_rect.right - f->m_rect.left, 330);
    EXPECT_EQ(f->m_rect.bottom - f->m_rect.top, 330);
    KrShape* shape = dynamic_cast<KrShape*>(f->getShapeFormat());
    ASSERT_NE(shape, nullptr);
    ids.push_back(shape->picture()->m_nPictureId);
    EXPECT_NE(ids.back(), 0u);
  }
  // Four pictures; the second checked box shows the first one's.
  EXPECT_EQ(ids[4], ids[0]);
  for (size_t i = 0; i < 4; ++i)
    for (size_t j = i + 1; j < 4; ++j) EXPECT_NE(ids[i], ids[j]) << i << " " << j;
  // Each a 22 by 22 picture the engine reads.
  PictureCacheEntry* entry = doc()->m_pictures.find(ids[0]);
  ASSERT_NE(entry, nullptr);
  ASSERT_NE(entry->m_pImage, nullptr);
  KrImageInfo info;
  ASSERT_NE(entry->m_pImage->sourceImageInfo(&info), 0);
  EXPECT_EQ(info.width, 22);
  EXPECT_EQ(info.height, 22);
}

TEST_F(HtmlTableTest, VmlShapesBecomeShapesInTheText) {
  const std::string page =
      "<html><body><p>a <v:rect style='width:100pt;height:50pt' fillcolor='#c0504d [3205]' strokeweight='2pt'>"
      "<v:textbox>inside</v:textbox></v:rect> b <v:oval style='width:60pt;height:60pt' stroked='f'/>"
      "<v:oval style='width:0;height:0'/> c</p></body></html>";
  ASSERT_EQ(openAll(write("vml.htm", page)), 1);
  // The rectangle holds its text box's text: a text box frame.
  std::vector<KwpFrame*> shapes = frames(kKwpFrameTextBox);
  const std::vector<KwpFrame*> plain = frames(kKwpFramePicture);
  shapes.insert(shapes.end(), plain.begin(), plain.end());
  ASSERT_EQ(shapes.size(), 2u);
  EXPECT_EQ(shapes[0]->m_nType, kKwpFrameTextBox);
  EXPECT_EQ(shapes[0]->m_rect.right - shapes[0]->m_rect.left, 2000);
  EXPECT_EQ(shapes[0]->m_rect.bottom - shapes[0]->m_rect.top, 1000);
  ASSERT_NE(shapes[0]->shapeFormat(), nullptr);
  EXPECT_EQ(shapes[0]->shapeFormat()->m_fill.m_crColor, 0x4D50C0u);
  EXPECT_EQ(shapes[0]->shapeFormat()->m_line.m_nWidth, 40);
  ASSERT_NE(shapes[0]->linkedText(), nullptr);
  ASSERT_NE(shapes[0]->linkedText()->first(), nullptr);
  EXPECT_EQ(shapes[0]->linkedText()->first()->getAt(0)->code, u'i');
  ASSERT_NE(shapes[1]->shapeFormat(), nullptr);
  EXPECT_EQ(shapes[1]->shapeFormat()->m_line.m_nStyle, 0);
}

// A horizontal rule is drawn, as an empty paragraph with a bottom border,
// and breaks the page after it: the rule's paragraph ends with a page break;
// a rule before any text, or at the end, breaks nothing, and a rule after
// a rule no page again. A line break that asks for a page ends its line
// with one. The rule was not drawn, and the line break's page was lost.
TEST_F(HtmlTableTest, HorizontalRulesAreDrawnAndBreakThePage) {
  struct Case {
    const char* page;
    const char* marks;  // per paragraph: its end mark's flags, "r" for a rule
  } cases[] = {
      {"<p>above</p><hr><p>below</p>", "0 1r 0"},
      {"<hr><p>first</p>", "0r 0"},
      {"<p>last</p><hr>", "0 0r"},
      {"<p>a</p><hr><hr><p>b</p>", "0 1r 0r 0"},
      {"<p>a</p><hr style='page-break-after:always'><p>b</p>", "0 1r 0"},
      {"<p>a</p><br clear=all style='page-break-before:always'><p>b</p>", "1 0"},
      {"<p>a<br style='page-break-before:always'>b</p>", "1 0"},
      {"<p>a<br>b</p>", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    ASSERT_EQ(openAll(write("hr.htm", c.page)), 1);
    std::string marks;
    for (KwpLine* l = doc()->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) {
      const KwpChar* last = l->getLast();
      if (last == nullptr || last->code != 10) continue;
      if (!marks.empty()) marks += " ";
      marks += std::to_string(last->getFlags());
      const KwpParaProps& pp = doc()->m_paraProps.getAt(l->m_nParaIndex);
      if (l->getCount() == 1 && (pp.borderSides & 0xFF) == 2) marks += "r";
    }
    EXPECT_EQ(marks, c.marks);
  }
  // The page after the rule holds the text after it, and a rule that ends
  // the page makes no page of its own.
  ASSERT_EQ(openAll(write("hr.htm", "<p>above</p><hr><p>below</p>")), 1);
  EXPECT_EQ(doc()->getPageCount(), 2);
  ASSERT_EQ(openAll(write("hr.htm", "<p>above</p><hr style='page-break-after:always'>")), 1);
  EXPECT_EQ(doc()->getPageCount(), 1);
  // The rule's paragraph is a line no taller than the rule, below the text
  // before it, also after a block without margins: it was a line of the
  // text's height squeezed to two pixels, whose text box reached up into the
  // line above, and the rule was drawn through that text (it looked struck
  // out).
  for (const char* page : {"<p>above</p><hr>", "<div><div><span>above</span></div></div><hr>", "above<hr>"}) {
    SCOPED_TRACE(page);
    ASSERT_EQ(openAll(write("hr.htm", page)), 1);
    KwpLine* text = doc()->getFirstBodyLine();
    ASSERT_NE(text, nullptr);
    KwpLine* rule = text->nextInFlow();
    ASSERT_NE(rule, nullptr);
    EXPECT_LE(rule->getHeight(), 60);
    EXPECT_GT(rule->m_nTop - rule->m_nExtentA, text->m_nTop + text->m_nExtentB);
  }
}

// A table whose cells' widths add up past the page's measure (nowrap cells,
// fixed cell widths) ran off the paper and was cut at its edge; its columns
// now narrow to fit the measure and every cell's text stays whole, wrapped.
// A table that fits keeps its widths.
TEST_F(HtmlTableTest, TablesWiderThanTheMeasureFitIt) {
  std::string nowrap = "<table border=1><tr>", fixed = "<table border=1><tr>";
  for (int i = 0; i < 4; ++i) {
    nowrap += "<td nowrap>nowrap cell number " + std::to_string(i) + " with a long text in it</td>";
    fixed += "<td width=400>fixed " + std::to_string(i) + "</td>";
  }
  // Fixed cell widths give up their room to the measure; a nowrap cell is
  // one unbreakable run and keeps it, its table running past the measure
  // (its text was wrapped to fit).
  struct Case {
    std::string page;
    std::string text;
    bool fits;
  } cases[] = {
      {nowrap + "</tr></table>",
       "nowrap cell number 0 with a long text in it/|nowrap cell number 1 with a long text in it/|"
       "nowrap cell number 2 with a long text in it/|nowrap cell number 3 with a long text in it/\n",
       false},
      {fixed + "</tr></table>", "fixed 0/|fixed 1/|fixed 2/|fixed 3/\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page.substr(0, 40));
    ASSERT_EQ(openAll(write("wide.html", "<html><body>" + c.page + "</body></html>")), 1);
    KwpPage* p = doc()->getPageAt(1);
    ASSERT_NE(p, nullptr);
    const int32_t measure = p->getWidth() - p->getLeftMargin() - p->getRightMargin();
    const std::vector<KwpFrame*> tables = frames(kKwpFrameTable);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0]->m_rect.right - tables[0]->m_rect.left <= measure, c.fits);
    KwpTable* t = tables[0]->table();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(tableText(t), c.text);
    KwpRow* r = t->getRowAt(0);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->getCellCount(), 4);
    for (int32_t i = 0; i < 4; ++i) {
      KwpCell* cell = r->getCellAt(i);
      if (c.fits) {
        EXPECT_LE(cell->m_pFrame->m_rect.right, tables[0]->m_rect.left + measure) << "cell " << i;
      }
      EXPECT_GE(cell->getHeight(), KwpTable::cellContentHeight(doc(), cell->m_pFrame, false)) << "cell " << i;
    }
  }
  // A column that holds a nested table gives up only what its text can
  // wrap into: the nested table is never drawn over the next cell.
  // A column of plain words keeps its longest word on a line (it was cut to
  // a letter a line beside the wide ones).
  std::string nested =
      "<table border=1><tr><td nowrap>a long nowrap text of the first cell, wide as it is</td>"
      "<td>Telephone Number</td>";
  for (int i = 0; i < 2; ++i) nested += "<td><table border=1 width=400><tr><td>inner</td></tr></table></td>";
  ASSERT_EQ(openAll(write("nested.html", nested + "</tr></table>")), 1);
  {
    std::vector<KwpFrame*> all = frames(kKwpFrameTable);
    ASSERT_EQ(all.size(), 3u);
    KwpFrame* outer = all.back();
    for (KwpFrame* f : all) {
      if (f->m_rect.right - f->m_rect.left > outer->m_rect.right - outer->m_rect.left) outer = f;
    }
    KwpRow* r = outer->table()->getRowAt(0);
    ASSERT_EQ(r->getCellCount(), 4);
    for (int32_t i = 2; i < 4; ++i) {
      const KrRect& cell = r->getCellAt(i)->m_pFrame->m_rect;
      EXPECT_GE(cell.right - cell.left, 6000) << "cell " << i;
    }
    KwpLinkedText* words = r->getCellAt(1)->m_pFrame->linkedText();
    ASSERT_NE(words, nullptr);
    int32_t lines = 0;
    for (KwpLine* l = words->first(); l != nullptr; l = words->nextInList(l)) ++lines;
    EXPECT_LE(lines, 2);
  }
  // A table that fits the measure keeps the widths it asks for.
  ASSERT_EQ(openAll(write("narrow.html", "<table><tr><td width=100>a</td><td width=200>b</td></tr></table>")), 1);
  const std::vector<KwpFrame*> tables = frames(kKwpFrameTable);
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(tables[0]->m_rect.right - tables[0]->m_rect.left, 4500);
}

// Columns whose longest words together are wider than the measure keep
// them whole: a column is never narrower than its longest unbreakable run,
// and the table runs past the measure (the words were broken at their
// cells' margins to make the table fit).
TEST_F(HtmlTableTest, ColumnsKeepTheirLongestWordsWhole) {
  struct Case {
    int32_t columns;
    const char* word;
  } cases[] = {
      {6, "Supercalifragilisticexpialidocious"},
      {3, "Pneumonoultramicroscopicsilicovolcanoconiosis"},
      {12, "Incomprehensibilities"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    std::string page = "<table border=1>";
    for (int r = 0; r < 2; ++r) {
      page += "<tr>";
      for (int i = 0; i < c.columns; ++i) page += std::string("<td>") + c.word + std::to_string(i) + "</td>";
      page += "</tr>";
    }
    ASSERT_EQ(openAll(write("words.html", "<html><body>" + page + "</table></body></html>")), 1);
    KwpPage* p = doc()->getPageAt(1);
    ASSERT_NE(p, nullptr);
    const int32_t measure = p->getWidth() - p->getLeftMargin() - p->getRightMargin();
    const std::vector<KwpFrame*> tables = frames(kKwpFrameTable);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_GT(tables[0]->m_rect.right - tables[0]->m_rect.left, measure);
    KwpRow* r = tables[0]->table()->getRowAt(0);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->getCellCount(), c.columns);
    for (int32_t i = 0; i < c.columns; ++i) {
      KwpCell* cell = r->getCellAt(i);
      EXPECT_EQ(cellText(cell), std::string(c.word) + std::to_string(i) + "/") << "cell " << i;
      EXPECT_EQ(lineCount(cell), 1) << "cell " << i;
    }
  }
  // A table of a width in pixels keeps it past the measure, its columns at
  // least their longest words ("LeMonde.fr" was broken beside the search
  // box of a 1000-pixel page head).
  ASSERT_EQ(openAll(write("head.html",
                          "<html><body><table width=1000><tr><td width=340>LeMonde.fr Mise a jour</td>"
                          "<td>Recherchez depuis un mois</td><td nowrap>sur Le Monde.fr ou Yahoo!</td>"
                          "</tr></table></body></html>")),
            1);
  const std::vector<KwpFrame*> tables = frames(kKwpFrameTable);
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(tables[0]->m_rect.right - tables[0]->m_rect.left, 15000);
  KwpRow* r = tables[0]->table()->getRowAt(0);
  ASSERT_EQ(r->getCellCount(), 3);
  const KrRect& first = r->getCellAt(0)->m_pFrame->m_rect;
  EXPECT_GE(first.right - first.left, 340 * 15);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(lineCount(r->getCellAt(i)), 1) << "cell " << i;
}

// Cells are measured as the layout sets their text: with the characters'
// own advances and within the paddings their style gives. Words of a
// heading in padded percentage columns were broken ("MONT" over "H:").
TEST_F(HtmlTableTest, CellsAreMeasuredAsTheirTextIsSet) {
  const std::string padded = "style='padding:0 5.4pt;font-size:16pt;font-family:Century Gothic'";
  std::string heading = "<table style='width:100%'><tr>";
  const char* words[] = {"NAME:", "Eric White", "MONTH:", "January", "YEAR:", "2014"};
  const int percents[] = {13, 33, 14, 18, 10, 12};
  for (int i = 0; i < 6; ++i) {
    heading += "<td " + padded + " width=" + std::to_string(percents[i]) + "%>" + words[i] + "</td>";
  }
  heading += "</tr></table>";
  ASSERT_EQ(openAll(write("heading.html", "<html><body>" + heading + "</body></html>")), 1);
  const std::vector<KwpFrame*> tables = frames(kKwpFrameTable);
  ASSERT_EQ(tables.size(), 1u);
  KwpRow* r = tables[0]->table()->getRowAt(0);
  ASSERT_EQ(r->getCellCount(), 6);
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(lineCount(r->getCellAt(i)), 1) << words[i];
  // A link's markers take no room: a menu of links stays as narrow as its
  // words.
  std::string menu = "<table><tr>";
  for (int i = 0; i < 12; ++i) menu += "<td><a href='p" + std::to_string(i) + ".html'>Item</a></td>";
  menu += "</tr></table>";
  ASSERT_EQ(openAll(write("menu.html", "<html><body>" + menu + "</body></html>")), 1);
  KwpPage* p = doc()->getPageAt(1);
  ASSERT_NE(p, nullptr);
  const std::vector<KwpFrame*> menus = frames(kKwpFrameTable);
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_LT(menus[0]->m_rect.right - menus[0]->m_rect.left, p->getWidth() - p->getLeftMargin() - p->getRightMargin());
}

// A centring block round a table centres the table; its cells' text
// starts at their left unless the cell, a header cell or the table's own
// style centres it. The cells' text was centred with the table.
// A table nested without a width of its own (or with a percentage) was
// made as wide as the whole measure, and beside a column of fixed width it
// pushed its table past the paper's edge, cut there. It now fits the cell
// it stands in, and so do the tables nested in it; a nested table of a
// width in pixels keeps it, the columns beside it giving up their room.
TEST_F(HtmlTableTest, NestedTablesWithoutAWidthFitTheirCell) {
  const std::string inner =
      "<table width='100%' border=1><tr><td>inner text that is long enough to want the whole line for "
      "itself and more</td><td><table border=1><tr><td nowrap>a nowrap text, "
      "wide</td></tr></table></td></tr></table>";
  struct Case {
    std::string page;
    int32_t kept;  // the width of the nested table of a fixed width, 0 for none
  } cases[] = {
      {"<table border=1><tr><td width=228>left</td><td>" + inner + "</td></tr></table>", 0},
      {"<table border=1 width='100%'><tr><td width=300>left</td><td>" + inner + inner + "</td></tr></table>", 0},
      {"<table border=1><tr><td width=228>left</td><td><table width=500 border=1><tr><td>fixed</td></tr>"
       "</table></td></tr></table>",
       500 * 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page.substr(0, 60));
    ASSERT_EQ(openAll(write("nest.html", "<html><body>" + c.page + "</body></html>")), 1);
    KwpPage* p = doc()->getPageAt(1);
    ASSERT_NE(p, nullptr);
    const int32_t measure = p->getWidth() - p->getLeftMargin() - p->getRightMargin();
    const std::vector<KwpFrame*> tables = frames(kKwpFrameTable);
    ASSERT_GE(tables.size(), 2u);
    KwpFrame* outer = tables.back();  // built last
    const int32_t width = outer->m_rect.right - outer->m_rect.left;
    EXPECT_LE(width, measure);
    if (c.kept != 0) EXPECT_EQ(tables.front()->m_rect.right - tables.front()->m_rect.left, c.kept);
    // Every table stands within the cell that holds it.
    for (KwpFrame* f : tables) {
      KwpTable* t = f->table();
      for (KwpRow* r = t->getRowAt(0); r != nullptr; r = r->next()) {
        for (int32_t i = 0; i < r->getCellCount(); ++i) {
          KwpFrame* cf = r->getCellAt(i)->m_pFrame;
          KwpLinkedText* text = cf->linkedText();
          for (KwpLine* l = text != nullptr ? text->first() : nullptr; l != nullptr; l = text->nextInList(l)) {
            for (int32_t k = 0; k < l->getCount(); ++k) {
              const KwpChar* ch = l->getAt(k);
              if (ch->getKind() != kKwpCharObject) continue;
              KwpFrame* nested = doc()->findFrameById(ch->code);
              ASSERT_NE(nested, nullptr);
              const int32_t room = cf->m_rect.right - cf->m_rect.left;
              EXPECT_LE(nested->m_rect.right - nested->m_rect.left, room);
            }
          }
        }
      }
    }
  }
}

TEST_F(HtmlTableTest, CentringBlocksCentreTheTableNotItsCellsText) {
  struct Case {
    const char* page;
    int32_t table;  // the anchor paragraph's alignment
    int32_t cell;   // the cell's paragraph alignment
  } cases[] = {
      {"<center><table border=1><tr><td>a</td></tr></table></center>", 2, 0},
      {"<div align=center><table border=1><tr><td>a</td></tr></table></div>", 2, 0},
      {"<div style='text-align:center'><table><tr><td>a</td></tr></table></div>", 2, 0},
      {"<table align=center border=1><tr><td>a</td></tr></table>", 2, 0},
      {"<center><table><tr><td align=center>a</td></tr></table></center>", 2, 2},
      {"<center><table><tr><th>a</th></tr></table></center>", 2, 2},
      {"<table style='text-align:center'><tr><td>a</td></tr></table>", 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    ASSERT_EQ(openAll(write("centre.html", std::string("<html><body>") + c.page + "</body></html>")), 1);
    const std::vector<KwpFrame*> tables = frames(kKwpFrameTable);
    ASSERT_EQ(tables.size(), 1u);
    ASSERT_NE(tables[0]->m_pAnchorLine, nullptr);
    EXPECT_EQ(doc()->m_paraProps.getAt(tables[0]->m_pAnchorLine->m_nParaIndex).align & 0x0F, c.table);
    KwpLinkedText* text = tables[0]->table()->getRowAt(0)->getCellAt(0)->m_pFrame->linkedText();
    ASSERT_NE(text, nullptr);
    ASSERT_NE(text->first(), nullptr);
    EXPECT_EQ(doc()->m_paraProps.getAt(text->first()->m_nParaIndex).align & 0x0F, c.cell);
  }
}

TEST_F(HtmlTableTest, AbsoluteLayersBecomeTextBoxesAtTheirPlace) {
  const std::string page =
      "<p>before</p><div style='position:absolute;left:200pt;top:100pt;width:150pt;height:60pt'>"
      "<p>in the layer</p></div><div style='position:absolute;left:0'>no size: flows</div>"
      "<div style='position:relative;width:10pt;height:10pt'>relative: flows</div>";
  ASSERT_EQ(openAll(write("layer.htm", page)), 1);
  const std::vector<KwpFrame*> boxes = frames(kKwpFrameTextBox);
  ASSERT_EQ(boxes.size(), 1u);
  KwpFrame* box = boxes[0];
  KwpPage* p = doc()->getPageAt(1);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(box->m_rect.left - p->getLeftMargin(), 4000);
  EXPECT_EQ(box->m_rect.top - p->getTopMargin(), 2000);
  EXPECT_EQ(box->m_rect.right - box->m_rect.left, 3000);
  EXPECT_EQ(box->m_rect.bottom - box->m_rect.top, 1200);
  std::string inside;
  KwpLinkedText* text = box->linkedText();
  for (KwpLine* l = text->first(); l != nullptr; l = text->nextInList(l)) {
    for (int32_t i = 0; i < l->getCount(); ++i) {
      if (l->getAt(i)->code >= 32 && l->getAt(i)->code < 0x80) inside += static_cast<char>(l->getAt(i)->code);
    }
  }
  EXPECT_EQ(inside, "in the layer");
  std::string body;
  for (KwpLine* l = doc()->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) {
    for (int32_t i = 0; i < l->getCount(); ++i) {
      const KwpChar* c = l->getAt(i);
      if (c->getKind() == kKwpCharText && c->code >= 32 && c->code < 0x80) body += static_cast<char>(c->code);
    }
  }
  EXPECT_EQ(body, "beforeno size: flowsrelative: flows");
}

TEST_F(HtmlTableTest, MisalignedTablesExportAHiddenSpacerRow) {
  // Aligned cells, a top cell spanning the two below, and rows whose inner
  // edges do not line up (three columns, two cells a row).
  const std::string page =
      "<html><body>"
      "<table><tr><td width=100>a1</td><td width=100>a2</td></tr><tr><td>a3</td><td>a4</td></tr></table>"
      "<table><tr><td colspan=2 width=200>b1</td></tr><tr><td width=100>b2</td><td width=100>b3</td></tr></table>"
      "<table><tr><td colspan=2 width=200>c1</td><td width=100>c2</td></tr>"
      "<tr><td width=100>c3</td><td colspan=2 width=200>c4</td></tr>"
      "<tr><td width=100>c5</td><td width=100>c6</td><td width=100>c7</td></tr></table>"
      "<table><tr><td colspan=2 width=200>d1</td><td width=100>d2</td></tr>"
      "<tr><td width=100>d3</td><td colspan=2 width=200>d4</td></tr></table>"
      "</body></html>";
  ASSERT_EQ(openAll(write("spacer.htm", page)), 1);
  uint16_t* buffer = HtmlExporter::exportToBuffer(doc(), nullptr);
  ASSERT_NE(buffer, nullptr);
  std::string text;
  for (const uint16_t* p = buffer; *p != 0; ++p) text.push_back(*p < 0x80 ? static_cast<char>(*p) : '?');
  KrFree(buffer);
  const std::string open = "<![if !supportMisalignedColumns]>";
  // Only the last table: the third has a row of three cells, so its columns
  // line up with a row.
  const size_t spacer = text.find(open);
  ASSERT_NE(spacer, std::string::npos) << text;
  EXPECT_EQ(text.find(open, spacer + 1), std::string::npos);
  EXPECT_GT(spacer, text.find("d4"));
  const size_t end = text.find("<![endif]>", spacer);
  ASSERT_NE(end, std::string::npos);
  const std::string row = text.substr(spacer, end - spacer);
  EXPECT_NE(row.find("<tr height=\"0\">"), std::string::npos) << row;
  size_t cells = 0;
  for (size_t at = row.find("style=\"border:none\""); at != std::string::npos;
       at = row.find("style=\"border:none\"", at + 1)) {
    ++cells;
  }
  EXPECT_EQ(cells, 3u) << row;
  EXPECT_LT(end, text.rfind("</table>"));
  // Every table is closed and its rows stay whole.
  size_t tables = 0;
  for (size_t at = text.find("</table>"); at != std::string::npos; at = text.find("</table>", at + 1)) ++tables;
  EXPECT_EQ(tables, 4u);
}

// A row holding a cell that spans rows carries a hidden cell of no width
// with the row's height; the reader leaves it out again.
TEST_F(HtmlTableTest, RowSpansExportAHiddenHeightCell) {
  const std::string page =
      "<html><body><table><tr><td width=100 rowspan=2>tall</td><td width=100 height=40>r1</td></tr>"
      "<tr><td width=100 height=40>r2</td></tr><tr><td width=100>n1</td><td width=100>n2</td></tr></table>"
      "</body></html>";
  ASSERT_EQ(openAll(write("rowspan.htm", page)), 1);
  std::vector<KwpFrame*> tables = frames(kKwpFrameTable);
  ASSERT_EQ(tables.size(), 1u);
  const std::string before = tableText(tables[0]->table());
  uint16_t* buffer = HtmlExporter::exportToBuffer(doc(), nullptr);
  ASSERT_NE(buffer, nullptr);
  std::string text;
  for (const uint16_t* p = buffer; *p != 0; ++p) text.push_back(*p < 0x80 ? static_cast<char>(*p) : '?');
  KrFree(buffer);
  const std::string open = "<![if !supportMisalignedRows]><td width=\"0\" height=\"";
  const size_t hidden = text.find(open);
  ASSERT_NE(hidden, std::string::npos) << text;
  // Only the row of the spanning cell, inside it, after its cells.
  EXPECT_EQ(text.find(open, hidden + 1), std::string::npos);
  EXPECT_GT(hidden, text.find("r1"));
  EXPECT_LT(hidden, text.find("</tr>", text.find("r1")));
  EXPECT_LT(hidden, text.find("r2"));
  const int32_t height = std::atoi(text.c_str() + hidden + open.size());
  EXPECT_GT(height, 0);
  EXPECT_NE(text.find("style=\"border:none\"></td><![endif]>", hidden), std::string::npos);

  // Read back, the table has the same cells.
  const std::string path = write("rowspan2.htm", "<html><body>" + text + "</body></html>");
  KwpDoc* again = new KwpDoc();
  ASSERT_EQ(again->openFile(nullptr, path.c_str(), 7, 1), 1);
  for (int32_t guard = 0, next = 1; !again->isLoaded() && guard < 10000; ++guard) {
    if (again->continueLoading(++next) != 1) break;
  }
  EXPECT_TRUE(again->isLoaded());
  std::string after;
  int32_t count = 0;
  for (KwpFrame* f = again->m_floatFrames.first(); f != nullptr; f = again->m_floatFrames.next(f)) {
    if (f->m_nType == kKwpFrameTable && f->table() != nullptr) ++count, after = tableText(f->table());
  }
  delete again;
  EXPECT_EQ(count, 1);
  EXPECT_EQ(after, before);
}

TEST_F(HtmlTableTest, SpacerRowsOfSavedPagesAreNotRead) {
  const std::string page =
      "<html><body><table border=1>"
      "<tr><td colspan=2 width=200>one</td><td width=100>two</td></tr>"
      "<tr><td width=100>three</td><td colspan=2 width=200>four</td></tr>"
      "<![if !supportMisalignedColumns]><tr height=0>"
      "<td width=100 style='border:none'></td><td width=100 style='border:none'></td>"
      "<td width=100 style='border:none'></td></tr><![endif]>"
      "</table></body></html>";
  ASSERT_EQ(openAll(write("saved.htm", page)), 1);
  const std::vector<KwpFrame*> tables = frames(kKwpFrameTable);
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(tableText(tables[0]->table()), "one/|two/\nthree/|four/\n");
}

// The table's border attributes: a bare border is one black pixel; the
// light and dark colours take the sides their combination names, over the
// border colour or in its place.
TEST_F(HtmlTableTest, BorderColoursFollowTheTablesAttributes) {
  const uint32_t red = 0x0000FF, green = 0x00FF00, blue = 0xFF0000;  // as the document keeps them
  struct Case {
    const char* attributes;
    uint32_t left, top, right, bottom;  // the first cell's side colours
    int32_t outer;                      // the width of its outer sides
  } cases[] = {
      {"border", 0, 0, 0, 0, 15},
      {"border=2 bordercolorlight=#ff0000", red, red, red, red, 30},
      {"border=2 bordercolor=#00ff00 bordercolorlight=#ff0000", red, red, green, green, 30},
      {"border=2 bordercolordark=#0000ff", blue, blue, blue, blue, 30},
      {"border=2 bordercolorlight=#ff0000 bordercolordark=#0000ff", red, red, blue, blue, 30},
      {"border=2 bordercolor=#ffffff bordercolordark=#0000ff", blue, blue, blue, blue, 30},
      {"border=3 bordercolor=#00ff00", green, green, green, green, 45},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    const std::string page =
        std::string("<html><body><table ") + c.attributes +
        "><tr><td>a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr></table></body></html>";
    ASSERT_EQ(openAll(write("border" + std::to_string(n++) + ".htm", page)), 1);
    const std::vector<KwpFrame*> tables = frames(kKwpFrameTable);
    ASSERT_EQ(tables.size(), 1u);
    KwpCell* cell = tables[0]->table()->getRowAt(0)->getCellAt(0);
    const KwpBorderSet& b = cell->m_borders;
    EXPECT_EQ(b.left().colour, c.left);
    EXPECT_EQ(b.top().colour, c.top);
    EXPECT_EQ(b.right().colour, c.right);
    EXPECT_EQ(b.bottom().colour, c.bottom);
    EXPECT_EQ(b.left().width, c.outer);
    EXPECT_EQ(b.top().width, c.outer);
    EXPECT_EQ(b.right().width, 15);  // an inner side
  }
}

// A table's own background: a style-sheet rule's colour wins over its
// bgcolor unless the table names a border colour; rows of no cells and
// paragraphs put straight into a table make nothing.
TEST_F(HtmlTableTest, TableBackgroundsAndStrayContent) {
  struct Case {
    const char* page;
    uint32_t fill;  // of the first cell; 1 for no table
  } cases[] = {
      {"<style>table{background-color:#0000ff}</style><table "
       "bgcolor=#ff0000><tr><td>a</td></tr></table>",
       0xFF0000},
      {"<style>table{background-color:#0000ff}</style><table bgcolor=#ff0000 bordercolor=#000000>"
       "<tr><td>a</td></tr></table>",
       0x0000FF},
      {"<table bgcolor=#00ff00><tr><td>a</td></tr></table>", 0x00FF00},
      {"<table border=1><tr></tr><tr></tr></table>", 1},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    ASSERT_EQ(openAll(write("fill" + std::to_string(n++) + ".htm",
                            std::string("<html><head></head><body><p>x</p>") + c.page +
                                "<p>y</p></body></html>")),
              1);
    const std::vector<KwpFrame*> tables = frames(kKwpFrameTable);
    if (c.fill == 1) {
      EXPECT_TRUE(tables.empty());
      continue;
    }
    ASSERT_EQ(tables.size(), 1u);
    KwpCell* cell = tables[0]->table()->getRowAt(0)->getCellAt(0);
    ASSERT_NE(cell->m_pFrame->shapeFormat(), nullptr);
    EXPECT_EQ(cell->m_pFrame->shapeFormat()->m_fill.m_crColor, c.fill);
  }
  // A width of 80 percent takes that share of the text's width.
  ASSERT_EQ(openAll(write("wide.htm",
                          "<html><body><table width='80%' border=1><tr><td>a</td></tr></table>"
                          "</body></html>")),
            1);
  const std::vector<KwpFrame*> tables = frames(kKwpFrameTable);
  ASSERT_EQ(tables.size(), 1u);
  KwpPage* page = doc()->getPageAt(1);
  ASSERT_NE(page, nullptr);
  KwpFrame* body = page->getFirstFrame();
  ASSERT_NE(body, nullptr);
  const int32_t width = body->m_rect.right - body->m_rect.left;
  EXPECT_NEAR(tables[0]->m_rect.right - tables[0]->m_rect.left, width * 8 / 10, 30);
}

// Each kind of input as its box: width from its size or caption, and
// inputs of a type the reader does not know made as text fields of their
// own width; a hidden text area makes nothing.
TEST_F(HtmlTableTest, InputKindsTakeTheirBoxes) {
  struct Case {
    const char* control;
    const char* text;  // the box's text, "" for no box
    int32_t pixels;    // its width
  } cases[] = {
      {"<input type=SUBMIT value='Send it'>", "Send it/", 56 + 56 * 3 / 13 + 5},
      {"<input type=password value=ab>", "/", 101},
      {"<input value=v>", "v/", 101},
      {"<input size=''>", "/", 10 * 7 + 10},
      {"<input type=text size=20>", "/", 150},
      {"<input type=file size=4>", "/", 4 * 5 + 10},
      {"<input type=file value=abc>", "abc/", 24 + 24 * 3 / 13 + 5},
      {"<input type=file>", "/", 13},
      {"<select><option>a<option>bbb<option>cc</select>", "a/", 24 + 23},
      {"<select></select>", "/", 16 + 23},
      {"<textarea cols=40 rows=3>t</textarea>", "t/", 301},
      {"<textarea style='visibility: hidden'>t</textarea>", "", 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    ASSERT_EQ(
        openAll(write("input" + std::to_string(n++) + ".htm",
                      std::string("<html><body><form>") + c.control + "</form></body></html>")),
        1);
    const std::vector<KwpFrame*> boxes = frames(kKwpFrameTextBox);
    if (*c.text == 0) {
      EXPECT_TRUE(boxes.empty());
      continue;
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(frameText(boxes[0]), c.text);
    EXPECT_EQ(boxes[0]->m_rect.right - boxes[0]->m_rect.left, c.pixels * 15);
  }
}

// The slots of frame sets: pixels, percentages of the set's width and
// shares of the rest; a slot of 0 shows no frame and the next frame takes
// the next slot; star rows share the page's height; an iframe of a
// percentage takes that share of its frame; a frame's page is set in 120
// twips from its slot's left and top.
TEST_F(HtmlTableTest, FrameSetSlotsShareTheirSet) {
  write("p.htm", "<html><body><p>p</p></body></html>");
  write("q.htm", "<html><body><p>q</p></body></html>");
  write("r.htm", "<html><body><p>r</p></body></html>");
  auto setOf = [&]() -> KwpTable* {
    const std::vector<KwpFrame*> tables = frames(kKwpFrameTable);
    return tables.empty() ? nullptr : tables.back()->table();
  };
  ASSERT_EQ(openAll(write("cols.htm",
                          "<html><frameset cols='100,*,25%'><frame src='p.htm'><frame src='q.htm'>"
                          "<frame src='r.htm'></frameset></html>")),
            1);
  KwpTable* set = setOf();
  ASSERT_NE(set, nullptr);
  KwpRow* row = set->getRowAt(0);
  ASSERT_EQ(row->getCellCount(), 3);
  const int32_t whole = row->getCellAt(2)->getRight() - row->getCellAt(0)->getLeft();
  EXPECT_EQ(row->getCellAt(0)->getRight() - row->getCellAt(0)->getLeft(), 1500);
  EXPECT_NEAR(row->getCellAt(2)->getRight() - row->getCellAt(2)->getLeft(), whole / 4, 15);
  EXPECT_EQ(cellText(row->getCellAt(1)), "q/");
  // Each frame's page stands 120 twips in from its slot's left and top.
  for (int32_t i = 0; i < 3; ++i) {
    const KwpFrame* slot = row->getCellAt(i)->m_pFrame;
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->m_textInsets[0], 120);
    EXPECT_EQ(slot->m_textInsets[1], 120);
    EXPECT_EQ(slot->m_textInsets[2], 0);
    EXPECT_EQ(slot->m_textInsets[3], 0);
  }
  // A slot of 0: the first frame is not shown; the second takes the star.
  ASSERT_EQ(openAll(write("zero.htm",
                          "<html><frameset cols='0,*'><frame src='p.htm'><frame src='q.htm'>"
                          "</frameset></html>")),
            1);
  set = setOf();
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->getRowAt(0)->getCellCount(), 1);
  EXPECT_EQ(cellText(set->getRowAt(0)->getCellAt(0)), "q/");
  // Two star rows: equal halves of a page's height, whatever they hold.
  write("s.htm", "<html><body><p>s</p><p>s</p><p>s</p></body></html>");
  ASSERT_EQ(openAll(write("rows.htm",
                          "<html><frameset rows='*,*'><frame src='p.htm'><frame src='s.htm'>"
                          "</frameset></html>")),
            1);
  set = setOf();
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->getRowCount(), 2);
  KwpCell* top = set->getRowAt(0)->getCellAt(0);
  KwpCell* bottom = set->getRowAt(1)->getCellAt(0);
  EXPECT_EQ(top->getHeight(), bottom->getHeight());
  EXPECT_GE(top->getHeight(), 430 * 15);
  // An iframe half as wide as its frame of 600 pixels: 300 pixels; one
  // without a size 300 by 150.
  write("half.htm",
        "<html><body><iframe src='p.htm' width='50%' height=40></iframe>"
        "<iframe src='q.htm'></iframe></body></html>");
  ASSERT_EQ(openAll(write("outer.htm",
                          "<html><frameset cols='600,*'><frame src='half.htm'><frame src='q.htm'>"
                          "</frameset></html>")),
            1);
  KwpCell* half = nullptr;
  KwpCell* plain = nullptr;
  for (KwpFrame* f : frames(kKwpFrameTable)) {
    KwpCell* c = f->table()->getRowAt(0)->getCellAt(0);
    if (f->table()->getRowAt(0)->getCellCount() != 1) continue;
    if (cellText(c) == "p/") half = c;
    if (cellText(c) == "q/" && plain == nullptr) plain = c;
  }
  ASSERT_NE(half, nullptr);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(half->getRight() - half->getLeft(), 300 * 15);
  EXPECT_EQ(half->m_pFrame->m_textInsets[0], 120);
  EXPECT_EQ(half->m_pFrame->m_textInsets[3], 0);
  EXPECT_EQ(plain->getRight() - plain->getLeft(), 300 * 15);
  EXPECT_GE(plain->getHeight(), 150 * 15);
}

// A line one cell draws on its right or bottom side is its neighbour's
// left or top side as well.
TEST_F(HtmlTableTest, NeighboursShareTheLinesBetweenThem) {
  ASSERT_EQ(
      openAll(write(
          "share.htm",
          "<html><body><table><tr><td style='border-right:1px solid #ff0000'>a</td><td>b</td></tr>"
          "<tr><td style='border-bottom:2px solid #0000ff'>c</td><td>d</td></tr>"
          "<tr><td>e</td><td>f</td></tr></table></body></html>")),
      1);
  const std::vector<KwpFrame*> tables = frames(kKwpFrameTable);
  ASSERT_EQ(tables.size(), 1u);
  KwpTable* t = tables[0]->table();
  KwpCell* b = t->getRowAt(0)->getCellAt(1);
  KwpCell* e = t->getRowAt(2)->getCellAt(0);
  KwpCell* d = t->getRowAt(1)->getCellAt(1);
  EXPECT_EQ(b->m_borders.left().colour, 0x0000FFu);
  EXPECT_EQ(b->m_borders.left().width, t->getRowAt(0)->getCellAt(0)->m_borders.right().width);
  EXPECT_GT(b->m_borders.left().width, 0);
  EXPECT_EQ(e->m_borders.top().colour, 0xFF0000u);
  EXPECT_GT(e->m_borders.top().width, 0);
  // Cells no line touches keep none.
  EXPECT_EQ(d->m_borders.left().width, 0);
  EXPECT_EQ(d->m_borders.top().width, 0);
}

// A table aligned centre or right sits in a paragraph of that alignment;
// one aligned left, or not at all, in a left-aligned one.
// A table aligned right or left floats at that side of the column, level
// with the paragraph after it, whose text goes round it; in a cell it stays
// in its line, and with no paragraph after it it stands in a line of its
// own. It sat in a right-aligned line with the text below it.
TEST_F(HtmlTableTest, TablesAlignedToASideFloatThereWithTheTextRoundThem) {
  const std::string words =
      "words words words words words words words words words words words words words words words "
      "words words words words words words words words words words words words words words words";
  for (const char* align : {"right", "left"}) {
    SCOPED_TRACE(align);
    const bool right = std::string(align) == "right";
    ASSERT_EQ(
        openAll(write(std::string("float-") + align + ".htm",
                      std::string("<html><body><p>before</p><table border=1 width=200 align=") +
                          align + "><tr><td>a</td></tr><tr><td>b</td></tr></table><p>" + words +
                          "</p><table><tr><td><table align=" + align +
                          "><tr><td>in</td></tr></table></td></tr></table>"
                          "<table align=" +
                          align + "><tr><td>last</td></tr></table></body></html>")),
        1);
    const std::vector<KwpFrame*> tables = frames(kKwpFrameTable);
    ASSERT_EQ(tables.size(), 4u);
    KwpFrame* floating = tables[0];
    EXPECT_FALSE(floating->isInline());
    EXPECT_EQ((floating->m_nFlags0 >> 4) & 3, 1);  // text goes round it
    EXPECT_TRUE(tables[2]->isInline()) << "the table in a cell stays in its line";
    EXPECT_FALSE(tables[3]->isInline());
    // Anchored at the start of the paragraph after it, which holds the words.
    KwpLine* first = nullptr;
    for (KwpLine* l = doc()->getFirstBodyLine(); l != nullptr && first == nullptr;
         l = l->nextInFlow()) {
      if (l->getCount() > 0 && l->getAt(0)->getKind() == kKwpCharObject &&
          l->getAt(0)->code == floating->m_nId)
        first = l;
    }
    ASSERT_NE(first, nullptr);
    ASSERT_GT(first->getCount(), 10);
    // At the column's side, level with the paragraph's first line, and the
    // line beside it keeps clear of it.
    KwpFrame* body = first->ownerFrame();
    ASSERT_NE(body, nullptr);
    const int32_t lineTop = body->m_rect.top + first->m_nTop - first->m_nExtentA;
    EXPECT_NEAR(floating->m_rect.top, lineTop, 60);
    const int32_t start = body->m_rect.left + first->m_cellX.at(1);
    const int32_t end = body->m_rect.left + first->m_cellX.at(first->m_cellX.count() - 1);
    if (right) {
      EXPECT_NEAR(floating->m_rect.right, body->m_rect.right, 20);
      EXPECT_LE(end, floating->m_rect.left);
    } else {
      EXPECT_NEAR(floating->m_rect.left, body->m_rect.left, 20);
      EXPECT_GE(start, floating->m_rect.right);
    }
  }
}

TEST_F(HtmlTableTest, AlignedTablesSitInParagraphsOfTheirAlignment) {
  struct Case {
    const char* align;
    uint8_t paragraph;  // 0 left, 1 right, 2 centre
  } cases[] = {{"center", 2}, {"middle", 2}, {"", 0}};  // left and right float: below
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.align);
    ASSERT_EQ(openAll(write("align" + std::to_string(n++) + ".htm",
                            std::string("<html><body><p>x</p><table border=1 align='") + c.align +
                                "'><tr><td>a</td></tr></table></body></html>")),
              1);
    const std::vector<KwpFrame*> tables = frames(kKwpFrameTable);
    ASSERT_EQ(tables.size(), 1u);
    KwpLine* anchor = tables[0]->m_pAnchorLine;
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(doc()->m_paraProps.getAt(anchor->m_nParaIndex).align & 0x0F, c.paragraph);
    EXPECT_NE(tables[0]->m_nFlags1 & 0x01, 0);  // in its line
  }
}

// A picture set to a side floats there at the top of its paragraph with the
// text going round it, in the body and in a table cell, whether its file is
// there or not (a missing one keeps its written size); its style's float
// wins over its align, and two on the left stand side by side. In a
// layer it stays in its line. The text beside it used to start at the foot
// of the picture's blank.
TEST_F(HtmlTableTest, PicturesSetToASideFloatThere) {
  const std::string words =
      "words words words words words words words words words words words words words words words";
  struct Case {
    const char* name;
    std::string page;
    bool floats, right;
  } cases[] = {
      {"cell, missing, left",
       "<table width=500><tr><td><img src='gone.gif' align=left width=100 height=80>" + words + "</td></tr></table>",
       true, false},
      {"body, right", "<p><img src='gone.gif' align=RIGHT width=100 height=80>" + words + "</p>", true, true},
      {"style float wins", "<p><img src='gone.gif' align=right style='float:left' width=100 height=80>" + words +
                               "</p>", true, false},
      {"centre stays", "<p><img src='gone.gif' align=center width=100 height=80>" + words + "</p>", false, false},
      {"layer stays", "<div style='position:absolute;left:10pt;top:10pt;width:300pt;height:200pt'><p>"
                      "<img src='gone.gif' align=left width=100 height=80>" + words + "</p></div>", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(openAll(write("side.htm", std::string("<html><body>") + c.page + "</body></html>")), 1);
    const std::vector<KwpFrame*> pictures = frames(kKwpFramePicture);
    ASSERT_EQ(pictures.size(), 1u);
    KwpFrame* p = pictures[0];
    EXPECT_EQ(p->m_rect.right - p->m_rect.left, 1500);
    EXPECT_EQ(p->m_rect.bottom - p->m_rect.top, 1200);
    EXPECT_EQ(!p->isInline(), c.floats);
    if (!c.floats) continue;
    EXPECT_EQ((p->m_nFlags0 >> 4) & 3, 1);  // text goes round it
    // The line that anchors it: level with it, and clear of it.
    KwpLine* first = p->m_pAnchorLine;
    for (KwpFrame* f = doc()->m_floatFrames.first(); first == nullptr && f != nullptr; f = doc()->m_floatFrames.next(f)) {
      KwpLinkedText* text = f->linkedText();
      for (KwpLine* l = text != nullptr ? text->first() : nullptr; l != nullptr && first == nullptr; l = text->nextInList(l)) {
        if (l->getCount() > 0 && l->getAt(0)->getKind() == kKwpCharObject && l->getAt(0)->code == p->m_nId) first = l;
      }
    }
    for (KwpLine* l = doc()->getFirstBodyLine(); first == nullptr && l != nullptr; l = l->nextInFlow()) {
      if (l->getCount() > 0 && l->getAt(0)->getKind() == kKwpCharObject && l->getAt(0)->code == p->m_nId) first = l;
    }
    ASSERT_NE(first, nullptr);
    KwpFrame* owner = first->ownerFrame();
    ASSERT_NE(owner, nullptr);
    const int32_t lineTop = owner->m_rect.top + first->m_nTop - first->m_nExtentA;
    EXPECT_NEAR(p->m_rect.top, lineTop, 120);
    // A line of text, not one as tall as the picture.
    EXPECT_LT(first->m_nExtentA + first->m_nExtentB, 600);
    ASSERT_GT(first->m_cellX.count(), 3u);
    const int32_t start = owner->m_rect.left + first->m_cellX.at(1);
    const int32_t end = owner->m_rect.left + first->m_cellX.at(first->m_cellX.count() - 1);
    if (c.right) {
      EXPECT_NEAR(p->m_rect.right, owner->m_rect.right, 200);
      EXPECT_LE(end, p->m_rect.left);
    } else {
      EXPECT_NEAR(p->m_rect.left, owner->m_rect.left, 200);
      EXPECT_GE(start, p->m_rect.right);
    }
    // A cell holds it whole.
    if (owner->m_nType == kKwpFrameCell) EXPECT_GE(owner->m_rect.bottom, p->m_rect.bottom);
  }
  // Two on the left: side by side, the second past the first.
  ASSERT_EQ(openAll(write("two.htm", "<p><img src='a.gif' align=left width=50 height=40>"
                                     "<img src='b.gif' align=left width=60 height=40>" + words + "</p>")), 1);
  const std::vector<KwpFrame*> two = frames(kKwpFramePicture);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_FALSE(two[0]->isInline());
  EXPECT_FALSE(two[1]->isInline());
  EXPECT_EQ(two[1]->m_rect.left, two[0]->m_rect.right);
  EXPECT_EQ(two[1]->m_rect.top, two[0]->m_rect.top);
}

// A row's or a cell's background fills its cells and draws no line: a
// table with no border has no lines round its cells, one with a border its
// borders alone (the fill drew a black frame of its own).
TEST_F(HtmlTableTest, CellBackgroundsDrawNoLines) {
  const struct {
    const char* table;
    bool borders;
  } cases[] = {
      {"<table border=0><tr bgcolor='#CCCCFF'><td>a</td></tr></table>", false},
      {"<table><tr><td bgcolor=yellow>a</td></tr></table>", false},
      {"<table border=0><tr><td><table border=0 width=100%><tr bgcolor='#CCCCFF'><td>a</td></tr></table></td></tr>"
       "</table>", false},
      {"<table border=1><tr bgcolor='#CCCCFF'><td>a</td></tr></table>", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    ASSERT_EQ(openAll(write("fill.htm", std::string("<html><body><p>above</p>") + c.table + "</body></html>")), 1);
    int32_t filled = 0;
    for (KwpFrame* tf : frames(kKwpFrameTable)) {
      for (KwpRow* r = tf->table()->getRowAt(0); r != nullptr; r = r->next()) {
        for (int32_t i = 0; i < r->getCellCount(); ++i) {
          KwpCell* cell = r->getCellAt(i);
          KrShapeFormat* format = cell->m_pFrame != nullptr ? cell->m_pFrame->shapeFormat() : nullptr;
          if (format == nullptr || format->m_fill.m_nType != kFillSolid) continue;
          ++filled;
          EXPECT_EQ(format->m_line.m_nStyle, 0);
          int32_t drawn = 0;
          for (const KwpBorder& side : cell->m_borders.m_sides) drawn += side.width > 0 && side.colour != kKwpNoColour;
          EXPECT_EQ(drawn, c.borders ? 4 : 0);
        }
      }
    }
    EXPECT_EQ(filled, 1);
  }
}

// A nested table that makes its cell's row grow after the load pushes what
// follows the outer table down with it: the next table starts below the
// outer one (it ran under the nested table's last row).
TEST_F(HtmlTableTest, TextAfterATableMovesWithItsGrownRows) {
  ASSERT_EQ(openAll(write("grown.htm",
                          "<html><body><table border=1 width=100%><tr><td><p>para</p>"
                          "<table border=1 width=100%><tr><td>one</td></tr><tr><td>two</td></tr></table>"
                          "</td></tr></table><table border=1 width=60%><tr><td>after</td></tr></table>"
                          "</body></html>")),
            1);
  const std::vector<KwpFrame*> tables = frames(kKwpFrameTable);
  ASSERT_EQ(tables.size(), 3u);
  KwpFrame* outer = nullptr;
  KwpFrame* after = nullptr;
  for (KwpFrame* f : tables) {
    const std::string text = tableText(f->table());
    if (text.find("after") != std::string::npos) after = f;
    if (text.find("para") != std::string::npos) outer = f;
  }
  ASSERT_NE(outer, nullptr);
  ASSERT_NE(after, nullptr);
  EXPECT_GE(after->m_rect.top, outer->m_rect.bottom);
  // The outer table holds the nested one.
  for (KwpFrame* f : tables) {
    if (f != outer && f != after) EXPECT_LE(f->m_rect.bottom, outer->m_rect.bottom);
  }
}

// Paragraph elements take no spacing in a table cell, not even from their
// own margins; the cell's text stands as the cell places it.
TEST_F(HtmlTableTest, ParagraphsInCellsTakeNoSpacing) {
  ASSERT_EQ(openAll(write("cellparas.html",
                          "<html><body><table><tr><td><p>one</p><p style='margin-top:30px'>two</p>"
                          "<div>three</div></td></tr></table><p>after</p></body></html>")),
            1);
  const std::vector<KwpFrame*> tables = frames(kKwpFrameTable);
  ASSERT_EQ(tables.size(), 1u);
  KwpCell* cell = tables[0]->table()->getRowAt(0)->getCellAt(0);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cellText(cell), "one/two/three/");
  KwpLinkedText* text = cell->m_pFrame->linkedText();
  ASSERT_NE(text, nullptr);
  for (KwpLine* l = text->first(); l != nullptr; l = text->nextInList(l)) {
    const KwpParaProps& pp = doc()->m_paraProps.getAt(l->m_nParaIndex);
    EXPECT_EQ(pp.spaceBefore, 0);
    EXPECT_EQ(pp.spaceAfter, 0);
  }
}

// A cell that holds a picture and nothing else fits it: no insets and a
// single-spaced line; a cell with text beside its picture keeps both.
TEST_F(HtmlTableTest, ACellOfOnePictureFitsIt) {
  ASSERT_EQ(openAll(write("onepicture.html",
                          "<html><body><table border=1 cellpadding=5><tr>"
                          "<td>\n<img src='gone.gif' width=100 height=80>\n</td>"
                          "<td><img src='gone.gif' width=100 height=80> words</td>"
                          "</tr></table></body></html>")),
            1);
  const std::vector<KwpFrame*> tables = frames(kKwpFrameTable);
  ASSERT_EQ(tables.size(), 1u);
  KwpRow* row = tables[0]->table()->getRowAt(0);
  ASSERT_NE(row, nullptr);
  ASSERT_EQ(row->getCellCount(), 2);
  const KwpFrame* alone = row->getCellAt(0)->m_pFrame;
  const KwpFrame* beside = row->getCellAt(1)->m_pFrame;
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(alone->m_textInsets[k], 0) << k;
    EXPECT_GT(beside->m_textInsets[k], 0) << k;
  }
  const KwpLine* line = const_cast<KwpFrame*>(alone)->linkedText()->first();
  ASSERT_NE(line, nullptr);
  const KwpParaProps& pp = doc()->m_paraProps.getAt(line->m_nParaIndex);
  EXPECT_EQ(pp.lineRule, 1);
  EXPECT_EQ(pp.lineValue, 100.0);
  const KwpLine* other = const_cast<KwpFrame*>(beside)->linkedText()->first();
  EXPECT_NE(doc()->m_paraProps.getAt(other->m_nParaIndex).lineValue, 100.0);
}

// A cell's insets are the table's padding and spacing: 3 and 2 pixels
// without the attributes, their values (in pixels) with them.
TEST_F(HtmlTableTest, CellInsetsComeFromPaddingAndSpacing) {
  const struct {
    const char* attributes;
    int32_t inset;
  } kCases[] = {{"", 75}, {" cellpadding=1", 45}, {" cellpadding=0 cellspacing=0", 15},
                {" cellpadding=4 cellspacing=4", 120}, {" cellpadding", 75}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.attributes);
    ASSERT_EQ(openAll(write("insets.html", std::string("<html><body><table") + c.attributes +
                                               "><tr><td>words</td></tr></table></body></html>")),
              1);
    const std::vector<KwpFrame*> tables = frames(kKwpFrameTable);
    ASSERT_EQ(tables.size(), 1u);
    const KwpFrame* cell = tables[0]->table()->getRowAt(0)->getCellAt(0)->m_pFrame;
    for (int k = 0; k < 4; ++k) EXPECT_EQ(cell->m_textInsets[k], c.inset) << k;
  }
}

// Pictures floated to one side in a paragraph stand beside each other, in
// their order: a second one on the right stands left of the first, not over
// it.
TEST_F(HtmlTableTest, PicturesFloatedToOneSideStandSideBySide) {
  std::string words;
  for (int i = 0; i < 60; ++i) words += "word ";
  for (const char* side : {"right", "left"}) {
    SCOPED_TRACE(side);
    ASSERT_EQ(openAll(write("two.htm", std::string("<html><body><p><img src='gone.gif' align=") + side +
                                           " width=100 height=80><img src='gone.gif' align=" + side +
                                           " width=50 height=40>" + words + "</p></body></html>")),
              1);
    const std::vector<KwpFrame*> pictures = frames(kKwpFramePicture);
    ASSERT_EQ(pictures.size(), 2u);
    const KrRect a = pictures[0]->m_rect, b = pictures[1]->m_rect;
    EXPECT_EQ(a.right - a.left, 1500);
    EXPECT_EQ(b.right - b.left, 750);
    if (std::string(side) == "right") {
      EXPECT_NEAR(b.right, a.left, 15);
    } else {
      EXPECT_NEAR(b.left, a.right, 15);
    }
    EXPECT_NEAR(b.top, a.top, 15);
  }
}
