// Copying cells (their frame, text, shape and borders), laying one out
// again, collecting the continued pieces of rows, finding the piece of a
// cut cell among rows, and the row walks over the parts of a table that the
// table selection answers.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "common/context/KrHeap.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/base/KwpModelLinks_p.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/tables/KwpTableSelection.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/layout/KwpLineEdit.h"
#include "kwp/model/text/KwpLineState.h"

namespace {

// These limits bound the walks over linked lists, so that a damaged or circular chain ends the
// loop instead of hanging it. Reaching a limit is not reported as an error: the walk stops with
// what it has, except in rowIndexFromStart and rowIndex, which answer -1.
constexpr int32_t kMaxParts = 1 << 20;
constexpr int32_t kMaxRows = 1 << 22;
constexpr int32_t kMaxLines = 32768;
constexpr int32_t kMaxNesting = 64;
constexpr uint8_t kVAlignBits = 0x0C;
constexpr uint8_t kFloatingBits = 0x30;

bool isTextFrameType(uint8_t type) {
  return type == 2 || type == 3 || type == 16 || type == 18 || type == 19 || type == 20;
}

// The table frame an object character anchors, or null.
KwpFrame* anchoredTableFrame(KwpDoc* doc, const KwpChar* c) {
  if (doc == nullptr || c == nullptr || c->getKind() != kKwpCharObject) return nullptr;
  // For an object character the code field holds the id of the frame it anchors. The id may no
  // longer resolve, or may belong to a frame that is not a table, so both are checked before
  // table() is used by the callers.
  KwpFrame* f = doc->findFrameById(c->code);
  return f != nullptr && f->m_nType == kKwpFrameTable && f->table() != nullptr ? f : nullptr;
}

// Depth-first and in reading order: a cell is pushed before the cells of tables anchored in its
// own text. The list therefore has outer pieces ahead of the inner ones they contain. Depth counts
// table nesting, not rows, and recursion stops silently at kMaxNesting.
void collectContinued(const KwpRow* row, std::vector<KwpCell*>* out, int32_t depth) {
  if (row == nullptr || out == nullptr || depth >= kMaxNesting) return;
  for (KwpCell* c = row->m_pFirstCell; c != nullptr; c = c->m_pNext) {
    if (c->m_nPieceState == 2 || c->m_nPieceState == 3) out->push_back(c);
    KwpFrame* f = c->m_pFrame;
    KwpLinkedText* text = f != nullptr ? f->linkedText() : nullptr;
    KwpDoc* doc = f != nullptr ? f->getDoc() : nullptr;
    if (doc == nullptr) doc = KwpDoc::current();
    if (text == nullptr || doc == nullptr) continue;
    int32_t budget = kMaxLines;
    for (KwpLine* l = text->first(); l != nullptr && budget-- > 0; l = text->nextInList(l)) {
      // The flag spares a character scan of lines without objects, so it must be set on a line
      // that holds a table anchor, or the nested cells there are not found.
      if (l->getFlag(kKwpLineHasObjects) == 0) continue;
      for (int32_t i = 0; i < l->getCount(); ++i) {
        KwpFrame* nested = anchoredTableFrame(doc, l->getAt(i));
        if (nested == nullptr) continue;
        // The row budget starts afresh for each nested table. Following m_pNext stays within one
        // part; later parts of the nested table are not entered from here.
        int32_t rows = kMaxRows;
        for (KwpRow* r = nested->table()->m_pFirstRow; r != nullptr && rows-- > 0; r = r->m_pNext)
          collectContinued(r, out, depth + 1);
      }
    }
  }
}

// Not a pure lookup: while searching, it deletes anchors whose frame no longer exists, so the text
// may change even when nothing is found. The document must not be null, which findPieceCell checks
// before the first call.
KwpCell* findPiece(KwpRow* firstRow, int32_t frameId, KwpDoc* doc, KwpTable** where,
                   int32_t depth) {
  if (depth >= kMaxNesting) return nullptr;
  int32_t rows = kMaxRows;
  for (KwpRow* r = firstRow; r != nullptr && rows-- > 0; r = r->m_pNext) {
    for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
      KwpFrame* f = c->m_pFrame;
      if (f == nullptr) continue;
      // Pieces are matched by the id they link to, and by their own id only when the link is 0.
      // With frameId 5, a piece with id 7 and link 5 matches, one with id 5 and link 0 matches,
      // and one with id 5 and link 3 does not.
      if (c->isSplitPiece() && (f->m_nPieceLink != 0 ? f->m_nPieceLink : f->m_nId) == frameId) {
        // The row's own table is reported, so for a hit inside a nested table the caller gets that
        // inner table rather than the one it started from.
        if (where != nullptr) *where = r->m_pTable;
        return c;
      }
      KwpLinkedText* text = f->linkedText();
      if (text == nullptr) continue;
      int32_t budget = kMaxLines;
      for (KwpLine* l = text->first(); l != nullptr && budget-- > 0; l = text->nextInList(l)) {
        // The index advances in the body because a deletion moves the following character into the
        // same slot. If the anchor at index 2 is removed, the former character 3 is now at 2 and
        // must be looked at next; getCount is read again for the same reason.
        for (int32_t i = 0; i < l->getCount();) {
          const KwpChar* ch = l->getAt(i);
          if (ch->getKind() != kKwpCharObject) {
            ++i;
            continue;
          }
          KwpFrame* target = doc->findFrameById(ch->code);
          if (target == nullptr) {
            // An anchor of a frame that is gone leaves the text.
            KwpLayout::deleteChars(doc, l, i, 1, false, false);
            KwpLineState::setPending(l, true);
            continue;
          }
          if (target->m_nType == kKwpFrameTable && target->table() != nullptr) {
            KwpCell* hit = findPiece(target->table()->m_pFirstRow, frameId, doc, where, depth + 1);
            if (hit != nullptr) return hit;
          }
          ++i;
        }
      }
    }
  }
  return nullptr;
}

}  // namespace

