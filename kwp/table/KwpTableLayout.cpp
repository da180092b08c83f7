// Table measuring and walking for layout and pagination: where a table may
// be cut at a page bottom, its dimensions, row removal and the mirroring of
// right-to-left tables. Positions are document units in the coordinates of
// the cell and frame rectangles.
#include <algorithm>

#include "kwp/model/text/KwpChar.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/document/KwpPageArray.h"
#include "kwp/model/text/KwpParaProps.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/base/KwpTextPos.h"
#include "kwp/base/KwpTimeSlice.h"
#include "kwp/layout/KwpAnchorSearch.h"
#include "kwp/layout/KwpLineGeometry.h"
#include "kwp/model/text/KwpLineState.h"

namespace {

constexpr int32_t kLineNotLaidOut = -9999;

// Whether the first line reaching beyond y holds a nested table that can be
// cut at y: it starts above y and its first row ends above y, less the
// line's room below the table and the cell's bottom inset, or that row is
// taller than the page and is cut itself.
bool nestedCutAt(const KwpFrame* f, KwpLine* l, int32_t y, int64_t lineBottom) {
  if (l->getFlag(kKwpLineHasObjects) == 0) return false;
  KwpDoc* doc = f->getDoc();
  if (doc == nullptr) doc = KwpDoc::current();
  if (doc == nullptr) return false;
  for (int32_t i = 0; i < l->getCount(); ++i) {
    const KwpChar* c = l->getAt(i);
    if (c == nullptr || c->getKind() != kKwpCharObject) continue;
    KwpFrame* tf = doc->findFrameById(c->code);
    KwpTable* t = tf != nullptr && tf->m_nType == kKwpFrameTable && tf->isInline() ? tf->table()
                                                                                    : nullptr;
    if (t == nullptr || t->m_pFirstRow == nullptr) continue;
    if ((t->m_nFlags & 0x03) == 2 || tf->m_rect.top >= y) continue;
    const int64_t slack = std::max<int64_t>(0, lineBottom - tf->m_rect.bottom);
    const int64_t room = y - slack - f->m_textInsets[3] - tf->m_textInsets[3];
    const KwpRow* first = t->m_pFirstRow;
    const int32_t top = KwpTable::rowTop(first);
    const int32_t bottom = KwpTable::rowBottom(first);
    if (bottom <= room && first->m_pNext != nullptr) return true;
    if (bottom - top > t->anchorAreaHeight() && top < room) return true;
  }
  return false;
}

// The lowest line bottom of the cell's text that does not reach beyond y;
// the frame top when none fits. A line holding a nested table that can be
// cut there gives y itself.
// How far a cell frame's centred or bottom-aligned text stands below the
// place it takes top-aligned (0 for top-aligned or vertical text, and for
// text anchoring objects, which is cut as it stands: its objects stand with
// it).
int32_t alignmentLift(const KwpFrame* f) {
  if (f == nullptr || ((f->m_nFlags0 >> 2) & 0x03) == 0 || f->m_nVertical != 0) return 0;
  KwpLinkedText* text = f->linkedText();
  const KwpLine* first = text != nullptr ? text->first() : nullptr;
  if (first == nullptr || first->m_nTop == kLineNotLaidOut || KwpTable::textAnchorsObjects(f)) return 0;
  return std::max(0, first->m_nTop - first->m_nExtentA - f->m_textInsets[1]);
}

int32_t cellCut(const KwpCell* cell, int32_t y) {
  const KwpFrame* f = cell->m_pFrame;
  const int32_t frameTop = f->m_rect.top;
  int32_t b = frameTop;
  KwpLinkedText* text = f->linkedText();
  if (text == nullptr) return b;
  // Centred or bottom-aligned text is measured where it stands top-aligned:
  // the cut keeps the lines from the top, and the upper piece aligns them
  // again in its own height.
  const int32_t top = frameTop - alignmentLift(f);
  // A ring holds at most 32767 lines; the count bounds a corrupt ring.
  int32_t budget = 32768;
  for (KwpLine* l = text->first(); l != nullptr && budget-- > 0; l = text->nextInList(l)) {
    if (l->m_nTop == kLineNotLaidOut) break;
    // The line's box ends below its position (its baseline) by its descent
    // and spacing.
    int64_t bottom = static_cast<int64_t>(top) +
                     KwpLayout::getLineBottom(const_cast<KwpFrame*>(f), l) + f->m_textInsets[3];
    if (bottom > y) {
      if (nestedCutAt(f, l, y, bottom - f->m_textInsets[3])) b = y;
      break;
    }
    b = static_cast<int32_t>(bottom);
  }
  return b;
}

// Whether some line of the frame's text has never been laid out (no place,
// no height yet) while no line anchors an object: such text can be laid out
// by itself, without the objects it would place.
bool waitsForLayout(const KwpFrame* f) {
  KwpLinkedText* text = f->linkedText();
  if (text == nullptr) return false;
  if (KwpTable::textAnchorsObjects(f)) return false;
  bool waiting = false;
  int32_t budget = 32768;
  for (KwpLine* l = text->first(); l != nullptr && budget-- > 0; l = text->nextInList(l)) {
    if (!KwpLineState::pending(l) || KwpLineState::laidOut(l)) continue;
    for (int32_t i = 0; i < l->getCount(); ++i) {
      const KwpChar* c = l->getAt(i);
      if (c != nullptr && c->getKind() == kKwpCharObject) return false;
    }
    waiting = true;
  }
  return waiting;
}

}  // namespace

