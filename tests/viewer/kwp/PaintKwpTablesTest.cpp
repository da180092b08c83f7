// The word processor's table commands on opened documents: a table
// inserted at the caret, typed into with Tab between its cells, grown by a
// row and merged, and every step undone back to the inserted table; rows
// and columns inserted and deleted, cells merged and split on the tables
// of real documents, each undone back to the table it started from; and
// hostile blocks that must stay bounded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "common/KrTestHeap.h"
#include "font/FontEngine.h"
#include "graphics/painter/KrPainter.h"
#include "hwp/HwpImporter.h"
#include "image/KrDib.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/frames/KwpObjNode.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/tables/KwpTableSelection.h"
#include "kwp/model/tables/KwpTableStyle.h"
#include "kwp/model/caret/KwpClipBlock.h"
#include "kwp/model/caret/KwpView.h"
#include "officex/docx/DocxLoader.h"
#include "rtf/RtfImporter.h"
#include "tests/KrCorpusFiles.h"
#include "viewer/state/KrDocView.h"
#include "viewer/engine/KrEditEntries.h"
#include "viewer/screen/session/KwpSession.h"
#include "viewer/screen/session/PaintKwp.h"
#include "viewer/kwp/PaintKwpQueries.h"
#include "viewer/kwp/PaintKwpTables.h"
#include "kwp/model/document/KwpSection.h"
#include "word/DocFilter.h"
#include "kwp/model/styles/KwpStyle.h"
#include "kwp/model/styles/KwpStyleSheet.h"
#include "kwp/model/undo/KwpUndoManager.h"
#include "viewer/engine/KrFrameFormatQueries.h"
#include "viewer/kwp/KrEditorQueries.h"

namespace {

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
    DocxInstallReader();
    DocInstallReader();
    RtfInstallReader();
    HwpInstallReader();
  }
  void TearDown() override {
    context()->m_pDocument = nullptr;
    delete m_view->m_pPainter;
    delete m_view->m_dibScreen.pDib;
    delete m_view;
    KwpSession::release();
    if (m_font != nullptr) FontEngine::Release(m_font);
    KrTestHeap::TearDown();
  }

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
    doc->requestRedraw(nullptr, false);
    UpdateScreen_KWP(m_view, 1, 1, 0, 0, 0, 0);
    KrDib* dib = m_view->m_dibScreen.pDib;
    if (dib == nullptr) return {};
    int32_t w = 0, h = 0;
    dib->size(&w, &h);
    const uint8_t* bits = dib->bits();
    return std::vector<uint8_t>(bits, bits + static_cast<size_t>(h) * dib->bytesPerLine(8));
  }

  // The page without caret or block.
  std::vector<uint8_t> pagePixels(KwpDoc* doc) {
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
  if (table == nullptr) return "no table";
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
  sel.setView(&doc->m_view);
  return t != nullptr && t->firstCell() != nullptr && sel.putCaretInCell(t->firstCell());
}

TEST_F(PaintKwpTablesTest, ATableTypedInGrownAndMergedUndoesBackToTheInsertedTable) {
  KwpDoc* doc = open("text/sample-english.bom.txt");
  ASSERT_NE(doc, nullptr);
  KwpLine* line = doc->getPageAt(1)->getFirstTextLine();
  ASSERT_NE(line, nullptr);
  doc->m_caret.setLine(line, 0, kKwpCaretInsert, false, false);
  ASSERT_EQ(CreateTable_KWP(m_view, 3, 3, 0, 0), 0);
  KwpTable* t = doc->m_tableSel.currentTable();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(Rows(t), 3);
  EXPECT_EQ(Columns(t), 3);
  const std::string inserted = Describe(t);
  const std::vector<uint8_t> insertedPixels = pixels();
  ASSERT_FALSE(insertedPixels.empty());

  // Typing with Tab between the cells.
  ASSERT_TRUE(CaretInFirstCell(doc, t));
  for (const char* word : {"one", "two", "three"}) {
    for (const char* p = word; *p != 0; ++p) HandleKey_KWP(m_view, 273, *p, 1, 0, 0);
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
  ASSERT_EQ(sel.selectCell(t->firstCell()), 1);
  sel.saveEnds();
  sel.extendByKey(39);  // right
  EXPECT_EQ(TableCellCommand_KWP(m_view, 527, 0, 0, 0), 1);
  t = FirstTable(doc);
  EXPECT_EQ(t->m_pFirstRow->getCellCount(), 2);
  EXPECT_EQ(CellText(t->firstCell()), "onetwo");

  // Undo: the merge, the row, then the typing.
  ASSERT_EQ(UndoRedo_KWP(m_view, true), 1);
  EXPECT_EQ(Rows(FirstTable(doc)), 4);
  EXPECT_EQ(FirstTable(doc)->m_pFirstRow->getCellCount(), 3);
  ASSERT_EQ(UndoRedo_KWP(m_view, true), 1);
  EXPECT_EQ(Describe(FirstTable(doc)), typed);
  while (CellText(FirstTable(doc)->firstCell()) != "" && UndoRedo_KWP(m_view, true) == 1) {
  }
  t = FirstTable(doc);
  EXPECT_EQ(Describe(t), inserted);
  EXPECT_EQ(Rows(t), 3);
  EXPECT_EQ(Columns(t), 3);
  EXPECT_TRUE(pixels() == insertedPixels) << "the page looks as it did after the insertion";
}

// A host's inserted string of one Tab in a table cell moves the caret to
// the next cell instead of typing the Tab; outside a table it is typed.
TEST_F(PaintKwpTablesTest, AnInsertedTabInACellGoesToTheNextCell) {
  KwpDoc* doc = open("text/sample-english.bom.txt");
  ASSERT_NE(doc, nullptr);
  KwpLine* line = doc->getPageAt(1)->getFirstTextLine();
  ASSERT_NE(line, nullptr);
  doc->m_caret.setLine(line, 0, kKwpCaretInsert, false, false);
  // In the body text the Tab is a character of the line.
  ASSERT_EQ(InsertString_KWP(m_view, 1, "\t", 0, 1), 1);
  ASSERT_NE(doc->m_caret.caretLine, nullptr);
  ASSERT_GT(doc->m_caret.caretLine->getCount(), 0);
  EXPECT_EQ(doc->m_caret.caretLine->getAt(0)->code, 9);
  ASSERT_EQ(CreateTable_KWP(m_view, 2, 2, 0, 0), 0);
  KwpTable* t = doc->m_tableSel.currentTable();
  ASSERT_TRUE(CaretInFirstCell(doc, t));
  struct Step {
    const char* text;
    int32_t final;
  } steps[] = {{"a", 1}, {"\t", 1}, {"b", 1}, {"\t", 0}, {"c", 1}, {"\t", 1}, {"d", 1}, {"\t", 1}};
  for (const Step& s : steps) {
    EXPECT_EQ(InsertString_KWP(m_view, s.final, s.text, 0, 1), 1) << s.text;
  }
  // In the last cell there is no next one: the Tab is typed after the d.
  ASSERT_NE(doc->m_caret.caretLine, nullptr);
  ASSERT_EQ(doc->m_caret.caretOffset, 2);
  EXPECT_EQ(doc->m_caret.caretLine->getAt(0)->code, 'd');
  EXPECT_EQ(doc->m_caret.caretLine->getAt(1)->code, 9);
  t = FirstTable(doc);
  ASSERT_NE(t, nullptr);
  KwpCell* first = t->firstCell();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first->m_pNext, nullptr);
  ASSERT_NE(t->m_pFirstRow->m_pNext, nullptr);
  EXPECT_EQ(CellText(first), "a");
  EXPECT_EQ(CellText(first->m_pNext), "b");
  EXPECT_EQ(CellText(t->m_pFirstRow->m_pNext->m_pFirstCell), "c");
  EXPECT_EQ(CellText(t->m_pFirstRow->m_pNext->m_pFirstCell->m_pNext), "d");
}

// Select all with a block of cells selects the whole table, not the text
// of the story around it.
TEST_F(PaintKwpTablesTest, SelectAllGrowsABlockOfCellsToTheWholeTable) {
  KwpDoc* doc = open("text/sample-english.bom.txt");
  ASSERT_NE(doc, nullptr);
  KwpLine* line = doc->getPageAt(1)->getFirstTextLine();
  ASSERT_NE(line, nullptr);
  doc->m_caret.setLine(line, 0, kKwpCaretInsert, false, false);
  ASSERT_EQ(CreateTable_KWP(m_view, 2, 3, 0, 0), 0);
  KwpTable* t = FirstTable(doc);
  ASSERT_NE(t, nullptr);
  KwpTableSelection& sel = doc->m_tableSel;
  ASSERT_EQ(sel.selectCell(t->firstCell()), 1);
  sel.normalize();
  ASSERT_TRUE(sel.hasBlock());
  const KrRect one = sel.selectionRect();
  EXPECT_EQ(SelectAll_KWP(m_view), 1);
  ASSERT_TRUE(sel.hasBlock());
  EXPECT_EQ(sel.anchorCell(), t->firstCell());
  KwpRow* last = t->lastPart()->lastRow();
  ASSERT_NE(last, nullptr);
  KwpCell* corner = last->m_pFirstCell;
  while (corner != nullptr && corner->m_pNext != nullptr) corner = corner->m_pNext;
  EXPECT_EQ(sel.focusCell(), corner);
  const KrRect all = sel.selectionRect();
  EXPECT_GT(all.right - all.left, one.right - one.left);
  EXPECT_GT(all.bottom - all.top, one.bottom - one.top);
  EXPECT_NE(doc->m_caret.mode, kKwpCaretText) << "no text range besides the cells";
}

