// Joining the parts of a split table back into its first part: before a new
// pagination run (every table of a text), before an edit (one chain, with
// the merged row fitted again), and the test pagination makes before it
// pulls the next part back onto a page. Every walk is bounded by the parts
// and rows it consumes.
#include <algorithm>
#include <vector>

#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/tables/KwpTableSelection.h"
#include "kwp/base/KwpTextPos.h"
#include "kwp/layout/KwpAnchorSearch.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/layout/KwpLineGeometry.h"
#include "kwp/layout/KwpNotes.h"
#include "kwp/model/document/KwpLayoutDocState.h"
#include "kwp/model/styles/KwpNoteSettings.h"

namespace {

constexpr int32_t kMaxParts = 1 << 20;
constexpr int32_t kMaxLines = 32768;
constexpr int32_t kMaxNesting = 64;
constexpr int32_t kLineNotPlaced = -9999;

// The table part anchored by an object character, or null.
KwpTable* anchoredTable(KwpDoc* doc, const KwpChar* c) {
  if (c == nullptr || c->getKind() != kKwpCharObject) return nullptr;
  KwpFrame* f = doc->findFrameById(c->code);
  return f != nullptr && f->m_nType == kKwpFrameTable ? f->table() : nullptr;
}

// The nested part whose anchor ends the master's text and the one whose
// anchor starts the piece's text, when both are parts of one table.
bool nestedPartsMeet(KwpDoc* doc, KwpCell* master, KwpCell* piece, KwpTable** first,
                     KwpTable** second) {
  KwpLine* end = KwpFrame::lastLine(master->m_pFrame);
  KwpLine* start = KwpFrame::firstLine(piece->m_pFrame);
  KwpTable* a = end != nullptr ? anchoredTable(doc, end->getLast()) : nullptr;
  KwpTable* b = start != nullptr ? anchoredTable(doc, start->getFirst()) : nullptr;
  if (a == nullptr || b == nullptr || a == b || a->m_nTableId <= 0 ||
      a->m_nTableId != b->m_nTableId) {
    return false;
  }
  *first = a;
  *second = b;
  return true;
}

struct JoinState {
  KwpDoc* doc;
  bool forEdit;
  int32_t depth;
  std::vector<KwpCell*>* masters;  // the merged masters (for the edit's fit)
  bool nested = false;             // nested parts meeting in a merged cell join too
};

bool joinChain(JoinState& s, KwpTable* first, KwpTable* last);

// Joins the continuation pieces (states 2 and 3) of a row moved below the
// first part's rows with their earlier pieces; each merged earlier piece
// is listed once in *merged. Answers how many pieces joined.
int32_t mergePieces(JoinState& s, KwpRow* head, std::vector<KwpCell*>* merged) {
  int32_t joined = 0;
  for (KwpCell* c = head->m_pFirstCell; c != nullptr;) {
    KwpCell* next = c->m_pNext;
    if (c->m_pFrame != nullptr && (c->m_nPieceState == 2 || c->m_nPieceState == 3)) {
      KwpCell* master = c->findMasterPiece();
      if (master != nullptr && master != c && master->m_pFrame != nullptr) {
        KwpTable* nested = nullptr;
        KwpTable* nestedNext = nullptr;
        // Only the two parts that meet join: later parts of the nested
        // table stay with the pieces holding them.
        const bool meet = (s.forEdit || s.nested) && s.depth < kMaxNesting &&
                          nestedPartsMeet(s.doc, master, c, &nested, &nestedNext);
        KwpTable::shiftLines(c->m_pFrame, master->getHeight());
        if (master->joinPiece(c)) {
          head->unlinkCell(c);
          s.doc->m_tableSel.forgetCell(c);
          delete c;
          ++joined;
          if (meet) {
            JoinState inner{s.doc, s.forEdit, s.depth + 1, nullptr, true};
            joinChain(inner, nested, nestedNext);
          }
          if (merged != nullptr &&
              std::find(merged->begin(), merged->end(), master) == merged->end()) {
            merged->push_back(master);
          }
        } else {
          KwpTable::shiftLines(c->m_pFrame, -master->getHeight());
        }
      }
    }
    c = next;
  }
  return joined;
}

// Moves the rows of `later` below the first part's rows and merges the
// continuation pieces of its first row into their masters.
void appendPart(JoinState& s, KwpTable* first, KwpTable* later) {
  KwpFrame* ff = first->m_pFrame;
  KwpRow* head = later->m_pFirstRow;
  if (head == nullptr) return;
  first->takeAnchorHint(later);
  const int32_t bottom =
      first->m_pFirstRow != nullptr ? KwpTable::partBottom(first) : ff->m_rect.top;
  const int32_t dx =
      later->m_pFrame != nullptr ? ff->m_rect.left - later->m_pFrame->m_rect.left : 0;
  // A copy of the header rows at the later part's top is not counted: its
  // rows start right below the first part's.
  const int32_t dy = bottom - KwpTable::rowTop(head);
  KwpTable::moveCells(ff->storedPage(), head, dx, dy);
  // Continuation pieces of the first row join their masters.
  std::vector<KwpCell*> merged;
  std::vector<KwpCell*>* out = s.masters != nullptr ? s.masters : &merged;
  mergePieces(s, head, out);
  if (s.masters == nullptr) KwpTable::relayoutCells(s.doc, merged, false);
  // The rows follow the first part's last row.
  later->m_pFirstRow = nullptr;
  KwpRow* tail = first->lastRow();
  for (KwpRow* r = head; r != nullptr;) {
    KwpRow* next = r->m_pNext;
    r->m_pPrev = nullptr;
    r->m_pNext = nullptr;
    if (r->m_pFirstCell == nullptr) {
      delete r;
    } else {
      r->m_pTable = first;
      if (tail != nullptr) {
        tail->insertAfter(r);
      } else {
        first->setFirstRow(r);
      }
      tail = r;
    }
    r = next;
  }
  ff->m_rect.bottom = std::max(ff->m_rect.top, KwpTable::partBottom(first));
}

// Takes the emptied part's anchor out of the text (its line too when that
// is left empty) and destroys the part. A part whose anchor is not found
// keeps its frame, outside the chain.
void removeJoinedPart(KwpDoc* doc, KwpTable* first, KwpTable* later) {
  KwpFrame* f = later->m_pFrame;
  if (f == nullptr) {
    later->unlinkPart();
    return;
  }
  int32_t index = -1;
  KwpLine* line = KwpTable::findFrameAnchorOnPage(doc, f, &index);
  if (line == nullptr) {
    KwpTextPos pos;
    if (KwpLayout::findFrameAnchor(doc, f->m_nId, &pos, KwpLayout::kScopeAll) != 0) {
      line = pos.line;
      index = pos.offset;
    }
  }
  (void)first;
  if (line == nullptr) {
    doc->m_tableSel.forgetPart(later);
    later->unlinkPart();
    return;
  }
  if (line->getCount() == 1) {
    KwpTable::removePart(doc, line, false);
  } else {
    KwpTable::removePartAnchor(doc, later, line, index, false);
  }
}

bool joinChain(JoinState& s, KwpTable* first, KwpTable* last) {
  if (first == nullptr || first->m_pFrame == nullptr) return false;
  if (last != nullptr) {
    // The last part must follow the first in its chain.
    KwpTable* t = first;
    for (int32_t n = 0; t != nullptr && t != last && n < kMaxParts; ++n) t = t->m_pNextPart;
    if (t != last) return false;
  }
  if (first == last) return true;
  KwpCaret& caret = s.doc->m_caret;
  const uint8_t mode = caret.mode;
  for (int32_t n = 0; n < kMaxParts; ++n) {
    KwpTable* later = first->m_pNextPart;
    if (later == nullptr) break;
    const bool end = later == last;
    appendPart(s, first, later);
    // The part leaves the chain whether or not its anchor is found, so
    // every step consumes one part.
    removeJoinedPart(s.doc, first, later);
    if (first->m_pNextPart == later) later->unlinkPart();
    if (end) break;
  }
  if (first->m_pNextPart == nullptr) {
    // The table no longer goes on in a following line.
    KwpLine* anchor = first->m_pFrame->m_pAnchorLine;
    if (anchor != nullptr && anchor->ownerFrame() != nullptr) {
      anchor->setFlag(kKwpLineTables, anchor->getFlag(kKwpLineTables) & ~4);
    }
  }
  if (caret.mode != mode && caret.caretLine != nullptr) caret.mode = mode;
  return true;
}

}  // namespace