bool KwpTable::placeWaitingText(KwpDoc* doc, KwpCell* cell) {
  if (doc == nullptr || cell == nullptr || cell->m_pFrame == nullptr ||
      !waitsForLayout(cell->m_pFrame)) {
    return false;
  }
  // Laid out in the frame stretched to take all of it: every line is
  // placed, and the frame keeps its rectangle.
  cellContentHeight(doc, cell->m_pFrame, false);
  return true;
}

bool KwpTable::canCellGrow(const KwpTable* table, const KwpCell* cell) {
  if (cell == nullptr) return false;
  if (table != nullptr && (table->m_nFlags & 0x08) != 0) return false;
  return !cell->exactHeight();
}

bool KwpTable::isFloating(const KwpTable* table) {
  return table != nullptr && !table->flowsWithText();
}

void KwpTable::findBreakPosition(KwpTable* table, KwpDoc* doc, int32_t* y, int32_t lowest,
                                 bool onlyInsideFrame) {
  if (table == nullptr || doc == nullptr || y == nullptr || table->m_pFrame == nullptr) return;
  const int32_t limit = *y;
  if (onlyInsideFrame && limit >= table->m_pFrame->m_rect.bottom) return;

  // The cut candidate: the largest cell bottom in [lowest, y].
  int32_t c = lowest;
  for (KwpRow* r = table->m_pFirstRow; r != nullptr; r = r->m_pNext) {
    // Rows run down the page: once every cell of a row starts below the
    // limit, no later cell can end above it (a long table is not walked
    // to its end at every page).
    bool below = true;
    for (KwpCell* cell = r->m_pFirstCell; cell != nullptr; cell = cell->m_pNext) {
      if (cell->m_pFrame == nullptr) continue;
      const KrRect& rc = cell->m_pFrame->m_rect;
      if (rc.top <= limit) below = false;
      if (rc.bottom >= lowest && rc.bottom <= limit && rc.bottom > c) c = rc.bottom;
    }
    if (below && r->m_pFirstCell != nullptr) break;
  }

  int32_t best = 0;
  bool stop = false;
  for (KwpRow* r = table->m_pFirstRow; r != nullptr && !stop; r = r->m_pNext) {
    KwpCell* examined = nullptr;
    for (KwpCell* cell = r->m_pFirstCell; cell != nullptr && !stop; cell = cell->m_pNext) {
      if (cell->m_pFrame == nullptr) continue;
      examined = cell;
      if (!(cell->getTop() <= c && c < cell->getBottom())) continue;
      // A row held open by its minimum height is not cut: it moves whole.
      if (cell->m_nSpecHeight > 0 && cell->heightIsMinimum() &&
          static_cast<int64_t>(cell->getTop()) + cell->m_nSpecHeight > limit) {
        *y = c;
        return;
      }
      // A line not laid out yet stands at the frame's top with no height:
      // it would be taken for one that fits wherever it ends.
      placeWaitingText(doc, cell);
      int32_t b = cellCut(cell, limit);
      if (b > best) {
        best = b;
        if (cell->m_nSpecHeight > 0 && !cell->heightIsMinimum()) {
          // A cell of exact height split over pages: its pieces before this
          // one already took part of the height.
          int32_t t = b;
          const KwpCell* piece = cell;
          for (int32_t guard = 0; guard < 4096 && (piece->m_nPieceState == 2 || piece->m_nPieceState == 3);
               ++guard) {
            const KwpCell* earlier = piece->findPrevPiece();
            if (earlier == nullptr) break;
            if (earlier->m_pFrame != nullptr) {
              t += earlier->m_pFrame->m_rect.bottom - earlier->m_pFrame->m_rect.top;
            }
            piece = earlier;
          }
          int32_t h = piece->m_nSpecHeight;
          if (t < h) {
            best = limit;
            if (static_cast<int64_t>(h) < static_cast<int64_t>(t - b) + limit) best = h - (t - b);
          }
        }
      }
      if (best == limit) stop = true;
    }
    if (examined != nullptr && examined->getTop() >= c) break;
  }
  if (stop) {
    *y = limit;
    return;
  }
  if (best != 0) *y = best < lowest ? lowest : best;
}