// Every edit of the table is one undo step that gives the table back
// exactly, on tables of several importers: merged cells, nested tables,
// rows of uneven cells.
TEST_F(PaintKwpTablesTest, EditsOfImportedTablesUndoExactly) {
  struct Edit {
    const char* name;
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
    const std::vector<uint8_t> beforePixels = pagePixels(doc);
    for (const Edit& e : edits) {
      SCOPED_TRACE(e.name);
      t = FirstTable(doc);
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
      if (r != 1) {
        EXPECT_EQ(Describe(FirstTable(doc)), before) << "a refused command changed the table";
        continue;
      }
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
// Typing over characters in overwrite mode is one step per character
// typed, of its own kind: undo gives back the character that was typed
// over, redo types over it again.
TEST_F(PaintKwpTablesTest, TypingOverACharacterIsOneStepThatGivesItBack) {
  KwpDoc* doc = open("text/sample-english.bom.txt");
  ASSERT_NE(doc, nullptr);
  KwpLine* line = doc->getPageAt(1)->getFirstTextLine();
  while (line != nullptr && line->getCount() < 8) line = line->nextInFlow();
  ASSERT_NE(line, nullptr);
  auto head = [&](int32_t n) {
    std::string t;
    for (int32_t i = 0; i < n && i < line->getCount(); ++i) t += static_cast<char>(line->getAt(i)->code);
    return t;
  };
  const std::string before = head(4);
  doc->m_caret.setLine(line, 0, kKwpCaretInsert, false, false);
  doc->m_undo.resetUndoData();
  KwpCaret::overwriteFlag() = 1;
  for (const char* p = "xy"; *p != 0; ++p) HandleKey_KWP(m_view, 273, *p, 1, 0, 0);
  KwpCaret::overwriteFlag() = 0;
  EXPECT_EQ(head(4), std::string("xy") + before.substr(2));
  ASSERT_NE(doc->m_undo.topUndo(), nullptr);
  EXPECT_EQ(doc->m_undo.topUndo()->kind, kKwpUndoOverwrite);
  EXPECT_EQ(doc->m_undo.undoCount(), 2) << "one step per character typed over";
  ASSERT_EQ(UndoRedo_KWP(m_view, true), 1);
  EXPECT_EQ(head(4), std::string("x") + before.substr(1));
  ASSERT_EQ(UndoRedo_KWP(m_view, true), 1);
  EXPECT_EQ(head(4), before);
  ASSERT_EQ(UndoRedo_KWP(m_view, false), 1);
  EXPECT_EQ(head(4), std::string("x") + before.substr(1));
  ASSERT_EQ(UndoRedo_KWP(m_view, false), 1);
  EXPECT_EQ(head(4), std::string("xy") + before.substr(2));
  KwpSession::release();
}

class PaintKwpTableEditTest : public PaintKwpTablesTest {
 protected:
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
  EXPECT_EQ(record[2] | record[3] << 8, 2);
  EXPECT_NE(GetCellStatusInfo_KWP() & 0x100, 0) << "a block of many cells can be split";
  ASSERT_EQ(GetBorderProperty_KWP(record, 67), 0) << "a short record is refused";
}

TEST_F(PaintKwpTableEditTest, PenLineTypesMapToStoredCodesAndBack) {
  struct Case {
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
  EXPECT_EQ(DrawCellLineHostType(0x0205), 6);
  EXPECT_EQ(DrawCellLineHostType(0x0305), 19);
  EXPECT_EQ(DrawCellLineHostType(7), 0);
  ASSERT_NE(start(2, 2), nullptr);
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
  int32_t y = rows[0]->m_pFirstCell->getTop();
  for (KwpRow* r : rows) {
    for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
      c->m_pFrame->m_rect.top = y;
      c->m_pFrame->m_rect.bottom = y + h;
    }
    y += h;
    h += 100;
  }
  t->m_pFrame->m_rect.bottom = y;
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
    const int32_t edges[] = {left, left + 200, left + 500, left + 1000};
    for (int i = 0; i < 3 && c != nullptr; ++i, c = c->m_pNext) {
      c->m_pFrame->m_rect.left = edges[i];
      c->m_pFrame->m_rect.right = edges[i + 1];
    }
  }
  ASSERT_EQ(sel().selectCell(c0), 1);
  sel().saveEnds();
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
  KwpFrame* sourceFrame =
      KwpTableSelection::createTableFrame(doc, nullptr, 9001, KrRect(0, 0, 6000, 3000), 10, 10);
  ASSERT_NE(sourceFrame, nullptr);
  KwpTable* source = sourceFrame->table();
  for (KwpRow* r = source->m_pFirstRow; r != nullptr; r = r->m_pNext) {
    for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
      ASSERT_TRUE(KwpTable::addEmptyParagraph(c->m_pFrame, 0, 0));
    }
  }
  ASSERT_TRUE(sel().putCaretInCell(t->firstCell()));
  EXPECT_TRUE(sel().pasteTableIntoCells(doc, source));
  t = FirstTable(doc);
  EXPECT_GE(Rows(t), 10);
  EXPECT_GE(Columns(t), 10);
  // Every cell lies inside the table's frame.
  for (KwpTable* p = t; p != nullptr; p = p->m_pNextPart) {
    const KrRect& f = p->m_pFrame->m_rect;
    for (KwpRow* r = p->m_pFirstRow; r != nullptr; r = r->m_pNext) {
      for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
        EXPECT_GE(c->getLeft(), f.left);
        EXPECT_LE(c->getRight(), f.right);
      }
    }
  }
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
    ASSERT_TRUE(sel().putCaretInCell(t->m_pFirstRow->lastCell()));
    if (TableCellCommand_KWP(m_view, 528, 0, 1, 2) == 1) ++splits;
  }
  t = FirstTable(doc);
  EXPECT_EQ(splits, 40);
  EXPECT_EQ(t->m_pFirstRow->getCellCount(), 41);
  int32_t sum = 0;
  for (KwpCell* c = t->firstCell(); c != nullptr; c = c->m_pNext) {
    EXPECT_GE(c->getWidth(), 120);
    sum += c->getWidth();
  }
  EXPECT_EQ(sum, t->m_pFrame->m_rect.right - t->m_pFrame->m_rect.left);
  EXPECT_EQ(t->firstCell()->getLeft(), t->m_pFrame->m_rect.left);
  // Splitting into 1 x 1 changes nothing.
  const std::string now = Describe(t);
  ASSERT_TRUE(sel().putCaretInCell(t->firstCell()));
  TableCellCommand_KWP(m_view, 528, 0, 1, 1);
  EXPECT_EQ(Describe(FirstTable(doc)), now);
  // Host indexes out of range are refused.
  EXPECT_EQ(sel().putCaretInCellAt(0, 1000), -1);
  EXPECT_EQ(sel().putCaretInCellAt(1000, 0), -1);
  EXPECT_EQ(sel().putCaretInCellAt(-1, 0), -1);
  EXPECT_EQ(TableCellCommand_KWP(m_view, 525, 9, 0, 0), 0);
  EXPECT_EQ(TableCellCommand_KWP(m_view, 526, 7, 0, 0), 0);
  EXPECT_EQ(CreateTable_KWP(m_view, 0, 3, 0, 0), 2);
  EXPECT_EQ(CreateTable_KWP(m_view, 3, 100000, 0, 0), 2);
}

TEST_F(PaintKwpTableEditTest, ShiftAndAnArrowAtACellsEdgeMakeABlockThatMerges) {
  KwpTable* t = start(2, 3);
  ASSERT_NE(t, nullptr);
  // The caret at the start of the second cell; shift and left take the
  // first cell in.
  ASSERT_TRUE(sel().putCaretInCell(t->firstCell()->m_pNext));
  HandleKey_KWP(m_view, 278, 0, 1, 1, 0);
  ASSERT_TRUE(sel().hasBlock());
  EXPECT_EQ(sel().rings().size(), 1u);
  EXPECT_EQ(sel().rings().front()->getCount(), 2);
  EXPECT_EQ(TableCellCommand_KWP(m_view, 527, 0, 0, 0), 1);
  EXPECT_EQ(FirstTable(KwpDoc::current())->m_pFirstRow->getCellCount(), 2);
}

// Inserting rows selects the new rows alone: the cell or block the
// command started from is not selected with them.
TEST_F(PaintKwpTableEditTest, InsertedRowsAreTheWholeBlockAfterwards) {
  struct Case {
    int32_t where;  // 2 above, 3 below
    int32_t count;
    int32_t firstNewRow;
  };
  for (const Case& c : {Case{2, 1, 1}, Case{3, 1, 2}, Case{2, 2, 1}, Case{3, 2, 2}}) {
    SCOPED_TRACE(testing::Message() << "where " << c.where << " count " << c.count);
    KwpTable* t = start(3, 3);
    ASSERT_NE(t, nullptr);
    KwpRow* middle = t->getRowAt(1);
    ASSERT_NE(middle, nullptr);
    ASSERT_TRUE(sel().putCaretInCell(middle->m_pFirstCell));
    ASSERT_EQ(TableCellCommand_KWP(m_view, 525, c.where | (c.count << 8), 0, 0), 1);
    t = FirstTable(KwpDoc::current());
    ASSERT_EQ(Rows(t), 3 + c.count);
    EXPECT_TRUE(sel().hasBlock());
    std::ostringstream rows;
    for (KwpObjRing* ring : sel().rings()) {
      KwpObjNode* node = ring->firstNode();
      KwpCell* first = node != nullptr && node->item != nullptr ? node->item->m_pCell : nullptr;
      int32_t index = -1;
      for (int32_t i = 0; first != nullptr && t->getRowAt(i) != nullptr; ++i) {
        if (t->getRowAt(i) == first->m_pRow) index = i;
      }
      rows << index << ":" << ring->getCount() << " ";
    }
    std::ostringstream want;
    for (int32_t i = 0; i < c.count; ++i) want << c.firstNewRow + i << ":3 ";
    EXPECT_EQ(rows.str(), want.str());
    KwpSession::release();
  }
}

// Finding a table again by its id (as the undo of a table edit does) ends
// a text range first while text is edited, and leaves it otherwise.
TEST_F(PaintKwpTableEditTest, SelectingATableByIdEndsARangeWhileTextIsEdited) {
  for (const int32_t mode : {1, 0}) {
    SCOPED_TRACE(mode);
    KwpTable* t = start(2, 2);
    ASSERT_NE(t, nullptr);
    KwpDoc* doc = KwpDoc::current();
    KwpLine* line = doc->getPageAt(1)->getFirstTextLine();
    ASSERT_NE(line, nullptr);
    KwpCaret& caret = doc->m_caret;
    caret.setLine(line, 0, kKwpCaretText, false, false);
    caret.setSelection(line, 0, -1);
    caret.setLine(line, std::min(3, line->getCount()), kKwpCaretText, false, false);
    ASSERT_EQ(caret.mode, kKwpCaretText);
    doc->m_view.pointerMode = mode;
    sel().setView(&doc->m_view);
    ASSERT_TRUE(sel().selectTableById(t->m_nTableId));
    EXPECT_EQ(caret.mode, mode == 1 ? kKwpCaretInsert : kKwpCaretText);
    EXPECT_EQ(sel().currentTable(), t);
    doc->m_view.pointerMode = 0;
    KwpSession::release();
  }
}

// The host's cell-mark query hands out the screen rectangles of the
// selected cells, as many as its buffer holds (four 16-bit values each):
// two cells side by side on one row, none without a block of cells.
TEST_F(PaintKwpTableEditTest, TheCellMarksAreTheSelectedCellsOnTheScreen) {
  KwpTable* t = start(2, 3);
  ASSERT_NE(t, nullptr);
  m_view->m_bLoaded = 1;
  ASSERT_FALSE(pixels().empty()) << "the page on the screen";
  int16_t rects[16];
  std::fill(std::begin(rects), std::end(rects), int16_t{-7});
  EXPECT_EQ(KrGetCellMarkRectInfo(rects, 16), 0) << "a caret in a cell marks no cell";
  ASSERT_TRUE(sel().putCaretInCell(t->firstCell()->m_pNext));
  HandleKey_KWP(m_view, 278, 0, 1, 1, 0);
  ASSERT_TRUE(sel().hasBlock());
  ASSERT_EQ(KrGetCellMarkRectInfo(rects, 16), 2);
  const int16_t* a = rects;
  const int16_t* b = rects + 4;
  EXPECT_LT(a[0], a[2]);
  EXPECT_LT(a[1], a[3]);
  EXPECT_EQ(a[1], b[1]) << "one row";
  EXPECT_EQ(a[3], b[3]);
  EXPECT_TRUE(a[2] <= b[0] || b[2] <= a[0]) << "side by side";
  EXPECT_EQ(rects[8], -7) << "nothing written past the cells";
  EXPECT_EQ(KrGetCellMarkRectInfo(rects, 7), 1) << "room for one";
  EXPECT_EQ(KrGetCellMarkRectInfo(rects, 3), 0);
  EXPECT_EQ(KrGetCellMarkRectInfo(nullptr, 16), 0);
  m_view->m_bLoaded = 0;
  EXPECT_EQ(KrGetCellMarkRectInfo(rects, 16), 0) << "no document open";
}

// ---- border drags ----

// The cell at (row, index) of the table's first part.
KwpCell* CellAt(KwpTable* t, int32_t row, int32_t index) {
  KwpRow* r = t != nullptr ? t->getRowAt(row) : nullptr;
  return r != nullptr ? r->getCellAt(index) : nullptr;
}

// Per row the cells' left and right edges relative to the table frame, and
// the frame's width.
std::string Edges(KwpTable* t) {
  std::ostringstream out;
  const int32_t left = t->m_pFrame->m_rect.left;
  for (KwpRow* r = t->m_pFirstRow; r != nullptr; r = r->m_pNext) {
    for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext)
      out << c->getLeft() - left << "-" << c->getRight() - left << " ";
    out << "| ";
  }
  out << "w" << t->m_pFrame->m_rect.right - left;
  return out.str();
}

