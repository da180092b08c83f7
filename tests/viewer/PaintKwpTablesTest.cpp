// The word processor's table commands on opened documents: a table
// inserted at the caret, typed into with Tab between its cells, grown by a
// row and merged, and every step undone back to the inserted table; rows
// and columns inserted and deleted, cells merged and split on the tables
// of real documents, each undone back to the table it started from; and
// hostile blocks that must stay bounded.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "common/KrTestHeap.h"
#include "font/FontEngine.h"
#include "graphics/KrPainter.h"
#include "hwp/HwpImporter.h"
#include "image/KrDib.h"
#include "kwp/KwpCaret.h"
#include "kwp/KwpDoc.h"
#include "kwp/KwpFrame.h"
#include "kwp/KwpFrameList.h"
#include "kwp/KwpLine.h"
#include "kwp/KwpLinkedText.h"
#include "kwp/KwpObjRing.h"
#include "kwp/KwpPage.h"
#include "kwp/KwpTable.h"
#include "kwp/KwpTableSelection.h"
#include "kwp/KwpTableStyle.h"
#include "officex/docx/DocxLoader.h"
#include "rtf/RtfImporter.h"
#include "tests/KrCorpusFiles.h"
#include "viewer/KrDocView.h"
#include "viewer/KwpSession.h"
#include "viewer/PaintKwp.h"
#include "viewer/PaintKwpTables.h"
#include "word/DocFilter.h"

namespace {

// These tests drive the table commands as a host would and check the result through the document
// model and the painted screen. A test opens a file into the shared session, puts the caret or a
// block in a table, sends a command and compares a text description, and often the pixels, with
// those taken before. Commands act on the caret or block, so it has to be placed before each edit.
// Tables are looked up again after edits and undos, since a table pointer need not outlive them.
// The view is shared through the global context.
class PaintKwpTablesTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    context()->m_nCurScreenWidth = 480;
    context()->m_nCurScreenHeight = 800;
    context()->m_nResolution = context()->m_nDeviceResolution = 160;
    m_font = FontEngine::Get();
    m_view = new KrDocView();
    m_view->m_nResX = m_view->m_nResY = 160;
    m_view->m_nViewKind = 1;
    m_view->m_nCurPage = 1;
    m_view->m_nDocumentClass = 1;
    context()->m_pDocument = m_view;
    // The readers for the four imported formats are installed before a test opens a file.
    DocxInstallReader();
    DocInstallReader();
    RtfInstallReader();
    HwpInstallReader();
  }
  void TearDown() override {
    // The context lets go of the view before the view is deleted. The painter and the screen
    // bitmap are deleted first, because they are reached through the view.
    context()->m_pDocument = nullptr;
    delete m_view->m_pPainter;
    delete m_view->m_dibScreen.pDib;
    delete m_view;
    KwpSession::release();
    if (m_font != nullptr) FontEngine::Release(m_font);
    KrTestHeap::TearDown();
  }

  // Opens a corpus file in the session and switches the view to editing. The result is null when
  // the file cannot be opened. The document belongs to the session, so the pointer is good only
  // until KwpSession::release().
  KwpDoc* open(const std::string& relative) {
    const std::string path = KrCorpusDir() + "/" + relative;
    if (KwpSession::open(nullptr, path.c_str(), 1, nullptr) != 1) return nullptr;
    KwpDoc* doc = KwpDoc::current();
    if (doc != nullptr) SetEditMode_KWP(m_view, 1);
    return doc;
  }

  // The screen image of the current page.
  std::vector<uint8_t> pixels() {
    KwpDoc* doc = KwpDoc::current();
    // The redraw is requested first so that the update paints the document's present state.
    doc->requestRedraw(nullptr, false);
    UpdateScreen_KWP(m_view, 1, 1, 0, 0, 0, 0);
    KrDib* dib = m_view->m_dibScreen.pDib;
    if (dib == nullptr) return {};
    int32_t w = 0, h = 0;
    dib->size(&w, &h);
    const uint8_t* bits = dib->bits();
    // The bytes are copied out, height times bytes per line, so an earlier image can still be
    // compared after the screen has been painted again.
    return std::vector<uint8_t>(bits, bits + static_cast<size_t>(h) * dib->bytesPerLine(8));
  }

  // The page without caret or block.
  std::vector<uint8_t> pagePixels(KwpDoc* doc) {
    // A block is turned back into a caret first, and then the caret is switched off, so neither
    // shows in the image. The caret is gone afterwards, and a test must place it again before its
    // next command.
    if (doc->m_tableSel.hasBlock()) doc->m_tableSel.endBlockToCaret();
    doc->m_caret.setMode(kKwpCaretNone);
    return pixels();
  }

  FontEngineHandle* m_font = nullptr;
  KrDocView* m_view = nullptr;
};