int32_t KwpTable::joinParts(KwpDoc* doc, KwpTable* first, KwpTable* last) {
  if (doc == nullptr || first == nullptr || first->m_pFirstRow == nullptr) return 0;
  JoinState s{doc, false, 0, nullptr};
  return joinChain(s, first, last) ? 1 : 0;
}

int32_t KwpTable::mergeMovedPieces(KwpDoc* doc, KwpRow* row, std::vector<KwpCell*>* merged) {
  if (doc == nullptr || row == nullptr) return 0;
  JoinState s{doc, false, 0, nullptr, true};
  std::vector<KwpCell*> own;
  std::vector<KwpCell*>* out = merged != nullptr ? merged : &own;
  const int32_t joined = mergePieces(s, row, out);
  // Laid out again from the last merged to the first.
  if (merged == nullptr) relayoutCells(doc, own, false);
  return joined;
}

int32_t KwpTable::appendNextPart(KwpDoc* doc, KwpTable* part, KwpTable* next) {
  if (doc == nullptr || part == nullptr || next == nullptr || part->m_pFrame == nullptr ||
      part->m_pNextPart != next || next->m_pFirstRow == nullptr) {
    return 0;
  }
  const int32_t before = part->m_pFrame->m_rect.bottom;
  JoinState s{doc, false, 0, nullptr, true};
  if (!joinChain(s, part, next)) return 0;
  return part->m_pFrame->m_rect.bottom - before;
}