KwpRow* KwpTable::removeRow(KwpTable* table, KwpRow* row) {
  if (table == nullptr || row == nullptr || row->m_pTable != table) return nullptr;
  KwpRow* next = row->m_pNext;
  table->unlinkRow(row);
  return next;
}

bool KwpTable::getDimensions(const KwpTable* table, int32_t* rows, int32_t* columns) {
  int32_t nr = 0;
  int32_t nc = 0;
  if (table != nullptr) {
    for (const KwpRow* r = table->m_pFirstRow; r != nullptr; r = r->m_pNext) {
      ++nr;
      int32_t n = r->getCellCount();
      if (n > nc) nc = n;
    }
  }
  if (rows != nullptr) *rows = nr;
  if (columns != nullptr) *columns = nc;
  return nr != 0 && nc != 0;
}

bool KwpTable::mirrorColumns(KwpTable* table) {
  if (table == nullptr || table->m_pFrame == nullptr || (table->m_nFlags & 0x10) == 0) return false;
  KwpCell* first = table->firstCell();
  if (first == nullptr || first->m_pFrame == nullptr) return false;
  const KrRect frame = table->m_pFrame->m_rect;
  if (first->getLeft() != frame.left) return false;
  for (KwpRow* r = table->m_pFirstRow; r != nullptr; r = r->m_pNext) {
    for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
      KrRect* rc = c->getRect();
      if (rc == nullptr) continue;
      int32_t l = rc->left;
      int32_t rt = rc->right;
      rc->left = frame.left + (frame.right - rt);
      rc->right = frame.left + (frame.right - l);
    }
  }
  return true;
}

// ---- anchoring and first-row heights ----

namespace {

constexpr int32_t kMaxNesting = 64;

bool isTextType(uint8_t t) { return t == 2 || t == 3 || t == 16 || t == 18 || t == 19 || t == 20; }

}  // namespace

KwpFrame* KwpTable::anchorTextFrame(KwpTable* part, KwpDoc* doc, int32_t* insetSum) {
  for (int32_t depth = 0; part != nullptr && depth < kMaxNesting; ++depth) {
    KwpFrame* f = part->m_pFrame;
    if (f == nullptr || !f->isInline()) return nullptr;
    KwpLine* line = f->m_pAnchorLine;
    KwpFrame* holder = line != nullptr ? line->ownerFrame() : nullptr;
    if (holder == nullptr) {
      // The anchor is searched again in the text and remembered.
      KwpTextPos pos;
      if (doc == nullptr ||
          KwpLayout::findFrameAnchor(doc, f->m_nId, &pos, KwpLayout::kScopeAll) == 0 ||
          pos.line == nullptr || pos.offset > 0xFFFF) {
        return nullptr;
      }
      f->m_pAnchorLine = pos.line;
      f->m_nAnchorIndex = static_cast<uint16_t>(pos.offset);
      holder = pos.line->ownerFrame();
      if (holder == nullptr) return nullptr;
      if (insetSum != nullptr) *insetSum += holder->m_textInsets[1] + holder->m_textInsets[3];
      return holder;
    }
    if (insetSum != nullptr) *insetSum += holder->m_textInsets[1] + holder->m_textInsets[3];
    if (holder->m_nType == kKwpFrameBody || holder->m_nType == kKwpFrameNotes) return holder;
    if (holder->m_nType != kKwpFrameCell || holder->m_pCell == nullptr) return nullptr;
    // A nested table: the search goes on with the table holding the cell.
    part = holder->m_pCell->getTable();
  }
  return nullptr;
}

