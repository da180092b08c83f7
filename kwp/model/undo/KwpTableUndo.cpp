/*
 * Keeps copies of table rows and swaps them with the rows in the document for undo and redo. A
 * band is captured before an edit, settled after it so that frames anchored only in the kept rows
 * move into the record, and then exchanged on each undo or redo, which leaves the record holding
 * the opposite state. Rows are numbered as whole rows over the chain of table parts, so a record
 * stays usable when the layout breaks the table differently. A second record type moves a single
 * floating frame between the document and itself, and the functions at the end push records and
 * route a step by its kind.
 */
#include "kwp/model/undo/KwpTableUndo.h"

#include <algorithm>
#include <new>

#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpEnvState.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/undo/KwpUndoManager.h"

namespace {

// Bounds the walks along m_pNextPart, so a chain that never ends cannot hang them.
constexpr int32_t kMaxParts = 1 << 20;
constexpr int32_t kMaxNesting = 16;

// A row without cell frames answers INT32_MIN, which is never greater than a top, so such a row
// never widens a band.
int32_t rowMaxBottom(const KwpRow* r) {
  int32_t b = INT32_MIN;
  for (const KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
    if (c->m_pFrame != nullptr) b = std::max(b, c->getBottom());
  }
  return b;
}

bool hasPieces(const KwpRow* r) {
  for (const KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
    if (c->m_nPieceState != 0) return true;
  }
  return false;
}

void shiftRow(KwpRow* r, int32_t dy) {
  for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
    if (c->m_pFrame != nullptr) c->m_pFrame->m_rect.offset(0, dy);
  }
}

void deleteRows(std::vector<KwpRow*>* rows) {
  for (KwpRow* r : *rows) delete r;
  rows->clear();
}

// The ids of the frames anchored in the text of the rows' cells, and in the
// cells of the tables among them (looked up in the document, then in
// `held`).
void collectAnchored(KwpDoc* doc, const KwpFrameList* held, const KwpRow* r,
                     std::vector<int32_t>* out, int32_t depth);

// Walks the lines of the cell's linked text, at most 65536 of them, and takes the code of each
// object character as a frame id. An id already listed is skipped before its table is entered, so
// a table reached twice is walked once. A table found at depth 16 still has its own id listed, but
// its cells are not searched.
void collectAnchoredInFrame(KwpDoc* doc, const KwpFrameList* held, const KwpFrame* cf,
                            std::vector<int32_t>* out, int32_t depth) {
  KwpLinkedText* text = cf != nullptr ? cf->linkedText() : nullptr;
  int32_t budget = 1 << 16;
  for (KwpLine* l = text != nullptr ? text->first() : nullptr; l != nullptr && budget-- > 0;
       l = text->nextInList(l)) {
    for (int32_t i = 0; i < l->getCount(); ++i) {
      const KwpChar* ch = l->getAt(i);
      if (KwpChar::recordIn(&doc->m_charProps, ch->propIndex).kind != kKwpCharObject) continue;
      const int32_t id = ch->code;
      if (std::find(out->begin(), out->end(), id) != out->end()) continue;
      KwpFrame* f = doc->findFrameById(id);
      // Once a band's rows are out of the document, the frames anchored in them sit in the
      // record's own list. Without this second lookup a nested table held there would be missed,
      // and with it the frames in its cells.
      if (f == nullptr && held != nullptr) f = held->findById(id);
      if (f == nullptr) continue;
      out->push_back(id);
      if (f->m_nType == kKwpFrameTable && f->table() != nullptr && depth < kMaxNesting) {
        for (const KwpRow* nr = f->table()->m_pFirstRow; nr != nullptr; nr = nr->m_pNext)
          collectAnchored(doc, held, nr, out, depth + 1);
      }
    }
  }
}

void collectAnchored(KwpDoc* doc, const KwpFrameList* held, const KwpRow* r,
                     std::vector<int32_t>* out, int32_t depth) {
  for (const KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext)
    collectAnchoredInFrame(doc, held, c->m_pFrame, out, depth);
}

std::vector<int32_t> anchoredIn(KwpDoc* doc, const KwpFrameList* held,
                                const std::vector<KwpRow*>& rows) {
  std::vector<int32_t> ids;
  for (const KwpRow* r : rows) collectAnchored(doc, held, r, &ids, 0);
  // Callers look ids up with binary_search, which needs this order.
  std::sort(ids.begin(), ids.end());
  return ids;
}

// A row by index of whole rows over the chain, with its part.
struct WholeRow {
  KwpTable* part;
  KwpRow* row;
};