// The first table of the document: flowing tables first, then the pages'
// own frames.
KwpTable* FirstTable(KwpDoc* doc) {
  for (KwpFrame* f = doc->m_floatFrames.first(); f != nullptr; f = doc->m_floatFrames.next(f)) {
    // A table may be continued in several parts, each with its own frame. Going to the first part
    // gives callers the same starting point whichever part was found.
    if (f->m_nType == kKwpFrameTable && f->table() != nullptr) return f->table()->firstPart();
  }
  for (int32_t p = 1; p <= doc->getPageCount(); ++p) {
    KwpPage* page = doc->getPageAt(p);
    KwpFrameList* ring = page != nullptr ? page->bodyRing() : nullptr;
    for (KwpFrame* f = ring != nullptr ? ring->first() : nullptr; f != nullptr; f = ring->next(f)) {
      if (f->m_nType == kKwpFrameTable && f->table() != nullptr) return f->table()->firstPart();
    }
  }
  return nullptr;
}

// Collects the printable ASCII characters of a cell, line after line with nothing between them.
// Other codes are left out, so two paragraphs "one" and "two" read "onetwo". A cell without a
// frame or text gives an empty string.
std::string CellText(const KwpCell* c) {
  std::string s;
  KwpLinkedText* text = c->m_pFrame != nullptr ? c->m_pFrame->linkedText() : nullptr;
  for (KwpLine* l = text != nullptr ? text->first() : nullptr; l != nullptr; l = text->nextInList(l)) {
    for (int32_t i = 0; i < l->getCount(); ++i) {
      const uint16_t code = l->getAt(i)->code;
      if (code >= 32 && code < 127) s += static_cast<char>(code);
    }
  }
  return s;
}

// The table as text: per row its cells' rectangles (relative to the first
// part's frame), borders' widths and texts.
std::string Describe(KwpTable* table) {
  std::ostringstream out;
  // A missing table has a description of its own, so comparisons still work when a command has
  // removed the table.
  if (table == nullptr) return "no table";
  // Left and right edges are taken relative to the first part's frame and only the height of a
  // cell is written, so a table that merely moves on the page keeps its description.
  const KrRect origin = table->m_pFrame != nullptr ? table->m_pFrame->m_rect : KrRect();
  for (KwpTable* t = table; t != nullptr; t = t->m_pNextPart) {
    for (KwpRow* r = t->m_pFirstRow; r != nullptr; r = r->m_pNext) {
      for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
        if (c->m_pFrame == nullptr) {
          out << "[no frame]";
          continue;
        }
        const KrRect& rc = c->m_pFrame->m_rect;
        out << "[" << rc.left - origin.left << "," << rc.right - origin.left << " "
            << rc.bottom - rc.top << " '" << CellText(c) << "']";
      }
      out << "\n";
    }
    // The mark closes each part, so a row that moves from one part to the next changes the
    // description even if its cells stay the same.
    out << "--\n";
  }
  return out.str();
}

int32_t Rows(KwpTable* t) {
  int32_t rows = 0, columns = 0;
  KwpTable::getDimensions(t, &rows, &columns);
  return rows;
}

int32_t Columns(KwpTable* t) {
  int32_t rows = 0, columns = 0;
  KwpTable::getDimensions(t, &rows, &columns);
  return columns;
}

// The caret at the start of the first cell's text.
bool CaretInFirstCell(KwpDoc* doc, KwpTable* t) {
  KwpTableSelection& sel = doc->m_tableSel;
  // The selection is given the document's view before the caret is placed. A null table or one
  // without cells gives false, which lets callers pass FirstTable's result directly.
  sel.setView(&doc->m_view);
  return t != nullptr && t->firstCell() != nullptr && sel.putCaretInCell(t->firstCell());
}

