/*
 * Answers layout's questions about tables by turning the frame it is handed into the model's cell
 * or table record and letting that record do the work. Callers reach the operations through
 * current(), which yields the installed object or a shared default, so an override changes what
 * they all see. Two small lookups check the frame's type first, and a frame of the wrong type
 * yields a neutral answer such as null, 0, -1 or false. Refitting a cell takes two calls:
 * refitCell changes the geometry while redraws are held, and flushRedraw later carries out what
 * was held back.
 */
#include "kwp/layout/KwpTableCode.h"

#include <new>

#include "kwp/model/text/KwpChar.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/tables/KwpTableSelection.h"

namespace {

// Not owned: the installer must keep the object alive until it installs another one or null.
KwpTableCode* g_pInstalled = nullptr;

// Null covers three cases alike: no frame, a frame of another type, and a table frame that has no
// table record. hasRecord relies on the last one.
KwpTable* tableOf(KwpFrame* f) {
  return f != nullptr && f->m_nType == kKwpFrameTable ? f->table() : nullptr;
}

KwpCell* cellOf(KwpFrame* f) {
  return f != nullptr && f->m_nType == kKwpFrameCell ? f->m_pCell : nullptr;
}

// The first cell with a frame from c on (forward) or back (backward).
KwpCell* framed(KwpCell* c, bool forward) {
  // A table holds far fewer cells than this; the count ends a corrupt list.
  int32_t budget = 1 << 24;
  // The starting cell is tested too, so a caller that wants a neighbour has to step once before
  // calling. If the budget runs out, the cell returned still has no frame, and frameOf turns that
  // into null.
  while (c != nullptr && c->m_pFrame == nullptr && budget-- > 0) {
    c = forward ? c->nextCell(true) : c->prevCell(c->m_pRow, true);
  }
  return c;
}

KwpFrame* frameOf(KwpCell* c) { return c != nullptr ? c->m_pFrame : nullptr; }

}  // namespace

KwpTableCode& KwpTableCode::current() {
  // The default holds no state; one per process is enough.
  static KwpTableCode fallback;
  return g_pInstalled != nullptr ? *g_pInstalled : fallback;
}

void KwpTableCode::install(KwpTableCode* code) { g_pInstalled = code; }

KwpFrame* KwpTableCode::firstCellFrame(KwpFrame* table) {
  KwpTable* t = tableOf(table);
  return t != nullptr ? frameOf(framed(t->firstCell(), true)) : nullptr;
}

KwpFrame* KwpTableCode::lastCellFrame(KwpFrame* table) {
  KwpTable* t = tableOf(table);
  return t != nullptr ? frameOf(framed(t->lastCell(), false)) : nullptr;
}

KwpFrame* KwpTableCode::nextCellFrame(KwpFrame* cellFrame) {
  KwpCell* c = cellOf(cellFrame);
  return c != nullptr ? frameOf(framed(c->nextCell(true), true)) : nullptr;
}

KwpFrame* KwpTableCode::prevCellFrame(KwpFrame* cellFrame) {
  KwpCell* c = cellOf(cellFrame);
  return c != nullptr ? frameOf(framed(c->prevCell(c->m_pRow, true), false)) : nullptr;
}

KwpFrame* KwpTableCode::tableFrameOf(KwpFrame* cellFrame) {
  KwpCell* c = cellOf(cellFrame);
  return c != nullptr ? c->getTableFrame() : nullptr;
}

KwpFrame* KwpTableCode::cellAbove(KwpFrame* cellFrame) {
  KwpCell* c = cellOf(cellFrame);
  KwpRow* above = c != nullptr && c->m_pRow != nullptr ? c->m_pRow->m_pPrev : nullptr;
  if (above == nullptr) return nullptr;
  // The match is by position, not by cell index, because rows may divide their width differently.
  // The right edge is exclusive: with cells above spanning 0 to 100 and 100 to 200, a left edge of
  // 100 picks the second.
  const int32_t x = cellFrame->m_rect.left;
  for (KwpCell* a = above->m_pFirstCell; a != nullptr; a = a->m_pNext) {
    if (a->m_pFrame != nullptr && a->getLeft() <= x && x < a->getRight()) return a->m_pFrame;
  }
  return nullptr;
}

int32_t KwpTableCode::cellContinuation(KwpFrame* cellFrame) {
  KwpCell* c = cellOf(cellFrame);
  if (c == nullptr) return 0;
  // Any other piece state is reported as 0, so callers see just 0, 1 or 2.
  return c->m_nPieceState == 1 || c->m_nPieceState == 2 ? c->m_nPieceState : 0;
}