int32_t KwpTable::firstRowHeightLimit(KwpDoc* doc) {
  int32_t m = 0;
  for (KwpCell* c = m_pFirstRow != nullptr ? m_pFirstRow->m_pFirstCell : nullptr; c != nullptr;
       c = c->m_pNext) {
    if (c->m_nSpecHeight > 0 && c->heightIsMinimum() && (m == 0 || c->m_nSpecHeight < m))
      m = c->m_nSpecHeight;
  }
  if (!flowsWithText()) return m;
  int32_t sum = 0;
  KwpFrame* a = anchorTextFrame(this, doc, &sum);
  if (a == nullptr) return m;
  // A body column gives the height of its text area on the page: a header
  // or footer reaching into the column takes its room.
  int32_t height = a->m_rect.bottom - a->m_rect.top;
  if (a->m_nType == kKwpFrameBody && a->storedPage() != nullptr) {
    KrRect area;
    a->storedPage()->getBodyArea(a, false, &area);
    height = area.bottom - area.top;
  }
  int32_t available = height - sum - m_pFrame->m_outerMargins[1] - m_pFrame->m_outerMargins[3];
  return m < available ? m : available - 1;
}

int32_t KwpCell::getRequiredHeight(KwpDoc* doc, bool useFirstLine, bool fromCharacterSize) const {
  KwpTable* t = getTable();
  if (m_pFrame == nullptr || !isTextType(m_pFrame->m_nType)) return 0;
  int32_t limit = heightIsMinimum() ? m_nSpecHeight : 0;
  if (t != nullptr && t->flowsWithText()) {
    KwpLine* anchor = t->m_pFrame->m_pAnchorLine;
    KwpFrame* holder = anchor != nullptr ? anchor->ownerFrame() : nullptr;
    if (holder != nullptr) {
      int32_t h = holder->m_rect.bottom - holder->m_rect.top;
      // In body text the table also keeps its own margins above and below.
      if (holder->m_nType == kKwpFrameBody) {
        h -= holder->m_textInsets[1] + holder->m_textInsets[3];
        h -= t->m_pFrame->m_outerMargins[1] + t->m_pFrame->m_outerMargins[3];
      }
      if (h < limit) limit = h;
    }
  }
  KwpLinkedText* text = m_pFrame->linkedText();
  KwpLine* line = text == nullptr ? nullptr : useFirstLine ? text->first() : text->last();
  if (line == nullptr) return 0;
  int32_t sum = 0;
  if (fromCharacterSize) {
    // An index outside the pool reads the document's default record.
    const KwpChar* first = line->getFirst();
    const KwpCharProps fallback;
    const KwpCharProps& props =
        doc == nullptr ? fallback
                       : KwpChar::recordIn(&doc->m_charProps, first != nullptr ? first->propIndex : 0xFFFF);
    sum = line->getHeight() + m_pFrame->m_textInsets[1] + props.size;
  } else {
    sum = line->m_nTop + line->m_nExtentA + m_pFrame->m_textInsets[1];
    if (line->getFlag(kKwpLineTables) == 0) sum += line->getHeight();
  }
  sum += m_pFrame->m_textInsets[3];
  if (doc != nullptr) {
    const KwpParaProps& p = doc->m_paraProps.getAt(line->m_nParaIndex);
    sum += p.spaceBefore + p.spaceAfter;
  }
  return sum > limit ? sum : limit;
}

int32_t KwpTable::firstRowRequiredHeight(KwpDoc* doc) {
  int32_t best = 0;
  for (KwpCell* c = m_pFirstRow != nullptr ? m_pFirstRow->m_pFirstCell : nullptr; c != nullptr;
       c = c->m_pNext) {
    int32_t h = c->getRequiredHeight(doc, true);
    if (h != 0 && (best == 0 || h < best)) best = h;
  }
  return best;
}