TEST_F(PaintKwpTablesTest, ATableTypedInGrownAndMergedUndoesBackToTheInsertedTable) {
  KwpDoc* doc = open("text/sample-english.bom.txt");
  ASSERT_NE(doc, nullptr);
  KwpLine* line = doc->getPageAt(1)->getFirstTextLine();
  ASSERT_NE(line, nullptr);
  doc->m_caret.setLine(line, 0, kKwpCaretInsert, false, false);
  // CreateTable_KWP answers 0 for success, unlike TableCellCommand_KWP and UndoRedo_KWP, which
  // answer 1.
  ASSERT_EQ(CreateTable_KWP(m_view, 3, 3, 0, 0), 0);
  KwpTable* t = doc->m_tableSel.currentTable();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(Rows(t), 3);
  EXPECT_EQ(Columns(t), 3);
  const std::string inserted = Describe(t);
  const std::vector<uint8_t> insertedPixels = pixels();
  // Two empty images would compare equal, so the final pixel check means something only if this
  // one has content.
  ASSERT_FALSE(insertedPixels.empty());

  // Typing with Tab between the cells.
  ASSERT_TRUE(CaretInFirstCell(doc, t));
  for (const char* word : {"one", "two", "three"}) {
    for (const char* p = word; *p != 0; ++p) HandleKey_KWP(m_view, 273, *p, 1, 0, 0);
    // Tab also follows the third word. With three columns it carries the caret from the end of the
    // first row into the second, and the row command below starts from there.
    HandleKey_KWP(m_view, 273, 9, 1, 0, 0);
  }
  t = FirstTable(doc);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(CellText(t->firstCell()), "one");
  EXPECT_EQ(CellText(t->firstCell()->m_pNext), "two");
  EXPECT_EQ(CellText(t->firstCell()->m_pNext->m_pNext), "three");
  const std::string typed = Describe(t);

  // A row below the caret's cell (the second row now), then the first two
  // cells of the first row merged.
  EXPECT_EQ(TableCellCommand_KWP(m_view, 525, 3, 0, 0), 1);
  t = FirstTable(doc);
  EXPECT_EQ(Rows(t), 4);
  KwpTableSelection& sel = doc->m_tableSel;
  // The block starts as the first cell alone. Its ends are saved before the key extends it, and
  // one step to the right makes it two cells.
  ASSERT_EQ(sel.selectCell(t->firstCell()), 1);
  sel.saveEnds();
  sel.extendByKey(39);  // right
  EXPECT_EQ(TableCellCommand_KWP(m_view, 527, 0, 0, 0), 1);
  t = FirstTable(doc);
  // Three cells less the one taken in by the merge leave two, and the merged cell holds both texts
  // in order.
  EXPECT_EQ(t->m_pFirstRow->getCellCount(), 2);
  EXPECT_EQ(CellText(t->firstCell()), "onetwo");

  // Undo: the merge, the row, then the typing.
  ASSERT_EQ(UndoRedo_KWP(m_view, true), 1);
  EXPECT_EQ(Rows(FirstTable(doc)), 4);
  EXPECT_EQ(FirstTable(doc)->m_pFirstRow->getCellCount(), 3);
  ASSERT_EQ(UndoRedo_KWP(m_view, true), 1);
  EXPECT_EQ(Describe(FirstTable(doc)), typed);
  // The number of undo steps the typing takes is not fixed here, so the loop goes on until the
  // first cell is empty. "one" was typed first, so the later words are gone by then. Stopping
  // there also matters because a further undo could take back the insertion of the table itself.
  while (CellText(FirstTable(doc)->firstCell()) != "" && UndoRedo_KWP(m_view, true) == 1) {
  }
  t = FirstTable(doc);
  EXPECT_EQ(Describe(t), inserted);
  EXPECT_EQ(Rows(t), 3);
  EXPECT_EQ(Columns(t), 3);
  EXPECT_TRUE(pixels() == insertedPixels) << "the page looks as it did after the insertion";
}

