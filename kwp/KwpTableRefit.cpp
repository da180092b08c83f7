// Cell refit: each cell frame is given the height its text needs and its row
// grows or shrinks with it (the cells sharing the row's bottom edge, the
// rows below and the table frame follow). The refit list of the table
// editing state is worked under the time slice and resumes where a spent
// slice stopped it, so a long table is never refitted from its first cell
// again.
#include <algorithm>

#include "kwp/KwpDoc.h"
#include "kwp/KwpFrame.h"
#include "kwp/KwpLine.h"
#include "kwp/KwpLinkedText.h"
#include "kwp/KwpTable.h"
#include "kwp/KwpTableSelection.h"
#include "kwp/KwpTimeSlice.h"
#include "kwp/layout/KwpLayoutDriver.h"

namespace {

constexpr int32_t kMinCellHeight = 20;
constexpr int32_t kMeasureBound = 168380000;
constexpr int32_t kCheckEvery = 20;

// The height the laid-out lines of a frame take, insets included; 0 when
// none is placed.
int32_t placedTextHeight(const KwpFrame* f) {
  KwpLinkedText* text = f->linkedText();
  if (text == nullptr) return 0;
  int32_t bottom = 0;
  int32_t budget = 32768;
  for (KwpLine* l = text->first(); l != nullptr && budget-- > 0; l = text->nextInList(l)) {
    if (l->m_nTop == kKwpLineUnplaced) break;
    bottom = std::max(bottom, l->m_nTop + l->getHeight());
  }
  return bottom > 0 ? bottom + f->m_textInsets[3] : 0;
}

int32_t withMinimum(const KwpCell* cell, int32_t needed, bool respectSpec) {
  if (respectSpec && cell != nullptr && cell->m_nPieceState == 0 && cell->heightIsMinimum() &&
      needed < cell->m_nSpecHeight) {
    needed = cell->m_nSpecHeight;
  }
  return std::max(needed, kMinCellHeight);
}

}  // namespace

int32_t KwpTable::cellContentHeight(KwpDoc* doc, KwpFrame* cellFrame, bool respectSpec) {
  if (doc == nullptr || cellFrame == nullptr) return 0;
  KwpLinkedText* text = cellFrame->linkedText();
  if (text == nullptr || text->first() == nullptr) return kMinCellHeight;
  const KrRect saved = cellFrame->m_rect;
  if (saved.bottom - saved.top >= kMeasureBound) return -1;
  // Laid out once into a frame stretched to the bound, then measured.
  cellFrame->m_rect.bottom = saved.top + kMeasureBound;
  KwpLayout::relayoutLinkedFrames(doc, cellFrame, false);
  cellFrame->m_rect = saved;
  return withMinimum(cellFrame->m_pCell, placedTextHeight(cellFrame), respectSpec);
}

bool KwpTable::resizeRowOf(KwpCell* cell, int32_t needed) {
  KwpTable* t = cell != nullptr ? cell->getTable() : nullptr;
  if (t == nullptr || cell->m_pFrame == nullptr || needed <= 0) return false;
  const int32_t edge = cell->getBottom();
  int32_t delta = needed - cell->getHeight();
  if (delta == 0) return false;
  if (delta < 0) {
    // A row shrinks only as far as every cell ending at its bottom edge can
    // give back.
    int32_t give = -delta;
    for (KwpRow* r = t->m_pFirstRow; r != nullptr && give > 0; r = r->m_pNext) {
      for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
        if (c == cell || c->m_pFrame == nullptr || c->getBottom() != edge) continue;
        give = std::min(give, c->getHeight() - withMinimum(c, placedTextHeight(c->m_pFrame), true));
      }
    }
    if (give <= 0) return false;
    delta = -give;
  }
  for (KwpRow* r = t->m_pFirstRow; r != nullptr; r = r->m_pNext) {
    for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
      KrRect* rc = c->getRect();
      if (rc == nullptr) continue;
      if (rc->bottom == edge) {
        rc->bottom += delta;
      } else if (rc->top >= edge) {
        rc->top += delta;
        rc->bottom += delta;
      }
    }
  }
  if (t->m_pFrame != nullptr && t->m_pFrame->m_rect.bottom >= edge) {
    t->m_pFrame->m_rect.bottom += delta;
  }
  return true;
}

bool KwpTableSelection::refitCells(bool redraw) {
  bool changed = false;
  KwpFrame* first = nullptr;
  const size_t n = m_refit.size();
  for (size_t i = m_nRefitNext; i < n; ++i) {
    // Where a spent slice stops the walk, the next call goes on.
    m_nRefitNext = i;
    if (i > 0 && i % kCheckEvery == 0) KwpCheckTimeSlice();
    KwpCell* c = m_refit[i];
    KwpTable* t = c != nullptr ? c->getTable() : nullptr;
    if (t == nullptr || c->m_pFrame == nullptr) break;
    if (first == nullptr) first = t->m_pFrame;
    KwpDoc* doc = c->m_pFrame->getDoc();
    if (doc == nullptr) doc = KwpDoc::current();
    if (!KwpTable::canCellGrow(t, c)) {
      KwpLayout::relayoutLinkedFrames(doc, c->m_pFrame, false);
      continue;
    }
    int32_t needed = KwpTable::cellContentHeight(doc, c->m_pFrame, true);
    if (needed > 0 && needed != c->getHeight() && KwpTable::resizeRowOf(c, needed)) {
      changed = true;
      KwpLayout::relayoutLinkedFrames(doc, c->m_pFrame, false);
    }
  }
  m_refit.clear();
  m_nRefitNext = 0;
  if (redraw && first != nullptr) {
    if (KwpDoc* doc = first->getDoc()) doc->redrawFrame(first);
  }
  return changed;
}

bool KwpTableSelection::refitCell(KwpCell* cell, bool redraw) {
  m_refit.clear();
  m_nRefitNext = 0;
  if (cell == nullptr) return false;
  m_refit.push_back(cell);
  return refitCells(redraw);
}

void KwpTableSelection::addToRefit(KwpCell* cell) {
  if (cell != nullptr) m_refit.push_back(cell);
}