bool KwpCell::copyContentFrom(const KwpCell* source, bool replaceText, bool copyFirstCharacter,
                              bool copyGeometry, bool copyShape, const KrRect* rect,
                              const KwpCloneContext* textOptions) {
  if (source == nullptr || source == this) return false;
  KwpFrame* from = source->m_pFrame;
  // A source without a frame has nothing to hand over, which counts as success and leaves this
  // cell's frame as it was.
  if (from == nullptr) return true;
  KwpDoc* doc = from->getDoc();
  if (doc == nullptr) doc = KwpDoc::current();
  // The rect argument matters only here, when the cell has no frame yet. An existing frame keeps
  // its rectangle unless copyGeometry replaces it.
  if (m_pFrame == nullptr) {
    if (createFrame(doc, from->storedPage(), rect, from) == nullptr) return false;
  }
  KwpFrame* to = m_pFrame;
  if (copyShape && from->shapeFormat() != nullptr) {
    KrShapeFormat* shape = KwpLinkCopyShapeFormat(from->shapeFormat(), &from->m_rect);
    if (shape == nullptr) return false;
    to->setShapeFormat(shape);
  }
  if (copyGeometry) {
    to->m_pPage = from->storedPage();
    std::memcpy(to->m_textInsets, from->m_textInsets, sizeof(to->m_textInsets));
    to->m_rect = from->m_rect;
  }
  to->m_nVertical = from->m_nVertical;
  to->m_nDirection2 = from->m_nVertical != 0 ? 2 : 0;
  // Only the alignment bits are taken over; the other flags of the target stay. With 0x35 in the
  // target and 0x08 in the source, the result is 0x31 | 0x08 = 0x39.
  to->m_nFlags0 = static_cast<uint8_t>((to->m_nFlags0 & ~kVAlignBits) | (from->m_nFlags0 & kVAlignBits));
  KwpLinkedText* fromText = from->linkedText();
  if (replaceText && fromText != nullptr && doc != nullptr) {
    KwpLinkedText* copy = static_cast<KwpLinkedText*>(to->createContent(kKwpFrameCell));
    if (copy == nullptr) return false;
    copy->setOwnerFrame(to);
    // The lines are cloned into a separate text that reaches the frame through setContent only
    // after success. On failure it is still owned here and has to be deleted.
    if (KwpLayout::cloneLines(doc, fromText, copy, textOptions) == 0) {
      delete copy;
      return false;
    }
    to->setContent(copy);
  }
  if (copyFirstCharacter && isTextFrameType(from->m_nType) && isTextFrameType(to->m_nType)) {
    KwpLine* src = KwpFrame::firstLine(from);
    KwpLine* dst = KwpFrame::firstLine(to);
    if (src != nullptr && dst != nullptr) {
      dst->m_nParaIndex = src->m_nParaIndex;
      dst->m_nParaStyleId = src->m_nParaStyleId;
      dst->setLayoutWord(src->layoutWord());
      const KwpChar* first = src->getAt(0);
      KwpChar* mine = dst->getAt(0);
      if (first != nullptr && mine != nullptr) {
        const uint8_t kind = first->getKind();
        // Special characters (markers, anchors, fields) keep their own
        // record; only plain text and field text hand theirs on.
        const bool special = kind != 0 && !(kind == 4 && (first->getFlags() & 4) != 0);
        if (!special) mine->propIndex = first->propIndex;
      }
    }
  }
  return true;
}