namespace {

// Visits the note reference marks (kind 2, flags 1) in the cells' text,
// rows and cells in order, tables anchored in the cells searched too;
// visit(line, index, code) answers true to stop. True when stopped.
template <typename Visit>
bool visitNoteMarks(KwpDoc* doc, const KwpTable* table, int32_t depth, Visit& visit) {
  if (doc == nullptr || depth >= kMaxNesting) return false;
  for (KwpRow* r = table->m_pFirstRow; r != nullptr; r = r->m_pNext) {
    for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
      KwpLinkedText* text = c->m_pFrame != nullptr ? c->m_pFrame->linkedText() : nullptr;
      int32_t budget = 32768;
      for (KwpLine* l = text != nullptr ? text->first() : nullptr; l != nullptr && budget-- > 0;
           l = text->nextInList(l)) {
        const bool notes = l->getFlag(kKwpLineHasNoteRefs) != 0;
        const bool objects = l->getFlag(kKwpLineHasObjects) != 0;
        for (int32_t i = 0; (notes || objects) && i < l->getCount(); ++i) {
          const KwpChar* ch = l->getAt(i);
          const KwpCharProps& p = KwpChar::recordIn(&doc->m_charProps, ch->propIndex);
          if (notes && p.kind == kKwpCharMark && p.kindFlags == 1) {
            if (visit(l, i, ch->code)) return true;
          } else if (p.kind == kKwpCharObject) {
            KwpFrame* f = doc->findFrameById(ch->code);
            KwpTable* nested = f != nullptr && f->m_nType == kKwpFrameTable ? f->table() : nullptr;
            if (nested != nullptr && visitNoteMarks(doc, nested, depth + 1, visit)) return true;
          }
        }
      }
    }
  }
  return false;
}

}  // namespace

bool KwpTable::containsNoteMark(KwpDoc* doc, int32_t number, int32_t depth) {
  auto match = [number](KwpLine*, int32_t, uint16_t code) { return code == number; };
  return visitNoteMarks(doc, this, depth, match);
}

// ---- cells by column ----

KwpCell* KwpRow::cellAtX(const KwpRow* row, const KwpCell* ref) {
  if (row == nullptr || ref == nullptr || ref->m_pFrame == nullptr) return nullptr;
  // Parts of one table sit on different pages at different places: compare
  // offsets from each table frame's left edge.
  KwpFrame* rf = ref->getTableFrame();
  const int32_t x = ref->getLeft() - (rf != nullptr ? rf->m_rect.left : 0);
  for (KwpCell* c = row->m_pFirstCell; c != nullptr; c = c->m_pNext) {
    if (c->m_pFrame == nullptr) continue;
    KwpFrame* cf = c->getTableFrame();
    const int32_t base = cf != nullptr ? cf->m_rect.left : 0;
    if (c->getLeft() - base <= x && x < c->getRight() - base) return c;
  }
  return nullptr;
}

KwpCell* KwpRow::cellInColumn(const KwpRow* row, const KwpCell* ref) {
  if (row == nullptr || ref == nullptr || ref->m_pFrame == nullptr) return nullptr;
  KwpFrame* rf = ref->getTableFrame();
  const int32_t base = rf != nullptr ? rf->m_rect.left : 0;
  for (KwpCell* c = row->m_pFirstCell; c != nullptr; c = c->m_pNext) {
    if (c->m_pFrame == nullptr) continue;
    KwpFrame* cf = c->getTableFrame();
    const int32_t cb = cf != nullptr ? cf->m_rect.left : 0;
    if (c->getLeft() - cb == ref->getLeft() - base && c->getRight() - cb == ref->getRight() - base)
      return c;
  }
  return nullptr;
}

// ---- heights on the pages, cells across a line, note marks ----

namespace {

// The height of a frame's body area on its page; false when it cannot be
// had.
bool bodyHeight(const KwpPage* page, const KwpFrame* frame, bool withNotes, int32_t* out) {
  if (page == nullptr || frame == nullptr) return false;
  KrRect area;
  page->getBodyArea(frame, withNotes, &area);
  *out = area.bottom - area.top;
  return true;
}

}  // namespace

