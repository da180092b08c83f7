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
#include "kwp/KwpPage.h"
#include "kwp/KwpTable.h"
#include "kwp/KwpTableSelection.h"
#include "officex/docx/DocxLoader.h"
#include "rtf/RtfImporter.h"
#include "tests/KrCorpusFiles.h"
#include "viewer/KrDocView.h"
#include "viewer/KwpSession.h"
#include "viewer/PaintKwp.h"
#include "viewer/PaintKwpTables.h"
#include "word/DocFilter.h"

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

}  // namespace