// A column drag of every variant over the first edge of a 3 x 3 table of
// columns 0-a-b-w: where the cells' edges go, the limits holding the cells
// at 120 wide at least, and undo giving the table back.
TEST_F(PaintKwpTableEditTest, ColumnDragsMoveShiftOrScaleTheEdgesWithinTheirLimits) {
  struct Case {
    const char* what;
    int32_t mode;
    int32_t dx;  // from the edge, in twips; clamped by the limits
    // Expected edges given the table's old column width w0.
    std::string (*expect)(int32_t w0, int32_t dx);
  };
  const Case cases[] = {
      {"move: the two cells meeting at the edge change", 0, 300,
       [](int32_t w, int32_t dx) {
         std::ostringstream o;
         for (int i = 0; i < 3; ++i) o << "0-" << w + dx << " " << w + dx << "-" << 2 * w << " " << 2 * w << "-" << 3 * w << " | ";
         o << "w" << 3 * w;
         return o.str();
       }},
      {"move far right: the next cell keeps 120", 0, 100000,
       [](int32_t w, int32_t) {
         std::ostringstream o;
         for (int i = 0; i < 3; ++i) o << "0-" << 2 * w - 120 << " " << 2 * w - 120 << "-" << 2 * w << " " << 2 * w << "-" << 3 * w << " | ";
         o << "w" << 3 * w;
         return o.str();
       }},
      {"move far left: the cell keeps 120", 0, -100000,
       [](int32_t w, int32_t) {
         std::ostringstream o;
         for (int i = 0; i < 3; ++i) o << "0-120 120-" << 2 * w << " " << 2 * w << "-" << 3 * w << " | ";
         o << "w" << 3 * w;
         return o.str();
       }},
      {"shift: the table widens", 1, 300,
       [](int32_t w, int32_t dx) {
         std::ostringstream o;
         for (int i = 0; i < 3; ++i) o << "0-" << w + dx << " " << w + dx << "-" << 2 * w + dx << " " << 2 * w + dx << "-" << 3 * w + dx << " | ";
         o << "w" << 3 * w + dx;
         return o.str();
       }},
      {"scale: the right edge stays", 2, 300,
       [](int32_t w, int32_t dx) {
         const int32_t mid = 2 * w + static_cast<int32_t>(static_cast<float>(w) / static_cast<float>(2 * w) * dx);
         std::ostringstream o;
         for (int i = 0; i < 3; ++i) o << "0-" << w + dx << " " << w + dx << "-" << mid << " " << mid << "-" << 3 * w << " | ";
         o << "w" << 3 * w;
         return o.str();
       }},
  };
  for (const Case& c : cases) {
    context()->m_nCurScreenWidth = 2400;  // the whole table on the screen
    KwpTable* t = start(3, 3);
    ASSERT_NE(t, nullptr) << c.what;
    KwpDoc* doc = KwpDoc::current();
    pixels();  // the view maps the page to the screen
    const std::string before = Describe(t);
    const int32_t w0 = CellAt(t, 0, 0)->getWidth();
    KwpCell* cell = CellAt(t, 1, 0);
    KwpPage* page = cell->m_pFrame->storedPage();
    sel().drag().kind = 3;
    sel().drag().scope = 0;
    sel().drag().mode = c.mode;
    ASSERT_TRUE(sel().beginBorderDrag(&doc->m_view, page, cell, nullptr)) << c.what;
    EXPECT_EQ(sel().drag().start, cell->getRight());
    EXPECT_EQ(sel().drag().lower, cell->getLeft() + 120) << c.what;
    // The point on the screen; the drag takes its document x.
    const int64_t want = static_cast<int64_t>(sel().drag().start) + c.dx;
    const int32_t sx = doc->m_view.docToScreenX(page, static_cast<int32_t>(std::clamp<int64_t>(want, 0, 12000)));
    ASSERT_TRUE(sel().moveBorderDrag(nullptr, sx, 0));
    const int32_t px = doc->m_view.screenToDocX(page, sx);
    const int32_t expected = std::clamp(px, sel().drag().lower, sel().drag().upper);
    EXPECT_EQ(sel().drag().position, expected) << c.what;
    ASSERT_EQ(sel().commitBorderDrag(nullptr, sx, 0, true), 1) << c.what;
    EXPECT_EQ(sel().drag().gesture, 2);
    t = FirstTable(doc);
    const int32_t moved = expected - CellAt(t, 1, 0)->getLeft() - w0;
    EXPECT_EQ(Edges(t), c.expect(w0, moved)) << c.what;
    ASSERT_EQ(UndoRedo_KWP(m_view, true), 1) << c.what;
    EXPECT_EQ(Describe(FirstTable(doc)), before) << c.what;
    KwpSession::release();
  }
}

// A row's bottom border dragged down grows the row and moves the rows
// below; dragged up it stops 60 under the row's top or where the text
// needs the room; undo gives the rows back.
TEST_F(PaintKwpTableEditTest, ARowDragGrowsTheRowAndStopsAtItsLimits) {
  KwpTable* t = start(3, 2);
  ASSERT_NE(t, nullptr);
  KwpDoc* doc = KwpDoc::current();
  pixels();
  const std::string before = Describe(t);
  KwpCell* cell = CellAt(t, 0, 1);
  KwpPage* page = cell->m_pFrame->storedPage();
  const int32_t h0 = cell->getHeight();
  const int32_t below = CellAt(t, 1, 0)->getTop();
  const int32_t frameBottom = t->m_pFrame->m_rect.bottom;
  sel().drag().kind = 2;
  ASSERT_TRUE(sel().beginBorderDrag(&doc->m_view, page, cell, nullptr));
  EXPECT_EQ(sel().drag().lower, cell->getTop() + 60);
  const int32_t sy = doc->m_view.docToScreenY(page, cell->getBottom() + 600);
  ASSERT_TRUE(sel().moveBorderDrag(nullptr, 0, sy));
  const int32_t dy = sel().drag().position - sel().drag().start;
  EXPECT_GT(dy, 500);
  ASSERT_EQ(sel().commitBorderDrag(nullptr, 0, sy, true), 1);
  t = FirstTable(doc);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(CellAt(t, 0, i)->getHeight(), h0 + dy) << i;
  EXPECT_EQ(CellAt(t, 0, 0)->m_nSpecHeight, h0 + dy) << "the new height is kept";
  EXPECT_EQ(CellAt(t, 1, 0)->getTop(), below + dy);
  EXPECT_EQ(t->m_pFrame->m_rect.bottom, frameBottom + dy);
  ASSERT_EQ(UndoRedo_KWP(m_view, true), 1);
  EXPECT_EQ(Describe(FirstTable(doc)), before);

  // Far up: the guide stops 60 under the top, the row at its text.
  t = FirstTable(doc);
  cell = CellAt(t, 0, 1);
  sel().drag().kind = 2;
  ASSERT_TRUE(sel().beginBorderDrag(&doc->m_view, page, cell, nullptr));
  ASSERT_TRUE(sel().moveBorderDrag(nullptr, 0, doc->m_view.docToScreenY(page, cell->getTop() + 10)));
  EXPECT_EQ(sel().drag().position, cell->getTop() + 60);
  sel().commitBorderDrag(nullptr, 0, 0, true);
  t = FirstTable(doc);
  const int32_t needed = KwpTable::cellContentHeight(doc, CellAt(t, 0, 1)->m_pFrame, false);
  EXPECT_EQ(CellAt(t, 0, 1)->getHeight(), std::max({needed, 60, std::min(h0, needed)}))
      << "the row keeps the room its text needs";
}

// A row drag repaints the screen's width and a column drag its height (out
// to the pointer); a column drag of scope 1 and mode 0 moves nothing and is
// still one undo step.
TEST_F(PaintKwpTableEditTest, BorderDragsWidenTheDirtyRectangleAndAreUndoSteps) {
  KwpTable* t = start(3, 2);
  ASSERT_NE(t, nullptr);
  KwpDoc* doc = KwpDoc::current();
  pixels();
  const KrRect client = doc->m_view.getClientRect();
  KwpCell* cell = CellAt(t, 0, 1);
  KwpPage* page = cell->m_pFrame->storedPage();
  sel().drag().kind = 2;
  ASSERT_TRUE(sel().beginBorderDrag(&doc->m_view, page, cell, nullptr));
  const int32_t sy = doc->m_view.docToScreenY(page, cell->getBottom() + 600);
  ASSERT_TRUE(sel().moveBorderDrag(nullptr, 0, sy));
  doc->m_state[2] = static_cast<uint8_t>(doc->m_state[2] | 0x02);
  doc->m_dirty = KrRect(40, 50, 60, 70);
  ASSERT_EQ(sel().commitBorderDrag(nullptr, 0, sy, true), 1);
  EXPECT_EQ(doc->m_dirty.left, 0);
  EXPECT_EQ(doc->m_dirty.right, client.right - client.left);

  const std::string before = Describe(FirstTable(doc));
  t = FirstTable(doc);
  cell = CellAt(t, 1, 0);
  page = cell->m_pFrame->storedPage();
  sel().drag().kind = 3;
  sel().drag().scope = 1;
  sel().drag().mode = 0;
  ASSERT_TRUE(sel().beginBorderDrag(&doc->m_view, page, cell, nullptr));
  const int32_t sx = doc->m_view.docToScreenX(page, cell->getRight() + 200);
  sel().drag().position = sel().drag().start + 200;
  doc->m_dirty = KrRect(40, 50, 60, 70);
  EXPECT_EQ(sel().commitBorderDrag(nullptr, sx, 0, true), 1);
  EXPECT_EQ(Describe(FirstTable(doc)), before) << "nothing moves";
  EXPECT_EQ(doc->m_dirty.top, 0);
  EXPECT_EQ(doc->m_dirty.bottom, client.bottom - client.top);
  EXPECT_EQ(doc->m_dirty.right, std::min(sx, client.right - client.left));
  EXPECT_EQ(UndoRedo_KWP(m_view, true), 1) << "the drag is an undo step";
}

// The zones of the current table under a point: which border or
// selection zone a press starts.
TEST_F(PaintKwpTableEditTest, TheZoneUnderAPointTellsWhatAPressDrags) {
  KwpTable* t = start(3, 3);
  ASSERT_NE(t, nullptr);
  KwpCell* c = CellAt(t, 1, 1);
  KwpPage* page = c->m_pFrame->storedPage();
  const KrRect f = t->m_pFrame->m_rect;
  const int32_t midX = (c->getLeft() + c->getRight()) / 2, midY = (c->getTop() + c->getBottom()) / 2;
  struct Case {
    const char* what;
    int32_t x, y;
    int32_t zone;
    KwpCell* cell;
  };
  const Case cases[] = {
      {"inside", midX, midY, 4, c},
      {"the selection zone at the left edge", c->getLeft() + 60, midY, 5, c},
      {"the right border", c->getRight() - 10, midY, 3, c},
      {"just right of the right border", c->getRight() + 20, midY, 3, c},
      {"the bottom border", midX, c->getBottom() - 10, 2, c},
      {"above the first row", midX, f.top - 10, 1, CellAt(t, 0, 1)},
      {"left of the table", f.left - 10, midY, 0, CellAt(t, 1, 0)},
      {"below the table", midX, f.bottom + 2000, -1, nullptr},
  };
  for (const Case& k : cases) {
    KwpCell* got = reinterpret_cast<KwpCell*>(1);
    EXPECT_EQ(sel().hitTestTable(page, &got, k.x, k.y), k.zone) << k.what;
    EXPECT_EQ(got, k.cell) << k.what;
  }
}

// A refused drag stays refused: a move does not arm it again, so the
// commit cannot apply the limits of an earlier drag.
TEST_F(PaintKwpTableEditTest, ARefusedBorderDragStaysRefused) {
  KwpTable* t = start(2, 2);
  ASSERT_NE(t, nullptr);
  KwpDoc* doc = KwpDoc::current();
  pixels();
  const std::string before = Describe(t);
  KwpCell* last = CellAt(t, 0, 1);
  KwpPage* page = last->m_pFrame->storedPage();
  struct Case {
    const char* what;
    int32_t scope, mode;
  };
  const Case cases[] = {
      {"the selected cells' edge at the table's right edge", 2, 0},
      {"a shift of selected cells", 2, 1},
      {"a scale of the table's right edge", 0, 2},
  };
  ASSERT_EQ(sel().selectCell(last), 1);
  for (const Case& c : cases) {
    sel().drag().kind = 3;
    sel().drag().scope = c.scope;
    sel().drag().mode = c.mode;
    sel().drag().lower = -100000;  // stale limits of an earlier drag
    sel().drag().upper = 100000;
    EXPECT_FALSE(sel().beginBorderDrag(&doc->m_view, page, last, nullptr)) << c.what;
    EXPECT_EQ(sel().drag().gesture, 2) << c.what;
    EXPECT_TRUE(sel().moveBorderDrag(nullptr, doc->m_view.docToScreenX(page, last->getLeft() + 10), 0));
    EXPECT_EQ(sel().drag().gesture, 2) << c.what;
    EXPECT_EQ(sel().commitBorderDrag(nullptr, 0, 0, true), 0) << c.what;
    EXPECT_EQ(Describe(FirstTable(doc)), before) << c.what;
  }
  // A drag whose page is no longer the document's page of its number (the
  // pages moved or went): the page is not used, the drag ends unapplied.
  sel().drag().kind = 2;
  ASSERT_TRUE(sel().beginBorderDrag(&doc->m_view, page, last, nullptr));
  sel().drag().pageNumber += 1;
  EXPECT_FALSE(sel().moveBorderDrag(nullptr, 0, doc->m_view.docToScreenY(page, last->getBottom() + 500)));
  EXPECT_EQ(sel().drag().page, nullptr);
  EXPECT_EQ(sel().commitBorderDrag(nullptr, 0, 0, true), 0);
  EXPECT_EQ(Describe(FirstTable(doc)), before);
  // No current table or no drag page: nothing.
  sel().drag().page = nullptr;
  EXPECT_FALSE(sel().moveBorderDrag(nullptr, 10, 10));
  KwpCell* none = nullptr;
  EXPECT_EQ(sel().hitTestTable(nullptr, &none, 0, 0), -1);
  EXPECT_EQ(none, nullptr);
}