// Every edit of the table is one undo step that gives the table back
// exactly, on tables of several importers: merged cells, nested tables,
// rows of uneven cells.
TEST_F(PaintKwpTablesTest, EditsOfImportedTablesUndoExactly) {
  struct Edit {
    const char* name;
    // These are the command and its three arguments. For 525 the first argument picks the side: 0
    // left, 1 right, 2 above, 3 below. For 526 it picks row (0) or column (1). For 528 the second
    // and third are the rows and columns to split into.
    int32_t code, a, b, c;
    bool block;  // a two-cell block first (merge), else the caret's cell
  };
  const Edit edits[] = {
      {"row below", 525, 3, 0, 0, false},  {"row above", 525, 2, 0, 0, false},
      {"column left", 525, 0, 0, 0, false}, {"column right", 525, 1, 0, 0, false},
      {"delete row", 526, 0, 0, 0, false},  {"delete column", 526, 1, 0, 0, false},
      {"merge", 527, 0, 0, 0, true},        {"split 2x2", 528, 0, 2, 2, false},
  };
  const char* files[] = {
      "docx/HC029-Table-Merged-Cells.docx", "docx/tbl-having-tables.docx",
      "docx/TestTableColumns.docx",         "doc/table-merges.doc",
      "doc/innertable.doc",                 "rtf/rtfpipe-merged_cells.rtf",
      "hwp/hwplib-merging-cell.hwp",
  };
  for (const char* file : files) {
    SCOPED_TRACE(file);
    KwpDoc* doc = open(file);
    // A file that fails to open or has no table is recorded as a failure, and the loop goes on so
    // that the other files are still tested.
    if (doc == nullptr) {
      ADD_FAILURE() << "cannot open";
      continue;
    }
    KwpTable* t = FirstTable(doc);
    if (t == nullptr) {
      ADD_FAILURE() << "no table";
      KwpSession::release();
      continue;
    }
    const std::string before = Describe(t);
    // Both snapshots are taken once per file. Each edit is undone before the next one starts, so
    // all edits are measured against the same state.
    const std::vector<uint8_t> beforePixels = pagePixels(doc);
    for (const Edit& e : edits) {
      SCOPED_TRACE(e.name);
      t = FirstTable(doc);
      // The previous round ended with pagePixels, which switches the caret off, so it is put back
      // for every edit.
      ASSERT_TRUE(CaretInFirstCell(doc, t));
      if (e.block) {
        KwpTableSelection& sel = doc->m_tableSel;
        ASSERT_EQ(sel.selectCell(t->firstCell()), 1);
        sel.saveEnds();
        sel.extendByKey(39);
      }
      const int32_t r = TableCellCommand_KWP(m_view, e.code, e.a, e.b, e.c);
      // Rows and columns can always be added next to a cell.
      if (e.code == 525) EXPECT_EQ(r, 1);
      // Some tables refuse some edits. A refused command must leave the table alone, and the round
      // ends without an undo because there is no edit to take back.
      if (r != 1) {
        EXPECT_EQ(Describe(FirstTable(doc)), before) << "a refused command changed the table";
        continue;
      }
      // A command that reports success must have changed something, otherwise the undo check below
      // would pass without proving anything.
      EXPECT_NE(Describe(FirstTable(doc)), before);
      ASSERT_EQ(UndoRedo_KWP(m_view, true), 1);
      EXPECT_EQ(Describe(FirstTable(doc)), before);
      EXPECT_TRUE(pagePixels(doc) == beforePixels) << "the page looks as before the edit";
    }
    EXPECT_EQ(Describe(FirstTable(doc)), before);
    KwpSession::release();
  }
}


// A document with a table of rows x columns at the start of its text, the
// caret in its first cell.
class PaintKwpTableEditTest : public PaintKwpTablesTest {
 protected:
  // Opens the sample text, inserts the table at the start of its first line and moves the caret
  // into its first cell. Null means that one of these steps failed, so tests assert on the result
  // before they go on.
  KwpTable* start(int32_t rows, int32_t columns) {
    KwpDoc* doc = open("text/sample-english.bom.txt");
    if (doc == nullptr) return nullptr;
    KwpLine* line = doc->getPageAt(1)->getFirstTextLine();
    if (line == nullptr) return nullptr;
    doc->m_caret.setLine(line, 0, kKwpCaretInsert, false, false);
    if (CreateTable_KWP(m_view, rows, columns, 0, 0) != 0) return nullptr;
    KwpTable* t = FirstTable(doc);
    return CaretInFirstCell(doc, t) ? t : nullptr;
  }
  // The selection is fetched from the current document on every call, so it stays right after a
  // test has released the session and opened another document. A document must be open.
  KwpTableSelection& sel() { return KwpDoc::current()->m_tableSel; }
};