int32_t KwpTable::joinNestedParts(KwpDoc* doc, KwpCell* cell) {
  KwpLinkedText* text = doc != nullptr && cell != nullptr && cell->m_pFrame != nullptr
                            ? cell->m_pFrame->linkedText()
                            : nullptr;
  if (text == nullptr) return 0;
  int32_t joined = 0;
  int32_t budget = kMaxLines;
  for (KwpLine* l = text->first(); l != nullptr && budget-- > 0; l = text->nextInList(l)) {
    KwpLine* after = text->nextInList(l);
    if (after == nullptr) break;
    KwpTable* a = anchoredTable(doc, l->getLast());
    KwpTable* b = anchoredTable(doc, after->getFirst());
    // Each join takes one part out of the chain (and its line, when that
    // held only the anchor), so the walk ends.
    if (a == nullptr || b == nullptr || a->m_pNextPart != b) continue;
    if (appendNextPart(doc, a, b) >= 0 && a->m_pNextPart != b) ++joined;
  }
  if (joined > 0) KwpLayout::relayoutLinkedFrames(doc, cell->m_pFrame, false);
  return joined;
}

namespace {

// Answers how many chains were joined, nested ones included.
int32_t joinAllIn(KwpDoc* doc, KwpLinkedText* lines, int32_t depth) {
  if (lines == nullptr || depth >= kMaxNesting) return 0;
  int32_t joined = 0;
  int32_t budget = kMaxLines;
  for (KwpLine* l = lines->first(); l != nullptr && budget-- > 0; l = lines->nextInList(l)) {
    if (l->getFlag(kKwpLineHasObjects) == 0) continue;
    for (int32_t i = 0; i < l->getCount(); ++i) {
      KwpTable* t = anchoredTable(doc, l->getAt(i));
      if (t == nullptr) continue;
      if (t->m_pPrevPart == nullptr && t->m_pNextPart != nullptr)
        joined += KwpTable::joinParts(doc, t, nullptr);
      // Tables anchored in its cells are joined too; a cell whose nested
      // table grew back is laid out again, so that its lines measure it.
      for (KwpRow* r = t->m_pFirstRow; r != nullptr; r = r->m_pNext) {
        for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
          if (c->m_pFrame == nullptr) continue;
          const int32_t inner = joinAllIn(doc, c->m_pFrame->linkedText(), depth + 1);
          if (inner > 0) KwpLayout::relayoutLinkedFrames(doc, c->m_pFrame, false);
          joined += inner;
        }
      }
    }
  }
  return joined;
}

}  // namespace