// The selected cell's edge snaps to the edge of the cell above within 3
// pixels and not at 3 pixels to the right; only the block's cells and
// their neighbours move.
TEST_F(PaintKwpTableEditTest, ASelectedCellsEdgeSnapsToTheCellAbove) {
  context()->m_nCurScreenWidth = 2400;
  for (int32_t off : {2, 3, -3}) {
    KwpTable* t = start(3, 3);
    ASSERT_NE(t, nullptr);
    KwpDoc* doc = KwpDoc::current();
    pixels();
    const KwpView& view = doc->m_view;
    // The first row's inner edge 200 twips right of the others'.
    KwpCell* a = CellAt(t, 0, 0);
    KwpCell* b = CellAt(t, 0, 1);
    a->m_pFrame->m_rect.right += 200;
    b->m_pFrame->m_rect.left += 200;
    const int32_t upper = a->getRight();
    KwpCell* cell = CellAt(t, 1, 0);
    KwpPage* page = cell->m_pFrame->storedPage();
    ASSERT_EQ(sel().selectCell(cell), 1);
    sel().drag().kind = 3;
    sel().drag().scope = 2;
    sel().drag().mode = 0;
    ASSERT_TRUE(sel().beginBorderDrag(&doc->m_view, page, cell, nullptr));
    ASSERT_TRUE(sel().moveBorderDrag(nullptr, view.docToScreenX(page, upper) + off, 0));
    const int32_t position = sel().drag().position;
    ASSERT_EQ(sel().commitBorderDrag(nullptr, 0, 0, true), 1);
    t = FirstTable(doc);
    const bool snaps = off >= -3 && off < 3;  // [edge - 3, edge + 3) pixels
    EXPECT_EQ(CellAt(t, 1, 0)->getRight(), snaps ? upper : position) << off;
    EXPECT_EQ(CellAt(t, 1, 1)->getLeft(), CellAt(t, 1, 0)->getRight()) << "the neighbour follows";
    EXPECT_EQ(CellAt(t, 2, 0)->getRight(), CellAt(t, 2, 1)->getLeft());
    EXPECT_NE(CellAt(t, 2, 0)->getRight(), CellAt(t, 1, 0)->getRight()) << "the row below stays";
    EXPECT_EQ(CellAt(t, 0, 0)->getRight(), upper);
    KwpSession::release();
  }

  // An edge above within 3 pixels but closer than 120 to the cell's left:
  // the snap would close the cell, the limit holds instead.
  KwpTable* t = start(2, 3);
  ASSERT_NE(t, nullptr);
  KwpDoc* doc = KwpDoc::current();
  pixels();
  KwpCell* cell = CellAt(t, 1, 0);
  KwpCell* a = CellAt(t, 0, 0);
  KwpCell* b = CellAt(t, 0, 1);
  a->m_pFrame->m_rect.right = b->m_pFrame->m_rect.left = cell->getLeft() + 60;
  KwpPage* page = cell->m_pFrame->storedPage();
  ASSERT_EQ(sel().selectCell(cell), 1);
  sel().drag().kind = 3;
  sel().drag().scope = 2;
  sel().drag().mode = 0;
  ASSERT_TRUE(sel().beginBorderDrag(&doc->m_view, page, cell, nullptr));
  ASSERT_TRUE(sel().moveBorderDrag(nullptr, doc->m_view.docToScreenX(page, cell->getLeft() + 60), 0));
  EXPECT_EQ(sel().drag().position, cell->getLeft() + 120);
  ASSERT_EQ(sel().commitBorderDrag(nullptr, 0, 0, true), 1);
  EXPECT_EQ(CellAt(FirstTable(doc), 1, 0)->getWidth(), 120);
}

// Arrow keys with a block resize the focus cell: right and left by a
// step, the table's right edge kept; far left stops at the limit.
TEST_F(PaintKwpTableEditTest, ArrowKeysResizeTheFocusCellAndStopAtTheLimit) {
  KwpTable* t = start(2, 3);
  ASSERT_NE(t, nullptr);
  KwpDoc* doc = KwpDoc::current();
  pixels();
  const std::string before = Describe(t);
  const int32_t right = t->m_pFrame->m_rect.right;
  ASSERT_EQ(sel().selectCell(CellAt(t, 0, 0)), 1);
  const int32_t w0 = CellAt(t, 0, 0)->getWidth();
  EXPECT_EQ(sel().resizeByKey(39), 1);
  t = FirstTable(doc);
  const int32_t step = CellAt(t, 0, 0)->getWidth() - w0;
  EXPECT_GT(step, 0);
  EXPECT_EQ(t->m_pFrame->m_rect.right, right);
  EXPECT_EQ(CellAt(t, 0, 2)->getRight(), right);
  ASSERT_EQ(UndoRedo_KWP(m_view, true), 1);
  EXPECT_EQ(Describe(FirstTable(doc)), before);
  for (int i = 0; i < 200; ++i) sel().resizeByKey(37);
  t = FirstTable(doc);
  EXPECT_EQ(CellAt(t, 0, 0)->getWidth(), 120) << "the lower limit";
  EXPECT_EQ(CellAt(t, 0, 2)->getRight(), right);
  EXPECT_EQ(sel().drag().kind, 0);
  EXPECT_EQ(sel().resizeByKey(13), 0);
  sel().endBlock(true);
  EXPECT_EQ(sel().resizeByKey(39), 0) << "no block";
}

// The host's pointer on a cell's bottom border: press, moves and release
// drag it as one undo step.
TEST_F(PaintKwpTableEditTest, APointerDragOnABorderResizesTheRowThroughTheHost) {
  KwpTable* t = start(3, 3);
  ASSERT_NE(t, nullptr);
  KwpDoc* doc = KwpDoc::current();
  pixels();
  const std::string before = Describe(t);
  KwpCell* cell = CellAt(t, 0, 1);
  KwpPage* page = cell->m_pFrame->storedPage();
  KrPoint p((cell->getLeft() + cell->getRight()) / 2, cell->getBottom());
  doc->m_view.docToScreenPoint(page, &p);
  const int32_t h0 = cell->getHeight();
  // A press inside the cell is the view's.
  EXPECT_EQ(TableBorderTouch_KWP(m_view, 0, p.x, p.y - 20), 0);
  ASSERT_EQ(TableBorderTouch_KWP(m_view, 0, p.x, p.y), 1);
  EXPECT_EQ(sel().drag().kind, 2);
  std::vector<KrRect> guide;
  sel().dragGuideLines(&guide);
  ASSERT_EQ(guide.size(), 1u);
  EXPECT_EQ(guide[0].top, p.y) << "the guide runs along the border";
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(TableBorderTouch_KWP(m_view, 1, p.x, p.y + 10 * i), 1);
  ASSERT_EQ(TableBorderTouch_KWP(m_view, 2, p.x, p.y + 40), 1);
  EXPECT_EQ(sel().drag().kind, 0);
  t = FirstTable(doc);
  EXPECT_GT(CellAt(t, 0, 1)->getHeight(), h0);
  EXPECT_EQ(CellAt(t, 0, 0)->getHeight(), CellAt(t, 0, 1)->getHeight());
  const std::vector<uint8_t> dragged = pixels();
  EXPECT_EQ(TableBorderTouch_KWP(m_view, 1, p.x, p.y), 0) << "no drag runs";
  ASSERT_EQ(UndoRedo_KWP(m_view, true), 1);
  EXPECT_EQ(Describe(FirstTable(doc)), before);
  EXPECT_FALSE(pixels() == dragged);
}


// The host's pointer on a corner handle of selected cells drags the
// block's corner, even right on the corner, where the cell's border lies:
// the border is not dragged, the block grows to the cell of the release.
TEST_F(PaintKwpTableEditTest, ACornerOfSelectedCellsGrowsTheBlockThroughTheHost) {
  KwpTable* t = start(3, 3);
  ASSERT_NE(t, nullptr);
  KwpDoc* doc = KwpDoc::current();
  pixels();
  const std::string before = Describe(t);
  KwpTableSelection& s = sel();
  s.selectCell(CellAt(t, 0, 0));
  s.setDragState(3);
  ASSERT_EQ(s.extendTo(false, CellAt(t, 0, 1), false), 1);
  ASSERT_TRUE(s.hasBlock());
  KwpFrame* focus = CellAt(t, 0, 1)->m_pFrame;
  KwpPage* page = focus->storedPage();
  KrRect r = focus->m_rect;
  doc->m_view.docToScreenRect(page, &r);
  EXPECT_EQ(TableBorderTouch_KWP(m_view, 0, r.right, r.bottom), 0) << "the corner is not the border's";
  EXPECT_EQ(s.drag().kind, 0);
  KwpFrame* last = CellAt(t, 2, 2)->m_pFrame;
  KrRect l = last->m_rect;
  doc->m_view.docToScreenRect(page, &l);
  const KrPoint to((l.left + l.right) / 2, (l.top + l.bottom) / 2);
  HandleTouch_KWP(m_view, 0, r.right, r.bottom, 0, 0, 255, nullptr);
  EXPECT_EQ(doc->m_view.pointerState, 19);
  HandleTouch_KWP(m_view, 1, (r.right + to.x) / 2, (r.bottom + to.y) / 2, 0, 0, 255, nullptr);
  HandleTouch_KWP(m_view, 1, to.x, to.y, 0, 0, 255, nullptr);
  HandleTouch_KWP(m_view, 2, to.x, to.y, 0, 0, 255, nullptr);
  t = FirstTable(doc);
  EXPECT_TRUE(s.findInSelection(CellAt(t, 2, 2)->m_pFrame));
  EXPECT_TRUE(s.findInSelection(CellAt(t, 2, 0)->m_pFrame));
  EXPECT_TRUE(s.findInSelection(CellAt(t, 0, 0)->m_pFrame));
  EXPECT_EQ(Describe(t), before) << "no border moved";
}

// ---- copies ----

// Copied cells reach the host's clipboard as text: the cells' characters
// in reading order with a tab between two cells, no paragraph ends (empty
// cells give only their tabs). A copied text box gives its own text.
TEST_F(PaintKwpTableEditTest, CopiedCellsAndBoxesGiveTheirPlainText) {
  KwpTable* t = start(2, 2);
  ASSERT_NE(t, nullptr);
  KwpDoc* doc = KwpDoc::current();
  auto plain = [](const KwpClipBlock& block) {
    KrString text;
    block.toPlainText(&text);
    std::string out;
    for (int32_t i = 0; i < text.length(); ++i) out += static_cast<char>(text.at(i).ucs);
    return out;
  };
  auto copyBlock = [&]() {
    t = FirstTable(doc);
    EXPECT_EQ(sel().selectCell(CellAt(t, 0, 0)), 1);
    sel().saveEnds();
    sel().extendByKey(40);
    sel().extendByKey(39);
    EXPECT_TRUE(sel().hasBlock());
    return doc->m_view.captureSelection();
  };
  KwpClipBlock* empty = copyBlock();
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->kind, KwpClipBlock::kCells);
  EXPECT_EQ(plain(*empty), "\t\t\t");
  delete empty;

  const char* texts[] = {"one", "two", "three"};
  const int32_t where[][2] = {{0, 0}, {0, 1}, {1, 0}};
  for (int i = 0; i < 3; ++i) {
    sel().clear();
    ASSERT_TRUE(sel().putCaretInCell(CellAt(FirstTable(doc), where[i][0], where[i][1])));
    for (const char* p = texts[i]; *p != 0; ++p) HandleKey_KWP(m_view, 273, *p, 1, 0, 0);
  }
  KwpClipBlock* block = copyBlock();
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(plain(*block), "one\ttwo\tthree\t");
  delete block;

  // One copied text box: its lines, the paragraph end as CR LF.
  KwpClipBlock box;
  box.kind = KwpClipBlock::kObjects;
  box.frames = new KwpFrameList();
  KwpFrame* f = new KwpFrame();
  f->m_nType = kKwpFrameTextBox;
  f->setContent(f->createContent(kKwpFrameTextBox));
  box.frames->insertByOrder(f, kKwpOrderAppend);
  KwpLine* l = new KwpLine();
  KwpItemList* cells = new KwpItemList(3);
  const uint16_t codes[] = {'h', 'i', 10};
  for (int32_t i = 0; i < 3; ++i) cells->cellAt(i)->code = codes[i];
  l->setCells(cells);
  f->linkedText()->append(l);
  EXPECT_EQ(plain(box), "hi\r\n");
}