KwpFrame* KwpTableCode::continuingCell(KwpFrame* cellFrame) {
  KwpCell* c = cellOf(cellFrame);
  return c != nullptr ? frameOf(c->findNextPiece()) : nullptr;
}

int32_t KwpTableCode::tableId(KwpFrame* table) {
  KwpTable* t = tableOf(table);
  return t != nullptr && t->m_nTableId > 0 ? t->m_nTableId : 0;
}

bool KwpTableCode::hasRecord(KwpFrame* table) { return tableOf(table) != nullptr; }

int32_t KwpTableCode::rowCount(KwpFrame* table) {
  KwpTable* t = tableOf(table);
  return t != nullptr ? t->getRowCount() : 0;
}

void KwpTableCode::repairRows(KwpFrame* table) {
  KwpTable* t = tableOf(table);
  KwpDoc* doc = table != nullptr ? table->getDoc() : nullptr;
  // A table that already has a row is left untouched, so calling this again does no harm.
  if (t == nullptr || t->m_pFirstRow != nullptr || doc == nullptr) return;
  // One cell over the whole frame.
  KwpRow* row = nullptr;
  try {
    row = new KwpRow(t, 1);
  } catch (const std::bad_alloc&) {
    return;
  }
  // The row is attached only once its cell has a frame. On failure it is still owned here and is
  // deleted, which leaves the table without rows as before.
  if (row->m_pFirstCell->createFrame(doc, table->storedPage(), &table->m_rect) == nullptr) {
    delete row;
    return;
  }
  t->setFirstRow(row);
}

int32_t KwpTableCode::splitKind(KwpFrame* table) {
  KwpTable* t = tableOf(table);
  // Only the low two bits hold the kind; a flags value of 0x06, for example, gives 2.
  return t != nullptr ? (t->m_nFlags & 0x03) : 0;
}

KwpFrame* KwpTableCode::splittableTable(KwpDoc* doc, KwpLine* line, int32_t* index) {
  if (index != nullptr) *index = -1;
  if (doc == nullptr || line == nullptr) return nullptr;
  if (KwpFrame* f = KwpTable::findSplittableTable(doc, line, 0, index, false)) return f;
  // No table that may be cut was found, so the line's characters are searched for the first inline
  // table, whether or not it may be split.
  for (int32_t i = 0; i < line->getCount(); ++i) {
    const KwpChar* c = line->getAt(i);
    // The character's code is a frame id only when its property record marks it as an object; for
    // other characters the lookup would be meaningless.
    if (KwpChar::recordIn(&doc->m_charProps, c->propIndex).kind != kKwpCharObject) continue;
    KwpFrame* f = doc->findFrameById(c->code);
    if (f != nullptr && f->m_nType == kKwpFrameTable && f->isInline()) {
      if (index != nullptr) *index = i;
      return f;
    }
  }
  return nullptr;
}

int32_t KwpTableCode::findSplitRow(KwpFrame* table, int32_t bottom, int32_t /*mode*/) {
  KwpTable* t = tableOf(table);
  KwpDoc* doc = table != nullptr ? table->getDoc() : nullptr;
  if (doc == nullptr) doc = KwpDoc::current();
  return t != nullptr ? t->splitRowFor(doc, bottom) : -1;
}

int32_t KwpTableCode::rowBottom(KwpFrame* table, int32_t row) {
  KwpTable* t = tableOf(table);
  KwpRow* r = t != nullptr ? t->getRowAt(row) : nullptr;
  return r != nullptr ? KwpTable::rowBottom(r) : 0;
}

int32_t KwpTableCode::firstCellTop(KwpFrame* table) {
  KwpFrame* c = firstCellFrame(table);
  // Without a cell that has a frame, the table frame's own top stands in; a null table gives 0.
  return c != nullptr ? c->m_rect.top : table != nullptr ? table->m_rect.top : 0;
}

int32_t KwpTableCode::headerGap(KwpFrame* continuation) {
  KwpTable* t = tableOf(continuation);
  return t != nullptr ? t->headerGap() : 0;
}

void KwpTableCode::moveCells(KwpFrame* table, int32_t dy) {
  KwpTable* t = tableOf(table);
  if (t != nullptr) KwpTable::moveCells(nullptr, t->m_pFirstRow, 0, dy);
}