bool KwpTable::availableHeights(KwpDoc* doc, KwpTable* table, int32_t* firstHeight,
                                int32_t* nextHeight) {
  if (doc == nullptr || table == nullptr || table->m_pFrame == nullptr) return false;
  KwpFrame* f = table->m_pFrame;
  KwpLine* anchor = f->m_pAnchorLine;
  if (anchor == nullptr || anchor->ownerFrame() == nullptr) {
    // Looked up once again.
    if (KwpLayout::recordInlineAnchor(doc, f) == 0) return false;
    anchor = f->m_pAnchorLine;
  }
  KwpFrame* holder = anchor != nullptr ? anchor->ownerFrame() : nullptr;
  KwpPage* page = holder != nullptr ? holder->storedPage() : nullptr;
  int32_t body = 0;
  if (page == nullptr || !bodyHeight(page, holder, true, &body)) return false;
  const int32_t header = table->m_nHeaderRow > 0 ? table->getHeaderHeight() : 0;
  int32_t first = body - header;
  int32_t next = first;
  if (holder->m_nType == kKwpFrameBody) {
    KwpFrameList* list = holder->m_pOwner;
    KwpFrame* following = list != nullptr ? list->next(holder) : nullptr;
    KwpPageArray* pages = doc->getPageSet();
    const int32_t count = pages != nullptr ? pages->getCount() : 0;
    if (following != nullptr) {
      if (!bodyHeight(following->storedPage() != nullptr ? following->storedPage() : page,
                      following, true, &body)) {
        return false;
      }
      next = body - header;
    } else if (page->m_nPageNumber < count) {
      KwpPage* np = pages->getAt(page->m_nPageNumber + 1);
      KwpFrameList* ring = np != nullptr ? np->bodyRing() : nullptr;
      KwpFrame* nf = ring != nullptr ? ring->first() : nullptr;
      if (np != nullptr && nf != nullptr) {
        if (!bodyHeight(np, nf, true, &body)) return false;
        next = body - header;
      }
    } else {
      KwpFrame* nf = list != nullptr ? list->first() : nullptr;
      if (nf == nullptr || !bodyHeight(page, nf, false, &body)) return false;
      next = body - header;
    }
  }
  if (firstHeight != nullptr) *firstHeight = first;
  if (nextHeight != nullptr) *nextHeight = next;
  return true;
}

bool KwpTable::collectCellsAcross(KwpTable* table, KwpObjRing* ring, KwpCell* cell,
                                  KwpRow** outRow) {
  if (outRow != nullptr) *outRow = nullptr;
  if (table == nullptr || ring == nullptr || cell == nullptr || cell->m_pFrame == nullptr ||
      cell->m_pRow == nullptr || table->m_pFrame == nullptr) {
    return false;
  }
  const int32_t y = cell->getBottom();
  KwpRow* start = nullptr;
  for (KwpRow* r = cell->m_pRow->m_pNext; r != nullptr && start == nullptr; r = r->m_pNext) {
    KwpCell* c = r->m_pFirstCell;
    if (c != nullptr && c->m_pFrame != nullptr && c->getTop() >= y) start = r;
  }
  if (start == nullptr) {
    // The rows reaching into the extent of the cell's row.
    KwpCell* lead = cell->m_pRow->m_pFirstCell;
    start = cell->m_pRow;
    int32_t limit = lead != nullptr && lead->m_pFrame != nullptr ? lead->getBottom() : y;
    for (KwpRow* r = start->m_pNext; r != nullptr; r = r->m_pNext) {
      KwpCell* c = r->m_pFirstCell;
      if (c == nullptr || c->m_pFrame == nullptr || c->getTop() >= limit) break;
    }
  }
  if (outRow != nullptr) *outRow = start;
  const int32_t width = table->m_pFrame->m_rect.right - table->m_pFrame->m_rect.left;
  int32_t sum = 0;
  for (KwpRow* r = start; r != nullptr; r = r->m_pNext) {
    KwpCheckTimeSlice();
    for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
      KwpFrame* f = c->m_pFrame;
      if (f == nullptr || !(f->m_rect.top < y && y <= f->m_rect.bottom)) continue;
      ring->append(f);
      sum += c->getWidth();
      if (sum == width) return true;
    }
  }
  return false;
}

void KwpTable::collectCellNoteMarks(KwpDoc* doc, std::vector<KwpTextPos>* out, int32_t depth) {
  if (out == nullptr) return;
  auto collect = [out](KwpLine* line, int32_t index, uint16_t) {
    KwpTextPos pos;
    pos.set(line, index);
    out->push_back(pos);
    return false;
  };
  visitNoteMarks(doc, this, depth, collect);
}