// The selected cells copied into a table of their own: texts copied, the
// copy made rectangular with an empty cell where a row stops short, and
// the copy independent of its source.
TEST_F(PaintKwpTableEditTest, SelectedCellsCopyIntoARectangularTable) {
  KwpTable* t = start(2, 2);
  ASSERT_NE(t, nullptr);
  KwpDoc* doc = KwpDoc::current();
  KrRect box;
  EXPECT_EQ(sel().copySelectionAsTable(doc, &box), nullptr) << "no block";
  // The second row's edge three quarters across.
  const int32_t left = CellAt(t, 0, 0)->getLeft();
  const int32_t w = CellAt(t, 0, 0)->getWidth();
  CellAt(t, 1, 0)->m_pFrame->m_rect.right = left + w * 3 / 2;
  CellAt(t, 1, 1)->m_pFrame->m_rect.left = left + w * 3 / 2;
  ASSERT_TRUE(sel().putCaretInCell(CellAt(t, 0, 0)));
  for (const char* p = "one"; *p != 0; ++p) HandleKey_KWP(m_view, 273, *p, 1, 0, 0);
  ASSERT_TRUE(sel().putCaretInCell(CellAt(t, 1, 0)));
  for (const char* p = "two"; *p != 0; ++p) HandleKey_KWP(m_view, 273, *p, 1, 0, 0);
  t = FirstTable(doc);
  ASSERT_EQ(sel().selectCell(CellAt(t, 0, 0)), 1);
  sel().saveEnds();
  sel().extendByKey(40);
  ASSERT_TRUE(sel().hasBlock());
  std::ostringstream rings;
  for (KwpObjRing* r : sel().rings()) rings << r->getCount() << " ";
  ASSERT_EQ(rings.str(), "2 1 ") << "the second row's cell right of the edge is not selected";
  KwpTable* copy = sel().copySelectionAsTable(doc, &box);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(box.left, left);
  EXPECT_EQ(box.right, CellAt(t, 0, 1)->getRight()) << rings.str();
  EXPECT_EQ(box.top, CellAt(t, 0, 0)->getTop());
  EXPECT_EQ(box.bottom, CellAt(t, 1, 0)->getBottom());
  // Every row fills the box: the second row gets an empty cell at its end.
  for (KwpRow* r = copy->m_pFirstRow; r != nullptr; r = r->m_pNext) {
    EXPECT_EQ(r->m_pFirstCell->getLeft(), box.left);
    EXPECT_EQ(r->lastCell()->getRight(), box.right);
    for (KwpCell* c = r->m_pFirstCell; c->m_pNext != nullptr; c = c->m_pNext)
      EXPECT_EQ(c->getRight(), c->m_pNext->getLeft());
  }
  ASSERT_EQ(copy->getRowCount(), 2);
  EXPECT_EQ(CellText(CellAt(copy, 0, 0)), "one");
  EXPECT_EQ(CellText(CellAt(copy, 1, 0)), "two");
  EXPECT_EQ(CellText(copy->m_pFirstRow->m_pNext->lastCell()), "");
  EXPECT_NE(CellAt(copy, 0, 0)->m_pFrame, CellAt(t, 0, 0)->m_pFrame) << "frames of its own";
  EXPECT_EQ(CellAt(copy, 0, 0)->m_pRow, copy->m_pFirstRow);
  // A table frame takes the copy as a template.
  KwpFrame* holder = KwpTableSelection::createTableFrame(doc, CellAt(t, 0, 0)->m_pFrame->storedPage(), 9002,
                                                         KrRect(2000, 9000, 5000, 10000), 1, 1);
  ASSERT_NE(holder, nullptr);
  KwpTable* made = KwpTable::createFromTemplate(doc, holder, copy, false);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(holder->table(), made);
  EXPECT_EQ(made->m_pFrame, holder);
  EXPECT_EQ(CellText(CellAt(made, 1, 0)), "two");
  EXPECT_EQ(CellAt(made, 1, 0)->getWidth(), CellAt(copy, 1, 0)->getWidth()) << "the cells keep their layout";
  EXPECT_EQ(CellAt(made, 0, 0)->m_pFrame->storedPage(), holder->storedPage());
  EXPECT_EQ(KwpTable::createFromTemplate(doc, holder, nullptr, false), nullptr);
  delete holder;
  delete copy;
}

// Capturing a cell selection for the clipboard copies the cells into a
// table frame of their own on no page, before any selected object.
TEST_F(PaintKwpTableEditTest, CapturedCellsBecomeATableFrameOnNoPage) {
  KwpTable* t = start(2, 2);
  ASSERT_NE(t, nullptr);
  KwpDoc* doc = KwpDoc::current();
  ASSERT_TRUE(sel().putCaretInCell(CellAt(t, 0, 0)));
  for (const char* p = "one"; *p != 0; ++p) HandleKey_KWP(m_view, 273, *p, 1, 0, 0);
  ASSERT_TRUE(sel().putCaretInCell(CellAt(t, 1, 0)));
  for (const char* p = "two"; *p != 0; ++p) HandleKey_KWP(m_view, 273, *p, 1, 0, 0);
  t = FirstTable(doc);
  ASSERT_EQ(sel().selectCell(CellAt(t, 0, 0)), 1);
  sel().saveEnds();
  sel().extendByKey(40);
  ASSERT_TRUE(sel().hasBlock());
  // A selected frame does not take the cells' place.
  doc->m_selFrames.append(t->m_pFrame);
  KwpClipBlock* block = doc->m_view.captureSelection();
  doc->m_selFrames.clear(false);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->kind, KwpClipBlock::kCells);
  EXPECT_EQ(block->pageNumber, t->m_pFrame->storedPage()->m_nPageNumber);
  ASSERT_NE(block->frames, nullptr);
  ASSERT_EQ(block->frames->getCount(), 1);
  KwpFrame* holder = block->frames->first();
  ASSERT_EQ(holder->m_nType, kKwpFrameTable);
  EXPECT_EQ(holder->storedPage(), nullptr);
  KwpTable* copy = holder->table();
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->getRowCount(), 2);
  EXPECT_EQ(CellText(CellAt(copy, 0, 0)), "one");
  EXPECT_EQ(CellText(CellAt(copy, 1, 0)), "two");
  EXPECT_EQ(CellAt(copy, 1, 0)->m_pFrame->storedPage(), nullptr) << "the cells are off the page too";
  EXPECT_EQ(CellAt(copy, 0, 0)->m_pRow->lastCell(), CellAt(copy, 0, 0)) << "only the selected column";
  EXPECT_NE(CellAt(copy, 0, 0)->m_pFrame, CellAt(t, 0, 0)->m_pFrame);
  delete block;
  // The copy command puts the same block into the clipboard; pasting it as
  // text takes nothing.
  ASSERT_EQ(doc->m_view.copySelection(), 1);
  ASSERT_NE(KwpClipBlock::current(), nullptr);
  EXPECT_EQ(KwpClipBlock::current()->kind, KwpClipBlock::kCells);
  EXPECT_FALSE(KwpClipBlock::current()->isConsistent());
  KwpClipBlock::setCurrent(nullptr);
  // The source keeps its cells and texts.
  EXPECT_EQ(FirstTable(doc)->getRowCount(), 2);
  EXPECT_EQ(CellText(CellAt(FirstTable(doc), 1, 0)), "two");
  // Without a block nothing is captured from the table.
  sel().endBlock(true);
  EXPECT_EQ(doc->m_view.captureSelection(), nullptr);
}

// Pasting copied cells: inside a table they fill the cells from the
// caret's on, the table growing rows to take them; outside a table they
// make a table of their own at the caret. Each paste is one undo step.
TEST_F(PaintKwpTableEditTest, PastedCellsFillTheTableAtTheCaretOrMakeATableOfTheirOwn) {
  KwpTable* t = start(2, 2);
  ASSERT_NE(t, nullptr);
  KwpDoc* doc = KwpDoc::current();
  ASSERT_TRUE(sel().putCaretInCell(CellAt(t, 0, 0)));
  for (const char* p = "one"; *p != 0; ++p) HandleKey_KWP(m_view, 273, *p, 1, 0, 0);
  ASSERT_TRUE(sel().putCaretInCell(CellAt(t, 1, 0)));
  for (const char* p = "two"; *p != 0; ++p) HandleKey_KWP(m_view, 273, *p, 1, 0, 0);
  t = FirstTable(doc);
  ASSERT_EQ(sel().selectCell(CellAt(t, 0, 0)), 1);
  sel().saveEnds();
  sel().extendByKey(40);
  ASSERT_TRUE(sel().hasBlock());
  ASSERT_EQ(doc->m_view.copySelection(), 1);
  ASSERT_EQ(KwpClipBlock::current()->kind, KwpClipBlock::kCells);
  sel().endBlock(true);
  auto tables = [doc]() {
    int32_t n = 0;
    for (KwpFrame* f = doc->m_floatFrames.first(); f != nullptr; f = doc->m_floatFrames.next(f))
      n += f->m_nType == kKwpFrameTable && f->table() != nullptr ? 1 : 0;
    return n;
  };
  ASSERT_EQ(tables(), 1);

  // Into the second column: its two cells take the two texts.
  ASSERT_TRUE(sel().putCaretInCell(CellAt(t, 0, 1)));
  ASSERT_EQ(doc->m_view.pasteClipboard(nullptr), 1);
  t = FirstTable(doc);
  EXPECT_EQ(CellText(CellAt(t, 0, 1)), "one");
  EXPECT_EQ(CellText(CellAt(t, 1, 1)), "two");
  // From the last row on: a row is added for the second text.
  ASSERT_TRUE(sel().putCaretInCell(CellAt(t, 1, 1)));
  ASSERT_EQ(doc->m_view.pasteClipboard(nullptr), 1);
  t = FirstTable(doc);
  ASSERT_EQ(t->getRowCount(), 3);
  EXPECT_EQ(CellText(CellAt(t, 1, 1)), "one");
  EXPECT_EQ(CellText(CellAt(t, 2, 1)), "two");
  ASSERT_EQ(doc->m_undo.undo(doc, &doc->m_view), 1);
  t = FirstTable(doc);
  EXPECT_EQ(t->getRowCount(), 2) << "one step took the row and the texts back";
  EXPECT_EQ(CellText(CellAt(t, 1, 1)), "two");
  EXPECT_EQ(CellText(CellAt(t, 0, 1)), "one");

  // In the text after the table: a table of one column and two rows.
  sel().leaveTable();
  KwpLine* last = doc->getLastBodyLine();
  ASSERT_NE(last, nullptr);
  doc->m_caret.setLine(last, 0, kKwpCaretInsert, false, false);
  ASSERT_EQ(doc->m_view.pasteClipboard(nullptr), 1);
  ASSERT_EQ(tables(), 2);
  KwpTable* made = sel().currentTable();
  ASSERT_NE(made, nullptr);
  ASSERT_NE(made, t);
  int32_t rows = 0, columns = 0;
  ASSERT_TRUE(KwpTable::getDimensions(made, &rows, &columns));
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(columns, 1);
  EXPECT_EQ(CellText(CellAt(made, 0, 0)), "one");
  EXPECT_EQ(CellText(CellAt(made, 1, 0)), "two");
  ASSERT_EQ(doc->m_undo.undo(doc, &doc->m_view), 1);
  EXPECT_EQ(tables(), 1) << "one step took the new table out";

  // No caret outside a table: nothing goes in.
  sel().leaveTable();
  doc->m_caret.setMode(kKwpCaretNone);
  EXPECT_EQ(doc->m_view.pasteClipboard(nullptr), 0);
  EXPECT_EQ(tables(), 1);
  KwpClipBlock::setCurrent(nullptr);
}