// The position in this list is the row number that m_nFirstRow and the caret's row use. Rows that
// isWholeRow rejects get no number. The pointers hold only until the chain is changed, so the list
// is built anew for each use.
std::vector<WholeRow> wholeRows(KwpTable* first) {
  std::vector<WholeRow> out;
  int32_t n = 0;
  for (KwpTable* t = first; t != nullptr && n < kMaxParts; t = t->m_pNextPart, ++n) {
    for (KwpRow* r = t->m_pFirstRow; r != nullptr; r = r->m_pNext) {
      if (KwpTableSelection::isWholeRow(r)) out.push_back({t, r});
    }
  }
  return out;
}

// Links `row` into `part` after `prev` (at the head when prev is null).
void linkRowAfter(KwpTable* part, KwpRow* prev, KwpRow* row) {
  if (prev != nullptr) {
    prev->insertAfter(row);
    return;
  }
  KwpRow* head = part->m_pFirstRow;
  row->m_pPrev = nullptr;
  row->m_pNext = head;
  if (head != nullptr) head->m_pPrev = row;
  part->setFirstRow(row);
}

KwpFrameList* newFrameList() {
  try {
    return new KwpFrameList();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// The caret leaves the cells of the chain: it names no line of them.
void releaseCaret(KwpDoc* doc, KwpTable* first, int32_t* row, int32_t* cell) {
  *row = -1;
  *cell = -1;
  KwpCaret& caret = doc->m_caret;
  KwpFrame* f = caret.caretLine != nullptr ? caret.caretLine->ownerFrame() : nullptr;
  const bool inTable =
      f != nullptr && f->m_nType == kKwpFrameCell && f->m_pCell != nullptr &&
      f->m_pCell->getTable() != nullptr && f->m_pCell->getTable()->firstPart() == first;
  KwpFrame* a = caret.anchorLine != nullptr ? caret.anchorLine->ownerFrame() : nullptr;
  const bool anchorInTable = a != nullptr && a->m_nType == kKwpFrameCell && a->m_pCell != nullptr &&
                             a->m_pCell->getTable() != nullptr &&
                             a->m_pCell->getTable()->firstPart() == first;
  // The row and cell numbers are given only when the caret itself is in the table; an anchor alone
  // there clears the caret but leaves both at -1. The row index is counted over the linked chain,
  // so this must run before any row is unlinked.
  if (inTable) {
    KwpCell* c = f->m_pCell;
    // A caret in a piece of a cut cell is counted at the cell's master piece, so the number does
    // not depend on where the page break fell.
    if (KwpCell* m = c->findMasterPiece()) c = m;
    *row = KwpTableSelection::wholeRowIndex(c->m_pRow);
    *cell = c->getIndex();
  }
  if (inTable || anchorInTable) {
    caret.clearMark();
    caret.caretLine = nullptr;
    caret.anchorLine = nullptr;
    caret.forgetFrame(caret.frame);
    caret.frame = nullptr;
    caret.mode = kKwpCaretNone;
  }
}

}  // namespace

// The rows deleted here are the ones outside the table, since exchange trades the kept rows for
// those it unlinks.
KwpUndoTableBand::~KwpUndoTableBand() {
  deleteRows(&m_rows);
  delete m_pFrames;
}

KwpUndoTableBand* KwpUndoTableBand::capture(KwpDoc* doc, KwpTable* part, int32_t first,
                                            int32_t last) {
  return captureBand(doc, part, first, last, false);
}

KwpUndoTableBand* KwpUndoTableBand::captureInPart(KwpDoc* doc, KwpTable* part, int32_t first,
                                                  int32_t last) {
  return captureBand(doc, part, first, last, true);
}

// Works in three stages: widen the band until no cell crosses its edges, count the whole rows
// before and after it, then copy the rows with the table's fields, block and caret. Nothing in the
// document is changed, so a null answer leaves the table as it was.
KwpUndoTableBand* KwpUndoTableBand::captureBand(KwpDoc* doc, KwpTable* part, int32_t first,
                                                int32_t last, bool nearSide) {
  if (doc == nullptr || part == nullptr || part->m_pFrame == nullptr) return nullptr;
  KwpTable* head = part->firstPart();
  if (head->m_nTableId < 0) return nullptr;
  std::vector<KwpRow*> rows;
  for (KwpRow* r = part->m_pFirstRow; r != nullptr; r = r->m_pNext) rows.push_back(r);
  const int32_t n = static_cast<int32_t>(rows.size());
  int32_t a = std::clamp(first, 0, n);
  // b is one past the last row. With 5 rows, first 2 and last 1 give a = b = 2, an empty band
  // before row 2; first 0 and last 9 give all five rows.
  int32_t b = std::clamp(last + 1, a, n);
  // Close the band: no cell from above reaches into it, none inside
  // reaches below it.
  for (bool changed = true; changed;) {
    // Each widening can bring in a row whose own cells cross an edge, so both edges are tested
    // until a pass changes nothing. With row tops 0, 10, 20, 30 and a cell of row 1 reaching down
    // to 30, a band of row 2 alone has its top at 20; 30 > 20 moves a to 1, and the next pass
    // finds nothing more.
    changed = false;
    // A band after the last row has no top of its own; INT32_MAX keeps the rows above from seeming
    // to reach into it.
    const int32_t aTop = a < n ? KwpTable::rowTop(rows[a]) : INT32_MAX;
    for (int32_t i = 0; i < a; ++i) {
      if (rowMaxBottom(rows[i]) > aTop) {
        a = i;
        changed = true;
        break;
      }
    }
    if (b < n) {
      const int32_t bTop = KwpTable::rowTop(rows[b]);
      for (int32_t i = a; i < b; ++i) {
        if (rowMaxBottom(rows[i]) > bTop) {
          ++b;
          changed = true;
          break;
        }
      }
    }
  }
  for (int32_t i = a; i < b; ++i) {
    if (hasPieces(rows[i])) return nullptr;
  }
  KwpUndoTableBand* rec = nullptr;
  try {
    rec = new KwpUndoTableBand();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  rec->m_nTableId = head->m_nTableId;
  auto wholeRowsOf = [](const KwpTable* t) {
    int32_t w = 0;
    for (const KwpRow* r = t->m_pFirstRow; r != nullptr; r = r->m_pNext) w += KwpTableSelection::isWholeRow(r) ? 1 : 0;
    return w;
  };
  // The parts before the captured one and those after it, a part of each
  // in turn; with nearSide the walk ends with the side that ends first.
  int32_t base = 0, afterPart = 0;
  bool baseKnown = part == head, afterKnown = part->m_pNextPart == nullptr;
  KwpTable* front = head;
  KwpTable* back = part->m_pNextPart;
  // Taking one part from each side in turn makes the cost follow the nearer end. For the second
  // part of a ten-part chain with nearSide set, a single step counts the head, the base is known
  // and the walk stops; for the head itself no step runs at all.
  for (int32_t steps = 0; !(baseKnown && afterKnown) && !(nearSide && (baseKnown || afterKnown)) &&
                          steps < kMaxParts;
       ++steps) {
    if (!baseKnown) {
      base += wholeRowsOf(front);
      front = front->m_pNextPart;
      baseKnown = front == nullptr || front == part;
    }
    if (!afterKnown) {
      afterPart += wholeRowsOf(back);
      back = back->m_pNextPart;
      afterKnown = back == nullptr;
    }
  }
  int32_t aw = 0, bw = 0;
  for (int32_t i = 0; i < a; ++i) aw += KwpTableSelection::isWholeRow(rows[i]) ? 1 : 0;
  for (int32_t i = b; i < n; ++i) bw += KwpTableSelection::isWholeRow(rows[i]) ? 1 : 0;
  // The caret's and the block's rows are numbered from the part's first
  // row when its base is not known; rows of other parts need it.
  KwpTableSelection& sel = doc->m_tableSel;
  KwpCell* caretCell = sel.caretCell();
  if (caretCell != nullptr) {
    if (KwpCell* m = caretCell->findMasterPiece()) caretCell = m;
  }
  bool outside = caretCell != nullptr && caretCell->m_pRow != nullptr &&
                 caretCell->m_pRow->m_pTable != part && caretCell->getTable() != nullptr &&
                 caretCell->getTable()->firstPart() == head;
  if (sel.hasBlock()) {
    for (KwpObjRing* ring : sel.rings()) {
      KwpCell* c = ring->firstNode() != nullptr && ring->firstNode()->item != nullptr
                       ? ring->firstNode()->item->m_pCell
                       : nullptr;
      if (c != nullptr && c->m_pRow != nullptr && c->m_pRow->m_pTable != part) outside = true;
    }
  }
  if (!baseKnown && outside) {
    base = 0;
    // A caret or block row in another part cannot be numbered from this part's first row, so the
    // parts before it are counted in full even when nearSide ended the walk early.
    for (KwpTable* t = head; t != nullptr && t != part; t = t->m_pNextPart) base += wholeRowsOf(t);
    baseKnown = true;
  }
  // If 12 whole rows stand in earlier parts and 3 in this part before the band, the first row is
  // 15. An end that was not counted is stored as -1 for resolveEnds to fill in.
  rec->m_nFirstRow = baseKnown ? base + aw : -1;
  rec->m_nTailRows = afterKnown ? afterPart + bw : -1;
  rec->m_pCapturedPart = part;
  rec->m_nPartBefore = aw;
  rec->m_nPartAfter = bw;
  rec->m_bRowsFromPart = !baseKnown;
  if (!baseKnown) base = 0;
  // An empty band at the end of the part takes the part's bottom as both its top and its tail's
  // top, which gives a height of 0.
  const int32_t top = a < n ? KwpTable::rowTop(rows[a]) : KwpTable::partBottom(part);
  const int32_t tailTop = b < n ? KwpTable::rowTop(rows[b]) : KwpTable::partBottom(part);
  rec->m_nHeight = tailTop - top;
  for (int32_t i = a; i < b; ++i) {
    KwpRow* copy = KwpTable::copyRow(nullptr, rows[i]);
    if (copy == nullptr) {
      // Deleting the record also frees the row copies already pushed.
      delete rec;
      return nullptr;
    }
    shiftRow(copy, -top);
    rec->m_rows.push_back(copy);
  }
  rec->m_nStyleId = head->m_nStyleId;
  rec->m_nStyleOptions = head->m_nStyleOptions;
  rec->m_nFlags = head->m_nFlags;
  rec->m_nHeaderRow = head->m_nHeaderRow;
  rec->m_nCellSpacing = head->m_nCellSpacing;
  rec->m_borders.copyFrom(head->m_borders);
  rec->m_nFrameLeft = part->m_pFrame->m_rect.left;
  rec->m_nFrameRight = part->m_pFrame->m_rect.right;
  rec->m_block = sel.snapshotBlock(part, base);
  if (KwpCell* c = caretCell) {
    if (c->getTable() != nullptr && c->getTable()->firstPart() == head) {
      if (c->m_pRow != nullptr && c->m_pRow->m_pTable == part) {
        // Counts up from the base to the caret's row. With an unknown base this starts at 0, and
        // the result is a number within the part until resolveEnds shifts it.
        int32_t index = base;
        for (int32_t i = 0; i < n && rows[i] != c->m_pRow; ++i)
          index += KwpTableSelection::isWholeRow(rows[i]) ? 1 : 0;
        rec->m_nCaretRow = index;
      } else {
        rec->m_nCaretRow = KwpTableSelection::wholeRowIndex(c->m_pRow);
      }
      rec->m_nCaretCell = c->getIndex();
    }
  }
  return rec;
}

KwpUndoTableBand* KwpUndoTableBand::captureAll(KwpDoc* doc, KwpTable* table) {
  if (table == nullptr) return nullptr;
  KwpTable* head = table->firstPart();
  if (head->m_pNextPart != nullptr) return nullptr;  // join the parts first
  // A table without rows passes last as -1 and yields an empty band.
  return capture(doc, head, 0, head->getRowCount() - 1);
}

void KwpUndoTableBand::settleInPart(KwpDoc* doc) {
  KwpTable* part = m_pCapturedPart;
  // The pointer is borrowed and a later layout may replace the part, so it is used for this one
  // settling and dropped.
  m_pCapturedPart = nullptr;
  if (doc == nullptr || part == nullptr) {
    // settle passes records with an unknown end to this method, so calling it back only when both
    // ends are known keeps the two from calling each other without end.
    if (m_nFirstRow >= 0 && m_nTailRows >= 0) settle(doc);
    return;
  }
  // The edit left the part's rows before and after the band alone: the
  // band is what lies between them now.
  std::vector<KwpRow*> inPart;
  for (KwpRow* r = part->m_pFirstRow; r != nullptr; r = r->m_pNext) {
    if (KwpTableSelection::isWholeRow(r)) inPart.push_back(r);
  }
  const int32_t count = static_cast<int32_t>(inPart.size());
  // With 2 rows before, 3 after and 6 in the part now, the end is 3 and the band is row 2. If the
  // edit deleted the whole band, 5 rows remain, the end is 2 and m_nBandRows becomes 0.
  const int32_t end = std::max(m_nPartBefore, count - m_nPartAfter);
  std::vector<KwpRow*> present;
  for (int32_t k = m_nPartBefore; k < end && k < count; ++k) present.push_back(inPart[k]);
  m_nBandRows = static_cast<int32_t>(present.size());
  settleRows(doc, present);
}

// Works out the missing end from the chain's count. With n = 20, 5 tail rows and 3 band rows the
// first row is 12. A record never settled has m_nBandRows at -1 and is refused. The count holds
// only while the table has the rows it had when the edit was settled.
bool KwpUndoTableBand::resolveEnds(int32_t n) {
  if (m_nFirstRow >= 0 && m_nTailRows >= 0) return true;
  if (m_nBandRows < 0 || (m_nFirstRow < 0 && m_nTailRows < 0)) return false;
  if (m_nFirstRow < 0) {
    m_nFirstRow = n - m_nTailRows - m_nBandRows;
  } else {
    m_nTailRows = n - m_nFirstRow - m_nBandRows;
  }
  if (m_nFirstRow < 0 || m_nTailRows < 0) return false;
  if (m_bRowsFromPart) {
    // The part's first row stood m_nPartBefore whole rows before the band.
    const int32_t base = m_nFirstRow - m_nPartBefore;
    if (m_nCaretRow >= 0) m_nCaretRow += base;
    for (KwpTableSelectionSnapshot::Ring& r : m_block.rings) r.row += base;
    m_bRowsFromPart = false;
  }
  return true;
}

void KwpUndoTableBand::settle(KwpDoc* doc) {
  if (doc == nullptr) return;
  if (m_nFirstRow < 0 || m_nTailRows < 0) {
    settleInPart(doc);
    return;
  }
  m_pCapturedPart = nullptr;
  KwpFrame* tf = doc->findTableFrameById(m_nTableId, 0x7FF);
  std::vector<KwpRow*> present;
  if (tf != nullptr && tf->table() != nullptr) {
    const std::vector<WholeRow> all = wholeRows(tf->table()->firstPart());
    // The end is counted back from the last row, so rows the edit added or deleted inside the band
    // are taken into account.
    const int32_t end = static_cast<int32_t>(all.size()) - m_nTailRows;
    for (int32_t i = m_nFirstRow; i < end && i >= 0; ++i) present.push_back(all[i].row);
  }
  settleRows(doc, present);
}

void KwpUndoTableBand::settleRows(KwpDoc* doc, const std::vector<KwpRow*>& present) {
  const std::vector<int32_t> kept = anchoredIn(doc, m_pFrames, m_rows);
  const std::vector<int32_t> now = anchoredIn(doc, m_pFrames, present);
  for (int32_t id : kept) {
    // The copied rows carry the same frame ids as the originals. A frame still named by a row in
    // the table stays in the document; only those left in the kept rows alone are moved.
    if (std::binary_search(now.begin(), now.end(), id)) continue;
    KwpFrame* f = doc->findFrameById(id);
    if (f == nullptr || f->m_pOwner == nullptr) continue;
    const bool extra = f->m_pOwner == &doc->m_extraFrames;
    f->m_pOwner->unlink(f);
    if (m_pFrames == nullptr) m_pFrames = newFrameList();
    if (m_pFrames == nullptr) {
      (extra ? doc->m_extraFrames : doc->m_floatFrames).insertByOrder(f, kKwpOrderAppend);
      continue;
    }
    m_pFrames->insertByOrder(f, kKwpOrderAppend);
    if (extra) m_extraIds.push_back(id);
  }
}

// The order matters: find the band, read its position, block and caret, clear every reference to
// the leaving rows, and only then relink. Afterwards the table's fields, the anchored frames and
// the selection are traded the same way, so the next call undoes this one.
int32_t KwpUndoTableBand::exchange(KwpDoc* doc) {
  if (doc == nullptr) return 0;
  KwpFrame* tf = doc->findTableFrameById(m_nTableId, 0x7FF);
  if (tf == nullptr || tf->table() == nullptr) return 0;
  KwpTableSelection& sel = doc->m_tableSel;
  KwpTable* first = tf->table()->firstPart();
  std::vector<WholeRow> all = wholeRows(first);
  int32_t n = static_cast<int32_t>(all.size());
  if (!resolveEnds(n)) return 0;
  int32_t end = n - m_nTailRows;
  // A first row equal to the end is valid: the band is empty now, and the kept rows are inserted
  // at that point.
  if (m_nFirstRow < 0 || m_nFirstRow > end) return 0;
  // The band in one part and without pieces is exchanged in place;
  // otherwise the parts are joined first.
  bool local = true;
  for (int32_t i = m_nFirstRow; i < end && local; ++i)
    local = all[i].part == all[m_nFirstRow].part && !hasPieces(all[i].row);
  if (!local && first->m_pNextPart != nullptr) {
    if (KwpTable::joinForEdit(&sel, doc, first, nullptr) == 0) return 0;
    // Joining changes the parts and rows, so the pointers gathered before it cannot be used any
    // more.
    all = wholeRows(first);
    n = static_cast<int32_t>(all.size());
    end = n - m_nTailRows;
    if (m_nFirstRow > end) return 0;
  }
  // A band that begins after the last whole row goes into the part holding that row, or into the
  // first part when there is no whole row.
  KwpTable* part = m_nFirstRow < n ? all[m_nFirstRow].part : n > 0 ? all[n - 1].part : first;
  if (part == nullptr || part->m_pFrame == nullptr) return 0;
  KwpPage* page = part->m_pFrame->storedPage();
  // The rows now in the band, and where the kept ones go.
  std::vector<KwpRow*> out;
  for (int32_t i = m_nFirstRow; i < end; ++i) out.push_back(all[i].row);
  KwpRow* prev = nullptr;
  int32_t top = 0;
  // The link point and the top are read while the present rows are still linked. An empty band
  // takes them from the row that will follow it, or from the part's end when none does.
  if (!out.empty()) {
    prev = out.front()->m_pPrev;
    top = KwpTable::rowTop(out.front());
  } else if (m_nFirstRow < n) {
    prev = all[m_nFirstRow].row->m_pPrev;
    top = KwpTable::rowTop(all[m_nFirstRow].row);
  } else {
    prev = part->lastRow();
    top = KwpTable::partBottom(part);
  }
  KwpRow* tail = !out.empty() ? out.back()->m_pNext : prev != nullptr ? prev->m_pNext : part->m_pFirstRow;
  const int32_t tailTop = tail != nullptr ? KwpTable::rowTop(tail) : KwpTable::partBottom(part);
  const int32_t height = out.empty() ? 0 : tailTop - top;

  // Nothing of the editing state names the rows that leave.
  KwpTableSelectionSnapshot block = sel.snapshotBlock();
  int32_t caretRow = -1, caretCell = -1;
  releaseCaret(doc, first, &caretRow, &caretCell);
  sel.endBlock(true);
  sel.forgetRows(out);
  sel.clearRefit();

  for (KwpRow* r : out) {
    part->unlinkRow(r);
    r->m_pTable = nullptr;
    for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
      if (c->m_pFrame != nullptr) {
        doc->m_caret.forgetFrame(c->m_pFrame);
        // Subtracting the top makes the leaving rows relative to their band, the form in which the
        // record keeps its rows. The incoming ones get the present top added below, so a band can
        // return at another height on the page.
        c->m_pFrame->m_rect.offset(0, -top);
      }
    }
  }
  KwpRow* at = prev;
  for (KwpRow* r : m_rows) {
    linkRowAfter(part, at, r);
    // Each row is linked after the one before it, which keeps the band's order; the first goes
    // after prev, or at the head when prev is null.
    at = r;
    for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
      if (c->m_pFrame == nullptr) continue;
      c->m_pFrame->m_rect.offset(0, top);
      c->m_pFrame->m_pPage = page;
    }
  }
  // With a kept height of 60 and a present height of 40, the rows below move down by 20 and the
  // frame's bottom grows by 20. The next exchange finds 40 kept and 60 present and moves them
  // back.
  const int32_t dy = m_nHeight - height;
  if (tail != nullptr && dy != 0) KwpTable::moveCells(page, tail, 0, dy);
  part->m_pFrame->m_rect.bottom += dy;

  // The table's own fields, the same in every part.
  KwpUndoTableBand now;
  // This local band only holds the table's fields during the trade; it has no rows or frames, so
  // its destructor frees nothing of the document.
  now.m_nStyleId = first->m_nStyleId;
  now.m_nStyleOptions = first->m_nStyleOptions;
  now.m_nFlags = first->m_nFlags;
  now.m_nHeaderRow = first->m_nHeaderRow;
  now.m_nCellSpacing = first->m_nCellSpacing;
  now.m_borders.copyFrom(first->m_borders);
  now.m_nFrameLeft = part->m_pFrame->m_rect.left;
  now.m_nFrameRight = part->m_pFrame->m_rect.right;
  int32_t parts = 0;
  for (KwpTable* t = first; t != nullptr && parts < kMaxParts; t = t->m_pNextPart, ++parts) {
    t->m_nStyleId = m_nStyleId;
    t->m_nStyleOptions = m_nStyleOptions;
    t->m_nFlags = m_nFlags;
    t->m_nHeaderRow = m_nHeaderRow;
    t->m_nCellSpacing = m_nCellSpacing;
    t->m_borders.copyFrom(m_borders);
    if (t->m_pFrame != nullptr) {
      // Only the left and right edges are shared by the parts; top and bottom stay as they are
      // because they depend on each part's place on its page.
      t->m_pFrame->m_rect.left = m_nFrameLeft;
      t->m_pFrame->m_rect.right = m_nFrameRight;
    }
  }
  m_nStyleId = now.m_nStyleId;
  m_nStyleOptions = now.m_nStyleOptions;
  m_nFlags = now.m_nFlags;
  m_nHeaderRow = now.m_nHeaderRow;
  m_nCellSpacing = now.m_nCellSpacing;
  m_borders.copyFrom(now.m_borders);
  m_nFrameLeft = now.m_nFrameLeft;
  m_nFrameRight = now.m_nFrameRight;

  // Frames anchored in the text go with their rows.
  const std::vector<int32_t> outIds = anchoredIn(doc, m_pFrames, out);
  const std::vector<int32_t> inIds = anchoredIn(doc, m_pFrames, m_rows);
  for (int32_t id : outIds) {
    // A frame named by both the leaving and the incoming rows stays where it is. With 5 and 7
    // leaving and 7 and 9 coming in, frame 5 goes into the record, 7 stays and 9 comes back.
    if (std::binary_search(inIds.begin(), inIds.end(), id)) continue;
    KwpFrame* f = doc->findFrameById(id);
    if (f == nullptr || f->m_pOwner == nullptr) continue;
    if (m_pFrames == nullptr) m_pFrames = newFrameList();
    if (m_pFrames == nullptr) continue;
    if (f->m_pOwner == &doc->m_extraFrames) m_extraIds.push_back(id);
    f->m_pOwner->unlink(f);
    m_pFrames->insertByOrder(f, kKwpOrderAppend);
  }
  for (int32_t id : inIds) {
    if (std::binary_search(outIds.begin(), outIds.end(), id) || m_pFrames == nullptr) continue;
    KwpFrame* f = m_pFrames->findById(id);
    if (f == nullptr) continue;
    m_pFrames->unlink(f);
    auto extra = std::find(m_extraIds.begin(), m_extraIds.end(), id);
    if (extra != m_extraIds.end()) {
      // The id is removed on the way back, so the list names only extra frames that the record
      // holds at the time.
      m_extraIds.erase(extra);
      doc->m_extraFrames.insertByOrder(f, kKwpOrderAppend);
    } else {
      doc->m_floatFrames.insertByOrder(f, kKwpOrderAppend);
    }
  }

  // Ownership changes hands here: the former m_rows are linked into the table, and the unlinked
  // rows now belong to the record, so neither set is deleted.
  m_rows = out;
  m_nHeight = height;
  // The block and the caret of the state that came back.
  KwpTableSelectionSnapshot restore = m_block;
  const int32_t restoreRow = m_nCaretRow, restoreCell = m_nCaretCell;
  m_block = block;
  m_nCaretRow = caretRow;
  m_nCaretCell = caretCell;
  if (part->m_pFrame != nullptr) part->m_pFrame->setViewBit5(true);
  // The saved block is tried first, then the saved caret cell. With neither, the caret returns to
  // the cell it was in, limited to the last row: row 7 becomes row 4 when 5 whole rows remain.
  sel.selectTable(first);
  if (!restore.rings.empty() && sel.restoreBlock(restore)) {
    // The block is back.
  } else if (restoreRow >= 0) {
    sel.putCaretInCellAt(restoreRow, restoreCell);
  } else if (caretRow >= 0) {
    sel.putCaretInCellAt(std::min(caretRow, KwpTableSelection::wholeRowCount(first) - 1),
                         caretCell);
  }
  // A band at the head of a later part may leave room at the bottom of the
  // part before it (the rows it gives back are lower): the layout starts
  // there, so that rows come back to that page.
  KwpTable* from = prev == nullptr && part->m_pPrevPart != nullptr ? part->m_pPrevPart : part;
  KwpTable::redrawOrRepaginate(doc, from);
  return 1;
}