void KwpTableCode::moveCellsBy(KwpFrame* table, int32_t dx, int32_t dy) {
  KwpTable* t = tableOf(table);
  if (t != nullptr && (dx != 0 || dy != 0)) KwpTable::moveCells(nullptr, t->m_pFirstRow, dx, dy);
}

KwpFrame* KwpTableCode::createContinuation(KwpDoc* doc, KwpPage* page, KwpFrame* table,
                                           int32_t /*row*/) {
  KwpTable* t = tableOf(table);
  return t != nullptr ? t->createNextPart(doc, page) : nullptr;
}

bool KwpTableCode::moveRowsToContinuation(KwpFrame* table, int32_t row, KwpFrame* continuation) {
  KwpTable* t = tableOf(table);
  KwpTable* c = tableOf(continuation);
  if (t == nullptr || c == nullptr) return false;
  KwpDoc* doc = table->getDoc();
  // The rows go from this table into the continuation, ahead of the rows already there.
  return t->prependRows(row, c, doc != nullptr ? doc : KwpDoc::current());
}

int32_t KwpTableCode::firstNoteMark(KwpFrame* table, int32_t rows) {
  KwpTable* t = tableOf(table);
  KwpDoc* doc = table != nullptr ? table->getDoc() : nullptr;
  if (doc == nullptr) doc = KwpDoc::current();
  return t != nullptr ? t->firstNoteMark(doc, rows) : -1;
}

int32_t KwpTableCode::moveRowsBack(KwpFrame* table, KwpFrame* continuation, int32_t* room) {
  KwpTable* t = tableOf(table);
  KwpTable* c = tableOf(continuation);
  if (t == nullptr || c == nullptr) return 0;
  return t->pullBackRows(c, room, table->getDoc());
}

void KwpTableCode::removeContinuation(KwpFrame* continuation) {
  if (KwpTable* c = tableOf(continuation)) c->unlinkPart();
}

int32_t KwpTableCode::rowOfCell(KwpFrame* table, KwpFrame* cellFrame) {
  KwpTable* t = tableOf(table);
  KwpCell* c = cellOf(cellFrame);
  // Each part of a split table has its own record, so a cell in another part gives -1 here even
  // though the parts belong together.
  if (t == nullptr || c == nullptr || c->getTable() != t) return -1;
  int32_t i = 0;
  for (KwpRow* r = t->m_pFirstRow; r != nullptr; r = r->m_pNext, ++i) {
    if (r == c->m_pRow) return i;
  }
  return -1;
}

KwpFrame* KwpTableCode::cellAt(KwpFrame* table, int32_t row, int32_t column) {
  KwpTable* t = tableOf(table);
  KwpRow* r = t != nullptr ? t->getRowAt(row) : nullptr;
  return r != nullptr ? frameOf(r->getCellAt(column)) : nullptr;
}

int32_t KwpTableCode::columnOfCell(KwpFrame* cellFrame) {
  KwpCell* c = cellOf(cellFrame);
  return c != nullptr ? c->getIndex() : -1;
}

bool KwpTableCode::refitCell(KwpFrame* cellFrame) {
  KwpCell* c = cellOf(cellFrame);
  KwpDoc* doc = cellFrame != nullptr ? cellFrame->getDoc() : nullptr;
  if (doc == nullptr) doc = KwpDoc::current();
  if (c == nullptr || doc == nullptr) return false;
  KwpFrame* table = c->getTableFrame();
  // The height is taken before the refit because the refit may change the table's rectangle in
  // place.
  int32_t before = table != nullptr ? table->m_rect.bottom - table->m_rect.top : 0;
  // Layout is laying the cell out: the table's redraw or re-pagination
  // waits until it has finished (flushRedraw).
  doc->m_tableSel.holdRedraws();
  doc->m_tableSel.refitCell(c, true);
  doc->m_tableSel.releaseRedraws();
  // Heights are compared, not positions. A table going from 100..400 to 100..450 grows from 300 to
  // 350 and gives true; one merely shifted to 150..450 gives false. relayoutTableRange uses this
  // to decide whether the line anchoring the table must be laid out again.
  return table != nullptr && table->m_rect.bottom - table->m_rect.top != before;
}

int32_t KwpTableCode::flushRedraw(KwpDoc* doc) {
  // Belongs after the cell and its anchor line are laid out, since it may re-paginate the table;
  // relayoutTableRange calls it last.
  return doc != nullptr ? doc->m_tableSel.flushRedraw() : 0;
}
