// The caret crossing the border of an object placed in a text line: into an
// inline table (its first or last cell) or an inline text box, and out of
// it again to its anchor character in the text around it.
#include <algorithm>
#include <cstdint>

#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/base/KwpTextPos.h"
#include "kwp/layout/KwpAnchorSearch.h"
#include "kwp/layout/KwpContinuedTables.h"
#include "kwp/layout/KwpTextPositions.h"
#include "kwp/model/caret/KwpView.h"

namespace {

// The inline table or text frame a cell anchors, else null.
KwpFrame* inlineObjectOf(KwpDoc* doc, const KwpChar* ch) {
  if (doc == nullptr || ch == nullptr || ch->getKind() != kKwpCharObject) return nullptr;
  KwpFrame* f = doc->findFrameById(ch->code);
  if (f == nullptr || !f->isInline()) return nullptr;
  if (f->m_nType != kKwpFrameTable && !f->isTextBearing()) return nullptr;
  return f;
}

// The text frame the caret enters in an inline object: for a table the
// frame of its first (or last) cell, else the object itself; null when it
// has no text to take the caret.
KwpFrame* entryFrame(KwpView* view, KwpDoc* doc, KwpFrame* object, bool last) {
  KwpFrame* f = object;
  if (object->m_nType == kKwpFrameTable) {
    KwpTable* t = object->table();
    KwpCell* cell = t == nullptr ? nullptr : last ? t->lastCell() : t->firstCell();
    f = cell != nullptr ? cell->m_pFrame : nullptr;
    if (f == nullptr) return nullptr;
    doc->m_tableSel.setView(view);
  }
  return f->isTextBearing() && KwpFrame::firstLine(f) != nullptr ? f : nullptr;
}

// The inline object whose text the caret leaves from `frame`: a cell frame
// stands for its table when it is the table's first (last) cell; null when
// the caret may not leave here.
KwpFrame* leavingObject(KwpFrame* frame, bool forward) {
  if (frame->m_nType == kKwpFrameCell) {
    KwpCell* cell = frame->m_pCell;
    KwpTable* t = cell != nullptr ? cell->getTable() : nullptr;
    if (t == nullptr || (forward ? t->lastCell() : t->firstCell()) != cell) return nullptr;
    frame = t->m_pFrame;
    if (frame == nullptr) return nullptr;
  }
  return frame->isInline() ? frame : nullptr;
}

void placeAndShow(KwpView* view, KwpCaret* caret, KwpLine* line, int32_t index) {
  caret->setLine(line, index, kKwpCaretInsert, false, false);
  // A caret in a cell makes its table the current one; elsewhere the
  // editing state leaves its table.
  caret->syncCellSelection();
  caret->syncToView();
  view->scrollToCaret(line, index, 0, false);
}

// Leaves the object anchored where `object` is to the anchor position
// (forward: just after it). 0 when the object is anchored nowhere, or when
// the caret would land inside a table continued across lines.
int32_t leaveTo(KwpView* view, KwpDoc* doc, KwpCaret* caret, KwpFrame* object, bool forward) {
  KwpTextPos pos;
  if (KwpLayout::findFrameAnchor(doc, object->m_nId, &pos, KwpLayout::kScopeAll) == 0 ||
      !pos.isValid()) {
    return 0;
  }
  const int32_t index = forward ? pos.offset + 1 : pos.offset;
  if (index > pos.line->getCount()) return 0;
  if (object->m_nType == kKwpFrameTable) {
    KwpFrame* holder = pos.line->ownerFrame();
    if (holder != nullptr && holder->m_nType == kKwpFrameBody &&
        KwpLayout::isInContinuedTable(doc, pos.line, index) != 0) {
      return 0;
    }
  }
  placeAndShow(view, caret, pos.line, index);
  return 1;
}

}  // namespace

int32_t KwpView::stepForwardAcrossFrame(KwpLine* line, int32_t index) {
  if (m_pDoc == nullptr || caret == nullptr || line == nullptr) return 0;
  KwpFrame* own = line->ownerFrame();
  if (own == nullptr) return 0;
  const int32_t count = line->getCount();
  if (index >= 0 && index < count) {
    if (KwpFrame* object = inlineObjectOf(m_pDoc, line->getAt(index))) {
      if (KwpFrame* f = entryFrame(this, m_pDoc, object, false)) {
        placeAndShow(this, caret, KwpFrame::firstLine(f), 0);
        return 1;
      }
    }
  }
  if (KwpFrame::lastLine(own) != line || index < count - 1) return 0;
  KwpFrame* object = leavingObject(own, true);
  return object != nullptr ? leaveTo(this, m_pDoc, caret, object, true) : 0;
}

int32_t KwpView::stepBackwardAcrossFrame(KwpLine* line, int32_t index) {
  if (m_pDoc == nullptr || caret == nullptr || line == nullptr) return 0;
  KwpFrame* own = line->ownerFrame();
  if (own == nullptr) return 0;
  KwpTextPos pos;
  pos.set(line, index);
  if (KwpFrame* object = inlineObjectOf(m_pDoc, KwpLayout::charBefore(&pos, false))) {
    if (KwpFrame* f = entryFrame(this, m_pDoc, object, true)) {
      KwpLine* last = KwpFrame::lastLine(f);
      placeAndShow(this, caret, last, std::max(last->getCount() - 1, 0));
      return 1;
    }
  }
  if (KwpFrame::firstLine(own) != line || index != 0) return 0;
  KwpFrame* object = leavingObject(own, false);
  return object != nullptr ? leaveTo(this, m_pDoc, caret, object, false) : 0;
}