KwpUndoTableAdded::~KwpUndoTableAdded() { delete m_pFrame; }

// Only the frame's id and page number are noted; the frame stays with the document until takeOut.
// A page number of 0 stands for a frame without a page.
KwpUndoTableAdded* KwpUndoTableAdded::capture(KwpDoc* doc, KwpFrame* frame) {
  if (doc == nullptr || frame == nullptr) return nullptr;
  KwpUndoTableAdded* r = nullptr;
  try {
    r = new KwpUndoTableAdded();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  r->m_nFrameId = frame->m_nId;
  KwpPage* page = frame->storedPage();
  r->m_nPageNumber = page != nullptr ? page->m_nPageNumber : 0;
  return r;
}

int32_t KwpUndoTableAdded::takeOut(KwpDoc* doc) {
  KwpFrame* f = doc->m_floatFrames.findById(m_nFrameId);
  // A record that already holds a frame refuses a second one, since overwriting the pointer would
  // lose the first.
  if (f == nullptr || m_pFrame != nullptr) return 0;
  KwpTableSelection& sel = doc->m_tableSel;
  // The selection, the caret and the list of selected frames may all name this frame or its cells,
  // so each lets go before the frame is unlinked.
  if (sel.currentTable() != nullptr && sel.currentTable()->m_pFrame == f) sel.leaveTable();
  if (f->table() != nullptr) sel.forgetPart(f->table());
  int32_t row = -1, cell = -1;
  if (f->table() != nullptr) releaseCaret(doc, f->table(), &row, &cell);
  doc->m_caret.forgetFrame(f);
  doc->m_selFrames.remove(f);
  // A drawn ink frame's anchor character leaves the text with it (put
  // back below).
  if (f->m_nType == kKwpFrameInk) f->releaseAnchor();
  doc->m_floatFrames.unlink(f);
  m_pFrame = f;
  doc->requestRedraw(nullptr, false);
  return 1;
}

int32_t KwpUndoTableAdded::putBack(KwpDoc* doc) {
  if (m_pFrame == nullptr) return 0;
  KwpFrame* f = m_pFrame;
  // The pointer is cleared as the document takes the frame over, so the destructor cannot delete a
  // frame that is in use. If no page has the stored number, the frame still returns but is given
  // no page here.
  m_pFrame = nullptr;
  doc->m_floatFrames.insertByOrder(f, kKwpOrderAppend);
  if (KwpPage* page = doc->getPageAt(m_nPageNumber)) f->setPage(page, 0);
  if (f->m_nType == kKwpFrameInk && f->m_pAnchorLine == nullptr) f->reanchor(nullptr);
  doc->requestRedraw(nullptr, false);
  return 1;
}

namespace KwpTableUndo {

bool enabled() {
  const KwpEnvState* env = KwpEnvState::current();
  // Without an environment undo counts as on.
  return env == nullptr || env->m_bUndoOff == 0;
}

// The caller should go on with the returned pointer only, since a band given with a null document
// is deleted here.
KwpUndoTableBand* record(KwpDoc* doc, int32_t kind, KwpUndoTableBand* band) {
  if (doc == nullptr) {
    delete band;
    return nullptr;
  }
  if (band == nullptr) {
    // An edit without a record would leave older steps with row numbers that no longer fit the
    // table, so the history is dropped.
    if (enabled()) doc->m_undo.resetUndoData();
    return nullptr;
  }
  return doc->m_undo.record(kind, band) ? band : nullptr;
}

int32_t apply(KwpDoc* doc, KwpView* view, int32_t kind, KwpObject* record, bool redo,
              bool* known) {
  (void)view;
  (void)redo;
  *known = true;
  switch (kind) {
    case kKwpUndoTableTree:
    case kKwpUndoTableRows:
    case kKwpUndoTableStructure:
    case kKwpUndoTableRowSet:
    case kKwpUndoTableCells:
    case kKwpUndoTableSplit:
    case kKwpUndoTableSnapshot:
    case kKwpUndoTableBorders:
    case kKwpUndoCellFormat:
    case kKwpUndoTableStyle:
      // These kinds need no direction because an exchange reverses itself; a drawn table does,
      // since its frame is either in the document or in the record.
      return static_cast<KwpUndoTableBand*>(record)->exchange(doc);
    case kKwpUndoTableAdded: {
      auto* added = static_cast<KwpUndoTableAdded*>(record);
      return redo ? added->putBack(doc) : added->takeOut(doc);
    }
    default:
      *known = false;
      return 0;
  }
}

}  // namespace KwpTableUndo