// Undoing a table's insertion takes it out of the table editor too
// (regression: the editor went on naming the table, which the history
// destroyed once typing dropped the redo step).
TEST_F(PaintKwpTableEditTest, AnUndoneTableLeavesTheTableEditor) {
  KwpTable* t = start(2, 2);
  ASSERT_NE(t, nullptr);
  KwpDoc* doc = KwpDoc::current();
  ASSERT_EQ(sel().currentTable(), t);
  ASSERT_EQ(doc->m_undo.undo(doc, &doc->m_view), 1);
  EXPECT_EQ(FirstTable(doc), nullptr);
  EXPECT_EQ(sel().currentTable(), nullptr);
  HandleKey_KWP(m_view, 273, 'x', 1, 0, 0);
  int32_t rows = -7, columns = -7;
  EXPECT_EQ(GetTableMaxRowCol_KWP(&rows, &columns), 0);
  EXPECT_EQ(rows, -7);
}

// A table whose first cell shows no border goes from the text with its
// anchor, as one undo step; one with a border stays.
TEST_F(PaintKwpTableEditTest, ATableWithoutVisibleBordersIsErased) {
  KwpTable* t = start(2, 2);
  ASSERT_NE(t, nullptr);
  KwpDoc* doc = KwpDoc::current();
  const std::vector<uint8_t> withTable = pagePixels(doc);
  EXPECT_EQ(KwpTable::eraseInvisibleTable(doc, t), 0) << "its borders show";
  EXPECT_NE(FirstTable(doc), nullptr);
  // A line type with a dash kind of 0 still draws a (solid) line.
  for (KwpBorder& b : t->firstCell()->m_borders.m_sides) b.lineType = 0x0100;
  EXPECT_EQ(KwpTable::eraseInvisibleTable(doc, t), 0) << "a dash kind of 0 shows";
  EXPECT_NE(FirstTable(doc), nullptr);
  for (KwpBorder& b : t->firstCell()->m_borders.m_sides) b.lineType = 0;
  EXPECT_EQ(KwpTable::eraseInvisibleTable(nullptr, t), 0);
  ASSERT_EQ(KwpTable::eraseInvisibleTable(doc, t), 1);
  EXPECT_EQ(FirstTable(doc), nullptr);
  EXPECT_EQ(sel().currentTable(), nullptr);
  ASSERT_EQ(UndoRedo_KWP(m_view, true), 1);
  ASSERT_NE(FirstTable(doc), nullptr);
  KwpSession::release();

  // The pen erasing the last visible line of a table of one cell: the
  // table goes with it, and one undo brings it back with that line.
  t = start(1, 1);
  ASSERT_NE(t, nullptr);
  doc = KwpDoc::current();
  KwpCell* c = t->firstCell();
  c->m_borders.left().lineType = c->m_borders.top().lineType = c->m_borders.bottom().lineType = 0;
  KwpTablePenStroke stroke;
  stroke.kind = 1;
  stroke.mode = 0;
  stroke.x1 = stroke.x2 = c->getRight();
  stroke.y1 = c->getTop();
  stroke.y2 = c->getBottom();
  stroke.startCell = stroke.currentCell = c;
  ASSERT_TRUE(KwpTable::applyPenStroke(t, &stroke));
  EXPECT_EQ(FirstTable(doc), nullptr);
  ASSERT_EQ(UndoRedo_KWP(m_view, true), 1);
  ASSERT_NE(FirstTable(doc), nullptr);
  EXPECT_NE(FirstTable(doc)->firstCell()->m_borders.right().lineType, 0u) << "one step back";
}

// ---- layout after a row insertion ----

// The parts of a table over pages: per part its page, frame and rows.
std::string Parts(KwpTable* table) {
  std::ostringstream out;
  for (KwpTable* t = table; t != nullptr; t = t->m_pNextPart) {
    const KwpFrame* f = t->m_pFrame;
    out << "page " << (f != nullptr && f->storedPage() != nullptr ? f->storedPage()->m_nPageNumber : 0)
        << " frame " << (f != nullptr ? f->m_rect.top : 0) << "-" << (f != nullptr ? f->m_rect.bottom : 0)
        << " rows " << t->getRowCount() << "\n";
  }
  return out.str();
}

// A row inserted in a late part of a table over many pages is laid out
// from that part on: the parts come out as a layout of the whole table
// gives them, and undo gives the table back.
TEST_F(PaintKwpTableEditTest, ARowInsertedInALatePartLaysOutAsTheWholeTableWould) {
  KwpTable* t = start(120, 3);
  ASSERT_NE(t, nullptr);
  KwpDoc* doc = KwpDoc::current();
  t = FirstTable(doc);
  ASSERT_NE(t->m_pNextPart, nullptr) << "the table runs over pages";
  const std::string before = Describe(t);
  const std::string partsBefore = Parts(t);
  KwpRow* row = KwpTableSelection::rowAt(t, KwpTableSelection::totalRowCount(t) - 3);
  ASSERT_NE(row, nullptr);
  ASSERT_NE(row->m_pTable, t) << "the row stands in a later part";
  ASSERT_TRUE(sel().putCaretInCell(row->m_pFirstCell));
  // Rows for more than a page: the part overflows and rows move on.
  ASSERT_EQ(TableCellCommand_KWP(m_view, 525, 3 | (200 << 8), 0, 0), 1);
  t = FirstTable(doc);
  const std::string edited = Parts(t);
  EXPECT_NE(edited, partsBefore);
  EXPECT_EQ(KwpTableSelection::totalRowCount(t), 320);
  EXPECT_NE(t->m_pNextPart->m_pNextPart, nullptr) << "a part more\n" << edited;
  // The whole table laid out again from its first part: the same parts.
  KwpTable::redrawOrRepaginate(doc, t);
  EXPECT_EQ(Parts(FirstTable(doc)), edited);
  ASSERT_EQ(UndoRedo_KWP(m_view, true), 1);
  EXPECT_EQ(Describe(FirstTable(doc)), before);
  EXPECT_EQ(Parts(FirstTable(doc)), partsBefore);
}

}  // namespace

// Rows inserted above and below a row of a late part, one or many, from
// the caret or from a selected cell: the cells, parts and grid lines equal
// those of the whole table laid out again, and undo gives the table back
// (with a selected cell, the block in its row).
TEST_F(PaintKwpTableEditTest, RowsInsertedInALatePartMatchAWholeRelayoutAndUndo) {
  struct Case {
    int32_t where;  // 2 above, 3 below
    int32_t count;
    int32_t fromEnd;  // the caret's row, counted back from the last
    bool block;       // the row's first cell selected
  };
  const Case cases[] = {{2, 1, 3, false}, {3, 1, 3, true}, {3, 40, 1, false}, {2, 200, 5, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "where " << k.where << " count " << k.count << " row -"
                                    << k.fromEnd << (k.block ? " block" : ""));
    KwpTable* t = start(150, 3);
    ASSERT_NE(t, nullptr);
    KwpDoc* doc = KwpDoc::current();
    t = FirstTable(doc);
    ASSERT_NE(t->m_pNextPart, nullptr);
    const std::string before = Describe(t);
    const std::string partsBefore = Parts(t);
    KwpRow* row = KwpTableSelection::rowAt(t, KwpTableSelection::totalRowCount(t) - k.fromEnd);
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->m_pTable, t) << "the row stands in a later part";
    const int32_t wholeIndex = KwpTableSelection::wholeRowIndex(row);
    ASSERT_TRUE(sel().putCaretInCell(row->m_pFirstCell));
    if (k.block) ASSERT_EQ(sel().selectCell(row->m_pFirstCell), 1);
    ASSERT_EQ(TableCellCommand_KWP(m_view, 525, k.where | (k.count << 8), 0, 0), 1);
    t = FirstTable(doc);
    EXPECT_EQ(KwpTableSelection::totalRowCount(t), 150 + k.count);
    const std::string cells = Describe(t);
    const std::string parts = Parts(t);
    const std::vector<int32_t> rowLines = sel().rowLines();
    const std::vector<int32_t> columnLines = sel().columnLines();
    EXPECT_EQ(rowLines.size(), static_cast<size_t>(150 + k.count + 1));
    KwpTable::redrawOrRepaginate(doc, t);
    t = FirstTable(doc);
    EXPECT_EQ(Describe(t), cells);
    EXPECT_EQ(Parts(t), parts);
    sel().selectTable(t);
    EXPECT_EQ(sel().rowLines(), rowLines);
    EXPECT_EQ(sel().columnLines(), columnLines);
    ASSERT_EQ(UndoRedo_KWP(m_view, true), 1);
    t = FirstTable(doc);
    EXPECT_EQ(Describe(t), before);
    EXPECT_EQ(Parts(t), partsBefore);
    if (k.block) {
      ASSERT_TRUE(sel().hasBlock());
      ASSERT_NE(sel().anchorCell(), nullptr);
      EXPECT_EQ(KwpTableSelection::wholeRowIndex(sel().anchorCell()->m_pRow), wholeIndex)
          << "the block comes back in its row";
    }
    // Redo gives the inserted rows again, as laid out before.
    ASSERT_EQ(UndoRedo_KWP(m_view, false), 1);
    EXPECT_EQ(Describe(FirstTable(doc)), cells);
    KwpSession::release();
  }
}

// Rows deleted inside a late part of a table over pages, from the caret or
// a block, at the part's end, and a whole part: the cells, parts and the
// caret's row come out as the whole table laid out again and as when the
// parts are joined before the deletion; undo gives the table back.
TEST_F(PaintKwpTableEditTest, RowsDeletedInALatePartMatchTheJoinedTable) {
  struct Case {
    int32_t part;   // the part holding the rows (0 the first)
    int32_t first;  // the band's first row in the part, -1 counting back from its end
    int32_t rows;   // rows in the band; 0 every row of the part
  };
  const Case cases[] = {{2, 3, 1}, {2, 1, 2}, {1, -1, 1}, {1, 0, 0}, {2, -1, 2}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "part " << k.part << " row " << k.first << " rows " << k.rows);
    KwpTable* t = start(150, 3);
    ASSERT_NE(t, nullptr);
    KwpDoc* doc = KwpDoc::current();
    // Rows as tall as the first over four pages.
    ASSERT_TRUE(sel().putCaretInCell(KwpTableSelection::rowAt(FirstTable(doc), 149)->m_pFirstCell));
    ASSERT_EQ(TableCellCommand_KWP(m_view, 525, 3 | (250 << 8), 0, 0), 1);
    t = FirstTable(doc);
    const int32_t total = KwpTableSelection::wholeRowCount(t);
    const std::string before = Describe(t);
    const std::string partsBefore = Parts(t);
    KwpTable* part = t;
    for (int32_t i = 0; i < k.part && part != nullptr; ++i) part = part->m_pNextPart;
    ASSERT_NE(part, nullptr) << partsBefore;
    ASSERT_GT(part->getRowCount(), 3);
    const int32_t n = k.rows == 0 ? part->getRowCount() : k.rows;
    const int32_t at = k.rows == 0 ? 0 : k.first >= 0 ? k.first : part->getRowCount() + k.first - n + 1;
    const int32_t a = KwpTableSelection::wholeRowIndex(part->getRowAt(at));
    const int32_t b = KwpTableSelection::wholeRowIndex(part->getRowAt(at + n - 1));
    ASSERT_GE(a, 0);
    // Deletes the band by its whole-row numbers; the table and the
    // caret's row afterwards.
    struct Result {
      std::string cells, parts;
      int32_t caretRow = -1;
    };
    auto remove = [&](Result* out) {
      KwpTable* first = FirstTable(doc);
      KwpRow* ra = KwpTableSelection::wholeRowAt(first, a);
      KwpRow* rb = KwpTableSelection::wholeRowAt(first, b);
      ASSERT_TRUE(ra != nullptr && rb != nullptr);
      ASSERT_TRUE(sel().putCaretInCell(ra->m_pFirstCell));
      if (n > 1) ASSERT_TRUE(sel().selectRows(ra->m_pFirstCell, rb->m_pFirstCell));
      // Within a part of several the deletion stays there; a whole part
      // or a joined table goes the joined way.
      KwpTable* expected = k.rows != 0 && first->m_pNextPart != nullptr ? ra->m_pTable : nullptr;
      EXPECT_EQ(sel().localRowBand(), expected);
      ASSERT_EQ(TableCellCommand_KWP(m_view, 526, 0, 0, 0), 1);
      first = FirstTable(doc);
      EXPECT_EQ(KwpTableSelection::wholeRowCount(first), total - n);
      out->cells = Describe(first);
      out->parts = Parts(first);
      KwpCell* caret = sel().caretCell();
      out->caretRow = caret != nullptr ? KwpTableSelection::wholeRowIndex(caret->m_pRow) : -1;
    };
    Result local;
    remove(&local);
    EXPECT_EQ(local.caretRow, b + 1 < total ? a : a - 1) << "the caret goes to the row after the band";
    KwpTable::redrawOrRepaginate(doc, FirstTable(doc));
    EXPECT_TRUE(Describe(FirstTable(doc)) == local.cells) << "as the whole table laid out again";
    EXPECT_EQ(Parts(FirstTable(doc)), local.parts);
    ASSERT_EQ(UndoRedo_KWP(m_view, true), 1);
    EXPECT_TRUE(Describe(FirstTable(doc)) == before) << "undo";
    EXPECT_EQ(Parts(FirstTable(doc)), partsBefore);
    // The same rows deleted from the joined table.
    ASSERT_EQ(KwpTable::joinForEdit(&sel(), doc, FirstTable(doc), nullptr), 1);
    Result joined;
    remove(&joined);
    EXPECT_TRUE(local.cells == joined.cells) << "cells as deleted from the joined table";
    EXPECT_EQ(local.parts, joined.parts);
    EXPECT_EQ(local.caretRow, joined.caretRow);
    KwpSession::release();
  }
}