void KwpTable::joinAllParts(KwpDoc* doc, KwpLinkedText* lines) {
  if (doc != nullptr) joinAllIn(doc, lines, 0);
}

int32_t KwpTable::joinForEdit(KwpTableSelection* sel, KwpDoc* doc, KwpTable* first,
                              KwpTable* last) {
  if (sel == nullptr || doc == nullptr || first == nullptr) return 0;
  if (last != nullptr && last->m_nTableId != first->m_nTableId) return 0;
  if (first == last) return 1;
  KwpCaret& caret = doc->m_caret;
  const uint8_t mode = caret.mode;
  // A block keeps its whole cells; the pieces the join merges leave it.
  sel->dropContinuedPieces();
  sel->clearRefit();
  std::vector<KwpCell*> masters;
  JoinState s{doc, true, 0, &masters};
  if (!joinChain(s, first, last)) return 0;
  // The row of the merged masters takes the height their text needs: the
  // tallest need when one needs more, else as far as all can shrink.
  int32_t needed = 0;
  KwpCell* tallest = nullptr;
  for (KwpCell* m : masters) {
    if (m->exactHeight() || m->m_pFrame->m_nVertical != 0) continue;
    const int32_t h = cellContentHeight(doc, m->m_pFrame, true);
    if (h > needed) {
      needed = h;
      tallest = m;
    }
  }
  if (tallest != nullptr) resizeRowOf(tallest, needed);
  for (KwpCell* m : masters) KwpLayout::relayoutLinkedFrames(doc, m->m_pFrame, false);
  if (sel->currentTable() != nullptr && sel->currentTable()->firstPart() == first &&
      sel->currentTable() != first) {
    sel->selectTable(first);
  }
  if (first->m_pNextPart == nullptr) {
    // The whole chain is one part again: no piece is left.
    for (KwpRow* r = first->m_pFirstRow; r != nullptr; r = r->m_pNext) {
      for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) c->m_nPieceState = 0;
    }
  }
  caret.mode = mode;
  if (sel->currentTable() != nullptr && sel->currentTable()->firstPart() == first)
    sel->buildGridLines(true);
  if (sel->hasBlock()) {
    // The block's ends follow the parts their cells are in now.
    sel->recomputeBounds();
    sel->followBlockEnds();
  }
  return 1;
}

namespace {

// The height of the footnote texts referenced in a cell's text (first line
// to last); the lines' own extents for a note not laid out yet.
int32_t footnoteTextHeight(KwpDoc* doc, KwpCell* cell) {
  KwpLinkedText* text = cell->m_pFrame != nullptr ? cell->m_pFrame->linkedText() : nullptr;
  if (text == nullptr) return 0;
  int32_t total = 0;
  for (KwpLine* l = text->first(); l != nullptr; l = text->nextInList(l)) {
    if (l->getFlag(kKwpLineHasNoteRefs) == 0) continue;
    for (int32_t i = 0; i < l->getCount(); ++i) {
      const KwpChar* ch = l->getAt(i);
      if (ch == nullptr || ch->getKind() != kKwpCharMark || ch->getFlags() != KwpNotes::kFootnoteRef)
        continue;
      KwpLine* first = KwpNotes::findNoteLine(doc, KwpNotes::kFootnote, ch->code);
      if (first == nullptr) continue;
      KwpLine* last = KwpNotes::noteLastLine(first);
      int32_t h = 0;
      if (first->m_nTop != kLineNotPlaced && last != nullptr && last->m_nTop != kLineNotPlaced) {
        h = last->m_nTop + last->m_nExtentA + last->m_nExtentB - first->m_nTop;
      } else {
        for (KwpLine* n = first; n != nullptr; n = n->nextInFlow()) {
          h += n->m_nExtentA + n->m_nExtentB;
          if (n == last) break;
        }
      }
      total = std::max(total, h);
    }
  }
  return total;
}

}  // namespace