TEST_F(PaintKwpTableEditTest, QueriesAnswerFixedValuesWithoutATableAndTheTableWithOne) {
  // No document: every query answers its failure and writes nothing.
  int32_t a = -7, b = -7;
  int32_t five[5] = {-7, -7, -7, -7, -7};
  uint8_t record[68];
  std::memset(record, 0xAB, sizeof record);
  EXPECT_EQ(CanCellDelete_KWP(), 0);
  EXPECT_EQ(GetSplitCellMaxNum_KWP(&a, &b), 0);
  EXPECT_EQ(GetCellProperty_KWP(five), 0);
  EXPECT_EQ(GetBorderProperty_KWP(record, sizeof record), 0);
  EXPECT_EQ(GetTableMaxRowCol_KWP(&a, &b), 0);
  EXPECT_EQ(GetTableStyleInfo_KWP(&a, &b), 0);
  EXPECT_EQ(GetCellStatusInfo_KWP(), 0);
  EXPECT_EQ(a, -7);
  EXPECT_EQ(b, -7);
  EXPECT_EQ(five[0], -7);
  EXPECT_EQ(record[4], 0xAB);

  // A document without a table: the same.
  KwpDoc* doc = open("text/sample-english.bom.txt");
  ASSERT_NE(doc, nullptr);
  doc->m_caret.setLine(doc->getPageAt(1)->getFirstTextLine(), 0, kKwpCaretInsert, false, false);
  EXPECT_EQ(GetTableMaxRowCol_KWP(&a, &b), 0);
  EXPECT_EQ(GetTableStyleInfo_KWP(&a, &b), 0);
  EXPECT_EQ(GetCellProperty_KWP(five), 0);
  EXPECT_EQ(GetCellStatusInfo_KWP(), 0);
  EXPECT_EQ(GetSplitCellMaxNum_KWP(&a, &b), 0);
  // The plain document is closed here, since start() opens its own copy.
  KwpSession::release();

  // A 3 x 4 table styled with style 2, the caret in its first cell.
  KwpTable* t = start(3, 4);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(TableStyle_KWP(m_view, 2, 0, 0), 1);
  struct Case {
    const char* what;
    int32_t got, want;
  };
  int32_t rows = 0, columns = 0, id = 0, options = 0, splitRows = 0, splitColumns = 0;
  ASSERT_EQ(GetTableMaxRowCol_KWP(&rows, &columns), 1);
  ASSERT_EQ(GetTableStyleInfo_KWP(&id, &options), 1);
  ASSERT_EQ(GetSplitCellMaxNum_KWP(&splitRows, &splitColumns), 1);
  const Case cases[] = {
      {"rows", rows, 3},
      {"columns", columns, 4},
      {"style id", id, 2},
      {"style options", options, static_cast<int32_t>(KwpTableStyle::defaultOptions(2))},
      {"split rows", splitRows, 10},
      {"split columns", splitColumns, 10},
      {"delete kind of an inner cell", CanCellDelete_KWP(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;

  // The block of the whole table: whole-table deletes, the border record
  // with the table's style.
  ASSERT_TRUE(sel().selectWholeTable());
  sel().normalize();
  EXPECT_EQ(CanCellDelete_KWP(), 4);
  std::memset(record, 0, sizeof record);
  ASSERT_EQ(GetBorderProperty_KWP(record, sizeof record), 1);
  // The style id is read as a 16-bit number with its low byte first: bytes 2 and 0 give 2.
  EXPECT_EQ(record[2] | record[3] << 8, 2);
  EXPECT_NE(GetCellStatusInfo_KWP() & 0x100, 0) << "a block of many cells can be split";
  // The record is 68 bytes long, so 67 is the largest size that is too small.
  ASSERT_EQ(GetBorderProperty_KWP(record, 67), 0) << "a short record is refused";
}

TEST_F(PaintKwpTableEditTest, PenLineTypesMapToStoredCodesAndBack) {
  struct Case {
    // The mapping does not run back one to one. Type 5 and the unknown types 2, 22 and -1 are
    // stored as 257, which reads back as 15, and type 19 is stored as 4865, which also reads back
    // as 15.
    int32_t hostType, code, readBack;
  };
  const Case cases[] = {
      {3, 261, 3},    {4, 259, 4},   {5, 257, 15}, {6, 258, 17},  {8, 264, 8},   {9, 262, 9},
      {10, 265, 10},  {11, 267, 11}, {12, 266, 12}, {19, 4865, 15}, {20, 1025, 20}, {21, 1281, 21},
      {2, 257, 15},   {22, 257, 15}, {-1, 257, 15},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DrawCellLineCode(c.hostType), c.code) << c.hostType;
    EXPECT_EQ(DrawCellLineHostType(c.code), c.readBack) << c.hostType;
  }
  // These codes come from none of the types above, yet the reading side knows the first two. A
  // code it does not know, such as 7, gives 0.
  EXPECT_EQ(DrawCellLineHostType(0x0205), 6);
  EXPECT_EQ(DrawCellLineHostType(0x0305), 19);
  EXPECT_EQ(DrawCellLineHostType(7), 0);
  ASSERT_NE(start(2, 2), nullptr);
  // Type 8 is one that the table above reads back unchanged, so all three values can be compared
  // directly.
  SetDrawCellLineProperty_KWP(8, 30, 0x123456);
  int32_t type = 0, width = 0, colour = 0;
  ASSERT_EQ(GetDrawCellLineProperty_KWP(&type, &width, &colour), 1);
  EXPECT_EQ(type, 8);
  EXPECT_EQ(width, 30);
  EXPECT_EQ(colour, 0x123456);
}

TEST_F(PaintKwpTableEditTest, EqualHeightsAndWidthsAndUndo) {
  KwpTable* t = start(3, 3);
  ASSERT_NE(t, nullptr);
  // Rows of 300, 400 and 500 twips: equal heights give each 400.
  int32_t h = 300;
  std::vector<KwpRow*> rows;
  for (KwpRow* r = t->m_pFirstRow; r != nullptr; r = r->m_pNext) rows.push_back(r);
  ASSERT_EQ(rows.size(), 3u);
  // The cells are moved by hand: each row starts where the last one ended, and all cells of a row
  // get the same top and bottom.
  int32_t y = rows[0]->m_pFirstCell->getTop();
  for (KwpRow* r : rows) {
    for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
      c->m_pFrame->m_rect.top = y;
      c->m_pFrame->m_rect.bottom = y + h;
    }
    y += h;
    h += 100;
  }
  // The frame's bottom follows the last row, so the table still encloses its cells before the
  // command runs.
  t->m_pFrame->m_rect.bottom = y;
  // The snapshot is taken after the heights were set by hand, because undo returns to this state
  // and not to the table as it was inserted.
  const std::string before = Describe(t);
  ASSERT_TRUE(sel().selectWholeTable());
  sel().normalize();
  EXPECT_EQ(TableCellCommand_KWP(m_view, 547, 0, 0, 0), 1);
  t = FirstTable(KwpDoc::current());
  for (KwpRow* r = t->m_pFirstRow; r != nullptr; r = r->m_pNext) {
    for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) EXPECT_EQ(c->getHeight(), 400);
  }
  // Already equal: refused.
  ASSERT_TRUE(sel().selectWholeTable());
  sel().normalize();
  // The refused command must leave no undo step. The single undo below then takes back the first
  // equalizing and restores 300, 400 and 500.
  EXPECT_EQ(TableCellCommand_KWP(m_view, 547, 0, 0, 0), 0);
  ASSERT_EQ(UndoRedo_KWP(m_view, true), 1);
  EXPECT_EQ(Describe(FirstTable(KwpDoc::current())), before);

  // Three cells of 1000 twips together become 333, 333 and 334.
  t = FirstTable(KwpDoc::current());
  KwpCell* c0 = t->firstCell();
  KwpCell* c1 = c0->m_pNext;
  KwpCell* c2 = c1->m_pNext;
  const int32_t left = c0->getLeft();
  for (KwpRow* r = t->m_pFirstRow; r != nullptr; r = r->m_pNext) {
    KwpCell* c = r->m_pFirstCell;
    // The edges give widths of 200, 300 and 500 in every row. The equal share is 1000 / 3 = 333
    // with 1 left over, which goes to the last cell, so the right edge stays in place.
    const int32_t edges[] = {left, left + 200, left + 500, left + 1000};
    for (int i = 0; i < 3 && c != nullptr; ++i, c = c->m_pNext) {
      c->m_pFrame->m_rect.left = edges[i];
      c->m_pFrame->m_rect.right = edges[i + 1];
    }
  }
  ASSERT_EQ(sel().selectCell(c0), 1);
  sel().saveEnds();
  // Two steps to the right take in all three cells of the first row.
  sel().extendByKey(39);
  sel().extendByKey(39);
  EXPECT_EQ(TableCellCommand_KWP(m_view, 546, 0, 0, 0), 1);
  t = FirstTable(KwpDoc::current());
  c0 = t->firstCell();
  c1 = c0->m_pNext;
  c2 = c1->m_pNext;
  EXPECT_EQ(c0->getWidth(), 333);
  EXPECT_EQ(c1->getWidth(), 333);
  EXPECT_EQ(c2->getWidth(), 334);
  EXPECT_EQ(c2->getRight(), left + 1000);
}