// ---- the table pen through the host's pointer ----

int32_t TableCount(KwpDoc* doc) {
  int32_t n = 0;
  for (KwpFrame* f = doc->m_floatFrames.first(); f != nullptr; f = doc->m_floatFrames.next(f)) {
    if (f->m_nType == kKwpFrameTable && f->table() != nullptr && f->table()->m_pPrevPart == nullptr) ++n;
  }
  return n;
}

int32_t CellCount(KwpTable* t) {
  int32_t n = 0;
  for (KwpRow* r = t->m_pFirstRow; r != nullptr; r = r->m_pNext) n += r->getCellCount();
  return n;
}

// The host's pointer with the table pen on: a drag off the table draws a
// new one-cell table in the dragged rectangle, a stroke down a cell splits
// it; each is one undo step. With the pen off the same drag draws nothing.
TEST_F(PaintKwpTableEditTest, TheTablePenDrawsAndSplitsThroughTheHostsPointer) {
  KwpTable* t = start(2, 2);
  ASSERT_NE(t, nullptr);
  KwpDoc* doc = KwpDoc::current();
  pixels();
  KwpPage* page = t->m_pFrame->storedPage();
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(TableCount(doc), 1);
  // A rectangle below the table, in screen pixels.
  KrPoint a(t->m_pFrame->m_rect.left + 400, t->m_pFrame->m_rect.bottom + 1200);
  doc->m_view.docToScreenPoint(page, &a);
  const KrPoint b(a.x + 120, a.y + 60);
  auto drag = [&](KrPoint from, KrPoint to) {
    KrRunHidAction(0, from.x, from.y, 0, 0, 255, nullptr);
    for (int i = 1; i <= 3; ++i)
      KrRunHidAction(1, from.x + (to.x - from.x) * i / 3, from.y + (to.y - from.y) * i / 3, 0, 0, 255, nullptr);
    return KrRunHidAction(2, to.x, to.y, 0, 0, 255, nullptr);
  };
  drag(a, b);
  EXPECT_EQ(TableCount(doc), 1) << "without the pen the drag draws no table";

  ASSERT_EQ(TableDrawMode_KWP(m_view, 578), 1);
  EXPECT_EQ(drag(a, b), 1) << "the release asks for a repaint";
  ASSERT_EQ(TableCount(doc), 2);
  EXPECT_EQ(doc->m_view.pointerState, 3);
  EXPECT_EQ(doc->m_view.pointerMode, 0);
  KwpTable* drawn = nullptr;
  for (KwpFrame* f = doc->m_floatFrames.first(); f != nullptr; f = doc->m_floatFrames.next(f)) {
    if (f->m_nType == kKwpFrameTable && f->table() != nullptr && f->table() != t->firstPart()) drawn = f->table();
  }
  ASSERT_NE(drawn, nullptr);
  EXPECT_EQ(CellCount(drawn), 1);
  KrPoint ta(drawn->m_pFrame->m_rect.left, drawn->m_pFrame->m_rect.top);
  doc->m_view.docToScreenPoint(page, &ta);
  EXPECT_NEAR(ta.x, a.x, 2);
  EXPECT_NEAR(ta.y, a.y, 2);
  ASSERT_EQ(UndoRedo_KWP(m_view, true), 1);
  EXPECT_EQ(TableCount(doc), 1) << "one undo takes the drawn table out";

  // A stroke down the middle of the first cell splits it.
  t = FirstTable(doc);
  const std::string before = Describe(t);
  const int32_t cells = CellCount(t);
  KwpCell* c = t->firstCell();
  KrPoint top((c->getLeft() + c->getRight()) / 2, c->getTop() + 20);
  KrPoint bottom((c->getLeft() + c->getRight()) / 2, c->getBottom() - 20);
  doc->m_view.docToScreenPoint(page, &top);
  doc->m_view.docToScreenPoint(page, &bottom);
  EXPECT_EQ(drag(top, bottom), 1);
  t = FirstTable(doc);
  EXPECT_EQ(CellCount(t), cells + 1);
  EXPECT_EQ(TableCount(doc), 1);
  ASSERT_EQ(UndoRedo_KWP(m_view, true), 1);
  EXPECT_EQ(Describe(FirstTable(doc)), before);

  // A stroke close along a cell's left edge lies on that line: it restyles
  // the borders there, recorded as the pen's border step like a drawn line.
  t = FirstTable(doc);
  c = t->firstCell()->m_pNext;
  ASSERT_NE(c, nullptr);
  KrPoint upper(c->getLeft() + 30, c->getTop() + 20);
  KrPoint lower(c->getLeft() + 30, c->getBottom() - 20);
  doc->m_view.docToScreenPoint(page, &upper);
  doc->m_view.docToScreenPoint(page, &lower);
  EXPECT_EQ(drag(upper, lower), 1);
  EXPECT_EQ(CellCount(FirstTable(doc)), cells) << "restyled, not split";
  EXPECT_EQ(GetTopUndoInfo_KWP(), 2062);
  ASSERT_EQ(UndoRedo_KWP(m_view, true), 1);
  ASSERT_EQ(TableDrawMode_KWP(m_view, 580), 1);
  EXPECT_EQ(doc->m_tableSel.penMode(), 0);
  // The pen put away, a drag is an ordinary one again: no table is drawn.
  EXPECT_EQ(doc->m_view.pointerState, 0);
  const int32_t tables = TableCount(doc);
  drag(a, b);
  EXPECT_EQ(TableCount(doc), tables) << "with the pen off the drag draws no table";
}

// A table-drawing release of the view while the table layer holds a table
// applies the stroke drawn over it (here one down the middle of the first
// cell, which splits it), then drops the stroke and lets the table go.
TEST_F(PaintKwpTableEditTest, TheViewsTableDrawingReleaseAppliesThePendingStroke) {
  KwpTable* t = start(2, 2);
  ASSERT_NE(t, nullptr);
  KwpDoc* doc = KwpDoc::current();
  pixels();
  KwpPage* page = t->m_pFrame->storedPage();
  ASSERT_NE(page, nullptr);
  const int32_t cells = CellCount(t);
  KwpCell* c = t->firstCell();
  KrPoint top((c->getLeft() + c->getRight()) / 2, c->getTop() + 20);
  KrPoint bottom((c->getLeft() + c->getRight()) / 2, c->getBottom() - 20);
  doc->m_view.docToScreenPoint(page, &top);
  doc->m_view.docToScreenPoint(page, &bottom);
  KwpTableSelection& sel = doc->m_tableSel;
  // The pen draws the stroke over the cell; its release goes to the view.
  sel.setPenMode(1);
  ASSERT_EQ(sel.penPointer(0, top.x, top.y), 1);
  ASSERT_EQ(sel.penPointer(1, bottom.x, bottom.y), 1);
  ASSERT_TRUE(sel.penGestureRunning());
  ASSERT_NE(sel.currentTable(), nullptr);
  KwpView& v = doc->m_view;
  v.pointerMode = 0;
  v.pointerState = 3;
  v.pressed = 1;
  v.moved = 1;
  v.pointerRecord.hitPage = page;  // as the press found it
  v.onPointerUp(nullptr, nullptr, 0, bottom.x, bottom.y, 0, 255);
  EXPECT_EQ(CellCount(FirstTable(doc)), cells + 1) << "the stroke split the cell";
  EXPECT_FALSE(sel.penGestureRunning()) << "the stroke is dropped";
  EXPECT_EQ(sel.currentTable(), nullptr) << "the table is let go";
  EXPECT_EQ(v.redrawKind, 1);
  sel.setPenMode(0);
}

// Table border input (edit target 4) through the host's arrow keys: right
// widens the block's focus cell by a keyboard step as resizeByKey does,
// down makes its row taller, each one undo step; without a block the keys
// change nothing.
TEST_F(PaintKwpTableEditTest, ArrowKeysInTableBorderInputMoveTheFocusCellsBorders) {
  KwpTable* t = start(2, 3);
  ASSERT_NE(t, nullptr);
  KwpDoc* doc = KwpDoc::current();
  pixels();
  const std::string before = Describe(t);
  const int32_t w0 = CellAt(t, 0, 0)->getWidth();
  const int32_t h0 = CellAt(t, 0, 0)->getHeight();
  ASSERT_EQ(sel().selectCell(CellAt(t, 0, 0)), 1);
  doc->m_caret.setEditTarget(4, 0);
  ASSERT_EQ(doc->m_caret.editTarget, 4);
  HandleKey_KWP(m_view, 279, 0, 1, 0, 0);  // right
  t = FirstTable(doc);
  EXPECT_GT(CellAt(t, 0, 0)->getWidth(), w0);
  EXPECT_EQ(CellAt(t, 0, 0)->getHeight(), h0);
  EXPECT_TRUE(sel().hasBlock()) << "the block stays for the next key";
  const std::string widened = Describe(t);
  HandleKey_KWP(m_view, 277, 0, 1, 0, 0);  // down
  t = FirstTable(doc);
  EXPECT_GT(CellAt(t, 0, 0)->getHeight(), h0);
  ASSERT_EQ(UndoRedo_KWP(m_view, true), 1);
  EXPECT_EQ(Describe(FirstTable(doc)), widened);
  ASSERT_EQ(UndoRedo_KWP(m_view, true), 1);
  EXPECT_EQ(Describe(FirstTable(doc)), before);
  // Without a block the arrow keys in this input move nothing.
  sel().endBlock(true);
  doc->m_caret.editTarget = 4;
  HandleKey_KWP(m_view, 279, 0, 1, 0, 0);
  EXPECT_EQ(Describe(FirstTable(doc)), before);
}