int32_t KwpTable::canPullBackRow(KwpDoc* doc, KwpTable* part, KwpTable* next, int32_t freeHeight) {
  if (doc == nullptr || part == nullptr || next == nullptr || next->m_pFirstRow == nullptr ||
      part->m_pFrame == nullptr || next->m_pFrame == nullptr) {
    return 2;
  }
  KwpRow* head = next->m_pFirstRow;
  if (part->m_nHeaderRow > 0) {
    // Rows of the next part start below the copy of the header rows.
    KwpCell* own = part->firstCell();
    const int32_t ownOffset =
        own != nullptr && own->m_pFrame != nullptr ? own->getTop() - part->m_pFrame->m_rect.top : 0;
    const int32_t expected = ownOffset == 0 ? part->getHeaderHeight() : ownOffset;
    if (rowTop(head) - next->m_pFrame->m_rect.top != expected) return 1;
  }
  // A row of fixed height that references footnotes comes back only with
  // room for its notes too: their text lands on this page with it.
  const KwpNoteSettings* notes = KwpNotes::footnoteSettings(doc);
  if (notes != nullptr && notes->noteCount > 0) {
    for (KwpCell* c = head->m_pFirstCell; c != nullptr; c = c->m_pNext) {
      if (c->m_nSpecHeight <= 0) continue;
      const int32_t need = footnoteTextHeight(doc, c);
      if (need > 0 && static_cast<int64_t>(freeHeight) < static_cast<int64_t>(c->m_nSpecHeight) + need)
        return 0;
    }
  }
  const bool hwp = KwpLayoutDocState::hwpLayout(doc);
  bool anyText = false;
  for (KwpCell* c = head->m_pFirstCell; c != nullptr; c = c->m_pNext) {
    KwpLine* l = KwpFrame::firstLine(c->m_pFrame);
    if (l == nullptr) continue;
    anyText = true;
    if (c->m_nPieceState == 2 || c->m_nPieceState == 3) return 1;
    // The line with its spacing, as its bottom is taken in layout.
    const int32_t lineHeight =
        l->m_nExtentA + l->m_nExtentB + (hwp ? 0 : KwpLayout::getLineSpacing(doc, l, true, false));
    if (lineHeight < freeHeight && freeHeight > c->m_nSpecHeight) return 1;
  }
  if (anyText) return 2;
  if (head->m_pNext == nullptr) {
    KwpCell* c = head->m_pFirstCell;
    if (c != nullptr && c->m_nSpecHeight > 0 && !c->heightIsMinimum()) return 1;
    // A part of one empty row goes: its last pieces end their partners.
    for (KwpCell* p = head->m_pFirstCell; p != nullptr; p = p->m_pNext) {
      if (p->m_nPieceState != 3) continue;
      KwpCell* partner = p->findPrevPiece();
      if (partner == nullptr) continue;
      partner->m_nPieceState = partner->m_nPieceState == 1 ? 0 : 3;
    }
    KwpFrame* f = next->m_pFrame;
    int32_t index = -1;
    KwpLine* line = f->m_pAnchorLine;
    if (line == nullptr || line->ownerFrame() == nullptr)
      line = findFrameAnchorOnPage(doc, f, &index);
    if (line == nullptr) {
      KwpTextPos pos;
      if (KwpLayout::findFrameAnchor(doc, f->m_nId, &pos, KwpLayout::kScopeAll) != 0) {
        line = pos.line;
        index = pos.offset;
      }
    } else if (index < 0) {
      index = f->m_nAnchorIndex;
    }
    bool removed = false;
    if (line != nullptr) {
      removed = line->getCount() == 1 ? removePart(doc, line, false) != 0
                                      : removePartAnchor(doc, next, line, index, false) != 0;
    }
    if (!removed) {
      doc->m_tableSel.forgetPart(next);
      next->unlinkPart();
    }
    return 3;
  }
  for (KwpCell* c = head->m_pFirstCell; c != nullptr; c = c->m_pNext) {
    if (c->m_nSpecHeight > 0 && c->m_nSpecHeight <= freeHeight) return 1;
  }
  return 0;
}