TEST_F(PaintKwpTableEditTest, ALargerTablePastedIntoASmallOneStaysInsideTheTable) {
  KwpTable* t = start(2, 2);
  ASSERT_NE(t, nullptr);
  KwpDoc* doc = KwpDoc::current();
  const std::string before = Describe(t);
  // The source table is built on its own and is not inserted in the text, so FirstTable keeps
  // finding the small table. The test holds this frame and deletes it at the end.
  KwpFrame* sourceFrame =
      KwpTableSelection::createTableFrame(doc, nullptr, 9001, KrRect(0, 0, 6000, 3000), 10, 10);
  ASSERT_NE(sourceFrame, nullptr);
  KwpTable* source = sourceFrame->table();
  for (KwpRow* r = source->m_pFirstRow; r != nullptr; r = r->m_pNext) {
    for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
      // Each source cell is given an empty paragraph before the paste, so the cells have text
      // content.
      ASSERT_TRUE(KwpTable::addEmptyParagraph(c->m_pFrame, 0, 0));
    }
  }
  ASSERT_TRUE(sel().putCaretInCell(t->firstCell()));
  EXPECT_TRUE(sel().pasteTableIntoCells(doc, source));
  t = FirstTable(doc);
  // Pasting 10 x 10 from the first cell of a 2 x 2 table needs at least ten rows and ten columns,
  // so the table has to grow in both directions.
  EXPECT_GE(Rows(t), 10);
  EXPECT_GE(Columns(t), 10);
  // Every cell lies inside the table's frame.
  for (KwpTable* p = t; p != nullptr; p = p->m_pNextPart) {
    const KrRect& f = p->m_pFrame->m_rect;
    for (KwpRow* r = p->m_pFirstRow; r != nullptr; r = r->m_pNext) {
      for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
        // Left and right edges are checked against the frame of the part that holds the cell,
        // since parts have frames of their own.
        EXPECT_GE(c->getLeft(), f.left);
        EXPECT_LE(c->getRight(), f.right);
      }
    }
  }
  // Growing the table and filling its cells count as one step, so one undo must bring back the 2 x
  // 2 table.
  ASSERT_EQ(UndoRedo_KWP(m_view, true), 1);
  EXPECT_EQ(Describe(FirstTable(doc)), before);
  delete sourceFrame;
}