// The content is copied first, so a failure there returns before height, links and borders are
// touched. The row pointer and piece state are not copied, unlike in cloneFrom.
bool KwpCell::copyFrom(const KwpCell* source, bool replaceText, bool copyFirstCharacter,
                       bool copyGeometry, bool withContent, const KrRect* rect, bool copyShape,
                       const KwpCloneContext* textOptions) {
  if (source == nullptr || source == this) return false;
  if (withContent && !copyContentFrom(source, replaceText, copyFirstCharacter, copyGeometry,
                                      copyShape, rect, textOptions)) {
    return false;
  }
  m_nSpecHeight = source->m_nSpecHeight;
  // The copy is not a neighbour of the source's neighbours: it leaves here unlinked, and the
  // caller has to put it into a row's chain.
  m_pNext = m_pPrev = nullptr;
  if (m_pAux != nullptr) KrFree(m_pAux);
  m_pAux = nullptr;
  if (source->m_pDiagonals != nullptr && !setDiagonals(source->m_pDiagonals)) return false;
  m_borders.copyFrom(source->m_borders);
  return true;
}

bool KwpCell::cloneFrom(const KwpCell* source, bool withContent) {
  if (source == nullptr || source == this) return false;
  if (source->m_pDiagonals != nullptr) {
    if (!setDiagonals(source->m_pDiagonals)) return false;
  } else {
    if (m_pDiagonals != nullptr) KrFree(m_pDiagonals);
    m_pDiagonals = nullptr;
  }
  m_borders.copyFrom(source->m_borders);
  m_nSpecHeight = source->m_nSpecHeight;
  // The clone points at the source's row but is not in that row's cell chain, since both links are
  // cleared below.
  m_pRow = source->m_pRow;
  m_nPieceState = source->m_nPieceState;
  m_pNext = m_pPrev = nullptr;
  if (m_pAux != nullptr) KrFree(m_pAux);
  m_pAux = nullptr;
  KwpFrame* from = source->m_pFrame;
  if (from == nullptr) return true;
  KwpDoc* doc = from->getDoc();
  if (doc == nullptr) doc = KwpDoc::current();
  if (createFrame(doc, from->storedPage(), nullptr) == nullptr) return false;
  if (!withContent) return true;
  // The clone's text is an empty paragraph formatted as the source's first
  // character.
  KwpLine* src = KwpFrame::firstLine(from);
  // This must come before copyContentFrom, which is called without text replacement and can pass
  // on the first character's formatting only if the clone already has a line with a character.
  if (!KwpTable::addEmptyParagraph(m_pFrame, src != nullptr && src->getAt(0) != nullptr
                                                 ? src->getAt(0)->propIndex
                                                 : 0,
                                   src != nullptr ? src->m_nParaIndex : 0)) {
    return false;
  }
  return copyContentFrom(source, false, true, true, true, nullptr, nullptr);
}

bool KwpTable::addEmptyParagraph(KwpFrame* frame, uint16_t charProps, uint16_t paraIndex) {
  KwpLinkedText* text = frame != nullptr ? frame->linkedText() : nullptr;
  if (text == nullptr) return false;
  // A text that already has a line is left alone and counts as success, so repeated calls do not
  // add paragraphs.
  if (text->first() != nullptr) return true;
  // Declared outside the try so that the handler can delete it; if the line's own allocation
  // failed it is still null and the delete does nothing.
  KwpLine* line = nullptr;
  try {
    line = new KwpLine();
    KwpItemList* cells = new KwpItemList(1);
    line->setCells(cells);
  } catch (const std::bad_alloc&) {
    delete line;
    return false;
  }
  KwpChar* mark = line->getAt(0);
  mark->propIndex = charProps;
  mark->code = 10;
  line->m_nParaIndex = paraIndex;
  line->setFlag(kKwpLineParaPos, 3);
  line->m_nTop = kKwpLineUnplaced;
  KwpLineState::setPending(line, true);
  text->append(line);
  return true;
}