// Cells merged inside a late part of a table over pages, across a row, down
// two rows and at the part's end: the cells and parts come out as the whole
// table laid out again and as when the parts are joined before the merge;
// undo gives the table back, also when the merged row had grown onto the
// next page and the row it gives back fits on the page before.
TEST_F(PaintKwpTableEditTest, CellsMergedInALatePartMatchTheJoinedTable) {
  struct Case {
    int32_t part;   // the part holding the block
    int32_t first;  // the block's first row in the part, -1 its last row
    int32_t right;  // cells taken to the right
    int32_t down;   // rows taken below
  };
  const Case cases[] = {{2, 2, 1, 0}, {2, 3, 1, 1}, {1, -1, 1, 0}, {1, -1, 2, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "part " << k.part << " row " << k.first << " right " << k.right
                                    << " down " << k.down);
    KwpTable* t = start(150, 3);
    ASSERT_NE(t, nullptr);
    KwpDoc* doc = KwpDoc::current();
    ASSERT_TRUE(sel().putCaretInCell(KwpTableSelection::rowAt(FirstTable(doc), 149)->m_pFirstCell));
    ASSERT_EQ(TableCellCommand_KWP(m_view, 525, 3 | (250 << 8), 0, 0), 1);
    t = FirstTable(doc);
    const std::string before = Describe(t);
    const std::string partsBefore = Parts(t);
    KwpTable* part = t;
    for (int32_t i = 0; i < k.part && part != nullptr; ++i) part = part->m_pNextPart;
    ASSERT_NE(part, nullptr) << partsBefore;
    const int32_t at = k.first >= 0 ? k.first : part->getRowCount() - 1;
    const int32_t row = KwpTableSelection::wholeRowIndex(part->getRowAt(at));
    ASSERT_GE(row, 0);
    auto merge = [&](std::string* cells, std::string* parts) {
      KwpCell* c = KwpTableSelection::wholeRowAt(FirstTable(doc), row)->m_pFirstCell;
      ASSERT_EQ(sel().selectCell(c), 1);
      sel().saveEnds();
      for (int32_t i = 0; i < k.right; ++i) sel().extendByKey(39);
      for (int32_t i = 0; i < k.down; ++i) sel().extendByKey(40);
      ASSERT_EQ(TableCellCommand_KWP(m_view, 527, 0, 0, 0), 1);
      *cells = Describe(FirstTable(doc));
      *parts = Parts(FirstTable(doc));
    };
    std::string cells, parts;
    merge(&cells, &parts);
    EXPECT_NE(cells, before);
    KwpTable::redrawOrRepaginate(doc, FirstTable(doc));
    EXPECT_TRUE(Describe(FirstTable(doc)) == cells) << "as the whole table laid out again";
    EXPECT_EQ(Parts(FirstTable(doc)), parts);
    ASSERT_EQ(UndoRedo_KWP(m_view, true), 1);
    EXPECT_TRUE(Describe(FirstTable(doc)) == before) << "undo";
    EXPECT_EQ(Parts(FirstTable(doc)), partsBefore);
    ASSERT_EQ(KwpTable::joinForEdit(&sel(), doc, FirstTable(doc), nullptr), 1);
    std::string joinedCells, joinedParts;
    merge(&joinedCells, &joinedParts);
    EXPECT_TRUE(joinedCells == cells) << "cells as merged in the joined table";
    EXPECT_EQ(joinedParts, parts);
    KwpSession::release();
  }
}

// The document-state bodies: the caret section's paper in millimetres and
// its margin preset, the wrap of the single selected frame, the protection
// mask now and as the file had it.
// The style question names the first of the document's first eight styles
// whose paragraph and character records are those of the caret's
// paragraph and its first character; a paragraph that differs in its
// alignment, or a character in another size, matches none, and without a
// caret or a selected text frame there is nothing to ask about.
TEST_F(PaintKwpTablesTest, TheCurrentStyleIsTheFirstStyleTheCaretsParagraphMatches) {
  KwpDoc* doc = open("text/sample-english.bom.txt");
  ASSERT_NE(doc, nullptr);
  m_view->m_bLoaded = 1;
  KwpLine* line = doc->getPageAt(1)->getFirstTextLine();
  ASSERT_NE(line, nullptr);
  ASSERT_GT(line->getCount(), 0);
  ASSERT_GE(doc->m_styles.getCount(), 3);
  doc->m_caret.setLine(line, 0, kKwpCaretInsert, false, false);
  // The paragraph and its first character take a style's records.
  auto take = [&](int32_t index) {
    const KwpStyle* style = doc->m_styles.getAt(index);
    line->m_nParaIndex = doc->m_paraProps.findOrAdd(style->paraProps());
    line->getAt(0)->propIndex = doc->m_charProps.findOrAdd(style->charProps());
  };
  // A style other than the first whose records differ from the first's.
  int32_t other = -1;
  for (int32_t i = 1; i < std::min(doc->m_styles.getCount(), 8) && other < 0; ++i) {
    const KwpStyle* a = doc->m_styles.getAt(0);
    const KwpStyle* b = doc->m_styles.getAt(i);
    if (KwpView::compareParaProps(a->paraProps(), b->paraProps(), false) != 1 ||
        !a->charProps().equals(b->charProps())) {
      other = i;
    }
  }
  ASSERT_GT(other, 0);
  for (int32_t index : {0, other}) {
    SCOPED_TRACE(index);
    take(index);
    EXPECT_EQ(KrGetCurrentFontStyleAttr_Editor(), index);
  }
  take(other);
  KwpParaProps para = doc->m_paraProps.getAt(line->m_nParaIndex);
  para.align = static_cast<uint8_t>((para.align & 0xF0) | ((para.align & 0x0F) == 3 ? 1 : 3));
  line->m_nParaIndex = doc->m_paraProps.findOrAdd(para);
  EXPECT_EQ(KrGetCurrentFontStyleAttr_Editor(), -1) << "another alignment";
  take(other);
  KwpCharProps chars = doc->m_charProps.recordAt(line->getAt(0)->propIndex);
  chars.size += 20;
  line->getAt(0)->propIndex = doc->m_charProps.findOrAdd(chars);
  EXPECT_EQ(KrGetCurrentFontStyleAttr_Editor(), -1) << "another size";
  take(0);
  doc->m_caret.setMode(kKwpCaretNone);
  EXPECT_EQ(KrGetCurrentFontStyleAttr_Editor(), -1) << "no caret, no frame";
}

// The undo questions name the kind of the newest undo and redo entry (2000
// typing), 0 when the stack is empty; the picture switch is view property
// 5; the crop mode is the view's; the shades need a selected frame with a
// shape format.
TEST_F(PaintKwpTablesTest, TheEditStateQueriesReadTheHistoryAndTheView) {
  EXPECT_EQ(KrGetTopUndoDataInfo(), 0) << "no document";
  EXPECT_EQ(KrGetWordEditorImageShow_Editor(), -1);
  KwpDoc* doc = open("text/sample-english.bom.txt");
  ASSERT_NE(doc, nullptr);
  m_view->m_bLoaded = 1;
  EXPECT_EQ(KrGetTopUndoDataInfo(), 0);
  EXPECT_EQ(KrGetTopRedoDataInfo(), 0);
  KwpLine* line = doc->getPageAt(1)->getFirstTextLine();
  ASSERT_NE(line, nullptr);
  doc->m_caret.setLine(line, 0, kKwpCaretInsert, false, false);
  for (char c : {'a', 'b'}) HandleKey_KWP(m_view, 273, c, 1, 0, 0);
  EXPECT_EQ(KrGetTopUndoDataInfo(), kKwpUndoTyping);
  EXPECT_EQ(KrGetTopRedoDataInfo(), 0);
  ASSERT_EQ(UndoRedo_KWP(m_view, true), 1);
  EXPECT_EQ(KrGetTopUndoDataInfo(), 0);
  EXPECT_EQ(KrGetTopRedoDataInfo(), kKwpUndoTyping);

  for (int32_t on : {0, 1}) {
    doc->m_view.setOption(5, static_cast<uint32_t>(on));
    EXPECT_EQ(KrGetWordEditorImageShow_Editor(), on);
  }
  EXPECT_EQ(KrGetFrameCroppingMode_Editor(), 0);
  doc->m_view.cropMode = 1;
  EXPECT_EQ(KrGetFrameCroppingMode_Editor(), 1);
  doc->m_view.cropMode = 0;

  uint32_t c1 = 7, c2 = 7, c3 = 7;
  EXPECT_EQ(B_GetGradientDrawColorInfo(1, 0xC08040, &c1, &c2, &c3), 0) << "nothing selected";
  EXPECT_EQ(c1, 7u);
}

TEST_F(PaintKwpTablesTest, DocumentStateAnswersComeFromTheSectionTheFrameAndTheLocks) {
  KwpDoc* doc = open("docx/bookmarks.docx");
  ASSERT_NE(doc, nullptr);
  KwpPage* first = doc->getPageAt(1);
  ASSERT_NE(first, nullptr);
  KwpLine* line = doc->findSectionLine(first->getFirstTextLine());
  ASSERT_NE(line, nullptr);
  KwpSection* s = line->getSection();
  ASSERT_NE(s, nullptr);
  struct Margins {
    int32_t left, top, right, bottom, preset, leftMm, bottomMm;
  } cases[] = {{1440, 1701, 1440, 1440, 0, 25, 25},
               {1440, 1701, 1440, 1441, 3, 25, 25},
               {720, 720, 720, 720, 1, 13, 13},
               {2880, 1440, 2880, 1440, 2, 51, 25}};
  for (const Margins& m : cases) {
    s->marginLeft = m.left, s->marginTop = m.top, s->marginRight = m.right, s->marginBottom = m.bottom;
    int32_t out[8] = {};
    ASSERT_EQ(GetPaperLayout_KWP(out), 1);
    EXPECT_EQ(out[2], m.preset) << m.bottom;
    EXPECT_EQ(out[4], m.leftMm) << m.left;
    EXPECT_EQ(out[7], m.bottomMm) << m.bottom;
  }

  EXPECT_EQ(GetTextWrap_KWP(), -1);  // nothing selected
  KwpFrame* a = doc->createFrame(kKwpFrameTextBox);
  KwpFrame* b = doc->createFrame(kKwpFrameTextBox);
  doc->m_selFrames.append(a);
  struct Wrap {
    uint8_t flags0, flags1;
    int32_t kind;
  } wraps[] = {{0x00, 0x01, 1}, {0x10, 0, 3}, {0x20, 0, 2}, {0x30, 0, -1}, {0x02, 0, 4}, {0x00, 0, 0}};
  for (const Wrap& w : wraps) {
    a->m_nFlags0 = w.flags0, a->m_nFlags1 = w.flags1;
    EXPECT_EQ(GetTextWrap_KWP(), w.kind) << int(w.flags0) << "/" << int(w.flags1);
  }
  doc->m_selFrames.append(b);
  EXPECT_EQ(GetTextWrap_KWP(), -1) << "two frames";
  doc->m_selFrames.remove(a);
  doc->m_selFrames.remove(b);
  delete a;
  delete b;

  doc->m_bReadOnly = 1, doc->m_bReadOnlyCopy = 0, doc->m_bPasswordProtected = 1, doc->m_bWriteReserved = 0;
  EXPECT_EQ(GetProtectStatus_KWP(0), 12);
  EXPECT_EQ(GetProtectStatus_KWP(1), 8);
  doc->m_bReadOnly = 0, doc->m_bReadOnlyCopy = 1, doc->m_bPasswordProtected = 0, doc->m_bWriteReserved = 1;
  EXPECT_EQ(GetProtectStatus_KWP(0), 2);
  EXPECT_EQ(GetProtectStatus_KWP(1), 6);
}

// Deleting rows that lie among a table's header rows: the header rows that
// follow the deleted ones stay header rows (three with one deleted leave
// two); rows below the header leave the count alone, and undo puts it back.
TEST_F(PaintKwpTableEditTest, DeletingAHeaderRowKeepsTheHeaderRowsAfterIt) {
  struct Case {
    int32_t header, row, left;
  } cases[] = {{3, 1, 2}, {3, 0, 2}, {3, 2, 2}, {2, 3, 2}, {1, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "header " << c.header << " row " << c.row);
    KwpTable* t = start(5, 2);
    ASSERT_NE(t, nullptr);
    KwpDoc* doc = KwpDoc::current();
    t->m_nHeaderRow = c.header;
    KwpRow* r = t->m_pFirstRow;
    for (int32_t i = 0; i < c.row && r != nullptr; ++i) r = r->m_pNext;
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(sel().putCaretInCell(r->m_pFirstCell));
    ASSERT_EQ(TableCellCommand_KWP(m_view, 526, 0, 0, 0), 1);
    t = FirstTable(doc);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Rows(t), 4);
    EXPECT_EQ(t->m_nHeaderRow, c.left);
    ASSERT_EQ(UndoRedo_KWP(m_view, true), 1);
    EXPECT_EQ(FirstTable(doc)->m_nHeaderRow, c.header);
    KwpSession::release();
  }
}