TEST_F(PaintKwpTableEditTest, HostileBlocksStayBoundedAndUndo) {
  // A merge of a 1,000-cell block: one cell; undo gives every cell back.
  KwpTable* t = start(40, 25);
  ASSERT_NE(t, nullptr);
  KwpDoc* doc = KwpDoc::current();
  const std::string big = Describe(t);
  ASSERT_TRUE(sel().selectWholeTable());
  sel().normalize();
  // The 40 rows of 25 cells shrink to one row with one cell, and a single undo must restore all
  // 1,000.
  EXPECT_EQ(TableCellCommand_KWP(m_view, 527, 0, 0, 0), 1);
  t = FirstTable(doc);
  EXPECT_EQ(Rows(t), 1);
  EXPECT_EQ(t->m_pFirstRow->getCellCount(), 1);
  ASSERT_EQ(UndoRedo_KWP(m_view, true), 1);
  EXPECT_EQ(Describe(FirstTable(doc)), big);

  // Every row deleted: the table goes; undo brings it back.
  ASSERT_TRUE(CaretInFirstCell(doc, FirstTable(doc)));
  ASSERT_TRUE(sel().selectWholeTable());
  sel().normalize();
  const int32_t deleted = TableCellCommand_KWP(m_view, 526, 0, 0, 0);
  // Both outcomes are accepted. If the command deletes the table, undo has to restore it, and if
  // it refuses, nothing may have changed. Either way the description must equal the big table's.
  if (deleted == 1) {
    EXPECT_EQ(FirstTable(doc), nullptr);
    ASSERT_EQ(UndoRedo_KWP(m_view, true), 1);
  }
  EXPECT_EQ(Describe(FirstTable(doc)), big);
  KwpSession::release();

  // Splitting one cell again and again: at most 50 new cells a split;
  // cells that would grow too narrow widen the table, and the cells fill
  // it exactly.
  t = start(1, 1);
  ASSERT_NE(t, nullptr);
  doc = KwpDoc::current();
  EXPECT_EQ(TableCellCommand_KWP(m_view, 528, 0, 60, 60), 0) << "3,600 cells at once";
  int32_t splits = 0;
  for (int i = 0; i < 40; ++i) {
    t = FirstTable(doc);
    // The last cell is split each time, so the same end of the row is halved over and over. Each
    // split adds one cell, and 40 splits of a single cell give 41.
    ASSERT_TRUE(sel().putCaretInCell(t->m_pFirstRow->lastCell()));
    if (TableCellCommand_KWP(m_view, 528, 0, 1, 2) == 1) ++splits;
  }
  t = FirstTable(doc);
  EXPECT_EQ(splits, 40);
  EXPECT_EQ(t->m_pFirstRow->getCellCount(), 41);
  int32_t sum = 0;
  for (KwpCell* c = t->firstCell(); c != nullptr; c = c->m_pNext) {
    // No cell may end up narrower than 120 twips, however often its place was split.
    EXPECT_GE(c->getWidth(), 120);
    sum += c->getWidth();
  }
  // Widths that add up to the frame's width, with the first cell at the frame's left edge, show
  // that widening the table kept the frame and the cells in step.
  EXPECT_EQ(sum, t->m_pFrame->m_rect.right - t->m_pFrame->m_rect.left);
  EXPECT_EQ(t->firstCell()->getLeft(), t->m_pFrame->m_rect.left);
  // Splitting into 1 x 1 changes nothing.
  const std::string now = Describe(t);
  ASSERT_TRUE(sel().putCaretInCell(t->firstCell()));
  // The answer is not checked, because only the unchanged table matters here.
  TableCellCommand_KWP(m_view, 528, 0, 1, 1);
  EXPECT_EQ(Describe(FirstTable(doc)), now);
  // Host indexes out of range are refused.
  EXPECT_EQ(sel().putCaretInCellAt(0, 1000), -1);
  EXPECT_EQ(sel().putCaretInCellAt(1000, 0), -1);
  EXPECT_EQ(sel().putCaretInCellAt(-1, 0), -1);
  // The sides used for 525 are 0 to 3, so 9 names none of them and the command answers 0.
  EXPECT_EQ(TableCellCommand_KWP(m_view, 525, 9, 0, 0), 0);
  EXPECT_EQ(TableCellCommand_KWP(m_view, 526, 7, 0, 0), 0);
  // CreateTable_KWP reports a bad size with 2, both for no rows at all and for far too many
  // columns.
  EXPECT_EQ(CreateTable_KWP(m_view, 0, 3, 0, 0), 2);
  EXPECT_EQ(CreateTable_KWP(m_view, 3, 100000, 0, 0), 2);
}

TEST_F(PaintKwpTableEditTest, ShiftAndAnArrowAtACellsEdgeMakeABlockThatMerges) {
  KwpTable* t = start(2, 3);
  ASSERT_NE(t, nullptr);
  // The caret at the start of the second cell; shift and left take the
  // first cell in.
  ASSERT_TRUE(sel().putCaretInCell(t->firstCell()->m_pNext));
  // The caret stands at the start of the cell, so there is no text to its left to select and the
  // block grows into the neighbouring cell.
  HandleKey_KWP(m_view, 278, 0, 1, 1, 0);
  ASSERT_TRUE(sel().hasBlock());
  // Both cells lie in one row and form a single ring of two. The merge then leaves two of the
  // row's three cells.
  EXPECT_EQ(sel().rings().size(), 1u);
  EXPECT_EQ(sel().rings().front()->getCount(), 2);
  EXPECT_EQ(TableCellCommand_KWP(m_view, 527, 0, 0, 0), 1);
  EXPECT_EQ(FirstTable(KwpDoc::current())->m_pFirstRow->getCellCount(), 2);
}

}  // namespace