// There is no fallback to the current document here: a cell without a frame, or whose frame has no
// document, is skipped.
void KwpCell::relayout() {
  KwpDoc* doc = m_pFrame != nullptr ? m_pFrame->getDoc() : nullptr;
  if (doc != nullptr) KwpLayout::relayoutLinkedFrames(doc, m_pFrame, false);
}

// Found cells are appended, so whatever the list already holds is kept.
void KwpRow::collectContinuedCells(std::vector<KwpCell*>* out) const {
  try {
    collectContinued(this, out, 0);
  } catch (const std::bad_alloc&) {
    // What was collected stays; the caller sees a shorter list.
  }
}

KwpCell* KwpTable::findPieceCell(KwpRow* firstRow, int32_t frameId, KwpDoc* doc,
                                 KwpTable** nestedTable) {
  if (nestedTable != nullptr) *nestedTable = nullptr;
  if (doc == nullptr || firstRow == nullptr) return nullptr;
  return findPiece(firstRow, frameId, doc, nestedTable, 0);
}

// ---- rows over the parts of a table ----

KwpRow* KwpTableSelection::nextRow(const KwpRow* row) {
  if (row == nullptr) return nullptr;
  if (row->m_pNext != nullptr) return row->m_pNext;
  KwpTable* t = row->m_pTable;
  int32_t n = 0;
  // Parts without rows are passed over: from the last row of part 1, with part 2 empty, the answer
  // is the first row of part 3.
  for (KwpTable* p = t != nullptr ? t->m_pNextPart : nullptr; p != nullptr && n < kMaxParts;
       p = p->m_pNextPart, ++n) {
    if (p == t) break;  // a ring, not a chain
    if (p->m_pFirstRow != nullptr) return p->m_pFirstRow;
  }
  return nullptr;
}

KwpRow* KwpTableSelection::prevRow(const KwpRow* row) {
  if (row == nullptr) return nullptr;
  if (row->m_pPrev != nullptr) return row->m_pPrev;
  KwpTable* t = row->m_pTable;
  int32_t n = 0;
  for (KwpTable* p = t != nullptr ? t->m_pPrevPart : nullptr; p != nullptr && n < kMaxParts;
       p = p->m_pPrevPart, ++n) {
    if (p == t) break;
    if (KwpRow* last = p->lastRow()) return last;
  }
  return nullptr;
}

// Counts backwards over the parts, so the first row of the chain gives 0 and the third gives 2.
// Unlike rowIndex it needs no table pointer.
int32_t KwpTableSelection::rowIndexFromStart(const KwpRow* row) {
  if (row == nullptr) return -1;
  int32_t steps = 0;
  for (const KwpRow* r = prevRow(row); r != nullptr; r = prevRow(r)) {
    if (++steps >= kMaxRows) return -1;
  }
  return steps;
}

int32_t KwpTableSelection::rowIndex(const KwpRow* row) {
  if (row == nullptr || row->m_pTable == nullptr) return -1;
  KwpTable* first = row->m_pTable->firstPart();
  int32_t index = 0;
  for (const KwpRow* r = first != nullptr ? first->m_pFirstRow : nullptr;
       r != nullptr && index < kMaxRows; r = nextRow(r), ++index) {
    if (r == row) return index;
  }
  return -1;
}

int32_t KwpTableSelection::totalRowCount(KwpTable* table) {
  KwpTable* first = table != nullptr ? table->firstPart() : nullptr;
  int32_t count = 0;
  int32_t parts = 0;
  for (KwpTable* p = first; p != nullptr && parts < kMaxParts; p = p->m_pNextPart, ++parts) {
    count += p->getRowCount();
    // In a ring the last part points back to the first; stopping here counts each part once, so
    // parts of 4, 2 and 5 rows give 11.
    if (p->m_pNextPart == first) break;
  }
  return count;
}

// Both indexes are zero-based and start as -1, so the second cell of the first row gives row 0,
// cell 1. A cell that names a row but is not linked into it, such as a fresh clone, gets a row
// index while its cell index stays -1.
void KwpTableSelection::cellAddress(KwpCellAddr& out, const KwpCell* cell) {
  out.row = -1;
  out.cell = -1;
  if (cell == nullptr || cell->m_pRow == nullptr) return;
  out.row = rowIndex(cell->m_pRow);
  int32_t i = 0;
  for (const KwpCell* c = cell->m_pRow->m_pFirstCell; c != nullptr; c = c->m_pNext, ++i) {
    if (c == cell) {
      out.cell = i;
      return;
    }
  }
}
